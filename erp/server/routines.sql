-- The ERP's package routines on a PostgreSQL server, with the same inner working as the
-- embedded database's (erp/PackageRoutines.cpp). A package routine SCHEMA.PACKAGE.NAME is
-- the function schema.package__name; a procedure is a function that returns void.
-- The session's current company lives in the setting velka.empresa of the connection.
-- Keys arrive as numbers (Oracle's NUMBER); they are compared as whole numbers so that the
-- tables' indexes serve the lookup, and a fraction matches no key.

CREATE OR REPLACE FUNCTION velka_fin.valor_indice(indice numeric, data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT valor FROM velka_fin.cotacao_indice
     WHERE codigo_indice = trunc($1)::bigint AND $1 = trunc($1) AND cotacao_indice.data <= $2
     ORDER BY cotacao_indice.data DESC LIMIT 1
$$;

-- The receivable title's value less its receipts dated up to data, never below 0.
CREATE OR REPLACE FUNCTION velka_fin.pkg_titulo_receber__valor_aberto(titulo numeric, data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN $2 IS NULL THEN NULL ELSE greatest(0, tr.valor - coalesce(
               (SELECT sum(r.valor) FROM velka_fin.recebimento_titulo_receber r
                 WHERE r.sequencial_titulo_receber = tr.sequencial_titulo_receber AND r.data <= $2), 0)) END
      FROM velka_fin.titulo_receber tr WHERE tr.sequencial_titulo_receber = trunc($1)::bigint AND $1 = trunc($1)
$$;

-- The payments made with the advance title whose transaction is dated up to data.
CREATE OR REPLACE FUNCTION velka_fin.pkg_titulo_pagar__valorcompensacaoadiantamento(titulo numeric, data timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT sum(pta.valor_pago)
      FROM velka_fin.pagamento_tit_com_adiantamento pta
      JOIN velka_fin.transacao_titulo_pagar trtp ON trtp.id_transacao_titulo_pagar = pta.id_transacao_titulo_pagar
     WHERE pta.sequencial_titulo_adiantamento = trunc($1)::bigint AND $1 = trunc($1) AND trtp.data <= $2
$$;

-- What the supplier paid back up to data over the advance record's reimbursement titles:
-- 0 without any; NULL when every title's value is NULL.
CREATE OR REPLACE FUNCTION velka_fin.pkg_adiantamento_fornecedor__valor_ressarcimento(adiantamento numeric, data timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
                WHEN count(*) = 0 THEN 0
                ELSE sum(tr.valor - greatest(0, tr.valor - coalesce(
                        (SELECT sum(r.valor) FROM velka_fin.recebimento_titulo_receber r
                          WHERE r.sequencial_titulo_receber = tr.sequencial_titulo_receber
                            AND r.data <= $2), 0))) END
      FROM velka_fin.adiantamento_resarcimento ar
      JOIN velka_fin.titulo_receber tr ON tr.sequencial_titulo_receber = ar.sequencial_titulo_receber
     WHERE ar.id_adiantamento_fornecedor = trunc($1)::bigint AND $1 = trunc($1)
$$;

CREATE OR REPLACE FUNCTION velka.pkg_velka__set_empresa(codigo numeric) RETURNS void
LANGUAGE sql AS $$ SELECT set_config('velka.empresa', coalesce(codigo::text, ''), false) $$;

CREATE OR REPLACE FUNCTION velka.pkg_velka__get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT NULLIF(current_setting('velka.empresa', true), '')::numeric $$;

-- The server keeps one date and number format for every session: nothing to change.
CREATE OR REPLACE FUNCTION velka.set_nls_parameters() RETURNS void
LANGUAGE sql AS $$ SELECT $$;

CREATE OR REPLACE FUNCTION velka.pkg_erro__mensagem_erro(texto text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(
        (SELECT mensagem FROM velka.mensagem_erro
          WHERE padrao IS NOT NULL AND padrao <> '' AND strpos(texto, padrao) > 0
          ORDER BY sequencia LIMIT 1),
        'Não foi possível concluir a operação. Use "Copiar informações técnicas" e envie o texto ao suporte.')
$$;

-- The two routines that write run with their owner's rights: the role may not write
-- INCONSISTENCIA_PENDENTE, nor insert into INCONSISTENCIA_CONTABILIZACAO itself.
CREATE OR REPLACE FUNCTION velka_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = velka_sql, pg_temp AS $$
    INSERT INTO velka_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM velka_fis.inconsistencia_pendente
     WHERE usuario IS NULL OR upper(usuario) = upper(session_user::text)
     ORDER BY id_inconsistencia
$$;

CREATE OR REPLACE FUNCTION velka_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = velka_sql, pg_temp AS $$
    DELETE FROM velka_fis.inconsistencia_pendente WHERE usuario IS NULL OR upper(usuario) = upper(session_user::text)
$$;
