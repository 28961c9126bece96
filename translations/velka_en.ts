<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>AgingReport</name>
    <message>
        <source>%1 a %2 dias</source>
        <translation>%1 to %2 days</translation>
    </message>
    <message>
        <source>Mais de %1 dias</source>
        <translation>Over %1 days</translation>
    </message>
    <message>
        <source>Os dez fornecedores com maior saldo em aberto</source>
        <translation>The ten suppliers with the largest open balance</translation>
    </message>
    <message>
        <source>Saldo em aberto por faixa de dias</source>
        <translation>Open balance by days outstanding</translation>
    </message>
</context>
<context>
    <name>TDateEdit</name>
    <message>
        <source>Data inválida: %1</source>
        <translation>Invalid date: %1</translation>
    </message>
</context>
<context>
    <name>TF_Consult_Form5</name>
    <message>
        <source>Localiza um registro</source>
        <translation>Find a record</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Exibir detalhes do item selecionado</source>
        <translation>Show details of the selected item</translation>
    </message>
    <message>
        <source>&amp;Detalhes</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>Imprimir os dados da consulta</source>
        <translation>Print the query data</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Exibir o gráfico da consulta</source>
        <translation>Show the query chart</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Chart</translation>
    </message>
</context>
<context>
    <name>TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical information</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
</context>
<context>
    <name>TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insert a title&gt;</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Search mode:</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Searches the whole content of the field</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Searches the beginning of the field</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Searches the end of the field</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Filter error!</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal2</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Lo&amp;wer case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Find a record</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Lo&amp;wer case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5Report</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Find a record</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Lo&amp;wer case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert selection</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Choose one of the states, &quot;Active&quot; or &quot;Inactive&quot;!</translation>
    </message>
</context>
<context>
    <name>TF_Preview</name>
    <message>
        <source>Forma:</source>
        <translation>Form:</translation>
    </message>
    <message>
        <source>Copiar</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Visualização</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Close</translation>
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
        <source>Paginação</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Whole page</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Actual size</translation>
    </message>
    <message>
        <source>10%</source>
        <translation>10%</translation>
    </message>
    <message>
        <source>25%</source>
        <translation>25%</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>75%</source>
        <translation>75%</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>150%</source>
        <translation>150%</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Localizar um texto no relatório (Enter: próxima ocorrência)</source>
        <translation>Find a text in the report (Enter: next match)</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Texto não encontrado: %1</source>
        <translation>Text not found: %1</translation>
    </message>
    <message>
        <source>Pesquisa recomeçada do início do relatório: %1</source>
        <translation>Search started again from the beginning of the report: %1</translation>
    </message>
</context>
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
    <name>TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Accounting inconsistencies</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
</context>
<context>
    <name>TF_RelAcompanhamentoAdiantFornec</name>
    <message>
        <source>Idade dos saldos</source>
        <translation>Aging</translation>
    </message>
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
    <message>
        <source>Empenho inexistente!!</source>
        <translation>Account does not exist!!</translation>
    </message>
    <message>
        <source>Empenho Desativado!!</source>
        <translation>Account deactivated!!</translation>
    </message>
    <message>
        <source>Empenho não ativado para Financeiro!!</source>
        <translation>Account not enabled for Finance!!</translation>
    </message>
    <message>
        <source>A data inicial não pode ser maior que a final!</source>
        <translation>The start date cannot be later than the end date!</translation>
    </message>
</context>
<context>
    <name>TF_RelatorioExportar</name>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Formato</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Excel</source>
        <translation>Excel</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>Caminho</source>
        <translation>Path</translation>
    </message>
</context>
<context>
    <name>TF_Single_Form5</name>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the screen</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
</context>
<context>
    <name>velka::report::ReportViewer</name>
    <message>
        <source>Consultando o banco de dados...</source>
        <translation>Querying the database...</translation>
    </message>
    <message>
        <source>Gerando o relatório...</source>
        <translation>Generating the report...</translation>
    </message>
    <message>
        <source>Geração do relatório interrompida</source>
        <translation>Report generation interrupted</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Página %1 de %2 (paginação interrompida)</source>
        <translation>Page %1 of %2 (pagination interrupted)</translation>
    </message>
    <message>
        <source>Página %1 de %2…</source>
        <translation>Page %1 of %2…</translation>
    </message>
    <message>
        <source>Página %1</source>
        <translation>Page %1</translation>
    </message>
</context>
<context>
    <name>velka::report::ReportThumbnailModel</name>
    <message>
        <source>Página %1</source>
        <translation>Page %1</translation>
    </message>
