<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="pt_BR">
<context>
    <name>AgingReport</name>
    <message>
        <source>%1 a %2 dias</source>
        <translation>%1 a %2 días</translation>
    </message>
    <message>
        <source>Mais de %1 dias</source>
        <translation>Más de %1 días</translation>
    </message>
    <message>
        <source>Os dez fornecedores com maior saldo em aberto</source>
        <translation>Los diez proveedores con mayor saldo pendiente</translation>
    </message>
    <message>
        <source>Saldo em aberto por faixa de dias</source>
        <translation>Saldo pendiente por tramo de días</translation>
    </message>
</context>
<context>
    <name>TDateEdit</name>
    <message>
        <source>Data inválida: %1</source>
        <translation>Fecha no válida: %1</translation>
    </message>
</context>
<context>
    <name>TF_Consult_Form5</name>
    <message>
        <source>Localiza um registro</source>
        <translation>Busca un registro</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>Exibir detalhes do item selecionado</source>
        <translation>Mostrar detalles del elemento seleccionado</translation>
    </message>
    <message>
        <source>&amp;Detalhes</source>
        <translation>&amp;Detalles</translation>
    </message>
    <message>
        <source>Imprimir os dados da consulta</source>
        <translation>Imprimir los datos de la consulta</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Exibir o gráfico da consulta</source>
        <translation>Mostrar el gráfico de la consulta</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Gráfico</translation>
    </message>
</context>
<context>
    <name>TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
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
        <translation>&lt;Insertar un título&gt;</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Modo de búsqueda:</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Considera el contenido del campo para realizar la búsqueda</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Considera el inicio del campo para realizar la búsqueda</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Comienza por</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Considera el final del campo para realizar la búsqueda</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Termina en</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal2</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Buscar</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Busca un registro</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Buscar</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5Report</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Busca un registro</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Activos</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactivos</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir selección</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>¡Indique una de las situaciones, &quot;Activo&quot; o &quot;Inactivo&quot;!</translation>
    </message>
</context>
<context>
    <name>TF_Preview</name>
    <message>
        <source>Forma:</source>
        <translation>Forma:</translation>
    </message>
    <message>
        <source>Copiar</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Visualização</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cerrar la ventana</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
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
        <source>Paginação</source>
        <translation>Paginación</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>Primera página</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Ir a la página ...</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Página siguiente</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Última página</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Ancho de página</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Página completa</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Tamaño normal</translation>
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
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Localizar um texto no relatório (Enter: próxima ocorrência)</source>
        <translation>Buscar un texto en el informe (Enter: siguiente aparición)</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Ir a la página ...</translation>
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
        <translation>Salir</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Texto não encontrado: %1</source>
        <translation>Texto no encontrado: %1</translation>
    </message>
    <message>
        <source>Pesquisa recomeçada do início do relatório: %1</source>
        <translation>Búsqueda reiniciada desde el comienzo del informe: %1</translation>
    </message>
</context>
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
    <name>TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Inconsistencias contables</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
</context>
<context>
    <name>TF_RelAcompanhamentoAdiantFornec</name>
    <message>
        <source>Idade dos saldos</source>
        <translation>Antigüedad de saldos</translation>
    </message>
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
    <message>
        <source>Empenho inexistente!!</source>
        <translation>¡¡Cuenta inexistente!!</translation>
    </message>
    <message>
        <source>Empenho Desativado!!</source>
        <translation>¡¡Cuenta desactivada!!</translation>
    </message>
    <message>
        <source>Empenho não ativado para Financeiro!!</source>
        <translation>¡¡Cuenta no activada para Finanzas!!</translation>
    </message>
    <message>
        <source>A data inicial não pode ser maior que a final!</source>
        <translation>¡La fecha inicial no puede ser mayor que la final!</translation>
    </message>
</context>
<context>
    <name>TF_RelatorioExportar</name>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Formato</source>
        <translation>Formato</translation>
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
        <translation>Ruta</translation>
    </message>
