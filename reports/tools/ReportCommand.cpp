#include "reports/tools/ReportCommand.h"

#include "erp/ErpDriver.h"
#include "host/HostSession.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/report/Report.h"
#include "platform/xlsx/QueryExport.h"
#include "plugin/U_Funcoes.h"
#include "reports/AccountCheck.h"
#include "reports/AdvanceReportModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <set>

namespace velka::reports::cli {

namespace {

// A run refused with a message for the user (exit status 1).
struct Refusal {
    QString message;
};

double parseCode(const QString& option, const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,15}$"));
    if (!digits.match(text).hasMatch())
        throw UsageError{QStringLiteral("%1 expects a code of digits, not \"%2\"").arg(option, text)};
    return text.toDouble();
}

QDate requireDate(const QString& option, const QString& text)
{
    const auto date = parseDate(text);
    if (!date)
        throw UsageError{QStringLiteral("%1: \"%2\" is not a date (dd/mm/yyyy or yyyy-mm-dd)").arg(option, text)};
    return *date;
}

QString isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

// --- rows as data ---

QJsonValue jsonValue(const db::TField& field)
{
    if (field.IsNull())
        return QJsonValue::Null;
    const QVariant value = field.AsVariant();
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return isoDate(dt.date());
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QDate:
        return isoDate(value.toDate());
    default:
        return value.toString();
    }
}

QString csvText(const db::TField& field)
{
    const QJsonValue value = jsonValue(field);
    if (value.isNull())
        return QString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString csvCell(QString text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QJsonArray jsonRows(db::TQuery& query)
{
    QJsonArray rows;
    const int columns = query.FieldCount();
    for (query.First(); !query.Eof(); query.Next()) {
        QJsonObject row;
        for (int c = 0; c < columns; ++c)
            row.insert(query.Fields(c).FieldName(), jsonValue(query.Fields(c)));
        rows.append(row);
    }
    return rows;
}

QJsonArray columnNames(db::TQuery& query)
{
    QJsonArray names;
    for (const QString& name : query.fieldNames())
        names.append(name);
    return names;
}

// Writes the whole file or nothing.
void saveFile(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, file.errorString()));
}

