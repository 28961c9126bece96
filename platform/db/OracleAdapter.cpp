#include "platform/db/OracleAdapter.h"

#include "platform/db/OracleFunctions.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/EmbeddedDriver.h"
#include "platform/db/Engine.h"
#include "platform/db/LinguisticSort.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/StatementLimits.h"

#include <QDate>
#include <QSet>

#include <deque>

namespace velka::db {

using sql::Token;
using sql::TokenKind;

QStringList Translation::paramNames() const
{
    QStringList names;
    for (const TranslatedSql& s : statements) {
        for (const BindSlot& slot : s.binds) {
            if (slot.kind == BindSlot::Kind::Param && !names.contains(slot.name))
                names.append(slot.name);
        }
    }
    if (!passwordParam.isEmpty() && !names.contains(passwordParam))
        names.append(passwordParam);
    return names;
}

namespace {

constexpr size_t NoIndex = size_t(-1);

// A token, or a parenthesised group of nodes.
struct Node {
    const Token* token = nullptr; // the token, or the '(' of a group
    std::vector<Node> children;
    bool group = false;
    // For a CASE: the index of its END among its siblings, found once while the
    // tree is built (npos when the CASE has no END), so that no CASE is ever scanned again.
    size_t caseEnd = NoIndex;

    bool isWord(const char* w) const { return !group && token->isWord(w); }
    bool isSymbol(const char* s) const { return !group && token->isSymbol(s); }
    bool isKind(TokenKind k) const { return !group && token->kind == k; }
};

using Nodes = std::vector<Node>;

[[noreturn]] void tooDeep(const Token& t, const char* construct)
{
    throw EDatabaseError(QStringLiteral("Statement nested too deeply: the %1 at position %2 is more than %3 levels deep "
                                        "(parentheses, CASE expressions and signs count together)")
                             .arg(QLatin1String(construct))
                             .arg(t.position + 1)
                             .arg(MaxNestingDepth));
}

// Reads the text's tokens into tokens (a deque, so the nodes' pointers into it stay
// valid as it grows), grouping them by parentheses and pairing each CASE with its
// END, in one pass and without recursion. Refuses a text nested deeper than
// MaxNestingDepth as soon as the lexer reaches the fault, so an over-deep text costs
// no more than its first levels, and before any deep structure exists (nothing
// recursive ever sees more than that).
Nodes buildTree(sql::Lexer& lexer, std::deque<Token>& tokens)
{
    struct Level {
        Nodes nodes;
        std::vector<size_t> openCases; // indices in nodes of CASEs still waiting for their END
    };
    std::vector<Level> stack(1);
    std::vector<const Token*> opens;
    size_t openCases = 0; // over every level
    size_t signRun = 0;   // consecutive '+'/'-' signs just read
    Token next;
    while (lexer.next(next)) {
        if (next.kind == TokenKind::Space || next.kind == TokenKind::Comment)
            continue;
        tokens.push_back(std::move(next));
        const Token& t = tokens.back();
        const bool sign = t.isSymbol("-") || t.isSymbol("+");
        signRun = sign ? signRun + 1 : 0;
        if (sign && opens.size() + openCases + signRun > size_t(MaxNestingDepth))
            tooDeep(t, "sign");
        if (t.isSymbol("(")) {
            if (opens.size() + openCases + 1 > size_t(MaxNestingDepth))
                tooDeep(t, "parenthesis");
            stack.emplace_back();
            opens.push_back(&t);
        } else if (t.isSymbol(")")) {
            if (opens.empty())
                throw EDatabaseError(QStringLiteral("ORA-00933: SQL command not properly ended (unmatched ')')"));
            Node g;
            g.group = true;
            g.token = opens.back();
            g.children = std::move(stack.back().nodes);
            openCases -= stack.back().openCases.size();
            stack.pop_back();
            opens.pop_back();
            stack.back().nodes.push_back(std::move(g));
        } else {
            Level& level = stack.back();
            if (t.isWord("CASE")) {
                if (opens.size() + openCases + 1 > size_t(MaxNestingDepth))
                    tooDeep(t, "CASE expression");
                level.openCases.push_back(level.nodes.size());
                ++openCases;
            } else if (t.isWord("END") && !level.openCases.empty()) {
                level.nodes[level.openCases.back()].caseEnd = level.nodes.size();
                level.openCases.pop_back();
                --openCases;
            }
            Node n;
            n.token = &t;
            level.nodes.push_back(std::move(n));
        }
    }
    if (!opens.empty())
        throw EDatabaseError(QStringLiteral("ORA-00907: missing right parenthesis"));
    return std::move(stack.front().nodes);
}

// Words that never start an operand; a word after an operand is an alias.
const QSet<QString>& keywords()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* w : {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "AS", "IS", "IN", "LIKE", "BETWEEN", "ON",
                 "JOIN", "LEFT", "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "NATURAL", "GROUP", "ORDER", "BY",
                 "HAVING", "UNION", "ALL", "INTERSECT", "MINUS", "EXCEPT", "DISTINCT", "UNIQUE", "WHEN", "THEN",
                 "ELSE", "END", "ASC", "DESC", "NULLS", "EXISTS", "INTO", "VALUES", "SET", "UPDATE", "INSERT",
                 "DELETE", "WITH", "OVER", "PARTITION", "ROWS", "RANGE", "GROUPS", "ESCAPE", "CONNECT", "START",
                 "PRIOR", "LIMIT", "OFFSET", "FETCH", "FOR", "USING", "CREATE", "TABLE", "VIEW", "INDEX", "DROP",
                 "ALTER", "ANY", "SOME", "PRECEDING", "FOLLOWING", "UNBOUNDED", "CURRENT", "ROW", "COLLATE"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return set;
}

bool isKeyword(const Node& n)
{
    return !n.group && n.token->kind == TokenKind::Word && keywords().contains(n.token->text.toUpper());
}

bool isArithmetic(const Node& n)
{
    return n.isSymbol("+") || n.isSymbol("-") || n.isSymbol("*") || n.isSymbol("/");
}

// An order comparison: the only ones whose answer depends on the text order. Equality
// under the session's collation is byte equality (texts the language calls equal are
// still told apart by their bytes), which SQLite's own comparison gives, and an
// index on the column can answer.
bool isOrderComparison(const Node& n)
{
    for (const char* op : {"<", "<=", ">", ">="}) {
        if (n.isSymbol(op))
            return true;
    }
    return false;
}

// Text compared and sorted in the order of the session's language settings.
const QString kCollate = QStringLiteral(" COLLATE ") + QLatin1String(kLinguisticCollation);

// Appends a piece of SQL with a blank where tokens need one.
void append(QString& out, const QString& piece)
{
    if (piece.isEmpty())
        return;
    if (!out.isEmpty()) {
        const QChar last = out.back();
        const QChar first = piece.front();
        const bool glueLeft = last == QLatin1Char('(') || last == QLatin1Char('.') || last == QLatin1Char(' ');
        const bool glueRight = first == QLatin1Char(')') || first == QLatin1Char(',') || first == QLatin1Char('.');
        if (!glueLeft && !glueRight)
            out += QLatin1Char(' ');
    }
    out += piece;
}

class Translator {
public:
    Translator(const EmbeddedSession* session, const QSet<QString>* dateColumns)
        : m_session(session), m_dateColumns(dateColumns)
    {
    }

