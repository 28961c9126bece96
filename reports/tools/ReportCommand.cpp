/*
 * Turns a command line into one supplier advance report written as PDF, CSV, JSON or a worksheet.
 * runReportCommand parses the arguments into CommandOptions, then run opens the ERP session, binds
 * the database name to it, builds the filters, checks them and hands the module's main query to a
 * single writer. That order matters: the company list and the server's date are read through the
 * session, and the checks come before an output file is touched. Bad options travel as UsageError
 * and refused runs as Refusal; runReportCommand turns both, and other exceptions, into a message
 * and an exit status. CSV and JSON take their numbers from the same numberOf, so the two agree.
 */
#include "reports/tools/ReportCommand.h"

#include "datamodule/DatabaseName.h"
#include "erp/ErpDriver.h"
#include "erp/ClientSession.h"
#include "erp/ServerAddress.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/Report.h"
#include "platform/xlsx/QueryExport.h"
#include "datamodule/U_Funcoes.h"
#include "reports/AccountCheck.h"
#include "reports/AdvanceReportModule.h"
#include "reports/ReportStatements.h"
#include "reports/tools/ReportProgress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <set>
#include <vector>

namespace velka::reports::cli {

namespace {

// A run refused with a message for the user (exit status 1).
struct Refusal {
    // Printed after "velka-report: ". The type does not derive from std::exception, so it needs
    // its own catch clause in runReportCommand.
    QString message;
};

// Codes are held as doubles. The limit of 15 digits keeps each one exact, since a double holds
// every whole number up to 2^53, which has 16 digits.
double parseCode(const QString& option, const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,15}$"));
    // A sign, a decimal point or an empty text fails the pattern, so "-5", "1.5" and "" end as
    // usage errors instead of becoming 0, which the filters read as "all".
    if (!digits.match(text).hasMatch())
        throw UsageError{QStringLiteral("%1 expects a code of digits, not \"%2\"").arg(option, text)};
    return text.toDouble();
}

// Turns parseDate's empty result into a usage error that names the option. A mistyped date
// therefore stops the run and cannot fall back to the server's date, which is kept for options
// that were not given.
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

} // namespace

// --- rows as data ---

// A number of a row as every data output writes it: amounts rounded to cents,
// percentages to their fixed decimals (velka::dataNumber); nullopt for a NULL or
// a value that is no number.
std::optional<DataNumber> numberOf(const db::TField& field, const QVariant& value)
{
    if (field.IsNull())
        return std::nullopt;
    // The stored type decides, not the look of the value: a text such as "007" is no number here
    // and keeps its zeros in the outputs.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        break;
    default:
        return std::nullopt;
    }
    // The kind is looked up by the statement's field name, not by the display label, so
    // relabelling a column does not change how its numbers are rounded.
    const NumberKind kind = columnNumberKind(field.FieldName());
    // Whole numbers of a plain column are written from the integer itself, because a double would
    // alter large ones: 9007199254740993 would become 9007199254740992. The -1 in decimals marks
    // this case for jsonValue.
    if (kind == NumberKind::Plain && value.typeId() != QMetaType::Double)
        return DataNumber{value.toDouble(), -1, QString::number(value.toLongLong())};
    return dataNumber(value.toDouble(), kind);
}

