<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="pt_BR">
<context>
    <name>TF_Print_Form5</name>
    <message>
        <source>Relatorio</source>
        <translation>Informe</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>Mostrar el informe en pantalla</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;Visualizar</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>E&amp;xportar</source>
        <translation>E&amp;xportar</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Enviar correo electrónico</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Enviar</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cerrar la ventana</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
</context>
<context>
    <name>TF_RelAcompanhamentoAdiantFornec</name>
    <message>
        <source>Relatório de Acompanhamento de Adiantamentos a Fornecedores</source>
        <translation>Informe de Seguimiento de Anticipos a Proveedores</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Período</translation>
    </message>
    <message>
        <source> a </source>
        <translation> a </translation>
    </message>
    <message>
        <source>Fornecedor</source>
        <translation>Proveedor</translation>
    </message>
    <message>
        <source>Consulta ...</source>
        <translation>Consulta ...</translation>
    </message>
    <message>
        <source>&lt; Todos &gt;</source>
        <translation>&lt; Todos &gt;</translation>
    </message>
    <message>
        <source>Conta Contábil</source>
        <translation>Cuenta Contable</translation>
    </message>
    <message>
        <source>Data Base</source>
        <translation>Fecha Base</translation>
    </message>
    <message>
        <source>Utiliza Filtro de Fornecedores em Rede</source>
        <translation>Utiliza Filtro de Proveedores en Red</translation>
    </message>
    <message>
        <source>Adiantamentos</source>
        <translation>Anticipos</translation>
    </message>
    <message>
        <source>Pendentes</source>
        <translation>Pendientes</translation>
    </message>
    <message>
        <source>Compensados</source>
        <translation>Compensados</translation>
    </message>
    <message>
        <source>Forma do Relatório</source>
        <translation>Forma del Informe</translation>
    </message>
    <message>
        <source>Analítico</source>
        <translation>Analítico</translation>
    </message>
    <message>
        <source>Sintético</source>
        <translation>Sintético</translation>
    </message>
    <message>
        <source>Ordenação</source>
        <translation>Ordenación</translation>
    </message>
    <message>
        <source>Alfabética</source>
        <translation>Alfabética</translation>
    </message>
    <message>
        <source>Numérica</source>
        <translation>Numérica</translation>
    </message>
</context>
</TS>
