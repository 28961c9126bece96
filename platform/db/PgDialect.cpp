/*
 * Rewrites a statement from the embedded database's form into PostgreSQL's. The text is cut into
 * tokens, buildTree nests them by parentheses, and Writer walks the tree from left to right,
 * copying what it does not recognise. Calls need the nesting: their arguments are written by the
 * same recursive walk, so a rewrite works at any depth. The marker and subquery counters belong to
 * one Writer, and each statement gets a new one, so numbering starts at $1 every time.
 */
#include "platform/db/PgDialect.h"

#include "platform/db/LinguisticSort.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/SqlLexer.h"

#include <QHash>

namespace velka::db {

using sql::Token;
using sql::TokenKind;

namespace {

// A token, or a parenthesised group (token is its '(').
struct Node {
    // Points into the token vector the tree was built from, which must outlive the tree and stay
    // unchanged.
    const Token* token = nullptr;
    std::vector<Node> children;
    bool group = false;
};

std::vector<Node> buildTree(const std::vector<Token>& tokens)
{
    // The stack holds one level more than there are open parentheses; the bottom level is the
    // statement itself. For "f(a)" the "(" opens a level, a goes into it, and ")" folds it into
    // one group node placed after f.
    std::vector<std::vector<Node>> stack(1);
    std::vector<const Token*> opens;
    for (const Token& t : tokens) {
        if (t.isSymbol("(")) {
            stack.emplace_back();
            opens.push_back(&t);
        } else if (t.isSymbol(")") && !opens.empty()) {
            Node g;
            g.group = true;
            g.token = opens.back();
            g.children = std::move(stack.back());
            stack.pop_back();
            opens.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            // A ")" with nothing open also lands here and is kept as an ordinary token.
            stack.back().push_back(Node{&t, {}, false});
        }
    }
    // The front end balanced the parentheses already; close what is left open.
    while (!opens.empty()) {
        Node g;
        g.group = true;
        g.token = opens.back();
        g.children = std::move(stack.back());
        stack.pop_back();
        opens.pop_back();
        stack.back().push_back(std::move(g));
    }
    return std::move(stack.front());
}

// Built-ins whose PostgreSQL namesake behaves as Oracle's for the values the
// adapter lets through.
const QHash<QString, QString>& renamed()
{
    // Keys are in small letters because write() looks names up lowercased.
    static const QHash<QString, QString> map = {
        {QStringLiteral("ora_nvl"), QStringLiteral("COALESCE")},
        {QStringLiteral("ora_upper"), QStringLiteral("UPPER")},
        {QStringLiteral("ora_lower"), QStringLiteral("LOWER")},
        {QStringLiteral("ora_abs"), QStringLiteral("ABS")},
        {QStringLiteral("ora_floor"), QStringLiteral("FLOOR")},
        {QStringLiteral("ora_ceil"), QStringLiteral("CEIL")},
        {QStringLiteral("ora_sign"), QStringLiteral("SIGN")},
        {QStringLiteral("ora_power"), QStringLiteral("POWER")},
        {QStringLiteral("ora_mod"), QStringLiteral("MOD")},
        {QStringLiteral("ora_length"), QStringLiteral("LENGTH")},
        {QStringLiteral("ora_chr"), QStringLiteral("CHR")},
        {QStringLiteral("ora_initcap"), QStringLiteral("INITCAP")},
        {QStringLiteral("ora_translate"), QStringLiteral("TRANSLATE")},
    };
    return map;
}

class Writer {
public:
    QString run(const QByteArray& text)
    {
        // Kept in a member because the nodes point at these tokens during the whole walk.
        m_tokens = sql::tokenize(QString::fromUtf8(text));
        const std::vector<Node> nodes = buildTree(m_tokens);
        return write(nodes, 0, nodes.size());
    }

private:
    // Writes the nodes from b up to but not including e. A branch that consumes more than one node
    // moves i to the last one it used, and the loop's ++i steps past it.
    QString write(const std::vector<Node>& nodes, size_t b, size_t e)
    {
        QString out;
        for (size_t i = b; i < e; ++i) {
            const Node& n = nodes[i];
            if (n.group) {
                out += QLatin1Char('(') + write(n.children, 0, n.children.size()) + QLatin1Char(')');
                // The group's content is written first, so an inner subquery takes its number
                // before the outer one: velka_q1 inside, velka_q2 outside.
                if (isUnnamedSubquery(nodes, i, e))
                    out += QStringLiteral(" velka_q%1").arg(++m_subqueries);
                continue;
            }
            const Token& t = *n.token;
            // The embedded engine's own linguistic collation: on the server the
            // database's default collation (Portuguese, ICU; createServerDatabase)
            // orders and compares text the same way.
            if (t.isWord("COLLATE")) {
                const Node* next = neighbour(nodes, i, b, e, 1);
                if (next && !next->group
                    && next->token->text.compare(QLatin1String(kLinguisticCollation), Qt::CaseInsensitive) == 0) {
                    // Drops COLLATE, the collation name and the spaces between them. Any other
                    // collation falls through and is copied.
                    while (&nodes[i] != next)
                        ++i;
                    continue;
                }
            }
            // SQLite's "no limit" (the embedded adapter writes LIMIT -1 OFFSET 0 to keep
            // a query whole); the server's spelling of it.
            if (t.isWord("LIMIT")) {
                const Node* sign = neighbour(nodes, i, b, e, 1);
                // The sign and the digit are separate tokens, possibly with spaces between them,
                // so each is looked up in turn. "LIMIT -1 OFFSET 0" becomes "LIMIT ALL OFFSET 0";
                // other limits are copied.
                const Node* one = sign ? neighbour(nodes, size_t(sign - nodes.data()), b, e, 1) : nullptr;
                if (sign && one && !sign->group && sign->token->isSymbol("-") && !one->group
                    && one->token->text == QLatin1String("1")) {
                    out += QStringLiteral("LIMIT ALL");
                    i = size_t(one - nodes.data());
                    continue;
                }
            }
            // A call is a word with its group directly after it; the branches below that write the
            // group themselves skip it with ++i.
            if (t.kind == TokenKind::Word && i + 1 < e && nodes[i + 1].group) {
                const QString name = t.text.toLower();
                const std::vector<Node>& args = nodes[i + 1].children;
                if (name == QLatin1String("ora_concat")) {
                    // CONCAT reads NULL as empty text, and NULLIF turns an empty result back into
                    // NULL. Commas inside args are copied, so the number of arguments does not
                    // matter.
                    out += QStringLiteral("velka_sql.ora_concat_limit(NULLIF(CONCAT(") + write(args, 0, args.size())
                        + QStringLiteral("), ''))");
                    ++i;
                    continue;
                }
                if (name == QLatin1String("ora_divisor")) { // the server refuses a zero divisor itself
                    // The parentheses stay so that the divisor remains one operand: a /
                    // ora_divisor(b + c) becomes a / (b + c).
                    out += QLatin1Char('(') + write(args, 0, args.size()) + QLatin1Char(')');
                    ++i;
                    continue;
                }
                if (name == QLatin1String("ora_date_literal")) {
                    out += QStringLiteral("CAST(") + write(args, 0, args.size()) + QStringLiteral(" AS timestamp)");
                    ++i;
                    continue;
                }
                if (name == QLatin1String("ora_decode")) {
                    out += decode(args);
                    ++i;
                    continue;
                }
                if (name == QLatin1String("ora_decode_eq")) { // DECODE's comparison: NULL matches NULL
                    const std::vector<QString> a = arguments(args);
                    if (a.size() != 2)
                        throw EDatabaseError(QStringLiteral("ORA-00909: invalid number of arguments"));
                    out += QStringLiteral("((%1) IS NOT DISTINCT FROM (%2))").arg(a[0], a[1]);
                    ++i;
                    continue;
                }
                if (const auto it = renamed().constFind(name); it != renamed().constEnd()) {
                    // Only the name is replaced; the next turn of the loop writes the argument
                    // group like any other.
                    out += it.value();
                    continue;
                }
            }
            switch (t.kind) {
            case TokenKind::Symbol:
                if (t.text == QLatin1String("?")) {
                    // Numbers follow the order of writing, which has to match the order of the
                    // bind slots. A '?' inside a literal is part of that literal's token and is
                    // not counted.
                    out += QLatin1Char('$') + QString::number(++m_marker);
                    continue;
                }
                break;
            case TokenKind::QuotedIdent:
                // "NOME" becomes "nome", while "Nome" has small letters of its own and is kept as
                // it is.
                if (t.text == t.text.toUpper()) {
                    out += t.text.toLower();
                    continue;
                }
                break;
            default:
                break;
            }
            out += t.text;
        }
        return out;
    }

