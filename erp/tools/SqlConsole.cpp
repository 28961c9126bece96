/*
 * Turns a command line into one statement run on an ERP database. runSqlConsole works in two
 * stages: first it parses the options, reads the text and strips its terminator, all without a
 * database; then it opens a connection, prepares the session, binds the parameters and runs the
 * text. isQueryText decides whether rows are printed or just a count is reported. UsageError is
 * caught in both stages and gives exit status 2, while a platform Exception in the second gives 1.
 * Rows go to the output stream, counts and messages to the error stream, so redirected output
 * holds just the result.
 */
#include "erp/tools/SqlConsole.h"

#include "erp/ErpDriver.h"
#include "erp/Schema.h"
#include "erp/ServerAddress.h"
#include "erp/SessionCalls.h"
#include "erp/Settings.h"
#include "platform/core/Exceptions.h"
#include "platform/db/StatementLimits.h"
#include "platform/db/TDatabase.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/TQuery.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace velka::erp {

namespace {

// Thrown for what the caller must correct: the command line, a file it names or a parameter name.
// It is kept apart from Exception so that runSqlConsole can choose the exit status.
struct UsageError {
    QString message;
};

struct Options {
    bool help = false;
    bool admin = false;
    QString dir;
    QString server;
    QString user;
    QString passwordFile;
    QList<QPair<QString, QString>> params;
    bool csv = false;
    int timeoutMs = 0; // --timeout: 0 none
    QString text;
    // Separate from text so that -e with an empty string still counts as given; it then fails as
    // an empty statement, not as a missing one.
    bool hasText = false;
    QString file;
};

// Walks the arguments once from left to right, then checks the combinations. A repeated
// single-valued option overwrites the earlier value, while --param values add up.
Options parseArguments(const QStringList& args)
{
    Options o;
    // Takes i by reference and moves it onto the value, so the loop's own ++i then steps past it.
    // The value is taken even when it begins with a dash.
    auto valueOf = [&args](int& i) {
        if (i + 1 >= args.size())
            throw UsageError{QStringLiteral("%1 needs a value").arg(args[i])};
        return args[++i];
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            // Returns before the checks below, so --help works without --db; a bad argument to its
            // left has already thrown.
            o.help = true;
            return o;
        } else if (a == QLatin1String("--admin"))
            o.admin = true;
        else if (a == QLatin1String("--db"))
            o.dir = valueOf(i);
        else if (a == QLatin1String("--server")) {
            o.server = valueOf(i);
            if (const QString refusal = commandLineServerRefusal(o.server); !refusal.isEmpty())
                throw UsageError{refusal};
        } else if (a == QLatin1String("--user"))
            o.user = valueOf(i);
        else if (a == QLatin1String("--password-file"))
            o.passwordFile = valueOf(i);
        else if (a == QLatin1String("--timeout")) {
            const QString value = valueOf(i);
            bool ok = false;
            const double seconds = value.toDouble(&ok);
            if (!ok || !(seconds > 0) || seconds > 86400.0 * 365)
                throw UsageError{QStringLiteral("--timeout needs a number of seconds above 0, got '%1'").arg(value)};
            // The cast drops fractions of a millisecond: 1.5 gives 1500, but 0.0004 gives 0, which
            // would mean no limit, so the result is raised to 1.
            o.timeoutMs = std::max(1, static_cast<int>(seconds * 1000));
        } else if (a == QLatin1String("--csv"))
            o.csv = true;
        else if (a == QLatin1String("-e")) {
            o.text = valueOf(i);
            o.hasText = true;
        } else if (a == QLatin1String("--param")) {
            const QString p = valueOf(i);
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            // Position 0 means an empty name, -1 no = at all. The split is at the first =, so
            // X=a=b gives X the value a=b; the name is trimmed, the value keeps its blanks.
            if (eq <= 0)
                throw UsageError{QStringLiteral("--param needs NAME=VALUE, got '%1'").arg(p)};
            o.params.append({p.left(eq).trimmed(), p.mid(eq + 1)});
        } else if (a.startsWith(QLatin1String("-")) && a != QLatin1String("-")) {
            throw UsageError{QStringLiteral("unknown option %1").arg(a)};
        } else if (o.file.isEmpty()) {
            // A lone - gets here too and stands for standard input.
            o.file = a;
        } else {
            throw UsageError{QStringLiteral("only one statement file may be given")};
        }
    }
    if (o.dir.isEmpty())
        throw UsageError{QStringLiteral("--db DIR is required")};
    // Equal sides mean that both sources or neither were given: both are true with -e and a FILE,
    // both false without either.
    if (o.hasText == !o.file.isEmpty())
        throw UsageError{QStringLiteral("give the statement with -e TEXT or as a FILE")};
    if (o.user.isEmpty() != o.passwordFile.isEmpty())
        throw UsageError{QStringLiteral("--user and --password-file go together")};
    if (o.admin && !o.user.isEmpty())
        throw UsageError{QStringLiteral("--admin and --user exclude each other")};
    return o;
}

