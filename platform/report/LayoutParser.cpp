/*
 * Turns the text of a report layout into a Report in three stages. The lexer cuts the text into
 * tokens, the statement parser nests them into a tree of keywords, arguments and blocks without
 * knowing what any keyword means, and the interpreter walks that tree and fills the report's
 * bodies, bands and elements. Arguments are read through a helper that remembers what was asked
 * for, so a leftover one becomes an error. Resets that name a group wait until the whole tree is
 * read. The first problem in any stage throws an Exception with source and line, and no report is
 * returned.
 */
#include "platform/report/LayoutParser.h"

#include "platform/core/Exceptions.h"
#include "platform/report/Report.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace velka::report {

namespace {

// Only words and strings carry text. The default type is End, so the lexer can return an untouched
// token when the input runs out. A Newline token carries the number of the line it ends, not of
// the one it starts.
struct Token {
    enum Type { Word, String, Equals, LBrace, RBrace, Newline, End };
    Type type = End;
    QString text;
    int line = 0;
};

// Hands out one token per call to next(). Line ends are tokens of their own because they finish a
// statement; other blanks only separate.
class Lexer {
public:
    Lexer(const QString& text, QString source) : m_text(text), m_source(std::move(source)) {}

    Token next()
    {
        // Remembers whether the previous token was '='. In "color=#ff8000" the '#' then begins a
        // value, while anywhere else between tokens it begins a comment. The member is cleared at
        // once, so the exception holds for a single token, even when blanks stand between '=' and
        // '#'.
        const bool valuePosition = m_afterEquals;
        m_afterEquals = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            // Every blank but the line end separates (a vertical tab or a form feed too:
            // a word never starts with one, so it would be a word of no characters).
            if (c.isSpace() && c != QLatin1Char('\n')) {
                ++m_pos;
                continue;
            }
            if (c == QLatin1Char('#') && !valuePosition) {
                // Stops in front of the line end instead of eating it, so a statement followed by
                // a comment still gets its Newline token and the line count stays right.
                while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n'))
                    ++m_pos;
                continue;
            }
            break;
        }
        Token t;
        t.line = m_line;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('\n')) {
            ++m_pos;
            ++m_line;
            t.type = Token::Newline;
            return t;
        }
        if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
            ++m_pos;
            t.type = c == QLatin1Char('{') ? Token::LBrace : Token::RBrace;
            return t;
        }
        if (c == QLatin1Char('=')) {
            ++m_pos;
            t.type = Token::Equals;
            m_afterEquals = true;
            return t;
        }
        if (c == QLatin1Char('"')) {
            ++m_pos;
            t.type = Token::String;
            while (true) {
                // A quoted text has to close on the line where it opens. Without this check a
                // forgotten quote would swallow the following statements and the error would show
                // up far from its cause.
                if (m_pos >= m_text.size() || m_text[m_pos] == QLatin1Char('\n'))
                    throw Exception(QStringLiteral("%1:%2: unterminated text").arg(m_source).arg(m_line));
                const QChar ch = m_text[m_pos++];
                if (ch == QLatin1Char('"'))
                    break;
                if (ch == QLatin1Char('\\') && m_pos < m_text.size()) {
                    const QChar esc = m_text[m_pos++];
                    t.text += esc == QLatin1Char('n') ? QLatin1Char('\n') : esc;
                    continue;
                }
                t.text += ch;
            }
            return t;
        }
        // The blanks, braces, '=' and '"' were dealt with above, so the word gets at least one
        // character and the lexer moves forward. A '#' does not end a word: "no#5" is one word,
        // but "no #5" is a word and a comment.
        t.type = Token::Word;
        while (m_pos < m_text.size()) {
            const QChar ch = m_text[m_pos];
            if (ch.isSpace() || ch == QLatin1Char('{') || ch == QLatin1Char('}') || ch == QLatin1Char('=')
                || ch == QLatin1Char('"'))
                break;
            t.text += ch;
            ++m_pos;
        }
        return t;
    }

private:
    // Held by reference, so the text must outlive the lexer.
    const QString& m_text;
    QString m_source;
    qsizetype m_pos = 0;
    int m_line = 1;
    bool m_afterEquals = false;
};

struct Arg {
    QString key; // empty for a positional argument
    QString value;
    bool quoted = false;
};

// One node of the tree: a keyword, its arguments in written order, and the statements of its
// block. An empty block and a missing one both leave children empty; hasBlock tells them apart,
// which matters for statements that demand or refuse a block.
struct Statement {
    QString keyword;
    std::vector<Arg> args;
    std::vector<Statement> children;
    bool hasBlock = false;
    int line = 0;
};

// Recursive descent with one token of lookahead. m_tok is the first token not yet consumed; the
// constructor loads it, and each method leaves it on the token after the part it has read.
class StatementParser {
public:
    StatementParser(const QString& text, const QString& source) : m_lexer(text, source), m_source(source) { advance(); }

