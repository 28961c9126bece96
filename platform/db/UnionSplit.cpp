/*
 * Cuts a statement at the first subquery after FROM or JOIN that is a plain UNION ALL, giving the
 * text before it, its branches and the text after it, each with the bind slots of its own '?'
 * markers. The text is first scanned into pieces, then a Splitter searches the pieces and slices
 * the original text by their byte offsets. Text the scan or the search can't handle yields an
 * empty optional rather than a partial split. The outer statement is later rebuilt by putting
 * another source where the subquery stood.
 */
#include "platform/db/UnionSplit.h"

#include <cstring>

namespace velka::db {

namespace {

// The pieces of SQLite text the split looks at; everything else is Other.
struct Piece {
    enum Kind { Space, Word, Marker, Open, Close, Other } kind;
    qsizetype begin;
    qsizetype end;
};

// Bytes from 0x80 up count as word bytes, so a name with UTF-8 letters stays one piece. The cast
// matters where char is signed, as such bytes would compare as negative.
bool isWordByte(char c, bool first)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' || u >= 0x80
        || (!first && ((u >= '0' && u <= '9') || c == '$'));
}

// Splits SQLite text into pieces: literals, quoted names and comments are single
// pieces (never looked into). Returns false on an unterminated one or a marker
// other than a plain '?' (numbered or named), which the split does not handle.
bool scan(const QByteArray& text, std::vector<Piece>& out)
{
    const char* s = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Returns the offset just past the closing character, or -1 if there is none. For 'it''s' the
    // quote at offset 3 is followed by another, so both are skipped and the result is 7. A ']' has
    // no doubled form and ends the name at once.
    auto until = [&](qsizetype from, char close) -> qsizetype {
        for (qsizetype k = from; k < n; ++k) {
            if (s[k] != close)
                continue;
            if (close == '\'' || close == '"' || close == '`') {
                if (k + 1 < n && s[k + 1] == close) { // doubled: part of the literal
                    ++k;
                    continue;
                }
            }
            return k + 1;
        }
        return -1;
    };
    while (i < n) {
        const char c = s[i];
        qsizetype end = i + 1;
        Piece::Kind kind = Piece::Other;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            kind = Piece::Space;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            kind = Piece::Space;
            const char* nl = static_cast<const char*>(std::memchr(s + i, '\n', size_t(n - i)));
            end = nl ? (nl - s) + 1 : n;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            kind = Piece::Space;
            const qsizetype close = text.indexOf("*/", i + 2);
            end = close < 0 ? n : close + 2; // SQLite accepts a comment open at the end
        } else if (c == '\'' || c == '"' || c == '`') {
            end = until(i + 1, c);
        } else if (c == '[') {
            end = until(i + 1, ']');
        } else if (c == '?') {
            // A numbered marker picks its own slot, so pairing markers with binds from left to
            // right would fail.
            if (i + 1 < n && s[i + 1] >= '0' && s[i + 1] <= '9')
                return false;
            kind = Piece::Marker;
        } else if (c == ':' || c == '@' || c == '$' || c == '#') {
            if (i + 1 < n && isWordByte(s[i + 1], false))
                return false; // a named parameter: not what the adapter writes
        } else if (c == '(') {
            kind = Piece::Open;
        } else if (c == ')') {
            kind = Piece::Close;
        } else if (isWordByte(c, true)) {
            kind = Piece::Word;
            while (end < n && isWordByte(s[end], false))
                ++end;
        } else if (c >= '0' && c <= '9') {
            // Takes trailing letters and dots along, so that 0x1F or 2.5e3 leaves no stray Word
            // piece.
            while (end < n && (isWordByte(s[end], false) || s[end] == '.'))
                ++end;
        }
        if (end < 0)
            return false;
        if (kind != Piece::Space)
            out.push_back({kind, i, end});
        i = end;
    }
    return true;
}

// Keeps references to the statement's text and binds, so the statement must outlive it.
class Splitter {
public:
    Splitter(const TranslatedSql& statement, std::vector<Piece> pieces)
        : m_text(statement.sql), m_binds(statement.binds), m_pieces(std::move(pieces))
    {
    }