// Reads everything as UTF-8. The file is not opened in text mode, so its CR LF stays in a
// statement; with firstLineOnly the text ends before the first line feed and loses its carriage
// returns, so "abc\r\n" gives "abc".
QString readTextFile(const QString& path, bool firstLineOnly)
{
    QFile f(path);
    const bool ok = path == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly) : f.open(QIODevice::ReadOnly);
    if (!ok)
        throw UsageError{QStringLiteral("cannot read %1: %2").arg(path, f.errorString())};
    const QString text = QString::fromUtf8(f.readAll());
    return firstLineOnly ? text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')) : text;
}

const char usageText[] =
    "usage: velka-sql --db DIR [--server ADDRESS] [--user U --password-file F | --admin]\n"
    "                 [--param NAME=VALUE ...] [--timeout SECONDS] [--csv] (-e TEXT | FILE)\n"
    "Runs one Oracle-dialect statement or BEGIN ... END; block on an ERP database.\n"
    "\n"
    "  --db DIR             the database folder; its settings file velka.ini gives the user, the\n"
    "                       passwords, the session's company and the server (server=) if any\n"
    "  --server ADDRESS     the ERP database on a PostgreSQL server for this run, in place of the\n"
    "                       settings file's server=: postgresql://host:port/dbname or libpq\n"
    "                       keywords (\"host=H port=P dbname=NAME\"); an address with a password\n"
    "                       is refused\n"
    "  --user U             connect as U instead of the settings file's user ...\n"
    "  --password-file F    ... with the password on the first line of F (- reads standard input)\n"
    "  --admin              connect as the administrator account of the settings file\n"
    "  --param NAME=VALUE   a value for :NAME: 12 integer, 12.5 float, 2026-01-31 or 31/01/2026\n"
    "                       (optionally with hh:mm:ss) date, NULL, 'text' in quotes, else text\n"
    "  --timeout SECONDS    stop the statement once it has run that long (ORA-01013); none by default\n"
    "  --csv                rows as CSV instead of a table\n"
    "  -e TEXT              the statement; or FILE holds it (- reads standard input)\n"
    "  --help               this text\n"
    "  --version            the program's version\n"
    "\n"
    "The text runs as given, less an SQL*Plus terminator at its end: a last line holding only /,\n"
    "or a final ; outside comments and strings (a block keeps its END;).\n"
    "\n"
    "Exit status: 0 done, 1 database error (the message on the error stream), 2 bad command line.\n";

} // namespace

// Token positions refer to the original text. They stay valid because the text is first cut at its
// end and then loses one character at most. In "SELECT 1 FROM DUAL;\n/" the slash at 20 starts its
// line, so 20 characters are kept; then the semicolon at 18 goes, leaving "SELECT 1 FROM DUAL\n".
QString statementText(const QString& text)
{
    std::vector<db::sql::Token> tokens;
    try {
        tokens = db::sql::tokenize(text);
    } catch (const Exception&) {
        return text; // an unterminated literal or comment: the engine says what is wrong
    }
    // Comments are not skipped here, so a / followed by a comment is not taken for a terminator.
    auto lastCode = [&tokens](size_t end) {
        while (end > 0 && (tokens[end - 1].kind == db::sql::TokenKind::Space))
            --end;
        return end; // one past the last token that is not blank
    };
    QString result = text;
    size_t end = lastCode(tokens.size());
    // A last line holding only "/": SQL*Plus's "run the buffer".
    if (end > 0 && tokens[end - 1].isSymbol("/")) {
        const int at = tokens[end - 1].position;
        // Without an earlier line feed lastIndexOf gives -1, so the line starts at 0. Blanks
        // before the slash are allowed; with code before it, the slash is part of the statement
        // and stays.
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), at) + 1;
        if (text.mid(lineStart, at - lineStart).trimmed().isEmpty()) {
            result = text.left(lineStart);
            // Steps back over the removed slash, so the search for the semicolon starts at the
            // code before it.
            end = lastCode(end - 1);
        }
    }
    // A final ";" outside comments and strings, unless the text is a block.
    size_t last = end;
    // Passes over trailing comments and the blanks between them: in "SELECT 1 FROM DUAL; -- all"
    // the semicolon goes and the comment stays.
    while (last > 0 && tokens[last - 1].kind == db::sql::TokenKind::Comment)
        last = lastCode(last - 1);
    size_t first = 0;
    while (first < tokens.size() && (tokens[first].kind == db::sql::TokenKind::Space
                                     || tokens[first].kind == db::sql::TokenKind::Comment))
        ++first;
    // Judged by the first token that is neither blank nor comment, so a heading comment does not
    // hide a block.
    const bool block = first < tokens.size() && (tokens[first].isWord("BEGIN") || tokens[first].isWord("DECLARE"));
    if (!block && last > 0 && tokens[last - 1].isSymbol(";"))
        result.remove(tokens[last - 1].position, 1);
    return result;
}