</context>
<context>
    <name>TF_Single_Form5</name>
    <message>
        <source>Fechar a tela</source>
        <translation>Cerrar la pantalla</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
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
        <translation>Consultando la base de datos...</translation>
    </message>
    <message>
        <source>Gerando o relatório...</source>
        <translation>Generando el informe...</translation>
    </message>
    <message>
        <source>Geração do relatório interrompida</source>
        <translation>Generación del informe interrumpida</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Página %1 de %2 (paginação interrompida)</source>
        <translation>Página %1 de %2 (paginación interrumpida)</translation>
    </message>
    <message>
        <source>Página %1 de %2…</source>
        <translation>Página %1 de %2…</translation>
    </message>
    <message>
        <source>Página %1</source>
        <translation>Página %1</translation>
    </message>
</context>
<context>
    <name>velka::report::ReportThumbnailModel</name>
    <message>
        <source>Página %1</source>
        <translation>Página %1</translation>
    </message>
</context>
<context>
    <name>velka::report::PrinterDevice</name>
    <message>
        <source>Imprimindo...</source>
        <translation>Imprimiendo...</translation>
    </message>
    <message>
        <source>Imprimindo página %1...</source>
        <translation>Imprimiendo página %1...</translation>
    </message>
</context>
<context>
    <name>velka::ui::LongOperation</name>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>velka::forms::TF_Preview</name>
    <message>
        <source>Consultando o banco de dados...</source>
        <translation>Consultando la base de datos...</translation>
    </message>
    <message>
        <source>Paginando o relatório: %1 páginas...</source>
        <translation>Paginando el informe: %1 páginas...</translation>
    </message>
    <message>
        <source>Paginando o relatório: página %1 de %2...</source>
        <translation>Paginando el informe: página %1 de %2...</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>velka::forms::TF_Print_Form5</name>
    <message>
        <source>Exportando...</source>
        <translation>Exportando...</translation>
    </message>
</context>
<context>
    <name>velka::lookup::TF_PesquisaGlobal</name>
    <message>
        <source>Pesquisando...</source>
        <translation>Buscando...</translation>
    </message>
</context>
<context>
    <name>velka::lookup::TF_PesquisaGlobal2</name>
    <message>
        <source>Pesquisando...</source>
        <translation>Buscando...</translation>
    </message>
</context>
<context>
    <name>velka::lookup::TF_PesquisaGlobal5</name>
    <message>
        <source>Pesquisando...</source>
        <translation>Buscando...</translation>
    </message>
</context>
<context>
    <name>velka::lookup::TF_PesquisaGlobal5Report</name>
    <message>
        <source>Pesquisando...</source>
        <translation>Buscando...</translation>
    </message>
</context>
<context>
    <name>QPrintDialog</name>
    <message>
        <source>%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges and make sure ranges do not intersect with each other.</source>
        <translation>%1 no sigue la sintaxis correcta. Use ',' para separar intervalos y páginas, '-' para definir intervalos, y asegúrese de que los intervalos no se crucen entre sí.</translation>
    </message>
    <message>
        <source>Duplex Settings Conflicts</source>
        <translation>Conflictos en la configuración dúplex</translation>
    </message>
    <message>
        <source>Invalid Pages Definition</source>
        <translation>Definición de páginas no válida</translation>
    </message>
    <message>
        <source>There are conflicts in duplex settings. Do you want to fix them?</source>
        <translation>Hay conflictos en la configuración dúplex. ¿Desea corregirlos?</translation>
    </message>
</context>
<context>
    <name>QPrintPropertiesWidget</name>
    <message>
        <source>Advanced</source>
        <translation>Avanzado</translation>
    </message>
    <message>
        <source>There are conflicts in some options. Please fix them.</source>
        <translation>Hay conflictos en algunas opciones. Corríjalos.</translation>
    </message>