    // The database in use as messages name it (a session-less adapter serves the embedded one).
    QString engineName() const
    {
        return m_session ? m_session->engineName() : QStringLiteral("the embedded database");
    }

    // A construct without a faithful translation, refused with the engine in use named.
    [[noreturn]] void unsupported(const QString& construct, const QString& hint = QString()) const
    {
        QString message = QStringLiteral("%1 is not supported by %2").arg(construct, engineName());
        if (!hint.isEmpty())
            message += QStringLiteral("; ") + hint;
        throw EDatabaseError(message);
    }

    Translation run(const QString& text)
    {
        std::deque<Token> tokens;
        sql::Lexer lexer(text);
        const Nodes nodes = buildTree(lexer, tokens);
        Translation result;

        // Split into statements at top-level ';' (a BEGIN ... END block keeps its own).
        std::vector<std::pair<size_t, size_t>> statements;
        size_t lastEnd = NoIndex; // the last END of the text, found once
        for (size_t k = nodes.size(); k-- > 0;) {
            if (nodes[k].isWord("END")) {
                lastEnd = k;
                break;
            }
        }
        size_t start = 0;
        size_t i = 0;
        while (i < nodes.size()) {
            if (i == start && nodes[i].isWord("BEGIN") && lastEnd != NoIndex && lastEnd > i) {
                const size_t end = blockEnd(nodes, i);
                statements.emplace_back(start, end);
                i = end;
                if (i < nodes.size() && nodes[i].isSymbol(";"))
                    ++i;
                start = i;
                continue;
            }
            if (nodes[i].isSymbol(";")) {
                if (i > start)
                    statements.emplace_back(start, i);
                start = ++i;
                continue;
            }
            ++i;
        }
        if (start < nodes.size())
            statements.emplace_back(start, nodes.size());

        if (statements.empty())
            return result;
        if (statements.size() > 1)
            throw EDatabaseError(QStringLiteral("ORA-00911: invalid character (more than one statement; use BEGIN ... END;)"));

        const auto [b, e] = statements.front();
        if (nodes[b].isWord("BEGIN")) {
            result.kind = Translation::Kind::Block;
            translateBlock(nodes, b, e, result);
        } else {
            translateTopStatement(nodes, b, e, result);
        }
        return result;
    }

private:
    // Index just past the END that closes the block starting at begin.
    static size_t blockEnd(const Nodes& nodes, size_t begin)
    {
        size_t last = nodes.size();
        for (size_t i = begin + 1; i < nodes.size(); ++i) {
            if (nodes[i].isWord("END") && (i + 1 == nodes.size() || nodes[i + 1].isSymbol(";")))
                last = i + 1;
        }
        if (last == nodes.size() && !nodes.back().isWord("END"))
            throw EDatabaseError(QStringLiteral("PLS-00103: Encountered the end of input when expecting END"));
        return last;
    }

    void translateTopStatement(const Nodes& nodes, size_t b, size_t e, Translation& result)
    {
        const Node& first = nodes[b];
        // A PRAGMA's value is no comparison: it takes no collation.
        m_pragma = first.isWord("PRAGMA");
        if (first.isWord("SET") && b + 1 < e && nodes[b + 1].isWord("ROLE")) {
            translateSetRole(nodes, b, e, result);
            return;
        }
        if ((first.isWord("COMMIT") || first.isWord("ROLLBACK"))
            && (e - b == 1 || (e - b == 2 && nodes[b + 1].isWord("WORK")))) {
            result.kind = first.isWord("COMMIT") ? Translation::Kind::Commit : Translation::Kind::Rollback;
            return;
        }
        result.kind = Translation::Kind::Statement;
        result.statements.push_back(translateStatement(nodes, b, e));
    }

    void translateSetRole(const Nodes& nodes, size_t b, size_t e, Translation& result)
    {
        // SET ROLE role IDENTIFIED BY password
        if (e - b != 6 || !nodes[b + 3].isWord("IDENTIFIED") || !nodes[b + 4].isWord("BY")
            || !(nodes[b + 2].isKind(TokenKind::Word) || nodes[b + 2].isKind(TokenKind::QuotedIdent)))
            unsupported(QStringLiteral("This form of SET ROLE"), QStringLiteral("write SET ROLE role IDENTIFIED BY password"));
        result.kind = Translation::Kind::SetRole;
        result.role = identifierText(*nodes[b + 2].token);
        const Node& pw = nodes[b + 5];
        if (pw.isKind(TokenKind::Param))
            result.passwordParam = pw.token->text.toUpper();
        else if (pw.isKind(TokenKind::Word) || pw.isKind(TokenKind::QuotedIdent) || pw.isKind(TokenKind::Number))
            result.password = identifierText(*pw.token);
        else
            unsupported(QStringLiteral("This form of SET ROLE"), QStringLiteral("the password must be an identifier"));
    }