void writeCsv(db::TQuery& query, const QString& path)
{
    QString text;
    QStringList cells;
    for (const QString& name : query.fieldNames())
        cells.append(csvCell(name));
    text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    const int columns = query.FieldCount();
    for (query.First(); !query.Eof(); query.Next()) {
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells.append(csvCell(csvText(query.Fields(c))));
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    saveFile(path, text.toUtf8());
}

QJsonObject filtersJson(const ReportFilters& filters)
{
    return QJsonObject{
        {QStringLiteral("company"), filters.codigoEmpresa},
        {QStringLiteral("from"), isoDate(filters.dataInicial)},
        {QStringLiteral("to"), isoDate(filters.dataFinal)},
        {QStringLiteral("base_date"), isoDate(filters.dataBase)},
        {QStringLiteral("supplier"), filters.codigoFornecedor},
        {QStringLiteral("account"), filters.empenho},
        {QStringLiteral("network"), filters.filtraRede},
        {QStringLiteral("pending"), filters.pendentes},
        {QStringLiteral("compensated"), filters.compensados},
        {QStringLiteral("order"), filters.ordem == ReportOrder::Numerica ? QStringLiteral("numeric")
                                                                         : QStringLiteral("alphabetical")},
    };
}

void writeJson(AdvanceReportModule& module, const ReportFilters& filters, const QString& path)
{
    db::TQuery& query = module.mainQuery(filters.forma);
    QJsonObject root;
    root.insert(QStringLiteral("report"),
                filters.forma == ReportForm::Analitico ? QStringLiteral("analytic") : QStringLiteral("synthetic"));
    root.insert(QStringLiteral("filters"), filtersJson(filters));
    root.insert(QStringLiteral("columns"), columnNames(query));
    root.insert(QStringLiteral("rows"), jsonRows(query));

    if (filters.forma == ReportForm::Analitico) {
        // Two rows of one advance (two values computed for it) share its documents.
        std::set<qint64> keys;
        for (query.First(); !query.Eof(); query.Next())
            keys.insert(query.FieldByName(QStringLiteral("CHAVE")).AsInteger());
        QJsonObject documents;
        for (const qint64 key : keys) {
            module.openDetail(filters, static_cast<double>(key));
            documents.insert(QString::number(key), jsonRows(module.Q_SubRelatorio));
            module.Q_SubRelatorio.Close();
        }
        root.insert(QStringLiteral("documents"), documents);
    }
    saveFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

// The company row of the company list the run uses: the one asked for, else the
// session's current company as the window selects it on show (the first row,
// "<Todas>", when the current company is not in the list).
double chooseCompany(db::TQuery& companies, const std::optional<double>& asked)
{
    companies.Open();
    if (asked) {
        if (!companies.Locate(QStringLiteral("CODIGO"), *asked))
            throw Refusal{host::HostSession::companyRefusal(*asked)};
    } else {
        const QVariant current = BuscaEmpresaAtual();
        if (current.isNull() || !companies.Locate(QStringLiteral("CODIGO"), current))
            companies.First();
    }
    return companies.FieldByName(QStringLiteral("codigo")).AsFloat();
}

ReportFilters filtersFrom(const CommandOptions& options, db::TQuery& companies)
{
    ReportFilters filters;
    filters.codigoEmpresa = chooseCompany(companies, options.company);
    const QDate today = fromDateTimeValue(BuscaDataHoraServidor()).date();
    filters.dataInicial = options.from.value_or(today);
    filters.dataFinal = options.to.value_or(today);
    filters.dataBase = options.baseDate.value_or(today);
    filters.codigoFornecedor = options.supplier;
    filters.empenho = options.account;
    filters.filtraRede = options.network;
    filters.pendentes = options.pending || !options.compensated;
    filters.compensados = options.compensated;
    filters.forma = options.form;
    filters.ordem = options.order;
    return filters;
}

void run(const CommandOptions& options, QTextStream& out)
{
    erp::registerErpDriver();
    host::HostSession session(options.databaseDir, QString());
    session.setCompany(session.defaultCompany());
    {
        // Every query of the report reaches the session through this name.
        db::TDatabase database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setHandle(session.handle());

        AdvanceReportModule module;
        const ReportFilters filters = filtersFrom(options, module.Q_Empresa);
        if (const QString message = periodMessage(filters); !message.isEmpty())
            throw Refusal{message};
        if (const AccountCheck account = checkAccount(filters.empenho); !account.ok())
            throw Refusal{account.message};

        module.setFilters(filters);
        report::Report& chosen = module.prepareRun(filters);
        db::TQuery& query = module.mainQuery(filters.forma);
        switch (options.output) {
        case OutputKind::Pdf:
            chosen.setDeviceType(report::DeviceType::PDFFile);
            chosen.setTextFileName(options.outputFile);
            chosen.setShowPrintDialog(false);
            chosen.print();
            break;
        case OutputKind::Csv:
            query.Open();
            writeCsv(query, options.outputFile);
            break;
        case OutputKind::Json:
            query.Open();
            writeJson(module, filters, options.outputFile);
            break;
        case OutputKind::Xlsx:
            query.Open();
            xlsx::writeQueryToXlsx(query, options.outputFile);
            break;
        }
        module.Q_SubRelatorio.Close();
        query.Close();
        module.Q_Empresa.Close();
    }
    out << options.outputFile << '\n';
}

} // namespace

std::optional<QDate> parseDate(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression br(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    QDate date;
    if (iso.match(text).hasMatch())
        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    else if (br.match(text).hasMatch())
        date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

CommandOptions parseCommandLine(const QStringList& arguments)
{
    CommandOptions options;
    int outputs = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(arg)};
            return arguments[++i];
        };
        auto output = [&](OutputKind kind) {
            options.output = kind;
            options.outputFile = value();
            if (options.outputFile.isEmpty())
                throw UsageError{QStringLiteral("%1 needs a file name").arg(arg)};
            ++outputs;
        };
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            options.help = true;
        else if (arg == QLatin1String("--db"))
            options.databaseDir = value();
        else if (arg == QLatin1String("--company"))
            options.company = parseCode(arg, value());
        else if (arg == QLatin1String("--from"))
            options.from = requireDate(arg, value());
        else if (arg == QLatin1String("--to"))
            options.to = requireDate(arg, value());
        else if (arg == QLatin1String("--base-date"))
            options.baseDate = requireDate(arg, value());
        else if (arg == QLatin1String("--supplier"))
            options.supplier = parseCode(arg, value());
        else if (arg == QLatin1String("--account"))
            options.account = parseCode(arg, value());
        else if (arg == QLatin1String("--network"))
            options.network = true;
        else if (arg == QLatin1String("--pending"))
            options.pending = true;
        else if (arg == QLatin1String("--compensated"))
            options.compensated = true;
        else if (arg == QLatin1String("--form")) {
            const QString form = value();
            if (form == QLatin1String("analytic"))
                options.form = ReportForm::Analitico;
            else if (form == QLatin1String("synthetic"))
                options.form = ReportForm::Sintetico;
            else
                throw UsageError{QStringLiteral("--form is analytic or synthetic, not \"%1\"").arg(form)};
        } else if (arg == QLatin1String("--order")) {
            const QString order = value();
            if (order == QLatin1String("numeric"))
                options.order = ReportOrder::Numerica;
            else if (order == QLatin1String("alphabetical"))
                options.order = ReportOrder::Alfabetica;
            else
                throw UsageError{QStringLiteral("--order is numeric or alphabetical, not \"%1\"").arg(order)};
        } else if (arg == QLatin1String("--pdf"))
            output(OutputKind::Pdf);
        else if (arg == QLatin1String("--csv"))
            output(OutputKind::Csv);
        else if (arg == QLatin1String("--json"))
            output(OutputKind::Json);
        else if (arg == QLatin1String("--xlsx"))
            output(OutputKind::Xlsx);
        else
            throw UsageError{QStringLiteral("unknown option \"%1\"").arg(arg)};
    }
    if (options.help)
        return options;
    if (options.databaseDir.isEmpty())
        throw UsageError{QStringLiteral("--db DIR is required")};
    if (outputs != 1)
        throw UsageError{QStringLiteral("give exactly one output: --pdf, --csv, --json or --xlsx FILE")};
    return options;
}