    std::optional<UnionSplit> split() const
    {
        int markers = 0;
        for (const Piece& p : m_pieces)
            markers += p.kind == Piece::Marker;
        // compoundAt() takes one bind per marker without a bounds check; equal counts keep it
        // inside the list.
        if (markers != int(m_binds.size()))
            return std::nullopt;
        for (size_t i = 0; i + 1 < m_pieces.size(); ++i) {
            if (m_pieces[i].kind != Piece::Open || !isWord(i + 1, "SELECT"))
                continue;
            if (i == 0 || !(isWord(i - 1, "FROM") || isWord(i - 1, "JOIN")))
                continue;
            // A refused subquery doesn't end the search: later ones, including those nested inside
            // it, are still tried.
            if (auto found = compoundAt(i))
                return found;
        }
        return std::nullopt;
    }

private:
    // The index must be in range. Quoted names are Other pieces, so a column called "union" never
    // matches.
    bool isWord(size_t index, const char* upper) const
    {
        const Piece& p = m_pieces[index];
        const qsizetype length = qsizetype(std::strlen(upper));
        return p.kind == Piece::Word && p.end - p.begin == length
            && qstrnicmp(m_text.constData() + p.begin, upper, size_t(length)) == 0;
    }

    // The subquery whose '(' is pieces[open], when it is a plain UNION ALL.
    std::optional<UnionSplit> compoundAt(size_t open) const
    {
        std::vector<size_t> unions; // the UNION of each UNION ALL
        int depth = 0;
        // Zero means not found yet; a real closing parenthesis always comes after the opening one,
        // so its index is at least 1.
        size_t close = 0;
        for (size_t k = open; k < m_pieces.size() && close == 0; ++k) {
            switch (m_pieces[k].kind) {
            case Piece::Open:
                ++depth;
                break;
            case Piece::Close:
                if (--depth == 0)
                    close = k;
                break;
            case Piece::Word:
                // Only words directly inside this subquery count; a UNION or ORDER in deeper
                // parentheses belongs to something else.
                if (depth != 1)
                    break;
                if (isWord(k, "UNION")) {
                    // A bare UNION removes duplicates across branches, so they can't be run apart
                    // and simply appended.
                    if (k + 1 >= m_pieces.size() || !isWord(k + 1, "ALL"))
                        return std::nullopt;
                    unions.push_back(k);
                } else if (isWord(k, "INTERSECT") || isWord(k, "EXCEPT") || isWord(k, "ORDER")
                           || isWord(k, "LIMIT")) {
                    // These act on the combined rows, not on one branch, so cutting at UNION ALL
                    // would change the result.
                    return std::nullopt;
                }
                break;
            default:
                break;
            }
        }
        if (close == 0 || unions.empty())
            return std::nullopt;

        UnionSplit split;
        size_t slot = 0;
        // The slot counter is shared by all calls, so they must go through the pieces from left to
        // right without gaps. With one marker in the head, one in each of two branches and one in
        // the tail, binds 0, 1, 2 and 3 go to those parts in that order.
        auto takeSlots = [&](size_t fromPiece, size_t toPiece, std::vector<BindSlot>& into) {
            for (size_t k = fromPiece; k < toPiece; ++k) {
                if (m_pieces[k].kind == Piece::Marker)
                    into.push_back(m_binds[slot++]);
            }
        };
        split.head = m_text.left(m_pieces[open].begin);
        takeSlots(0, open, split.headBinds);
        size_t from = open + 1;
        // Runs once more than there are UNIONs: the last branch ends at the closing parenthesis.
        for (size_t u = 0; u <= unions.size(); ++u) {
            const size_t to = u < unions.size() ? unions[u] : close;
            TranslatedSql branch;
            branch.sql = m_text.mid(m_pieces[from].begin, m_pieces[to].begin - m_pieces[from].begin).trimmed();
            takeSlots(from, to, branch.binds);
            split.branches.push_back(std::move(branch));
            from = u < unions.size() ? unions[u] + 2 : close; // past UNION ALL
        }
        split.tail = m_text.mid(m_pieces[close].end);
        takeSlots(close, m_pieces.size(), split.tailBinds);
        return split;
    }

    const QByteArray& m_text;
    const std::vector<BindSlot>& m_binds;
    std::vector<Piece> m_pieces;
};

} // namespace

// The source replaces the subquery together with its parentheses. It brings no binds, so a '?' in
// it would take a slot meant for the tail.
TranslatedSql UnionSplit::outer(const QByteArray& source) const
{
    TranslatedSql result;
    result.sql = head + ' ' + source + ' ' + tail;
    result.binds = headBinds;
    result.binds.insert(result.binds.end(), tailBinds.begin(), tailBinds.end());
    return result;
}

std::optional<UnionSplit> splitUnionAll(const TranslatedSql& statement)
{
    std::vector<Piece> pieces;
    if (!scan(statement.sql, pieces))
        return std::nullopt;
    return Splitter(statement, std::move(pieces)).split();
}

} // namespace velka::db