    std::vector<Statement> parseFile()
    {
        std::vector<Statement> out = parseBlock();
        // parseBlock() stops at a '}' without judging it. At file level no block is open, so the
        // brace is a stray one; leaving out this test would silently drop the rest of the file.
        if (m_tok.type == Token::RBrace)
            fail(m_tok.line, QStringLiteral("'}' without a block to close"));
        return out;
    }

private:
    [[noreturn]] void fail(int line, const QString& what) const
    {
        throw Exception(QStringLiteral("%1:%2: %3").arg(m_source).arg(line).arg(what));
    }
    void advance() { m_tok = m_lexer.next(); }

    // Reads statements up to a '}' or the end of the text and leaves that token in place, because
    // only the caller knows which of the two is right. Blank lines produce runs of Newline tokens,
    // skipped here.
    std::vector<Statement> parseBlock()
    {
        std::vector<Statement> out;
        while (true) {
            while (m_tok.type == Token::Newline)
                advance();
            if (m_tok.type == Token::End || m_tok.type == Token::RBrace)
                return out;
            out.push_back(parseStatement());
        }
    }

    Statement parseStatement()
    {
        Statement s;
        s.line = m_tok.line;
        if (m_tok.type != Token::Word)
            fail(m_tok.line, QStringLiteral("a statement must start with a word"));
        s.keyword = m_tok.text;
        advance();
        // A word is taken as a value first and becomes an attribute name only if '=' follows. With
        // "size=12 bold" the first argument gets key "size" and value "12", the second an empty
        // key and value "bold". A Newline ends the loop, so arguments, and the '{' of a block,
        // must stay on the keyword's line.
        while (m_tok.type == Token::Word || m_tok.type == Token::String) {
            Arg arg;
            arg.value = m_tok.text;
            arg.quoted = m_tok.type == Token::String;
            advance();
            if (m_tok.type == Token::Equals) {
                if (arg.quoted)
                    fail(m_tok.line, QStringLiteral("an attribute name cannot be quoted"));
                advance();
                if (m_tok.type != Token::Word && m_tok.type != Token::String)
                    fail(m_tok.line, QStringLiteral("attribute '%1' has no value").arg(arg.value));
                // Names are lowered here once, so "Size=" and "size=" are the same attribute and
                // lookups must use lower-case keys. The value keeps its case.
                arg.key = arg.value.toLower();
                arg.value = m_tok.text;
                arg.quoted = m_tok.type == Token::String;
                advance();
            }
            s.args.push_back(arg);
        }
        if (m_tok.type == Token::Equals)
            fail(m_tok.line, QStringLiteral("'=' without an attribute name"));
        if (m_tok.type == Token::LBrace) {
            s.hasBlock = true;
            // Kept for the error below: an unclosed block is noticed only at the end of the text,
            // but the line to look at is the one with the opening brace.
            const int open = m_tok.line;
            advance();
            s.children = parseBlock();
            if (m_tok.type != Token::RBrace)
                fail(open, QStringLiteral("block of '%1' is not closed").arg(s.keyword));
            advance();
        }
        // A '}' may follow directly, so "{ header height=5 }" fits on one line. Two statements on
        // one line are refused: in "header { } footer { }" the word "footer" is unexpected text.
        if (m_tok.type != Token::Newline && m_tok.type != Token::End && m_tok.type != Token::RBrace)
            fail(m_tok.line, QStringLiteral("unexpected text after '%1'").arg(s.keyword));
        return s;
    }

    Lexer m_lexer;
    QString m_source;
    Token m_tok;
};

// The arguments of one statement: positionals in order, attributes by name,
// and a check that every attribute was used.
class Args {
public:
    // Sorts the arguments into positionals and attributes. A repeated attribute has to be caught
    // before the insert, since QHash would replace the earlier value without a word. The statement
    // is kept by reference and must outlive this object.
    Args(const Statement& s, QString source) : m_s(s), m_source(std::move(source))
    {
        for (const Arg& a : s.args) {
            if (a.key.isEmpty()) {
                m_positional.push_back(a);
            } else {
                if (m_attrs.contains(a.key))
                    fail(QStringLiteral("attribute '%1' given twice").arg(a.key));
                m_attrs.insert(a.key, a);
            }
        }
    }

    [[noreturn]] void fail(const QString& what) const
    {
        throw Exception(QStringLiteral("%1:%2: %3").arg(m_source).arg(m_s.line).arg(what));
    }

    qsizetype positionalCount() const { return static_cast<qsizetype>(m_positional.size()); }
    const Arg& positional(qsizetype i) const { return m_positional[static_cast<size_t>(i)]; }
    // The count runs from the first positional and is not an increment: 5 and then 6 means that
    // six are used, not eleven.
    void usePositional(qsizetype count) { m_usedPositional = std::max(m_usedPositional, count); }

    // Bare words after the used positionals are flags: "bold" is "bold=yes".
    void takeFlags()
    {
        // Must run after the real positionals are marked as used, or a name would turn into a
        // flag, and before the flags are read. Since the word becomes an ordinary attribute, "bold
        // bold=no" is a duplicate, and a mistyped flag is reported by finish() as an unknown
        // attribute.
        for (qsizetype i = m_usedPositional; i < positionalCount(); ++i) {
            const Arg& a = positional(i);
            if (a.quoted)
                fail(QStringLiteral("unexpected text \"%1\"").arg(a.value));
            const QString key = a.value.toLower();
            if (m_attrs.contains(key))
                fail(QStringLiteral("attribute '%1' given twice").arg(key));
            m_attrs.insert(key, Arg{key, QStringLiteral("yes"), false});
        }
        m_usedPositional = positionalCount();
    }