// Gives NULL as JSON null, numbers as JSON numbers, dates as ISO text and the rest as plain text.
// csvText relies on it for whatever is not a number.
QJsonValue jsonValue(const db::TField& field)
{
    if (field.IsNull())
        return QJsonValue::Null;
    const QVariant value = field.AsVariant();
    if (const auto number = numberOf(field, value)) {
        // Negative decimals on an integer value mean that no rounding applies, so the integer is
        // taken from the variant again; number->value has already passed through a double.
        if (number->decimals < 0 && value.typeId() != QMetaType::Double)
            return value.toLongLong();
        return number->value;
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as "date only": 5 March 2024 at 00:00 gives
        // "2024-03-05", while 14:30 on that day gives "2024-03-05 14:30:00".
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

namespace {

QString csvText(const db::TField& field)
{
    // Numbers must be handled before jsonValue is asked, because QJsonValue::toString returns an
    // empty string for a JSON number. Using the prepared text also keeps the fixed decimals, which
    // a bare double would lose.
    if (const auto number = numberOf(field, field.AsVariant()))
        return number->text;
    const QJsonValue value = jsonValue(field);
    if (value.isNull())
        return QString();
    return value.toString();
}

// Quotes a cell only when it holds a comma, a quote or a line break. Inner quotes are doubled
// before the outer ones are added, so Silva, "X" becomes "Silva, ""X""". Column names pass through
// here as well as values.
QString csvCell(QString text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A column's name in the data outputs: its display label (the aging buckets'
// names), which is the statement's name unless the report set one.
QString outputName(db::TQuery& query, int column)
{
    return query.Fields(column).DisplayLabel();
}

// A QJsonObject sorts its names and keeps one value per name. The column order is therefore lost
// here, which is why writeJson also writes the columnNames array, and the display labels of a
// query must differ from each other for every column to appear.
QJsonObject jsonRow(db::TQuery& query)
{
    QJsonObject row;
    const int columns = query.FieldCount();
    for (int c = 0; c < columns; ++c)
        row.insert(outputName(query, c), jsonValue(query.Fields(c)));
    return row;
}

QJsonArray columnNames(db::TQuery& query)
{
    QJsonArray names;
    for (int c = 0; c < query.FieldCount(); ++c)
        names.append(outputName(query, c));
    return names;
}

// Expects an open query. The header goes out before the first row is read, so an empty result
// still gives a file with its column names.
void writeCsv(db::TQuery& query, OutputFile& out)
{
    QStringList cells;
    for (int c = 0; c < query.FieldCount(); ++c)
        cells.append(csvCell(outputName(query, c)));
    out.write((cells.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    const int columns = query.FieldCount();
    for (query.First(); !query.Eof(); query.Next()) {
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells.append(csvCell(csvText(query.Fields(c))));
        out.write((cells.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    }
}

// --- JSON, written as it is produced ---
//
// The file is the indented form of one JSON document (an object's names in
// the order a JSON object keeps them, four spaces a level), written part by
// part: each row is formatted by itself and indented to its place, so memory
// does not grow with the rows.

QByteArray spaces(int level)
{
    return QByteArray(4 * level, ' ');
}

// A value in the indented form, placed at level (its inner lines indented).
QByteArray placed(const QJsonValue& value, int level)
{
    QByteArray text;
    if (value.isObject())
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    else if (value.isArray())
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    else {
        // A QJsonDocument has an object or an array at its root, so a single value is wrapped in
        // an array to get Qt's own escaping of quotes and control characters.
        text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return text.mid(1, text.size() - 2); // the lone element of "[...]"
    }
    text.chop(1); // the document's final line break
    // Only line breaks of the layout are met here, since breaks inside strings are already
    // escaped. The first line gets no indent because the caller has placed it: at level 2, each
    // following line gains 8 spaces.
    return text.replace("\n", "\n" + spaces(level));
}

// Streams an array of the query's rows at level: "[", one object per row, "]".
void streamRows(OutputFile& out, db::TQuery& query, int level)
{
    // The bracket is not indented, as it follows a member name on the same line. Each later row
    // writes the comma before itself, so the last row needs no special case; with no rows the
    // result is "[", a line break and the indented "]".
    out.write("[\n");
    bool first = true;
    for (query.First(); !query.Eof(); query.Next()) {
        if (!first)
            out.write(",\n");
        first = false;
        out.write(spaces(level + 1) + placed(jsonRow(query), level + 1));
    }
    if (!first)
        out.write("\n");
    out.write(spaces(level) + "]");
}

// The name is written without escaping, so it must be a plain literal free of quotes, backslashes
// and control characters.
void memberName(OutputFile& out, int level, const char* name)
{
    out.write(spaces(level) + "\"" + name + "\": ");
}

// Gives the same words that --form accepts. Aging leaves the switch for the final return, so every
// path returns a value.
QString formName(ReportForm form)
{
    switch (form) {
    case ReportForm::Analitico: return QStringLiteral("analytic");
    case ReportForm::Sintetico: return QStringLiteral("synthetic");
    case ReportForm::Aging: break;
    }
    return QStringLiteral("aging");
}

QJsonObject filtersJson(const ReportFilters& filters)
{
    // The aging report counts the pending advances whatever was asked.
    const bool aging = filters.forma == ReportForm::Aging;
    // Records the filters as applied, with dates in ISO form however they were typed. For example,
    // --form aging --compensated is recorded as pending true and compensated false.
    return QJsonObject{
        {QStringLiteral("company"), filters.codigoEmpresa},
        {QStringLiteral("from"), isoDate(filters.dataInicial)},
        {QStringLiteral("to"), isoDate(filters.dataFinal)},
        {QStringLiteral("base_date"), isoDate(filters.dataBase)},
        {QStringLiteral("supplier"), filters.codigoFornecedor},
        {QStringLiteral("account"), filters.empenho},
        {QStringLiteral("network"), filters.filtraRede},
        {QStringLiteral("pending"), aging || filters.pendentes},
        {QStringLiteral("compensated"), !aging && filters.compensados},
        {QStringLiteral("order"), filters.ordem == ReportOrder::Numerica ? QStringLiteral("numeric")
                                                                         : QStringLiteral("alphabetical")},
    };
}

// Expects an open query that can go back to its first row, because the analytic form reads it
// twice: once for the advance keys, once for the rows. The members are written by hand in
// alphabetical order (columns, documents, filters, report, rows), which the streamed layout has to
// keep; a new member belongs at its sorted place.
void writeJson(AdvanceReportModule& module, const ReportFilters& filters, OutputFile& out)
{
    db::TQuery& query = module.mainQuery(filters.forma);
    out.write("{\n");
    memberName(out, 1, "columns");
    out.write(placed(columnNames(query), 1) + ",\n");

    if (filters.forma == ReportForm::Analitico) {
        // Two rows of one advance (two values computed for it) share its documents.
        std::set<qint64> keys;
        // This pass keeps only the distinct keys in memory, not the rows, so each advance's
        // documents are fetched and written once.
        for (query.First(); !query.Eof(); query.Next())
            keys.insert(query.FieldByName(QStringLiteral("CHAVE")).AsInteger());
        // In the order of a JSON object's names (as texts).
        std::vector<QString> names;
        names.reserve(keys.size());
        for (const qint64 key : keys)
            names.push_back(QString::number(key));
        // Text order differs from the set's numeric order: keys 9, 10 and 100 come out as "10",
        // "100", "9".
        std::sort(names.begin(), names.end());
        memberName(out, 1, "documents");
        out.write("{\n");
        bool first = true;
        for (const QString& name : names) {
            if (!first)
                out.write(",\n");
            first = false;
            out.write(spaces(2) + placed(QJsonValue(name), 2) + ": ");
            // One detail query serves all advances, so it is opened for a key, streamed to the
            // file and closed before the next key. An advance without documents still gets its
            // member, with an empty array.
            module.openDetail(filters, name.toDouble());
            streamRows(out, module.Q_SubRelatorio, 2);
            module.Q_SubRelatorio.Close();
        }
        if (!first)
            out.write("\n");
        out.write(spaces(1) + "},\n");
    }

    memberName(out, 1, "filters");
    out.write(placed(filtersJson(filters), 1) + ",\n");
    memberName(out, 1, "report");
    out.write(placed(formName(filters.forma), 1) + ",\n");
    memberName(out, 1, "rows");
    // streamRows starts with First, which brings the query back after the key pass above.
    streamRows(out, query, 1);
    out.write("\n}\n");
}

// The company row of the company list the run uses: the one asked for, else the
// session's current company as the window selects it on show (the first row,
// "<Todas>", when the current company is not in the list).
double chooseCompany(db::TQuery& companies, const std::optional<double>& asked)
{
    // The list is left open on the chosen row; run closes it at the end.
    companies.Open();
    if (asked) {
        // A company the user named is refused when it is not in the list, not swapped for another
        // one. Only the session's company falls back to the first row.
        if (!companies.Locate(QStringLiteral("CODIGO"), *asked))
            throw Refusal{erp::ClientSession::companyRefusal(*asked)};
    } else {
        const QVariant current = BuscaEmpresaAtual();
        if (current.isNull() || !companies.Locate(QStringLiteral("CODIGO"), current))
            companies.First();
    }
    // The code is read from the row, not from the argument, since the fallback may have chosen
    // that row.
    return companies.FieldByName(QStringLiteral("codigo")).AsFloat();
}

ReportFilters filtersFrom(const CommandOptions& options, db::TQuery& companies)
{
    ReportFilters filters;
    filters.codigoEmpresa = chooseCompany(companies, options.company);
    // The server's date is read once, so the defaults for the period and the base date are the
    // same day even if midnight passes during the run.
    const QDate today = fromDateTimeValue(BuscaDataHoraServidor()).date();
    filters.dataInicial = options.from.value_or(today);
    filters.dataFinal = options.to.value_or(today);
    filters.dataBase = options.baseDate.value_or(today);
    filters.codigoFornecedor = options.supplier;
    filters.empenho = options.account;
    filters.filtraRede = options.network;
    // Neither option gives pending only, --compensated alone gives compensated only, and both
    // together give both. Pending is thus off only when compensated was asked for without it.
    filters.pendentes = options.pending || !options.compensated;
    filters.compensados = options.compensated;
    filters.forma = options.form;
    filters.ordem = options.order;
    return filters;
}

// Follows a run on the progress bar: the main statement's current row against
// its row count (read up front, which the bar needs; the rows are kept by the
// query all the same), and the pages the PDF device reports.
void followRun(ProgressBar& progress, db::TQuery& query)
{
    // Without a bar the query stays closed, and the writer opens it. This is what lets a worksheet
    // run read it forward only.
    if (!progress.enabled())
        return;
    progress.setPhase(QStringLiteral("querying the database..."));
    query.Open();
    // Counting can move through the result, so First follows to put the query back at its start
    // before the writer uses it. The signal is connected after that, so these moves do not count
    // as progress.
    progress.setTotalRows(query.RecordCount());
    query.First();
    // Rows are numbered from 0, so row 0 shows as 1. The lambda holds a reference to the bar,
    // which must outlive the connection: the bar belongs to runReportCommand, and run disconnects
    // before finishing it.
    QObject::connect(&query, &db::TQuery::currentRowChanged, &query, [&progress](int row) {
        progress.setRows(row + 1);
    });
}

void run(const CommandOptions& options, QTextStream& out, ProgressBar& progress)
{
    // The driver is registered before the session is opened, and the session is declared before
    // the database and the module, so it is destroyed after them.
    erp::registerErpDriver();
    erp::ClientSession session(options.databaseDir, QString(), options.server);
    // The settings file's company is the run's unless --company names one: the user
    // must be allowed to see it as much as one asked for.
    if (!options.company)
        session.checkCompany(session.defaultCompany());
    // This applies even with --company: that option selects the report's company in Q_Empresa and
    // leaves the session on its default one.
    session.setCompany(session.defaultCompany());
    {
        // Every query of the report reaches the session through this name.
        db::TDatabase database;
        // The name and the handle must be set before filtersFrom runs, because it opens the
        // company list, the first query of the run.
        database.setDatabaseName(velka::kDataBaseName);
        database.setHandle(session.handle());

        AdvanceReportModule module;
        const ReportFilters filters = filtersFrom(options, module.Q_Empresa);
        // The period and the account are checked before the report is prepared and before any
        // output is opened, so a refused run leaves an existing file alone.
        if (const QString message = periodMessage(filters); !message.isEmpty())
            throw Refusal{message};
        if (const AccountCheck account = checkAccount(filters.empenho); !account.ok())
            throw Refusal{account.message};

        module.setFilters(filters);
        report::Report& chosen = module.prepareRun(filters);
        db::TQuery& query = module.mainQuery(filters.forma);
        // CSV and JSON go out as the rows come; "-" is standard output.
        const OutputFile::Options streamed{.allowStandardOutput = true, .mode = std::nullopt};
        followRun(progress, query);
        switch (options.output) {
        case OutputKind::Pdf:
            // The print dialog is switched off below because a command-line run has nobody to
            // answer it.
            chosen.setDeviceType(report::DeviceType::PDFFile);
            chosen.setTextFileName(options.outputFile);
            chosen.setShowPrintDialog(false);
            // The PDF device itself, as the report's print() calls it, so the bar hears the pages.
            report::PdfDevice::write(chosen, options.outputFile, [&progress](int page) { progress.setPages(page); });
            break;
        case OutputKind::Csv: {
            OutputFile file(options.outputFile, streamed);
            // When the bar is drawn, followRun has already opened the query; otherwise this is the
            // first opening.
            query.Open();
            writeCsv(query, file);
            // Reached only after every row was written. An exception in writeCsv leaves this block
            // without the commit, so a partial result is not put in the place of an earlier file.
            file.commit();
            break;
        }
        case OutputKind::Json: {
            OutputFile file(options.outputFile, streamed);
            query.Open();
            writeJson(module, filters, file);
            file.commit();
            break;
        }
        case OutputKind::Xlsx:
            // Read once, forward: the worksheet takes each row as it comes.
            if (!query.Active())
                query.setUniDirectional(true);
            // With a bar, the query is already active and was rewound after counting, so it keeps
            // its normal mode. Forward-only reading is set just for a query not yet opened.
            query.Open();
            xlsx::writeQueryToXlsx(query, options.outputFile, columnNumberKind);
            break;
        }
        // Disconnected before the bar is finished and the queries are closed, so that a late
        // change of row cannot reach a finished bar.
        QObject::disconnect(&query, &db::TQuery::currentRowChanged, &query, nullptr);
        progress.finish();
        module.Q_SubRelatorio.Close();
        query.Close();
        module.Q_Empresa.Close();
    }
    // Prints the path of the written file. CSV or JSON sent to "-" gets no such line, because it
    // would land on standard output among the data.
    if (options.outputFile != QLatin1String("-") || options.output == OutputKind::Pdf
        || options.output == OutputKind::Xlsx)
        out << displayPath(options.outputFile) << '\n';
}

} // namespace

// Each pattern fixes the shape, two-digit day and month included, so "5/3/2024" is refused and
// "05/03/2024" is 5 March.
std::optional<QDate> parseDate(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression br(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    QDate date;
    if (iso.match(text).hasMatch())
        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    else if (br.match(text).hasMatch())
        date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    // Covers both failures: a text that matched neither pattern leaves the date in its invalid
    // default state, and one such as "31/02/2024" has the right shape but is no calendar day.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Reads from index 0, so the caller must have removed the program's name. Options are taken from
// left to right and a repeated filter replaces the earlier value. Only the command line is judged
// here; whether a company or an account exists is found out in run.
CommandOptions parseCommandLine(const QStringList& arguments)
{
    CommandOptions options;
    int outputs = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Takes the next argument as it stands and moves i past it, which is how "-" gets through
        // as a file name. arg stays bound to the option's own element, so messages still name the
        // option after i has moved.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(arg)};
            return arguments[++i];
        };
        // Counts each output given, even of the same kind, so --pdf a.pdf --csv b.csv reaches 2
        // and is refused after the loop instead of letting the last one win.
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
        else if (arg == QLatin1String("--server")) {
            options.server = value();
            // An empty text means the address is accepted. A refused address ends as a usage error
            // before any session is opened.
            if (const QString refusal = erp::commandLineServerRefusal(options.server); !refusal.isEmpty())
                throw UsageError{refusal};
        } else if (arg == QLatin1String("--company"))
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
            else if (form == QLatin1String("aging"))
                options.form = ReportForm::Aging;
            else
                throw UsageError{QStringLiteral("--form is analytic, synthetic or aging, not \"%1\"").arg(form)};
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
        else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q"))
            options.quiet = true;
        else
            throw UsageError{QStringLiteral("unknown option \"%1\"").arg(arg)};
    }
    // Returns before the checks for --db and an output, so --help works alone. An unknown option
    // beside it is still an error, as the loop has thrown by then.
    if (options.help)
        return options;
    if (options.databaseDir.isEmpty())
        throw UsageError{QStringLiteral("--db DIR is required")};
    if (outputs != 1)
        throw UsageError{QStringLiteral("give exactly one output: --pdf, --csv, --json or --xlsx FILE")};
    return options;
}

// This text is kept by hand: a change to the options in parseCommandLine or to the defaults in
// filtersFrom must be repeated here.
QString usage()
{
    return QStringLiteral(
        "usage: velka-report --db DIR [--server ADDRESS] [options] (--pdf FILE | --csv FILE | --json FILE | --xlsx FILE)\n"
        "\n"
        "Writes the supplier advance report of the ERP database DIR, connecting with\n"
        "DIR/velka.ini as the host program does.\n"
        "\n"
        "  --server ADDRESS     the ERP database on a PostgreSQL server for this run, in place of the\n"
        "                       settings file's server=: postgresql://host:port/dbname or libpq\n"
        "                       keywords (\"host=H port=P dbname=NAME\"); the user and passwords still\n"
        "                       come from DIR/velka.ini, and an address with a password is refused\n"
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
        "  --form analytic|synthetic|aging  (default: analytic); aging: the pending balance of each\n"
        "                       supplier and company by days since payment, and its charts\n"
        "  --order numeric|alphabetical     supplier code or name (default: numeric)\n"
        "Dates are dd/mm/yyyy or yyyy-mm-dd.\n"
        "\n"
        "Output (exactly one):\n"
        "  --pdf FILE           the report as PDF\n"
        "  --csv FILE           the main statement's rows\n"
        "  --json FILE          the main statement's rows; the analytic report also lists each\n"
        "                       advance's document rows under its key\n"
        "  --xlsx FILE          the main statement's rows as a worksheet\n"
        "A FILE of - writes CSV or JSON to standard output. A file is replaced only once it is\n"
        "complete; a failed or interrupted run leaves the earlier file as it was.\n"
        "\n"
        "  --quiet, -q          no progress on the error stream (drawn only when it is a terminal)\n"
        "  --version            the program's version\n"
        "\n"
        "Exit status: 0 written, 1 refused or failed (no file changed), 2 bad command line.\n");
}

// Parsing and running have separate try blocks because their failures give different exit
// statuses: ExitUsage for a bad command line, ExitRefused for a run that was refused or failed.
// Messages go to err, leaving out for the data, the path or the help text.
int runReportCommand(const QStringList& args, QTextStream& out, QTextStream& err, int errFd)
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
        // The bar lives inside the try block, so it is destroyed before a handler below writes its
        // message to the same stream.
        ProgressBar progress(err, progressWanted(errFd, options.quiet));
        run(options, out, progress);
        return ExitOk;
    } catch (const Refusal& refusal) {
        err << "velka-report: " << refusal.message << '\n';
    } catch (const std::exception& e) {
        err << "velka-report: " << exceptionMessage(e) << '\n';
    }
    // Both handlers above end here; a successful run has already returned.
    return ExitRefused;
}

} // namespace velka::reports::cli
