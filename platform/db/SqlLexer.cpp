/*
 * Cuts SQL text into tokens in one forward pass, choosing each token's kind from the current
 * character and the one after it. Lexer::next() keeps its place in m_position and yields one token
 * per call, blanks and comments included; tokenize() collects them until the end. The order of the
 * tests matters, since several kinds begin with the same character. Literals, quoted identifiers
 * and block comments without an end raise an error.
 */
#include "platform/db/SqlLexer.h"

#include "platform/db/DatabaseError.h"

namespace velka::db::sql {

// A quoted identifier never matches, even when its text spells a keyword, because the kind must be
// Word.
bool Token::isWord(const char* upper) const
{
    return kind == TokenKind::Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

bool Token::isSymbol(const char* s) const
{
    return kind == TokenKind::Symbol && text == QLatin1String(s);
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

Lexer::Lexer(const QString& sql)
    : m_sql(sql)
{
}

bool Lexer::next(Token& token)
{
    const QString& sql = m_sql;
    const int n = static_cast<int>(sql.size());
    // A reference, so every step below moves the lexer itself and the next call resumes behind
    // this token.
    int& i = m_position;
    auto push = [&](TokenKind kind, int start, int end) {
        token = Token{kind, sql.mid(start, end - start), start};
    };
    if (i < n) {
        const QChar c = sql[i];
        // At the last character this is a null QChar, which makes the two-character tests below
        // fail without reading past the end.
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(TokenKind::Space, start, i);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            push(TokenKind::Comment, start, i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                throw EDatabaseError(QStringLiteral("ORA-01742: comment not properly terminated"));
            i = end + 2;
            push(TokenKind::Comment, start, i);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')
            || ((c == QLatin1Char('x') || c == QLatin1Char('X')) && next == QLatin1Char('\''))) {
            // A blob literal X'..' is a literal like any other.
            const QChar quoteChar = c == QLatin1Char('"') ? c : QLatin1Char('\'');
            // True only for the x or X of a blob literal: it steps over the prefix, and the next
            // line over the opening quote.
            if (c != quoteChar && c != QLatin1Char('"'))
                ++i;
            ++i;
            for (;;) {
                if (i >= n) {
                    throw EDatabaseError(quoteChar == QLatin1Char('\'')
                            ? QStringLiteral("ORA-01756: quoted string not properly terminated")
                            : QStringLiteral("ORA-01740: missing double quote in identifier"));
                }
                if (sql[i] == quoteChar) {
                    // A doubled single quote stands for one quote inside the literal: 'it''s'
                    // stays a single token, both quotes kept in its text. A quoted identifier has
                    // no such rule and ends at the next double quote.
                    if (quoteChar == QLatin1Char('\'') && i + 1 < n && sql[i + 1] == quoteChar) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(quoteChar == QLatin1Char('\'') ? TokenKind::String : TokenKind::QuotedIdent, start, i);
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            // Tested before parameters, so that '::' is consumed as a pair and its second colon
            // cannot start a parameter name.
            i += 2;
            push(TokenKind::LiteralColon, start, i);
        } else if (c == QLatin1Char(':') && !next.isNull() && isNameChar(next)) {
            ++i;
            while (i < n && isNameChar(sql[i]))
                ++i;
            // The text leaves out the colon but the position still points at it: :P_ID at offset
            // 10 gives text P_ID and position 10.
            token = Token{TokenKind::Param, sql.mid(start + 1, i - start - 1), start};
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            while (i < n && isNameChar(sql[i]))
                ++i;
            push(TokenKind::Word, start, i);
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            while (i < n && sql[i].isDigit())
                ++i;
            if (i < n && sql[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                // A separate index looks ahead, so the exponent is taken only when a digit
                // follows. 1e-5 is one number, while 2em gives the number 2 and the word em.
                int j = i + 1;
                if (j < n && (sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(TokenKind::Number, start, i);
        } else {
            // The pairs are tried before falling back to a single character, so <= is one symbol,
            // not two. ':=' gets here because '=' is not a name character and the parameter test
            // fails.
            static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>"};
            int len = 1;
            for (const char* op : twoChar) {
                if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1])) {
                    len = 2;
                    break;
                }
            }
            i += len;
            push(TokenKind::Symbol, start, i);
        }
        return true;
    }
    return false;
}

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> tokens;
    Lexer lexer(sql);
    Token token;
    while (lexer.next(token))
        tokens.push_back(std::move(token));
    return tokens;
}

} // namespace velka::db::sql
