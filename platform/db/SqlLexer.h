#pragma once
// Splits Oracle SQL text into tokens. String literals, quoted identifiers and
// comments are single tokens, so nothing inside them is ever taken for code.
// The engine's interface holds the tokenizer (programs that set up a database or
// read a statement use it); the name rule below is the engine's own.
#include "platform/db/DbExport.h"

#include <QString>

#include <vector>

namespace velka::db::sql {

enum class TokenKind {
    Space,
    Comment,      // -- to end of line, or /* ... */
    String,       // '...' with '' for a quote
    QuotedIdent,  // "..."
    Word,         // identifier or keyword
    Number,
    Param,        // :NAME; text holds NAME
    LiteralColon, // '::' written for one ':'
    Symbol        // operators and punctuation ("||", "<=", "(", ...)
};

struct VELKA_DB_EXPORT Token {
    TokenKind kind;
    QString text;
    int position; // offset in the source text

    bool isWord(const char* upper) const;   // a Word equal (ignoring case) to upper
    bool isSymbol(const char* s) const;
};

// Throws EDatabaseError for an unterminated literal, identifier or comment.
VELKA_DB_EXPORT std::vector<Token> tokenize(const QString& sql);

// The same tokens one at a time, for a reader that may stop early (the adapter
// refuses an over-deep text after reading only as far as the fault). The text
// must outlive the lexer. The engine's own (not exported).
class Lexer {
public:
    explicit Lexer(const QString& sql);

    // Sets token to the next token and returns true, or returns false at the end.
    // Throws EDatabaseError for an unterminated literal, identifier or comment.
    bool next(Token& token);

private:
    const QString& m_sql;
    int m_position = 0;
};

// Characters that may follow the first one in a name (Oracle's rules). The
// engine's own (not exported).
bool isNameChar(QChar c);

} // namespace velka::db::sql
