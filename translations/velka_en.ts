<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>TF_Print_Form5</name>
    <message>
        <source>Relatorio</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>Show the report on screen</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>Pre&amp;view</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>E&amp;xportar</source>
        <translation>E&amp;xport</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Send e-mail</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Send</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Close</translation>
    </message>
</context>
<context>
    <name>TF_RelAcompanhamentoAdiantFornec</name>
    <message>
        <source>Relatório de Acompanhamento de Adiantamentos a Fornecedores</source>
        <translation>Supplier Advance Tracking Report</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Period</translation>
    </message>
    <message>
        <source> a </source>
        <translation> to </translation>
    </message>
    <message>
        <source>Fornecedor</source>
        <translation>Supplier</translation>
    </message>
    <message>
        <source>Consulta ...</source>
        <translation>Search ...</translation>
    </message>
    <message>
        <source>&lt; Todos &gt;</source>
        <translation>&lt; All &gt;</translation>
    </message>
    <message>
        <source>Conta Contábil</source>
        <translation>Ledger Account</translation>
    </message>
    <message>
        <source>Data Base</source>
        <translation>Base Date</translation>
    </message>
    <message>
        <source>Utiliza Filtro de Fornecedores em Rede</source>
        <translation>Use Supplier Network Filter</translation>
    </message>
    <message>
        <source>Adiantamentos</source>
        <translation>Advances</translation>
    </message>
    <message>
        <source>Pendentes</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>Compensados</source>
        <translation>Settled</translation>
    </message>
    <message>
        <source>Forma do Relatório</source>
        <translation>Report Form</translation>
    </message>
    <message>
        <source>Analítico</source>
        <translation>Detailed</translation>
    </message>
    <message>
        <source>Sintético</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>Ordenação</source>
        <translation>Sort Order</translation>
    </message>
    <message>
        <source>Alfabética</source>
        <translation>Alphabetical</translation>
    </message>
    <message>
        <source>Numérica</source>
        <translation>Numeric</translation>
    </message>
</context>
</TS>