    static QString identifierText(const Token& t)
    {
        if (t.kind == TokenKind::QuotedIdent)
            return t.text.mid(1, t.text.size() - 2);
        return t.text;
    }

    void translateBlock(const Nodes& nodes, size_t b, size_t e, Translation& result)
    {
        // nodes[b] is BEGIN, nodes[e-1] is END.
        size_t start = b + 1;
        for (size_t i = b + 1; i < e; ++i) {
            const bool last = i + 1 == e;
            if (nodes[i].isSymbol(";") || last) {
                if (last && !nodes[i].isWord("END"))
                    throw EDatabaseError(QStringLiteral("PLS-00103: Encountered the end of input when expecting END"));
                if (i > start)
                    translateBlockStatement(nodes, start, i, result);
                start = i + 1;
            }
        }
    }

    void translateBlockStatement(const Nodes& nodes, size_t b, size_t e, Translation& result)
    {
        const Node& first = nodes[b];
        if (e - b == 1 && first.isWord("NULL"))
            return;
        for (const char* plsql : {"BEGIN", "DECLARE", "IF", "LOOP", "FOR", "WHILE", "EXCEPTION", "RAISE", "RETURN",
                 "EXECUTE", "COMMIT", "ROLLBACK", "SAVEPOINT"}) {
            if (first.isWord(plsql))
                unsupported(QStringLiteral("%1 inside BEGIN ... END").arg(QString::fromLatin1(plsql)));
        }
        for (size_t i = b; i < e; ++i) {
            if (nodes[i].isSymbol(":="))
                unsupported(QStringLiteral("PL/SQL assignment ':='"));
        }
        // A procedure call: a (qualified) name, optionally with its arguments.
        if (first.isKind(TokenKind::Word) && !isKeyword(first)) {
            size_t j = b;
            QStringList parts{first.token->text};
            while (j + 2 < e && nodes[j + 1].isSymbol(".") && nodes[j + 2].isKind(TokenKind::Word)) {
                parts << nodes[j + 2].token->text;
                j += 2;
            }
            const bool callShape = (j + 1 == e) || (j + 2 == e && nodes[j + 1].group);
            if (callShape) {
                const QString name = parts.join(QLatin1Char('.'));
                const auto routine = m_session ? m_session->findRoutine(name) : std::nullopt;
                if (!routine)
                    throw EDatabaseError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name.toUpper()));
                TranslatedSql call;
                m_binds = &call.binds;
                QString out = QStringLiteral("SELECT ") + routine->sqliteName + QLatin1Char('(');
                if (j + 2 == e)
                    out += emitSeq(nodes[j + 1].children, 0, nodes[j + 1].children.size());
                out += QLatin1Char(')');
                call.sql = out.toUtf8();
                result.statements.push_back(std::move(call));
                return;
            }
        }
        for (const char* dml : {"SELECT", "INSERT", "UPDATE", "DELETE"}) {
            if (first.isWord(dml)) {
                if (first.isWord("SELECT"))
                    unsupported(QStringLiteral("SELECT inside BEGIN ... END"));
                result.statements.push_back(translateStatement(nodes, b, e));
                return;
            }
        }
        throw EDatabaseError(QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(first.group ? QStringLiteral("(") : first.token->text.toUpper()));
    }

    TranslatedSql translateStatement(const Nodes& nodes, size_t b, size_t e)
    {
        TranslatedSql s;
        m_binds = &s.binds;
        const Node& first = nodes[b];
        for (const char* oracleOnly : {"MERGE", "DECLARE", "CALL", "EXECUTE", "EXEC", "GRANT", "REVOKE", "TRUNCATE"}) {
            if (first.isWord(oracleOnly))
                unsupported(QStringLiteral("%1").arg(QString::fromLatin1(oracleOnly)));
        }
        QString out;
        if (first.isWord("DELETE") && b + 1 < e && !nodes[b + 1].isWord("FROM")) {
            out = QStringLiteral("DELETE FROM");
            append(out, emitSeq(nodes, b + 1, e));
        } else {
            out = emitSeq(nodes, b, e);
        }
        s.sql = out.toUtf8();
        return s;
    }

    // --- expressions ---

    struct Item {
        bool term;
        size_t b, e; // node range
    };

    static size_t termEnd(const Nodes& nodes, size_t i, size_t e)
    {
        const Node& n = nodes[i];
        if ((n.isSymbol("-") || n.isSymbol("+")) && i + 1 < e)
            return termEnd(nodes, i + 1, e);
        if (n.isWord("CASE")) {
            if (n.caseEnd == NoIndex || n.caseEnd >= e)
                throw EDatabaseError(QStringLiteral("ORA-00905: missing keyword (CASE without END)"));
            return n.caseEnd + 1;
        }
        if (n.isWord("DATE") && i + 1 < e && nodes[i + 1].isKind(TokenKind::String))
            return i + 2;
        if (n.isKind(TokenKind::Word) || n.isKind(TokenKind::QuotedIdent)) {
            size_t j = i;
            while (j + 2 < e && nodes[j + 1].isSymbol(".")
                && (nodes[j + 2].isKind(TokenKind::Word) || nodes[j + 2].isKind(TokenKind::QuotedIdent)
                    || nodes[j + 2].isSymbol("*")))
                j += 2;
            if (j + 1 < e && nodes[j + 1].group && n.isKind(TokenKind::Word))
                return j + 2;
            return j + 1;
        }
        return i + 1;
    }

    static bool startsTerm(const Nodes& nodes, size_t i, size_t e, bool afterTerm)
    {
        if (afterTerm)
            return false;
        const Node& n = nodes[i];
        if (n.group)
            return true;
        switch (n.token->kind) {
        case TokenKind::String:
        case TokenKind::Number:
        case TokenKind::Param:
        case TokenKind::QuotedIdent:
            return true;
        case TokenKind::Word:
            return !isKeyword(n) || n.isWord("CASE");
        case TokenKind::Symbol:
            return (n.isSymbol("-") || n.isSymbol("+")) && i + 1 < e && startsTerm(nodes, i + 1, e, false);
        default:
            return false;
        }
    }