    // The other getters go through here, so asking for a key is what marks it as used. An absent
    // attribute gives nullopt, which differs from one given as an empty text.
    std::optional<QString> text(const QString& key)
    {
        auto it = m_attrs.constFind(key);
        if (it == m_attrs.constEnd())
            return std::nullopt;
        m_used.insert(key);
        return it->value;
    }
    QString text(const QString& key, const QString& fallback) { return text(key).value_or(fallback); }
    QString required(const QString& key)
    {
        auto v = text(key);
        if (!v)
            fail(QStringLiteral("'%1' needs %2=").arg(m_s.keyword, key));
        return *v;
    }
    double number(const QString& key, double fallback)
    {
        auto v = text(key);
        return v ? toNumber(*v, key) : fallback;
    }
    double toNumber(const QString& v, const QString& what) const
    {
        bool ok = false;
        const double n = v.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("%1 is not a number: '%2'").arg(what, v));
        return n;
    }
    bool flag(const QString& key, bool fallback)
    {
        auto v = text(key);
        if (!v)
            return fallback;
        const QString s = v->toLower();
        if (s == QLatin1String("yes") || s == QLatin1String("true") || s == QLatin1String("on") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("no") || s == QLatin1String("false") || s == QLatin1String("off") || s == QLatin1String("0"))
            return false;
        fail(QStringLiteral("'%1' must be yes or no, not '%2'").arg(key, *v));
    }
    // An empty result can come from the value "none" or from the fallback. Callers that need a
    // real colour add value_or(); those that allow "no colour" pass the optional on.
    std::optional<QRgb> color(const QString& key, std::optional<QRgb> fallback)
    {
        auto v = text(key);
        if (!v)
            return fallback;
        return parseColor(*v);
    }
    // Tries the names below first, then three comma-separated parts, then whatever QColor
    // understands, such as "#ff8000". "255,128,0" splits into three numbers within 0 to 255 and
    // gives that colour, while "256,0,0" is refused. With blanks after the commas the value must
    // be quoted, or the lexer would end the word at the first blank.
    std::optional<QRgb> parseColor(const QString& v) const
    {
        const QString s = v.trimmed().toLower();
        if (s == QLatin1String("none") || s == QLatin1String("no"))
            return std::nullopt;
        static const QHash<QString, QRgb> named = {
            {QStringLiteral("silver"), qRgb(192, 192, 192)}, {QStringLiteral("grey"), qRgb(128, 128, 128)},
            {QStringLiteral("gray"), qRgb(128, 128, 128)},   {QStringLiteral("navy"), qRgb(0, 0, 128)},
            {QStringLiteral("black"), qRgb(0, 0, 0)},        {QStringLiteral("white"), qRgb(255, 255, 255)},
        };
        if (auto it = named.constFind(s); it != named.constEnd())
            return *it;
        const QStringList parts = s.split(QLatin1Char(','));
        if (parts.size() == 3) {
            int rgb[3];
            for (int i = 0; i < 3; ++i) {
                bool ok = false;
                rgb[i] = parts[i].trimmed().toInt(&ok);
                if (!ok || rgb[i] < 0 || rgb[i] > 255)
                    fail(QStringLiteral("bad colour '%1'").arg(v));
            }
            return qRgb(rgb[0], rgb[1], rgb[2]);
        }
        const QColor c(s);
        if (!c.isValid())
            fail(QStringLiteral("bad colour '%1'").arg(v));
        // rgb() returns an opaque value, so an alpha part in the text has no effect.
        return c.rgb();
    }
    // Names are compared without regard to case, and several may lead to the same value. The error
    // text can list the complete set of options because the loop gets past its end only after
    // collecting each name.
    template <class E>
    E choice(const QString& key, E fallback, std::initializer_list<std::pair<const char*, E>> options)
    {
        auto v = text(key);
        if (!v)
            return fallback;
        QStringList names;
        for (const auto& [name, value] : options) {
            if (v->compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return value;
            names << QLatin1String(name);
        }
        fail(QStringLiteral("'%1' must be one of %2, not '%3'").arg(key, names.join(QStringLiteral(", ")), *v));
    }

    // Call this last, once the attributes the statement knows have been read; anything unread by
    // then is an error. That is how a misspelt name like "widht=" is found instead of being
    // ignored. The positional test matters where takeFlags() was not called, since that marks them
    // all as used.
    void finish() const
    {
        if (m_usedPositional < positionalCount())
            fail(QStringLiteral("unexpected '%1'").arg(positional(m_usedPositional).value));
        for (auto it = m_attrs.constBegin(); it != m_attrs.constEnd(); ++it)
            if (!m_used.contains(it.key()))
                fail(QStringLiteral("unknown attribute '%1' for '%2'").arg(it.key(), m_s.keyword));
    }

private:
    const Statement& m_s;
    QString m_source;
    std::vector<Arg> m_positional;
    qsizetype m_usedPositional = 0;
    QHash<QString, Arg> m_attrs;
    QSet<QString> m_used;
};