    // The nearest node from i in the direction of step that is not a space or comment, within b
    // and e, or null. Node i itself is not looked at.
    static const Node* neighbour(const std::vector<Node>& nodes, size_t i, size_t b, size_t e, int step)
    {
        for (auto j = static_cast<std::ptrdiff_t>(i) + step; j >= static_cast<std::ptrdiff_t>(b) && j < static_cast<std::ptrdiff_t>(e);
             j += step) {
            const Node& n = nodes[static_cast<size_t>(j)];
            if (n.group || (n.token->kind != TokenKind::Space && n.token->kind != TokenKind::Comment))
                return &n;
        }
        return nullptr;
    }

    // A subquery in FROM or JOIN without a name: Oracle takes it, PostgreSQL 15 wants a name.
    static bool isUnnamedSubquery(const std::vector<Node>& nodes, size_t i, size_t e)
    {
        // Starting at -1 makes the first node looked at number 0.
        const Node* first = neighbour(nodes[i].children, static_cast<size_t>(-1), 0, nodes[i].children.size(), 1);
        if (!first || first->group || !(first->token->isWord("SELECT") || first->token->isWord("WITH")))
            return false;
        const Node* before = neighbour(nodes, i, 0, e, -1);
        if (!before || before->group || !(before->token->isWord("FROM") || before->token->isWord("JOIN")))
            return false;
        const Node* after = neighbour(nodes, i, 0, e, 1);
        // Nothing after the group means no name.
        if (!after || after->group)
            return !after;
        if (after->token->kind == TokenKind::QuotedIdent)
            return false;
        // A symbol such as a comma cannot be a name, so one has to be added.
        if (after->token->kind != TokenKind::Word)
            return true;
        // A word after the group is its name unless it is one of these, which continue the
        // statement: "(SELECT ...) WHERE" needs a name, "(SELECT ...) T" has one.
        for (const char* w : {"WHERE", "GROUP", "ORDER", "UNION", "INTERSECT", "EXCEPT", "MINUS", "JOIN", "LEFT", "RIGHT",
                 "INNER", "FULL", "CROSS", "NATURAL", "ON", "HAVING", "LIMIT", "OFFSET", "FETCH", "WINDOW", "CONNECT", "START"}) {
            if (after->token->isWord(w))
                return true;
        }
        return false;
    }

