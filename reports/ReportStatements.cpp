/*
 * Loads the SQL texts of the report from the Qt resource compiled into the library and classifies
 * their numeric columns. A statement's component name doubles as its file name, so the text of
 * Relatorio is read from :/reports/Q_Relatorio.sql, and renaming a file means changing
 * statementName as well. Each call reads the resource anew; only its registration happens once.
 */
#include "reports/ReportStatements.h"

#include "platform/core/Exceptions.h"

#include <QFile>

#include <mutex>

// The resource lives in a static library, so nothing registers it at load time
// unless the library asks for it before the first read.
static void initStatementResources()
{
    static std::once_flag once;
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // velka::reports.
    std::call_once(once, [] { Q_INIT_RESOURCE(statements); });
}

namespace velka::reports {

QString statementName(ReportStatement which)
{
    switch (which) {
    case ReportStatement::Empresa: return QStringLiteral("Q_Empresa");
    case ReportStatement::Relatorio: return QStringLiteral("Q_Relatorio");
    case ReportStatement::SubRelatorio: return QStringLiteral("Q_SubRelatorio");
    case ReportStatement::RelatorioSintetico: return QStringLiteral("Q_RelatorioSintetico");
    case ReportStatement::RelatorioAging: return QStringLiteral("Q_RelatorioAging");
    }
    throw Exception(QStringLiteral("Unknown report statement"));
}

bool runsBranchesInParallel(ReportStatement which)
{
    return which == ReportStatement::Relatorio;
}

QStringList statementLines(ReportStatement which)
{
    initStatementResources();
    const QString path = QStringLiteral(":/reports/%1.sql").arg(statementName(which));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Statement %1 is missing from the library").arg(path));
    QString text = QString::fromUtf8(file.readAll());
    // The file is opened without text conversion, so the carriage returns of CRLF line ends would
    // otherwise stay at the end of the lines.
    text.remove(QLatin1Char('\r'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

NumberKind columnNumberKind(const QString& column)
{
    static const QStringList money = {
        QStringLiteral("VALOR_ADIANTAMENTO"), QStringLiteral("COMPENSADO"),       QStringLiteral("RESARCIDO"),
        QStringLiteral("T_COMPENSADO"),       QStringLiteral("T_RESARCIDO"),      QStringLiteral("TOTAL_COMPENSADO"),
        QStringLiteral("TOTAL_RESARCIDO"),    QStringLiteral("SALDO"),            QStringLiteral("VALOR_DOC"),
        QStringLiteral("SALDO_ABERTO"),
    };
    // Upper case once, so that the comparisons below ignore case; the prefix test also accepts
    // output names such as FAIXA_0_30.
    const QString name = column.toUpper();
    // The aging report's buckets (FAIXA_1 ... as the statement names them).
    if (money.contains(name) || name.startsWith(QLatin1String("FAIXA_")))
        return NumberKind::Money;
    if (name == QLatin1String("PERCENTUAL"))
        return NumberKind::Percent;
    return NumberKind::Plain;
}

} // namespace velka::reports