</context>
<context>
    <name>QPrintSettingsOutput</name>
    <message>
        <source>Double Sided Printing</source>
        <translation>Impresión a doble cara</translation>
    </message>
    <message>
        <source>Long side binding</source>
        <translation>Encuadernación por el lado largo</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desactivada</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Páginas</translation>
    </message>
    <message>
        <source>Short side binding</source>
        <translation>Encuadernación por el lado corto</translation>
    </message>
    <message>
        <source>Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.</source>
        <translation>Indique páginas o intervalos separados por comas. Un intervalo son dos números separados por un guion. Ej.: 3,5-7,9 imprime las páginas 3, 5, 6, 7 y 9.</translation>
    </message>
</context>
<context>
    <name>velka::errors::TF_Erro</name>
    <message>
        <source>Não foi possível concluir a operação. Use &quot;Copiar informações técnicas&quot; e envie o texto ao suporte.</source>
        <translation>No fue posible completar la operación. Use &quot;Copiar información técnica&quot; y envíe el texto al soporte.</translation>
    </message>
    <message>
        <source>Este registro já está cadastrado. Verifique os dados informados.</source>
        <translation>Este registro ya está registrado. Verifique los datos informados.</translation>
    </message>
    <message>
        <source>Usuário ou senha do banco de dados inválidos.</source>
        <translation>Usuario o contraseña de la base de datos no válidos.</translation>
    </message>
    <message>
        <source>A senha da permissão de acesso ao sistema é inválida. Contate o administrador.</source>
        <translation>La contraseña del permiso de acceso al sistema no es válida. Contacte al administrador.</translation>
    </message>
    <message>
        <source>O usuário não tem a permissão de acesso ao sistema. Contate o administrador.</source>
        <translation>El usuario no tiene el permiso de acceso al sistema. Contacte al administrador.</translation>
    </message>
    <message>
        <source>Acesso negado: a permissão de acesso ao sistema não está habilitada nesta conexão.</source>
        <translation>Acceso denegado: el permiso de acceso al sistema no está habilitado en esta conexión.</translation>
    </message>
    <message>
        <source>Um campo obrigatório não foi informado.</source>
        <translation>No se informó un campo obligatorio.</translation>
    </message>
    <message>
        <source>Uma data está em formato inválido. Use dia/mês/ano.</source>
        <translation>Una fecha tiene un formato no válido. Use día/mes/año.</translation>
    </message>
    <message>
        <source>Uma data tem mês inválido.</source>
        <translation>Una fecha tiene un mes no válido.</translation>
    </message>
    <message>
        <source>Um número informado é inválido.</source>
        <translation>Un número informado no es válido.</translation>
    </message>
    <message>
        <source>O registro possui movimentação e não pode ser excluído.</source>
        <translation>El registro tiene movimientos y no se puede eliminar.</translation>
    </message>
    <message>
        <source>O banco de dados não foi encontrado. Verifique a configuração da conexão.</source>
        <translation>No se encontró la base de datos. Verifique la configuración de la conexión.</translation>
    </message>
    <message>
        <source>O banco de dados está ocupado por outra operação. Tente novamente em instantes.</source>
        <translation>La base de datos está ocupada por otra operación. Intente de nuevo en unos instantes.</translation>
    </message>
    <message>
        <source>Um objeto do banco de dados não foi encontrado. Verifique a versão do sistema.</source>
        <translation>No se encontró un objeto de la base de datos. Verifique la versión del sistema.</translation>
    </message>
    <message>
        <source>A contabilização on-line encontrou inconsistências.</source>
        <translation>La contabilización en línea encontró inconsistencias.</translation>
    </message>
</context>
<context>
    <name>velka::lookup::LookupDialog</name>
    <message>
        <source>Iniciado</source>
        <translation>Empieza por</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Termina en</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contiene</translation>
    </message>
    <message>
        <source>Razão Social</source>
        <translation>Razón social</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>CGC</source>
        <translation>CNPJ</translation>
    </message>
    <message>
        <source>Fantasia</source>
        <translation>Nombre comercial</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
</context>
</TS>
