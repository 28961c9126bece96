select /*PRG7879*/
       e.codigo_empresa CODIGO,
       '( ' || e.codigo_empresa || ' ) - ' || e.razao_social RAZAO_SOCIAL
  from velka_fis.empresa e
 where e.codigo_empresa IN (select codigo_empresa from velka.empresas_permitidas)
union all
/* a linha que representa todas as empresas vem primeiro */
select 0 CODIGO,
       '<Todas>' RAZAO_SOCIAL
  from dual
 order by CODIGO