namespace {

// Null becomes an empty cell in both formats, so it looks the same as an empty text.
QString cellText(const db::TField& field, bool csv)
{
    if (field.IsNull())
        return QString();
    const QVariant v = field.AsVariant();
    switch (v.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, not
        // 0.30000000000000004.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Decided by the field's type, not by the value: in a field of another type, midnight
        // still prints as 00:00:00.
        if (field.DataType() == db::FieldType::Date)
            return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QByteArray:
        return csv ? QStringLiteral("(BLOB)") : QStringLiteral("(BLOB %1 bytes)").arg(v.toByteArray().size());
    default:
        return v.toString();
    }
}

// Quotes a value only where a comma, quote or line break would break the row apart, and doubles
// inner quotes: 5" pipe becomes "5"" pipe".
QString csvCell(const QString& s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))
        && !s.contains(QLatin1Char('\r')))
        return s;
    QString quoted = s;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Expects an open query on its first row and reads it to the end. CSV rows are written as they are
// fetched; the table must hold all rows first, since a late long value can still widen a column.
void printRows(db::TQuery& q, bool csv, QTextStream& out, QTextStream& err)
{
    const int columns = q.FieldCount();
    QStringList header;
    std::vector<bool> rightAligned;
    for (int c = 0; c < columns; ++c) {
        header.append(q.Fields(c).FieldName());
        const auto type = q.Fields(c).DataType();
        rightAligned.push_back(type == db::FieldType::Integer || type == db::FieldType::Float);
    }
    if (csv) {
        QStringList cells;
        for (const QString& h : header)
            cells.append(csvCell(h));
        out << cells.join(QLatin1Char(',')) << '\n';
        for (; !q.Eof(); q.Next()) {
            cells.clear();
            for (int c = 0; c < columns; ++c)
                cells.append(csvCell(cellText(q.Fields(c), true)));
            out << cells.join(QLatin1Char(',')) << '\n';
        }
        return;
    }
    std::vector<QStringList> rows;
    std::vector<qsizetype> widths;
    for (const QString& h : header)
        widths.push_back(h.size());
    for (; !q.Eof(); q.Next()) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            // A line feed inside a value would split the table row, so it becomes a blank.
            row.append(cellText(q.Fields(c), false).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            widths[size_t(c)] = std::max(widths[size_t(c)], row.back().size());
        }
        rows.push_back(row);
    }
    // Reads widths by reference, so it may be called only after the last row has been measured.
    // Blanks at the end of a line are cut off.
    auto line = [&](const QStringList& cells) {
        QStringList padded;
        for (int c = 0; c < columns; ++c) {
            const int w = int(widths[size_t(c)]);
            padded.append(rightAligned[size_t(c)] ? cells[c].rightJustified(w) : cells[c].leftJustified(w));
        }
        QString text = padded.join(QLatin1String(" | "));
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out << text << '\n';
    };
    line(header);
    QStringList rule;
    for (qsizetype w : widths)
        rule.append(QString(w, QLatin1Char('-')));
    // The separator is as long as the " | " between cells, so its crossings stand under the bars.
    out << rule.join(QLatin1String("-+-")) << '\n';
    for (const auto& row : rows)
        line(row);
    err << "(" << rows.size() << (rows.size() == 1 ? " row)" : " rows)") << '\n';
}

} // namespace