</context>
<context>
    <name>velka::report::PrinterDevice</name>
    <message>
        <source>Imprimindo...</source>
        <translation>Printing...</translation>
    </message>
    <message>
        <source>Imprimindo página %1...</source>
        <translation>Printing page %1...</translation>
    </message>
</context>
<context>
    <name>velka::ui::LongOperation</name>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>velka::forms::TF_Preview</name>
    <message>
        <source>Consultando o banco de dados...</source>
        <translation>Querying the database...</translation>
    </message>
    <message>
        <source>Paginando o relatório: %1 páginas...</source>
        <translation>Paginating the report: %1 pages...</translation>
    </message>
    <message>
        <source>Paginando o relatório: página %1 de %2...</source>
        <translation>Paginating the report: page %1 of %2...</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>velka::forms::TF_Print_Form5</name>
    <message>
        <source>Exportando...</source>
        <translation>Exporting...</translation>
    </message>
</context>
<context>
    <name>velka::lookup::TF_PesquisaGlobal</name>
    <message>
        <source>Pesquisando...</source>
        <translation>Searching...</translation>
    </message>
</context>
<context>
    <name>velka::lookup::TF_PesquisaGlobal2</name>
    <message>
        <source>Pesquisando...</source>
        <translation>Searching...</translation>
    </message>
</context>
<context>
    <name>velka::lookup::TF_PesquisaGlobal5</name>
    <message>
        <source>Pesquisando...</source>
        <translation>Searching...</translation>
    </message>
</context>
<context>
    <name>velka::lookup::TF_PesquisaGlobal5Report</name>
    <message>
        <source>Pesquisando...</source>
        <translation>Searching...</translation>
    </message>
</context>
<context>
    <name>velka::errors::TF_Erro</name>
    <message>
        <source>Não foi possível concluir a operação. Use &quot;Copiar informações técnicas&quot; e envie o texto ao suporte.</source>
        <translation>The operation could not be completed. Use &quot;Copy technical information&quot; and send the text to support.</translation>
    </message>
    <message>
        <source>Este registro já está cadastrado. Verifique os dados informados.</source>
        <translation>This record already exists. Check the data entered.</translation>
    </message>
    <message>
        <source>Usuário ou senha do banco de dados inválidos.</source>
        <translation>Invalid database user name or password.</translation>
    </message>
    <message>
        <source>A senha da permissão de acesso ao sistema é inválida. Contate o administrador.</source>
        <translation>The password of the system access permission is invalid. Contact the administrator.</translation>
    </message>
    <message>
        <source>O usuário não tem a permissão de acesso ao sistema. Contate o administrador.</source>
        <translation>The user does not have the system access permission. Contact the administrator.</translation>
    </message>
    <message>
        <source>Acesso negado: a permissão de acesso ao sistema não está habilitada nesta conexão.</source>
        <translation>Access denied: the system access permission is not enabled on this connection.</translation>
    </message>
    <message>
        <source>Um campo obrigatório não foi informado.</source>
        <translation>A required field was not filled in.</translation>
    </message>
    <message>
        <source>Uma data está em formato inválido. Use dia/mês/ano.</source>
        <translation>A date has an invalid format. Use day/month/year.</translation>
    </message>
    <message>
        <source>Uma data tem mês inválido.</source>
        <translation>A date has an invalid month.</translation>
    </message>
    <message>
        <source>Um número informado é inválido.</source>
        <translation>A number entered is invalid.</translation>
    </message>
    <message>
        <source>O registro possui movimentação e não pode ser excluído.</source>
        <translation>The record has transactions and cannot be deleted.</translation>
    </message>
    <message>
        <source>O banco de dados não foi encontrado. Verifique a configuração da conexão.</source>
        <translation>The database was not found. Check the connection settings.</translation>
    </message>
    <message>
        <source>O banco de dados está ocupado por outra operação. Tente novamente em instantes.</source>
        <translation>The database is busy with another operation. Try again in a moment.</translation>
    </message>
    <message>
        <source>Um objeto do banco de dados não foi encontrado. Verifique a versão do sistema.</source>
        <translation>A database object was not found. Check the system version.</translation>
    </message>
    <message>
        <source>A contabilização on-line encontrou inconsistências.</source>
        <translation>The online accounting found inconsistencies.</translation>
    </message>
</context>
<context>
    <name>velka::lookup::LookupDialog</name>
    <message>
        <source>Iniciado</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>Razão Social</source>
        <translation>Company name</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>CGC</source>
        <translation>Tax ID</translation>
    </message>
    <message>
        <source>Fantasia</source>
        <translation>Trade name</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
</context>
</TS>