    // The arguments of a call, split at the commas of its own level.
    std::vector<QString> arguments(const std::vector<Node>& args)
    {
        std::vector<QString> list;
        size_t start = 0;
        for (size_t i = 0; i <= args.size(); ++i) {
            // The end of the list closes the last argument as a comma would. Commas of nested
            // calls sit inside their own groups and are not seen here. An empty list still gives
            // one empty argument, so the callers' count checks see 1, not 0.
            if (i == args.size() || (!args[i].group && args[i].token->isSymbol(","))) {
                list.push_back(write(args, start, i).trimmed());
                start = i + 1;
            }
        }
        return list;
    }

    QString decode(const std::vector<Node>& args)
    {
        // Each argument is written once, even though a[0] is repeated in every WHEN. A '?' in it
        // therefore keeps one number, and the repeats refer to the same bound value.
        const std::vector<QString> a = arguments(args);
        if (a.size() < 3)
            throw EDatabaseError(QStringLiteral("ORA-00938: not enough arguments for function DECODE"));
        QString out = QStringLiteral("CASE");
        size_t k = 1;
        // Takes search and result in pairs. With x, 1, 'A', 2, 'B', 'C' k stops at 5 and 'C' is
        // left as the ELSE. With five arguments nothing is left, and a CASE without ELSE gives
        // NULL when nothing matches.
        for (; k + 1 < a.size(); k += 2)
            out += QStringLiteral(" WHEN (%1) IS NOT DISTINCT FROM (%2) THEN %3").arg(a[0], a[k], a[k + 1]);
        if (k < a.size())
            out += QStringLiteral(" ELSE ") + a[k];
        return out + QStringLiteral(" END");
    }

    std::vector<Token> m_tokens;
    int m_marker = 0;
    int m_subqueries = 0;
};

} // namespace

QByteArray toPostgresText(const QByteArray& embeddedText)
{
    return Writer().run(embeddedText).toUtf8();
}

Translation toPostgres(const Translation& embedded)
{
    // Only the statement texts change; the rest of the translation is carried over as copied.
    Translation out = embedded;
    for (TranslatedSql& s : out.statements)
        s.sql = toPostgresText(s.sql);
    return out;
}

} // namespace velka::db