QString usage()
{
    return QStringLiteral(
        "usage: velka-report --db DIR [options] (--pdf FILE | --csv FILE | --json FILE | --xlsx FILE)\n"
        "\n"
        "Writes the supplier advance report of the embedded ERP database DIR, connecting\n"
        "with DIR/velka.ini as the host program does.\n"
        "\n"
        "Filters (defaults as the report window opens):\n"
        "  --company N          company code; 0 every permitted company (default: the session's company)\n"
        "  --from DATE          first day of the period (default: the server's date)\n"
        "  --to DATE            last day of the period (default: the server's date)\n"
        "  --base-date DATE     documents dated later do not count (default: the server's date)\n"
        "  --supplier N         supplier code; 0 every supplier (default)\n"
        "  --account N          accounting account code; 0 every account (default)\n"
        "  --network            include the suppliers that share the supplier's tax ids\n"
        "  --pending            pending advances\n"
        "  --compensated        compensated advances (with neither option: pending only)\n"
        "  --form analytic|synthetic        (default: analytic)\n"
        "  --order numeric|alphabetical     supplier code or name (default: numeric)\n"
        "Dates are dd/mm/yyyy or yyyy-mm-dd.\n"
        "\n"
        "Output (exactly one):\n"
        "  --pdf FILE           the report as PDF\n"
        "  --csv FILE           the main statement's rows\n"
        "  --json FILE          the main statement's rows; the analytic report also lists each\n"
        "                       advance's document rows under its key\n"
        "  --xlsx FILE          the main statement's rows as a worksheet\n"
        "\n"
        "Exit status: 0 written, 1 refused or failed (no file written), 2 bad command line.\n");
}

int runReportCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    CommandOptions options;
    try {
        options = parseCommandLine(args);
    } catch (const UsageError& e) {
        err << "velka-report: " << e.message << "\n(see velka-report --help)\n";
        return ExitUsage;
    }
    if (options.help) {
        out << usage();
        return ExitOk;
    }
    try {
        run(options, out);
        return ExitOk;
    } catch (const Refusal& refusal) {
        err << "velka-report: " << refusal.message << '\n';
    } catch (const std::exception& e) {
        err << "velka-report: " << exceptionMessage(e) << '\n';
    }
    return ExitRefused;
}

} // namespace velka::reports::cli