    QString emitSeq(const Nodes& nodes, size_t b, size_t e)
    {
        std::vector<Item> items;
        bool afterTerm = false;
        for (size_t i = b; i < e;) {
            if (startsTerm(nodes, i, e, afterTerm)) {
                const size_t j = termEnd(nodes, i, e);
                items.push_back(Item{true, i, j});
                afterTerm = true;
                i = j;
            } else {
                items.push_back(Item{false, i, i + 1});
                // A word after an operand (an alias) or ')' leaves us after an operand no more.
                afterTerm = false;
                ++i;
            }
        }

        QString out;
        size_t plainUntil = 0; // items before it belong to a chain known to hold no date
        for (size_t k = 0; k < items.size(); ++k) {
            const Item& it = items[k];
            const Node& n = nodes[it.b];
            if (!it.term && n.isWord("ORDER") && k + 1 < items.size() && nodes[items[k + 1].b].isWord("BY")) {
                k = emitOrderBy(nodes, items, k, out);
                continue;
            }
            if (it.term && k + 2 < items.size() && nodes[items[k + 1].b].isSymbol("||")) {
                k = emitConcat(nodes, items, k, out);
                continue;
            }
            if (it.term && k >= plainUntil && k + 2 < items.size() && isArithmeticItem(nodes, items, k + 1)) {
                size_t last = k;
                if (emitDateChain(nodes, items, k, out, last)) {
                    k = last;
                    continue;
                }
                plainUntil = last + 1; // the rest of this chain has no date either
            }
            if (it.term) {
                const size_t first = k;
                QString term = emitOperand(nodes, items, k, &k);
                // A text literal compared with an operand by order: the comparison
                // follows the session's language settings (the literal's collation
                // wins in SQLite).
                const bool comparedLiteral = it.e - it.b == 1 && n.isKind(TokenKind::String)
                    && n.token->text != QLatin1String("''")
                    && ((first > 0 && !items[first - 1].term && isOrderComparison(nodes[items[first - 1].b]))
                        || (first + 1 < items.size() && !items[first + 1].term
                            && isOrderComparison(nodes[items[first + 1].b])));
                if (comparedLiteral && !m_pragma)
                    term += kCollate;
                append(out, term);
            } else
                append(out, emitOther(nodes, it.b, e));
        }
        return out;
    }

    // --- dates in arithmetic ---

    // What the adapter knows of an expression's value before it runs.
    enum class ValueKind {
        Date,   // a date: a date column, SYSDATE, a DATE literal, a date function's result
        Number, // a number literal, or arithmetic on numbers
        Param,  // a bound parameter (a number wherever a date meets it with + or -)
        Other   // anything else: left to the engine
    };

    static bool isArithmeticItem(const Nodes& nodes, const std::vector<Item>& items, size_t k)
    {
        return k < items.size() && !items[k].term && isArithmetic(nodes[items[k].b]);
    }

    // A term, as the divisor of a division when '/' precedes it: a divisor that may
    // be zero goes through ora_divisor, which raises Oracle's error where SQLite
    // would answer NULL. A number literal other than zero needs no check.
    // A window function as the divisor (SUM(X) OVER (...)) is checked whole; last is
    // set to the index of the operand's last item.
    QString emitOperand(const Nodes& nodes, const std::vector<Item>& items, size_t k, size_t* last = nullptr)
    {
        const Item& it = items[k];
        QString term = emitTerm(nodes, it.b, it.e);
        if (last)
            *last = k;
        if (k > 0 && !items[k - 1].term && nodes[items[k - 1].b].isSymbol("/")) {
            const Node& n = nodes[it.b];
            const bool nonZeroLiteral = it.e - it.b == 1 && n.isKind(TokenKind::Number) && n.token->text.toDouble() != 0.0;
            const bool window = k + 2 < items.size() && !items[k + 1].term && nodes[items[k + 1].b].isWord("OVER")
                && items[k + 2].term && nodes[items[k + 2].b].group;
            if (window && last) {
                term += QStringLiteral(" OVER ") + emitTerm(nodes, items[k + 2].b, items[k + 2].e);
                *last = k + 2;
            } else if (window) {
                return term; // a window the caller writes itself: left unchecked
            }
            if (!nonZeroLiteral)
                term = QStringLiteral("ora_divisor(") + term + QLatin1Char(')');
        }
        return term;
    }

    // The arguments of a call's group, as node ranges split at its own commas.
    static std::vector<std::pair<size_t, size_t>> argumentRanges(const Nodes& args)
    {
        std::vector<std::pair<size_t, size_t>> ranges;
        size_t start = 0;
        for (size_t k = 0; k <= args.size(); ++k) {
            if (k == args.size() || args[k].isSymbol(",")) {
                if (k > start)
                    ranges.emplace_back(start, k);
                start = k + 1;
            }
        }
        return ranges;
    }

    // The kind of the term nodes[b, e). Known once per node: a nested expression is
    // looked into once however deep it lies.
    ValueKind termKind(const Nodes& nodes, size_t b, size_t e)
    {
        const Node& n = nodes[b];
        if (const auto it = m_kinds.constFind(&n); it != m_kinds.constEnd())
            return it.value();
        const ValueKind kind = computeTermKind(nodes, b, e);
        m_kinds.insert(&n, kind);
        return kind;
    }