// Gives the statement tree its meaning. It writes straight into the report passed in, so after an
// exception that report is only partly filled.
class Interpreter {
public:
    Interpreter(Report& report, QString source) : m_report(report), m_source(std::move(source)) {}

    void run(const std::vector<Statement>& statements)
    {
        const Statement* reportStatement = nullptr;
        for (const Statement& s : statements) {
            if (s.keyword != QLatin1String("report"))
                fail(s.line, QStringLiteral("expected 'report', found '%1'").arg(s.keyword));
            if (reportStatement)
                fail(s.line, QStringLiteral("a file describes one report"));
            // Points into the caller's vector, which is not changed during the run.
            reportStatement = &s;
        }
        if (!reportStatement)
            fail(1, QStringLiteral("no report in the file"));
        const Statement& s = *reportStatement;
        Args args(s, m_source);
        if (args.positionalCount() >= 1) {
            m_report.setName(args.positional(0).value);
            args.usePositional(1);
        }
        args.finish();
        if (!s.hasBlock)
            fail(s.line, QStringLiteral("'report' needs a block { ... }"));
        // The pending resets are resolved only after the body is complete, because a calc in the
        // title band may name a group that appears further down in the file.
        readBody(m_report.body(), s.children, true);
        for (const auto& [calc, groupName, line] : m_pendingResets) {
            Group* g = nullptr;
            // Searches only the groups of the body that holds the element, so a calc inside a
            // sub-report cannot reset on a group of the main report. Case is ignored, as it is
            // when names are claimed.
            for (const auto& group : calc->band()->body()->groups())
                if (group->name().compare(groupName, Qt::CaseInsensitive) == 0)
                    g = group.get();
            if (!g)
                fail(line, QStringLiteral("reset names no group of its report: '%1'").arg(groupName));
            calc->setResetGroup(g);
        }
    }

private:
    [[noreturn]] void fail(int line, const QString& what) const
    {
        throw Exception(QStringLiteral("%1:%2: %3").arg(m_source).arg(line).arg(what));
    }

    // Bands, groups and elements share one set of names for the whole file, sub-reports included.
    // Case does not count, so "Total" and "total" clash. Empty names are exempt, which lets bands
    // go unnamed.
    void claimName(const QString& name, int line)
    {
        if (name.isEmpty())
            return;
        const QString key = name.toLower();
        if (m_names.contains(key))
            fail(line, QStringLiteral("the name '%1' is used twice").arg(name));
        m_names.insert(key);
    }

    // Serves the main report and, with main false, sub-reports. The "&& main" tests make page and
    // output settings fall through to "unknown statement" inside a sub-report.
    void readBody(ReportBody& body, const std::vector<Statement>& statements, bool main)
    {
        for (const Statement& s : statements) {
            const QString& k = s.keyword;
            if (k == QLatin1String("page") && main) {
                readPage(s);
            } else if (k == QLatin1String("data")) {
                Args a(s, m_source);
                if (a.positionalCount() != 1)
                    fail(s.line, QStringLiteral("'data' names one pipeline"));
                body.setPipelineName(a.positional(0).value);
                a.usePositional(1);
                a.finish();
            } else if (k == QLatin1String("font")) {
                // Takes effect from here on: text elements copy the body's default font when they
                // are read, so those above this statement keep the previous one.
                body.setDefaultFont(readDefaultFont(s, body.defaultFont()));
            } else if (k == QLatin1String("document-name") && main) {
                m_report.setDocumentName(singleValue(s));
            } else if (k == QLatin1String("option") && main) {
                Args a(s, m_source);
                if (a.positionalCount() != 2)
                    fail(s.line, QStringLiteral("'option' takes a name and a value"));
                m_report.setOption(a.positional(0).value, a.positional(1).value);
                a.usePositional(2);
                a.finish();
            } else if (k == QLatin1String("cache-pages") && main) {
                m_report.setCachePages(singleFlag(s));
            } else if (k == QLatin1String("outline") && main) {
                m_report.setOutlineEnabled(singleFlag(s));
            } else if (k == QLatin1String("thumbnails") && main) {
                m_report.setThumbnailsEnabled(singleFlag(s));
            } else if (k == QLatin1String("print-dialog") && main) {
                m_report.setShowPrintDialog(singleFlag(s));
            } else if (k == QLatin1String("group")) {
                readGroup(body, s);
            } else if (auto kind = bandKind(k)) {
                if (!main && (*kind == BandKind::PageHeader || *kind == BandKind::PageFooter))
                    fail(s.line, QStringLiteral("a sub-report has no %1").arg(k));
                // Each kind of band may appear once per body. This has to be tested before
                // setBand() is called below, as the check relies on the slot still showing what
                // was read earlier.
                if ((*kind == BandKind::Title && body.title()) || (*kind == BandKind::PageHeader && body.pageHeader())
                    || (*kind == BandKind::Detail && body.detail()) || (*kind == BandKind::Summary && body.summary())
                    || (*kind == BandKind::PageFooter && body.pageFooter()))
                    fail(s.line, QStringLiteral("the report already has a %1 band").arg(k));
                Band* band = body.setBand(readBandHeader(s, *kind));
                readElements(*band, body, s.children);
            } else {
                fail(s.line, QStringLiteral("unknown statement '%1'").arg(k));
            }
        }
    }