// The first form that fits wins. NULL must match in case, so null stays text, and so does a near
// miss such as 2026-02-30.
QVariant typedParamValue(const QString& text)
{
    if (text == QLatin1String("NULL"))
        return QVariant();
    // The length check keeps a single ' from serving as both quotes. Doubled quotes inside are not
    // reduced: 'it''s' gives it''s.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2);
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    // The decimal point is required: 1.5e3 gives 1500, but 1e3 stays text.
    static const QRegularExpression real(QStringLiteral("^[+-]?(\\d+\\.\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        // Digits beyond 64 bits, such as 9223372036854775808, fall through and end up as text
        // rather than as a rounded number.
        if (ok)
            return v;
    }
    if (real.match(text).hasMatch())
        return text.toDouble();
    // The slashed form has the day first: 01/02/2026 is 1 February.
    for (const char* format : {"yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    // Seconds may be left out and are then 0.
    for (const char* format : {"yyyy-MM-dd hh:mm:ss", "dd/MM/yyyy hh:mm:ss", "yyyy-MM-dd hh:mm", "dd/MM/yyyy hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return text;
}

bool isQueryText(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace() || sql[i] == QLatin1Char('(')) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            // Stops on the line feed itself, which the next round skips as a blank.
            i = sql.indexOf(QLatin1Char('\n'), i);
            if (i < 0)
                return false;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            i = sql.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0)
                return false;
            i += 2;
        } else {
            break;
        }
    }
    // The \b keeps longer words with the same start, such as WITHIN, from matching.
    static const QRegularExpression query(QStringLiteral("^(SELECT|WITH)\\b"), QRegularExpression::CaseInsensitiveOption);
    return query.match(sql.mid(i)).hasMatch();
}

int runSqlConsole(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Options o;
    QString text;
    try {
        o = parseArguments(args);
        if (o.help) {
            out << usageText;
            return 0;
        }
        text = o.hasText ? o.text : readTextFile(o.file, false);
        // Refused before it is read: the engine takes no longer text.
        if (text.size() > db::MaxStatementChars) {
            err << db::statementTextError(text.size()) << '\n';
            return 1;
        }
        // Must follow the length check, so that an overlong text is never tokenized.
        text = statementText(text);
        if (text.trimmed().isEmpty())
            throw UsageError{QStringLiteral("the statement is empty")};
    } catch (const UsageError& e) {
        err << "velka-sql: " << e.message << '\n' << "(see velka-sql --help)" << '\n';
        return 2;
    }

    try {
        registerErpDriver();
        const bool hasSettings = QFileInfo::exists(settingsFilePath(o.dir));
        ConnectionSettings settings;
        if (hasSettings)
            settings = readSettingsFile(o.dir);
        if (o.admin) {
            if (!hasSettings)
                throw UsageError{QStringLiteral("no settings file in %1 for --admin").arg(o.dir)};
            const AccessUser administrator = readAdministratorSettings(o.dir);
            // Emptying the role password below also skips the language settings and the company
            // further down, not just the role.
            settings.user = administrator.name;
            settings.password = administrator.password;
            settings.rolePassword.clear(); // the administrator needs no role
        } else if (!o.user.isEmpty()) {
            // Replaces just the user and password: when a settings file exists, its role and
            // company still apply to the session.
            settings.user = o.user;
            settings.password = readTextFile(o.passwordFile, true);
        } else if (!hasSettings) {
            throw UsageError{QStringLiteral("no settings file in %1: give --user and --password-file").arg(o.dir)};
        }

        db::TDatabase database;
        database.setDatabaseName(QStringLiteral("velka_sql_console"));
        database.setDriverName(QString::fromLatin1(ErpDriverName));
        database.setParams(connectionParams(o.dir, settings.user, settings.password, o.server));
        database.Open();
        if (!settings.rolePassword.isEmpty()) {
            enableRole(database.DatabaseName(), settings.role, settings.rolePassword);
            // The session as the host would prepare it: language settings and company.
            setLanguageSettings(database.DatabaseName());
            setCompany(database.DatabaseName(), settings.defaultCompany);
        }

        // Set after the session calls above, so they run without this limit.
        if (o.timeoutMs > 0)
            db::setStatementTimeLimit(database, o.timeoutMs);

        // Declared after the database, so it is destroyed before it.
        db::TQuery query;
        query.setDatabaseName(database.DatabaseName());
        query.setSql(text);
        // Each given name must occur in the statement. The reverse is not checked here: a :NAME
        // without a --param is left as the query has it.
        for (const auto& [name, value] : o.params) {
            db::TParam* p = query.FindParam(name);
            if (!p)
                throw UsageError{QStringLiteral("the statement has no parameter :%1").arg(name)};
            const QVariant v = typedParamValue(value);
            if (v.isNull())
                p->clear();
            else
                p->setValue(v);
        }
        if (isQueryText(text)) {
            query.Open();
            printRows(query, o.csv, out, err);
            query.Close();
        } else {
            // Whatever is not a query comes here, PL/SQL blocks included.
            query.ExecSQL();
            err << query.RowsAffected() << (query.RowsAffected() == 1 ? " row affected" : " rows affected") << '\n';
        }
    } catch (const UsageError& e) {
        err << "velka-sql: " << e.message << '\n';
        return 2;
    } catch (const Exception& e) {
        // When a fetch fails halfway, the rows already written come out before the message.
        out.flush();
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace velka::erp