    ValueKind computeTermKind(const Nodes& nodes, size_t b, size_t e)
    {
        const Node& n = nodes[b];
        if (n.group) {
            if (n.children.empty() || n.children.front().isWord("SELECT") || n.children.front().isWord("WITH"))
                return ValueKind::Other;
            return seqKind(n.children, 0, n.children.size());
        }
        if (n.isSymbol("-") || n.isSymbol("+")) {
            const ValueKind operand = b + 1 < e ? termKind(nodes, b + 1, e) : ValueKind::Other;
            return operand == ValueKind::Date ? ValueKind::Other : operand;
        }
        if (n.isWord("DATE") && e - b == 2)
            return ValueKind::Date;
        switch (n.token->kind) {
        case TokenKind::Number:
            return ValueKind::Number;
        case TokenKind::Param:
            return ValueKind::Param;
        case TokenKind::Word:
            break;
        default:
            return ValueKind::Other;
        }
        // A (qualified) name, maybe called.
        size_t j = b;
        while (j + 2 < e && nodes[j + 1].isSymbol(".") && !nodes[j + 2].group)
            j += 2;
        const QString last = nodes[j].token->text.toUpper();
        const Node* call = (j + 1 < e && nodes[j + 1].group) ? &nodes[j + 1] : nullptr;
        if (!call) {
            if (j == b && last == QLatin1String("SYSDATE"))
                return ValueKind::Date;
            return m_dateColumns && m_dateColumns->contains(last) ? ValueKind::Date : ValueKind::Other;
        }
        if (j != b)
            return ValueKind::Other; // a package routine
        if (last == QLatin1String("TO_DATE") || last == QLatin1String("ADD_MONTHS") || last == QLatin1String("LAST_DAY"))
            return ValueKind::Date;
        const Nodes& args = call->children;
        const auto ranges = argumentRanges(args);
        auto argKind = [&](size_t index) {
            if (index >= ranges.size())
                return ValueKind::Other;
            return seqKind(args, ranges[index].first, ranges[index].second);
        };
        if (last == QLatin1String("TRUNC") || last == QLatin1String("ROUND")) {
            // TRUNC(date[, unit]): a unit written as text makes it a date's.
            if (argKind(0) == ValueKind::Date)
                return ValueKind::Date;
            const bool unitText = ranges.size() == 2 && ranges[1].second - ranges[1].first == 1
                && args[ranges[1].first].isKind(TokenKind::String);
            return unitText ? ValueKind::Date : ValueKind::Other;
        }
        if (last == QLatin1String("NVL") || last == QLatin1String("COALESCE") || last == QLatin1String("GREATEST")
            || last == QLatin1String("LEAST"))
            return argKind(0) == ValueKind::Date ? ValueKind::Date : ValueKind::Other;
        return ValueKind::Other;
    }

    // The kind of a sequence that is one term, or terms joined by + - * /; Other for
    // anything else.
    ValueKind seqKind(const Nodes& nodes, size_t b, size_t e)
    {
        ValueKind acc = ValueKind::Other;
        bool first = true;
        const char* op = nullptr;
        for (size_t i = b; i < e;) {
            if (!first) {
                if (!isArithmetic(nodes[i]))
                    return ValueKind::Other;
                op = nodes[i].token->text == QLatin1String("+") ? "+" : nodes[i].token->text == QLatin1String("-") ? "-" : "*";
                ++i;
                if (i >= e)
                    return ValueKind::Other;
            }
            if (!startsTerm(nodes, i, e, false))
                return ValueKind::Other;
            const size_t j = termEnd(nodes, i, e);
            const ValueKind k = termKind(nodes, i, j);
            acc = first ? k : combinedKind(acc, op, k);
            first = false;
            i = j;
        }
        return acc;
    }

    // The kind of `a op b` (op "+", "-", or "*" for either of * and /), without errors.
    static ValueKind combinedKind(ValueKind a, const char* op, ValueKind b)
    {
        const bool aDate = a == ValueKind::Date;
        const bool bDate = b == ValueKind::Date;
        if (op[0] == '*')
            return aDate || bDate ? ValueKind::Other : ValueKind::Number;
        if (op[0] == '+')
            return aDate != bDate ? ValueKind::Date : (aDate ? ValueKind::Other : numericKind(a, b));
        if (aDate && bDate)
            return ValueKind::Number;
        if (aDate)
            return b == ValueKind::Other ? ValueKind::Other : ValueKind::Date;
        if (bDate)
            return ValueKind::Number;
        return numericKind(a, b);
    }

    static ValueKind numericKind(ValueKind a, ValueKind b)
    {
        const auto numeric = [](ValueKind k) { return k == ValueKind::Number || k == ValueKind::Param; };
        return numeric(a) && numeric(b) ? ValueKind::Number : ValueKind::Other;
    }