    // Group headers and footers are absent on purpose of the grammar: readGroup() reads them, and
    // a "header" directly in a report body is an unknown statement.
    static std::optional<BandKind> bandKind(const QString& k)
    {
        if (k == QLatin1String("title")) return BandKind::Title;
        if (k == QLatin1String("page-header")) return BandKind::PageHeader;
        if (k == QLatin1String("detail")) return BandKind::Detail;
        if (k == QLatin1String("summary")) return BandKind::Summary;
        if (k == QLatin1String("page-footer")) return BandKind::PageFooter;
        return std::nullopt;
    }

    QString singleValue(const Statement& s)
    {
        Args a(s, m_source);
        if (a.positionalCount() != 1)
            fail(s.line, QStringLiteral("'%1' takes one value").arg(s.keyword));
        a.usePositional(1);
        a.finish();
        return a.positional(0).value;
    }

    // Accepts the words yes/no, true/false and on/off, but not the 1 and 0 that Args::flag() takes
    // as well: "outline 1" is an error, "visible=1" is not.
    bool singleFlag(const Statement& s)
    {
        const QString v = singleValue(s).toLower();
        if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("on"))
            return true;
        if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("off"))
            return false;
        fail(s.line, QStringLiteral("'%1' must be yes or no").arg(s.keyword));
    }

    // Whatever the statement leaves out keeps the value already in the page settings, since each
    // getter falls back on the current one.
    void readPage(const Statement& s)
    {
        Args a(s, m_source);
        PageSettings& p = m_report.page();
        const QString size = a.text(QStringLiteral("size"), QString()).toLower();
        if (size == QLatin1String("a4")) p.paper = QSizeF(210, 297);
        else if (size == QLatin1String("a3")) p.paper = QSizeF(297, 420);
        else if (size == QLatin1String("a5")) p.paper = QSizeF(148, 210);
        else if (size == QLatin1String("letter")) p.paper = QSizeF(215.9, 279.4);
        else if (size == QLatin1String("legal")) p.paper = QSizeF(215.9, 355.6);
        else if (!size.isEmpty()) a.fail(QStringLiteral("unknown paper size '%1'").arg(size));
        // Read after the named size so that a single side can be overridden: "size=a4 width=100"
        // gives 100 by 297. Orientation does not swap the sides here; it is stored as a separate
        // setting.
        p.paper.setWidth(a.number(QStringLiteral("width"), p.paper.width()));
        p.paper.setHeight(a.number(QStringLiteral("height"), p.paper.height()));
        a.takeFlags();
        p.landscape = a.choice(QStringLiteral("orientation"), p.landscape, {{"portrait", false}, {"landscape", true}});
        // The bare flags come after "orientation=" and therefore win over it, and "portrait" is
        // looked at last: "orientation=landscape portrait" ends up as portrait.
        if (a.flag(QStringLiteral("landscape"), false))
            p.landscape = true;
        if (a.flag(QStringLiteral("portrait"), false))
            p.landscape = false;
        // The fallback of -1 means "not given". The common margin goes first and the single sides
        // then replace it: "margin=10 margin-left=20" gives 20 on the left and 10 on the other
        // three sides.
        const double all = a.number(QStringLiteral("margin"), -1);
        if (all >= 0)
            p.margins = QMarginsF(all, all, all, all);
        p.margins.setLeft(a.number(QStringLiteral("margin-left"), p.margins.left()));
        p.margins.setTop(a.number(QStringLiteral("margin-top"), p.margins.top()));
        p.margins.setRight(a.number(QStringLiteral("margin-right"), p.margins.right()));
        p.margins.setBottom(a.number(QStringLiteral("margin-bottom"), p.margins.bottom()));
        a.finish();
    }

    FontSpec readDefaultFont(const Statement& s, FontSpec font)
    {
        Args a(s, m_source);
        if (a.positionalCount() < 2)
            fail(s.line, QStringLiteral("'font' needs a family and a size"));
        font.family = a.positional(0).value;
        font.size = a.toNumber(a.positional(1).value, QStringLiteral("font size"));
        a.usePositional(2);
        a.takeFlags();
        // The fallback is false and not the previous font's style, so a second "font" statement
        // without "bold" switches bold off again. A family name with blanks must be quoted, or its
        // second word would be read as the size.
        font.bold = a.flag(QStringLiteral("bold"), false);
        font.italic = a.flag(QStringLiteral("italic"), false);
        font.underline = a.flag(QStringLiteral("underline"), false);
        a.finish();
        return font;
    }

    std::unique_ptr<Band> readBandHeader(const Statement& s, BandKind kind)
    {
        Args a(s, m_source);
        QString name;
        // Only a bare word counts as the band's name; a quoted one stays unused and is refused by
        // finish(). Flags are not taken here, so visibility has to be written out as "visible=no".
        if (a.positionalCount() >= 1 && !a.positional(0).quoted) {
            name = a.positional(0).value;
            a.usePositional(1);
        }
        claimName(name, s.line);
        auto band = std::make_unique<Band>(kind, name, a.number(QStringLiteral("height"), 0));
        band->setVisible(a.flag(QStringLiteral("visible"), true));
        a.finish();
        return band;
    }

    void readGroup(ReportBody& body, const Statement& s)
    {
        Args a(s, m_source);
        if (a.positionalCount() < 1)
            fail(s.line, QStringLiteral("'group' needs a name"));
        auto group = std::make_unique<Group>(a.positional(0).value);
        claimName(group->name(), s.line);
        a.usePositional(1);
        a.takeFlags();
        // The break field is the one attribute a group cannot do without. The others have
        // defaults, and as flags were taken above, "new-page" alone is enough to switch it on.
        group->setBreakField(a.required(QStringLiteral("break")));
        group->setKeepTogether(a.flag(QStringLiteral("keep-together"), false));
        group->setNewPage(a.flag(QStringLiteral("new-page"), false));
        group->setReprintHeader(a.flag(QStringLiteral("reprint-header"), false));
        group->setOutline(a.flag(QStringLiteral("outline"), true));
        group->setOutlineField(a.text(QStringLiteral("outline-field"), QString()));
        a.finish();
        // Ownership moves to the body, so the group is reached through the returned pointer from
        // here on. A group without a block is valid and simply has no header or footer.
        Group* g = body.addGroup(std::move(group));
        for (const Statement& child : s.children) {
            if (child.keyword == QLatin1String("header")) {
                if (g->header())
                    fail(child.line, QStringLiteral("the group already has a header"));
                readElements(*g->setHeader(readBandHeader(child, BandKind::GroupHeader)), body, child.children);
            } else if (child.keyword == QLatin1String("footer")) {
                if (g->footer())
                    fail(child.line, QStringLiteral("the group already has a footer"));
                readElements(*g->setFooter(readBandHeader(child, BandKind::GroupFooter)), body, child.children);
            } else {
                fail(child.line, QStringLiteral("a group holds a header and a footer, not '%1'").arg(child.keyword));
            }
        }
    }

    void readElements(Band& band, ReportBody& body, const std::vector<Statement>& statements)
    {
        for (const Statement& s : statements)
            readElement(band, body, s);
    }

    // Reads what the text-like elements have in common. The body's default font supplies each part
    // not given, so with a bold default an element needs "bold=no" to be drawn plain. It relies on
    // takeFlags() having run already, or a bare "bold" would be missed.
    void readText(TextElement& e, Args& a, const ReportBody& body)
    {
        FontSpec font = body.defaultFont();
        font.family = a.text(QStringLiteral("font"), font.family);
        font.size = a.number(QStringLiteral("size"), font.size);
        font.bold = a.flag(QStringLiteral("bold"), font.bold);
        font.italic = a.flag(QStringLiteral("italic"), font.italic);
        font.underline = a.flag(QStringLiteral("underline"), font.underline);
        font.strikeOut = a.flag(QStringLiteral("strikeout"), font.strikeOut);
        if (font.size <= 0)
            a.fail(QStringLiteral("font size must be positive"));
        e.setFont(font);
        // Text needs a colour, so "none" ends up as black here.
        e.setColor(a.color(QStringLiteral("color"), qRgb(0, 0, 0)).value_or(qRgb(0, 0, 0)));
        e.setAlignment(a.choice(QStringLiteral("align"), HAlign::Left,
                                {{"left", HAlign::Left}, {"right", HAlign::Right}, {"center", HAlign::Center},
                                 {"centre", HAlign::Center}}));
        e.setDisplayFormat(a.text(QStringLiteral("format"), QString()));
        e.setBlankWhenZero(a.flag(QStringLiteral("blank-when-zero"), false));
        e.setContinuedSuffix(a.text(QStringLiteral("continued-suffix"), QString()));
    }

    // Reads one element. "label Title 10 5 80 6 "Invoice" size=14 bold" gives the name Title, left
    // 10, top 5, width 80, height 6, the text Invoice and a bold font of size 14. Left and top may
    // be negative, width and height may not.
    void readElement(Band& band, ReportBody& body, const Statement& s)
    {
        Args a(s, m_source);
        if (a.positionalCount() < 5)
            fail(s.line, QStringLiteral("'%1' needs a name and left, top, width, height").arg(s.keyword));
        const QString name = a.positional(0).value;
        claimName(name, s.line);
        double g[4];
        for (int i = 0; i < 4; ++i)
            g[i] = a.toNumber(a.positional(i + 1).value, QStringLiteral("position"));
        if (g[2] < 0 || g[3] < 0)
            a.fail(QStringLiteral("width and height cannot be negative"));
        const QRectF rect(g[0], g[1], g[2], g[3]);
        a.usePositional(5);
        QString positionalText;
        bool hasPositionalText = false;
        // A quoted sixth positional must be claimed before takeFlags(), which rejects quoted
        // texts. Whether the element can use it is settled later: the label branch clears
        // hasPositionalText, and if it is still set after the branches, the text is an error.
        if (a.positionalCount() > 5 && a.positional(5).quoted) {
            positionalText = a.positional(5).value;
            hasPositionalText = true;
            a.usePositional(6);
        }
        a.takeFlags();
        const QString& k = s.keyword;
        Element* element = nullptr;
        if (k == QLatin1String("label")) {
            auto e = std::make_unique<Label>(name, rect);
            readText(*e, a, body);
            // With a positional text the "text" attribute is not even asked for, so giving both
            // makes finish() report the attribute as unknown.
            e->setText(hasPositionalText ? positionalText : a.text(QStringLiteral("text"), QString()));
            hasPositionalText = false;
            element = band.add(std::move(e));
        } else if (k == QLatin1String("text")) {
            auto e = std::make_unique<DBText>(name, rect);
            readText(*e, a, body);
            e->setField(a.required(QStringLiteral("field")));
            element = band.add(std::move(e));
        } else if (k == QLatin1String("memo")) {
            auto e = std::make_unique<DBMemo>(name, rect);
            readText(*e, a, body);
            e->setField(a.required(QStringLiteral("field")));
            e->setStretch(a.flag(QStringLiteral("stretch"), true));
            element = band.add(std::move(e));
        } else if (k == QLatin1String("line")) {
            auto e = std::make_unique<Line>(name, rect);
            e->setWeight(a.number(QStringLiteral("weight"), 0.75));
            e->setColor(a.color(QStringLiteral("color"), qRgb(0, 0, 0)).value_or(qRgb(0, 0, 0)));
            // The default side follows the shape of the rectangle: 80 by 0 is a horizontal line at
            // the top, 0 by 40 a vertical one at the left.
            e->setPosition(a.choice(QStringLiteral("position"), rect.width() >= rect.height() ? LinePosition::Top : LinePosition::Left,
                                    {{"top", LinePosition::Top}, {"bottom", LinePosition::Bottom},
                                     {"left", LinePosition::Left}, {"right", LinePosition::Right}}));
            element = band.add(std::move(e));
        } else if (k == QLatin1String("shape")) {
            auto e = std::make_unique<Shape>(name, rect);
            // Fill and border are passed on as optionals, so "none" reaches the shape as "no
            // colour" instead of turning into black or white.
            e->setFill(a.color(QStringLiteral("fill"), qRgb(255, 255, 255)));
            e->setBorder(a.color(QStringLiteral("border"), qRgb(0, 0, 0)));
            e->setBorderWeight(a.number(QStringLiteral("border-weight"), 0.75));
            element = band.add(std::move(e));
        } else if (k == QLatin1String("image")) {
            auto e = std::make_unique<Image>(name, rect);
            e->setStretch(a.flag(QStringLiteral("stretch"), true));
            e->setKeepAspect(a.flag(QStringLiteral("keep-aspect"), false));
            e->setCentered(a.flag(QStringLiteral("center"), true));
            if (auto file = a.text(QStringLiteral("file"))) {
                QString path = *file;
                // A relative path is taken from the folder of the layout file, provided the source
                // names an existing file. For a layout that came from elsewhere the path is left
                // alone and depends on the process's working directory.
                if (QFileInfo(path).isRelative() && QFileInfo(m_source).exists())
                    path = QFileInfo(m_source).absoluteDir().filePath(path);
                QImage picture(path);
                if (picture.isNull())
                    a.fail(QStringLiteral("cannot read the picture '%1'").arg(*file));
                e->setPicture(picture);
            }
            element = band.add(std::move(e));
        } else if (k == QLatin1String("checkbox")) {
            auto e = std::make_unique<CheckBox>(name, rect);
            e->setChecked(a.flag(QStringLiteral("checked"), false));
            e->setField(a.text(QStringLiteral("field"), QString()));
            e->setColor(a.color(QStringLiteral("color"), qRgb(0, 0, 0)).value_or(qRgb(0, 0, 0)));
            element = band.add(std::move(e));
        } else if (k == QLatin1String("system")) {
            auto e = std::make_unique<SystemVariable>(name, rect);
            readText(*e, a, body);
            e->setValue(a.choice(QStringLiteral("variable"), SystemValue::PageNumber,
                                 {{"print-datetime", SystemValue::PrintDateTime}, {"print-date", SystemValue::PrintDate},
                                  {"print-time", SystemValue::PrintTime}, {"page", SystemValue::PageNumber},
                                  {"page-count", SystemValue::PageCount}, {"page-of-count", SystemValue::PageOfCount}}));
            element = band.add(std::move(e));
        } else if (k == QLatin1String("calc")) {
            auto e = std::make_unique<DBCalc>(name, rect);
            readText(*e, a, body);
            e->setFunction(a.choice(QStringLiteral("function"), CalcFunction::Sum,
                                    {{"sum", CalcFunction::Sum}, {"max", CalcFunction::Max}, {"min", CalcFunction::Min},
                                     {"count", CalcFunction::Count}, {"average", CalcFunction::Average}}));
            // Reads the function back from the element, so it must be set first. Counting works
            // without a field, and the other functions require one.
            e->setField(e->function() == CalcFunction::Count ? a.text(QStringLiteral("field"), QString())
                                                             : a.required(QStringLiteral("field")));
            // "reset=report" means the same as no reset at all. Any other name is looked up at the
            // end of run(). The pointer is taken before the move below, which hands over ownership
            // but leaves the element at its address.
            if (auto reset = a.text(QStringLiteral("reset")); reset && reset->compare(QLatin1String("report"), Qt::CaseInsensitive) != 0)
                m_pendingResets.push_back({e.get(), *reset, s.line});
            element = band.add(std::move(e));
        } else if (k == QLatin1String("variable")) {
            auto e = std::make_unique<Variable>(name, rect);
            readText(*e, a, body);
            e->setType(a.choice(QStringLiteral("type"), VariableType::Number,
                                {{"number", VariableType::Number}, {"currency", VariableType::Number},
                                 {"integer", VariableType::Integer}, {"text", VariableType::Text},
                                 {"date", VariableType::Date}, {"boolean", VariableType::Boolean}}));
            // Comes after setType() so that the reset runs with the type chosen in the layout.
            e->reset();
            if (auto reset = a.text(QStringLiteral("reset")); reset && reset->compare(QLatin1String("report"), Qt::CaseInsensitive) != 0)
                m_pendingResets.push_back({e.get(), *reset, s.line});
            element = band.add(std::move(e));
        } else if (k == QLatin1String("chart")) {
            auto e = std::make_unique<Chart>(name, rect);
            readText(*e, a, body);
            e->setTitle(a.text(QStringLiteral("title"), QString()));
            e->setShowLegend(a.flag(QStringLiteral("legend"), true));
            std::vector<QRgb> fills;
            // The list is split at blanks, so it has to be quoted and its colours cannot contain
            // blanks: "navy 255,128,0" gives two fills. Without the attribute the list is empty.
            for (const QString& fill : a.text(QStringLiteral("fills"), QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const auto colour = a.parseColor(fill);
                if (!colour)
                    a.fail(QStringLiteral("a chart's fills are colours, not 'none'"));
                fills.push_back(*colour);
            }
            e->setFills(std::move(fills));
            element = band.add(std::move(e));
        } else if (k == QLatin1String("subreport")) {
            auto e = std::make_unique<SubReport>(name, rect);
            SubReport* sub = band.add(std::move(e));
            // The sub-report starts with a copy of the font in force at this point. A "font"
            // statement in its own block changes only that copy, and later ones in the enclosing
            // report do not reach it.
            sub->body().setDefaultFont(body.defaultFont());
            sub->body().setPipelineName(a.text(QStringLiteral("data"), QString()));
            element = sub;
            if (!s.hasBlock)
                fail(s.line, QStringLiteral("'subreport' needs a block with its bands"));
            // Recurses into the same reader, so sub-reports can be nested. A "data" statement in
            // the block replaces the pipeline from "data=", which is why the test for a missing
            // pipeline waits until the block is read.
            readBody(sub->body(), s.children, false);
            if (sub->body().pipelineName().isEmpty())
                fail(s.line, QStringLiteral("sub-report '%1' names no pipeline (data=)").arg(name));
        } else {
            fail(s.line, QStringLiteral("unknown element '%1'").arg(k));
        }
        if (hasPositionalText)
            a.fail(QStringLiteral("unexpected text \"%1\"").arg(positionalText));
        if (s.hasBlock && k != QLatin1String("subreport"))
            fail(s.line, QStringLiteral("'%1' takes no block").arg(k));
        // Common to all kinds of element and read after the branches; finish() must stay behind
        // them, or "visible" and "tag" would count as unknown. A fractional tag is cut, so 3.7
        // becomes 3.
        element->setVisible(a.flag(QStringLiteral("visible"), true));
        element->setTag(static_cast<int>(a.number(QStringLiteral("tag"), 0)));
        a.finish();
    }

    // A reset whose group is still to be looked up. The line is stored because the statement is no
    // longer at hand when the lookup fails.
    struct PendingReset {
        Accumulator* element;
        QString group;
        int line;
    };

    Report& m_report;
    QString m_source;
    QSet<QString> m_names;
    std::vector<PendingReset> m_pendingResets;
};

} // namespace

// The whole text is parsed before anything is interpreted, so a syntax error near the end is
// reported ahead of an unknown keyword at the top. The source appears in messages and also serves
// to locate pictures. If a stage throws, the unique_ptr frees the partly built report.
std::unique_ptr<Report> parseLayout(const QString& text, const QString& source)
{
    auto report = std::make_unique<Report>();
    StatementParser parser(text, source);
    const std::vector<Statement> statements = parser.parseFile();
    Interpreter(*report, source).run(statements);
    return report;
}

} // namespace velka::report