    // A chain `t1 op t2 op ...` (op among + - * /) starting at items[k] in which a
    // date takes part, written with Oracle's meaning: a date plus or minus a number
    // of days is a date (ora_date_add, ora_date_sub), a date minus a date the days
    // between them (ora_date_diff), a date minus a value whose kind only the row
    // tells, either (ora_date_minus). * and / bind first and take numbers only.
    // Sets last to the index of the chain's last item; returns false, writing
    // nothing, when no date takes part (the chain is then written as it stands).
    // Operands are written left to right, so each '?' keeps its bind slot.
    bool emitDateChain(const Nodes& nodes, const std::vector<Item>& items, size_t k, QString& out, size_t& last)
    {
        last = k;
        bool anyDate = termKind(nodes, items[k].b, items[k].e) == ValueKind::Date;
        while (isArithmeticItem(nodes, items, last + 1) && last + 2 < items.size() && items[last + 2].term) {
            last += 2;
            anyDate = anyDate || termKind(nodes, items[last].b, items[last].e) == ValueKind::Date;
        }
        if (!anyDate)
            return false;
        // '||' binds differently in the two dialects: emitConcat refuses the mixture.
        if ((k > 0 && nodes[items[k - 1].b].isSymbol("||")) || (last + 1 < items.size() && nodes[items[last + 1].b].isSymbol("||")))
            return false;

        // One product (t * t / t ...) from items[i]: its text, kind and last item.
        auto product = [&](size_t i, size_t& end) {
            QString text = emitOperand(nodes, items, i);
            ValueKind kind = termKind(nodes, items[i].b, items[i].e);
            end = i;
            while (end + 2 <= last && (nodes[items[end + 1].b].isSymbol("*") || nodes[items[end + 1].b].isSymbol("/"))) {
                const ValueKind next = termKind(nodes, items[end + 2].b, items[end + 2].e);
                if (kind == ValueKind::Date || next == ValueKind::Date)
                    throw EDatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
                append(text, emitOther(nodes, items[end + 1].b, nodes.size()));
                append(text, emitOperand(nodes, items, end + 2));
                kind = ValueKind::Number;
                end += 2;
            }
            return std::pair{text, kind};
        };

        size_t end = k;
        auto [acc, accKind] = product(k, end);
        while (end < last) {
            const bool plus = nodes[items[end + 1].b].isSymbol("+");
            size_t next = end + 2;
            auto [rhs, rhsKind] = product(next, next);
            const bool accDate = accKind == ValueKind::Date;
            const bool rhsDate = rhsKind == ValueKind::Date;
            if (accDate && rhsDate && plus)
                throw EDatabaseError(QStringLiteral("ORA-00975: date + date not allowed"));
            if (!accDate && rhsDate && !plus && accKind == ValueKind::Number)
                throw EDatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE got NUMBER"));
            QString fn;
            if (accDate || rhsDate) {
                if (plus)
                    fn = QStringLiteral("ora_date_add");
                else if (rhsDate)
                    fn = QStringLiteral("ora_date_diff");
                else if (rhsKind == ValueKind::Other)
                    fn = QStringLiteral("ora_date_minus");
                else
                    fn = QStringLiteral("ora_date_sub");
                acc = fn + QLatin1Char('(') + acc + QStringLiteral(", ") + rhs + QLatin1Char(')');
            } else {
                append(acc, plus ? QStringLiteral("+") : QStringLiteral("-"));
                append(acc, rhs);
            }
            accKind = combinedKind(accKind, plus ? "+" : "-", rhsKind);
            end = next;
        }
        append(out, acc);
        return true;
    }

    // 'a || b || c' as one call in which NULL is empty text.
    size_t emitConcat(const Nodes& nodes, const std::vector<Item>& items, size_t k, QString& out)
    {
        std::vector<size_t> terms{k};
        size_t j = k;
        while (j + 2 < items.size() && nodes[items[j + 1].b].isSymbol("||") && items[j + 2].term) {
            terms.push_back(j + 2);
            j += 2;
        }
        auto mixes = [&](size_t idx) { return !items[idx].term && isArithmetic(nodes[items[idx].b]); };
        if ((k > 0 && mixes(k - 1)) || (j + 1 < items.size() && mixes(j + 1)))
            unsupported(QStringLiteral("Mixing '||' with arithmetic without parentheses"),
                QStringLiteral("Oracle and SQLite give them different precedence: add parentheses"));
        QString call = QStringLiteral("ora_concat(");
        for (size_t t = 0; t < terms.size(); ++t) {
            if (t)
                call += QStringLiteral(", ");
            call += emitTerm(nodes, items[terms[t]].b, items[terms[t]].e);
        }
        call += QLatin1Char(')');
        append(out, call);
        return j;
    }

    // ORDER BY keys sort text in the order of the session's language settings and
    // get Oracle's NULL placement unless they state one.
    size_t emitOrderBy(const Nodes& nodes, const std::vector<Item>& items, size_t k, QString& out)
    {
        append(out, QStringLiteral("ORDER BY"));
        size_t j = k + 2;
        auto ends = [&](size_t idx) {
            const Node& n = nodes[items[idx].b];
            if (items[idx].term)
                return false;
            // A second ORDER ends the list too, so that repeated clauses are handled one after
            // the other instead of one inside the other.
            for (const char* w : {"LIMIT", "OFFSET", "ROWS", "RANGE", "GROUPS", "FETCH", "FOR", "UNION", "INTERSECT",
                     "EXCEPT", "MINUS", "ORDER"}) {
                if (n.isWord(w))
                    return true;
            }
            return n.isSymbol(";");
        };
        size_t keyStart = j;
        bool firstKey = true;
        auto flushKey = [&](size_t keyEnd) {
            if (keyEnd == keyStart)
                return;
            const size_t nb = items[keyStart].b;
            const size_t ne = items[keyEnd - 1].e;
            const bool explicitNulls = ne - nb >= 2 && nodes[ne - 2].isWord("NULLS");
            // The expression ends before NULLS FIRST/LAST and ASC/DESC.
            size_t exprEnd = explicitNulls ? ne - 2 : ne;
            bool descending = false;
            if (exprEnd > nb + 1 && (nodes[exprEnd - 1].isWord("ASC") || nodes[exprEnd - 1].isWord("DESC"))) {
                descending = nodes[exprEnd - 1].isWord("DESC");
                --exprEnd;
            }
            QString key = emitSeq(nodes, nb, exprEnd) + kCollate;
            for (size_t i = exprEnd; i < ne; ++i)
                key += QLatin1Char(' ') + nodes[i].token->text;
            if (!explicitNulls)
                key += descending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
            if (!firstKey)
                out += QLatin1Char(',');
            append(out, key);
            firstKey = false;
        };
        for (; j < items.size() && !ends(j); ++j) {
            if (!items[j].term && nodes[items[j].b].isSymbol(",")) {
                flushKey(j);
                keyStart = j + 1;
            }
        }
        flushKey(j);
        return j - 1;
    }

    QString emitTerm(const Nodes& nodes, size_t b, size_t e)
    {
        const Node& n = nodes[b];
        if (n.group) {
            if (n.children.size() == 1 && n.children.front().isSymbol("+"))
                unsupported(QStringLiteral("The outer join operator (+)"), QStringLiteral("use LEFT JOIN"));
            const int routinesBefore = m_routineCalls;
            QString inner = emitSeq(n.children, 0, n.children.size());
            if (m_routineCalls > routinesBefore && isSoleDerivedTable(nodes, b))
                inner += QStringLiteral(" LIMIT -1 OFFSET 0");
            return QLatin1Char('(') + inner + QLatin1Char(')');
        }
        if (n.isSymbol("-") || n.isSymbol("+")) {
            // "- -5" must not become "--5", which SQLite reads as a comment.
            const QString operand = emitTerm(nodes, b + 1, e);
            const bool signFollows = operand.startsWith(QLatin1Char('-')) || operand.startsWith(QLatin1Char('+'));
            return n.token->text + (signFollows ? QStringLiteral(" ") : QString()) + operand;
        }
        if (n.isWord("CASE"))
            return QStringLiteral("CASE ") + emitSeq(nodes, b + 1, e - 1) + QStringLiteral(" END");
        if (n.isWord("DATE") && e - b == 2)
            return dateLiteral(*nodes[b + 1].token);
        switch (n.token->kind) {
        case TokenKind::String:
            return n.token->text == QLatin1String("''") ? QStringLiteral("NULL") : n.token->text;
        case TokenKind::Param:
            m_binds->push_back(BindSlot{BindSlot::Kind::Param, n.token->text.toUpper()});
            return QStringLiteral("?");
        case TokenKind::Number:
            return n.token->text;
        default:
            break;
        }
        return emitName(nodes, b, e);
    }

    // Whether the group at b is a query that is its outer query's only source:
    // FROM (SELECT ...) [AS] alias, then the outer query's WHERE, GROUP BY, ORDER BY,
    // a set operator or its end. SQLite merges such a query into the outer one and
    // then writes each of its result expressions again wherever the outer query names
    // the column, so a package function in them runs once per mention and row. For a
    // query that calls one, an OFFSET keeps it whole (each row computed once) and
    // changes no result; the outer query's conditions are then checked on its rows
    // instead of being moved into it, and as its only source no join order is lost.
    static bool isSoleDerivedTable(const Nodes& nodes, size_t b)
    {
        const size_t e = nodes.size();
        const Node& group = nodes[b];
        if (b == 0 || !nodes[b - 1].isWord("FROM") || group.children.empty() || !group.children.front().isWord("SELECT"))
            return false;
        for (const Node& c : group.children) {
            // A compound, an order or a limit of its own: left as written.
            for (const char* w : {"UNION", "INTERSECT", "MINUS", "EXCEPT", "ORDER", "LIMIT", "FETCH", "OFFSET"}) {
                if (c.isWord(w))
                    return false;
            }
        }
        size_t i = b + 1;
        if (i < e && nodes[i].isWord("AS"))
            ++i;
        if (i < e && (nodes[i].isKind(TokenKind::Word) || nodes[i].isKind(TokenKind::QuotedIdent)) && !isKeyword(nodes[i]))
            ++i;
        if (i >= e)
            return true;
        for (const char* w : {"WHERE", "GROUP", "ORDER", "UNION", "INTERSECT", "MINUS", "EXCEPT"}) {
            if (nodes[i].isWord(w))
                return true;
        }
        return false;
    }

    static QString dateLiteral(const Token& t)
    {
        const QString text = t.text.mid(1, t.text.size() - 2);
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            throw EDatabaseError(QStringLiteral("ORA-01861: literal does not match format string: DATE '%1'").arg(text));
        // A date-typed value on every engine (the server's parameters and overloads take their type from it).
        return QStringLiteral("ora_date_literal('%1 00:00:00')").arg(text);
    }

    // A (qualified) name, maybe called: routines, SYSDATE, USER, Oracle functions.
    QString emitName(const Nodes& nodes, size_t b, size_t e)
    {
        QStringList parts;
        bool quoted = false;
        size_t j = b;
        for (; j < e; j += 2) {
            const Node& p = nodes[j];
            if (p.group)
                break;
            parts << p.token->text;
            quoted = quoted || p.isKind(TokenKind::QuotedIdent);
            if (j + 1 >= e || !nodes[j + 1].isSymbol("."))
                break;
        }
        const Node* call = (j + 1 < e && nodes[j + 1].group) ? &nodes[j + 1] : nullptr;
        const QString name = parts.join(QLatin1Char('.'));
        const QString upper = name.toUpper();
        const QString lastPart = parts.back().toUpper();

        if (!quoted) {
            if (parts.size() == 1) {
                for (const char* pseudo : {"ROWNUM", "ROWID", "LEVEL", "SYSTIMESTAMP", "CONNECT_BY_ROOT"}) {
                    if (upper == QLatin1String(pseudo) && !call)
                        unsupported(QString::fromLatin1(pseudo), QStringLiteral("it has no equivalent on %1").arg(engineName()));
                }
            }
            if (parts.size() > 1 && (lastPart == QLatin1String("NEXTVAL") || lastPart == QLatin1String("CURRVAL")))
                unsupported(QStringLiteral("Sequence %1").arg(lastPart));
        }

        if (call && call->children.size() == 1 && call->children.front().isSymbol("+"))
            unsupported(QStringLiteral("The outer join operator (+)"), QStringLiteral("use LEFT JOIN"));
        if (call && !quoted && upper == QLatin1String("EXTRACT")) {
            // EXTRACT(unit FROM date)
            const Nodes& c = call->children;
            if (c.size() < 3 || !c[0].isKind(TokenKind::Word) || !c[1].isWord("FROM"))
                throw EDatabaseError(QStringLiteral("ORA-00907: missing right parenthesis (EXTRACT(unit FROM date))"));
            return QStringLiteral("ora_extract('%1', %2)").arg(c[0].token->text.toUpper(), emitSeq(c, 2, c.size()));
        }
        if (call && parts.size() == 1 && upper == QLatin1String("DECODE") && !(b > 0 && nodes[b - 1].isWord("INTO"))) {
            if (QString decode = emitDecode(call->children); !decode.isEmpty())
                return decode;
        }
        if (call) {
            const QString args = emitSeq(call->children, 0, call->children.size());
            // INSERT INTO schema.table (columns): a table and its column list, not a call.
            if (b > 0 && nodes[b - 1].isWord("INTO"))
                return name + QStringLiteral(" (") + args + QLatin1Char(')');
            if (parts.size() == 1) {
                const QString own = oracleFunctionSqlName(upper);
                return (own.isEmpty() ? name : own) + QLatin1Char('(') + args + QLatin1Char(')');
            }
            const auto routine = m_session ? m_session->findRoutine(name) : std::nullopt;
            if (!routine)
                throw EDatabaseError(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(upper));
            if (routine->procedure)
                throw EDatabaseError(QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(upper));
            ++m_routineCalls;
            return routine->sqliteName + QLatin1Char('(') + args + QLatin1Char(')');
        }
        if (!quoted && parts.size() == 1) {
            if (upper == QLatin1String("SYSDATE")) {
                m_binds->push_back(BindSlot{BindSlot::Kind::Sysdate, {}});
                return QStringLiteral("?");
            }
            if (upper == QLatin1String("USER")) {
                m_binds->push_back(BindSlot{BindSlot::Kind::User, {}});
                return QStringLiteral("?");
            }
        }
        if (!quoted && parts.size() > 1 && m_session) {
            if (const auto routine = m_session->findRoutine(name)) {
                if (routine->procedure)
                    throw EDatabaseError(QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(upper));
                ++m_routineCalls;
                return routine->sqliteName + QStringLiteral("()");
            }
        }
        return parts.join(QLatin1Char('.'));
    }

    // DECODE(expr, search, result, ..., default) as a CASE: Oracle evaluates a
    // search only to compare it and a result only when it is chosen, and so does
    // the CASE, whereas a function call would compute every argument (a package
    // function among the results runs for every row). The comparison is DECODE's
    // own (NULL matches NULL, numbers as numbers); expr is written once per search.
    // Fewer than three arguments: an empty text, and the call reports the error.
    QString emitDecode(const Nodes& args)
    {
        std::vector<std::pair<size_t, size_t>> ranges;
        size_t start = 0;
        for (size_t k = 0; k <= args.size(); ++k) {
            if (k == args.size() || args[k].isSymbol(",")) {
                ranges.emplace_back(start, k);
                start = k + 1;
            }
        }
        if (ranges.size() < 3)
            return QString();
        // Emitted strictly left to right: each '?' takes its bind slot in this order.
        auto arg = [&](size_t index) { return emitSeq(args, ranges[index].first, ranges[index].second); };
        QString out = QStringLiteral("CASE");
        size_t k = 1;
        for (; k + 1 < ranges.size(); k += 2) {
            out += QStringLiteral(" WHEN ora_decode_eq(");
            out += arg(0);
            out += QStringLiteral(", ");
            out += arg(k);
            out += QStringLiteral(") THEN ");
            out += arg(k + 1);
        }
        if (k < ranges.size()) {
            out += QStringLiteral(" ELSE ");
            out += arg(k);
        }
        out += QStringLiteral(" END");
        return out;
    }

    QString emitOther(const Nodes& nodes, size_t i, size_t e)
    {
        const Node& n = nodes[i];
        const Token& t = *n.token;
        const auto nextIs = [&](const char* w) { return i + 1 < e && nodes[i + 1].isWord(w); };
        if (t.kind == TokenKind::Word) {
            if (n.isWord("CONNECT") && nextIs("BY"))
                unsupported(QStringLiteral("CONNECT BY (hierarchical query)"));
            if (n.isWord("START") && nextIs("WITH"))
                unsupported(QStringLiteral("START WITH (hierarchical query)"));
            if (n.isWord("PRIOR"))
                unsupported(QStringLiteral("PRIOR (hierarchical query)"));
            if (n.isWord("FOR") && nextIs("UPDATE"))
                unsupported(QStringLiteral("FOR UPDATE"));
            if (n.isWord("ORDER") && nextIs("SIBLINGS"))
                unsupported(QStringLiteral("ORDER SIBLINGS BY"));
            if (n.isWord("MINUS"))
                return QStringLiteral("EXCEPT");
            return t.text;
        }
        if (t.kind == TokenKind::LiteralColon)
            return QStringLiteral(":");
        if (t.kind == TokenKind::Symbol) {
            if (t.text == QLatin1String(":="))
                unsupported(QStringLiteral("PL/SQL assignment ':='"));
            if (t.text == QLatin1String("=>"))
                unsupported(QStringLiteral("Named arguments '=>'"));
            if (t.text == QLatin1String("^="))
                return QStringLiteral("<>");
            // Oracle divides exactly; SQLite would truncate two integers. Multiplying
            // the left side by 1.0 keeps the operators' order: a / b / c stays left to right.
            if (t.text == QLatin1String("/"))
                return QStringLiteral("* 1.0 /");
        }
        return t.text;
    }

    const EmbeddedSession* m_session;
    const QSet<QString>* m_dateColumns = nullptr; // upper-case names of the database's date columns
    QHash<const Node*, ValueKind> m_kinds;
    bool m_pragma = false; // the statement is a PRAGMA
    int m_routineCalls = 0; // package routine calls written so far
    std::vector<BindSlot>* m_binds = nullptr;
};

} // namespace

Translation OracleAdapter::translateText(const QString& sql) const
{
    Engine::instance().counters().translations++;
    return Translator(m_session, &m_dateColumns).run(sql);
}

void OracleAdapter::setDateColumns(QSet<QString> names)
{
    m_dateColumns = std::move(names);
    m_cache.clear();
}

std::shared_ptr<const Translation> OracleAdapter::translate(const QString& sql) const
{
    if (sql.size() > MaxStatementChars)
        throw EDatabaseError(statementTextError(sql.size()));
    if (auto it = m_cache.constFind(sql); it != m_cache.constEnd()) {
        Engine::instance().counters().translationHits++;
        return it.value();
    }
    auto translation = std::make_shared<const Translation>(translateText(sql));
    // A role's password stays out of memory that outlives the statement.
    if (translation->kind != Translation::Kind::SetRole) {
        if (m_cache.size() >= 2000)
            m_cache.clear();
        m_cache.insert(sql, translation);
    }
    return translation;
}

} // namespace velka::db
