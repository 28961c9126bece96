/*
 * Decides whether a libpq address given on a command line may be used, looking for a password in
 * it before checking that it names a server. The text is read either as a URI or as a string of
 * name=value pairs, and both readers hand a dbname that looks like an address back to the common
 * entry with the depth raised by one. No connection is made; the answer comes from the text alone.
 */
#include "erp/ServerAddress.h"

#include "platform/db/Engine.h"

#include <QRegularExpression>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace velka::erp {

namespace {

bool isUri(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool isPasswordName(const QString& name)
{
    // Trimmed because a percent-decoded query name can carry spaces: "%20Password" still counts.
    return name.trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

bool hasPassword(const QString& address, int depth);

// A dbname that is itself an address: libpq reads it as one.
bool dbnameHasPassword(const QString& value, int depth)
{
    // A plain name such as "velka" has neither a scheme nor '=', so it is not read further.
    return (isUri(value) || value.contains(QLatin1Char('='))) && hasPassword(value, depth + 1);
}

// postgresql://[user[:password]@][host][:port][,...][/dbname][?name=value&...]
bool uriHasPassword(const QString& uri, int depth)
{
    const QString rest = uri.mid(uri.indexOf(QLatin1String("://")) + 3);
    const qsizetype query = rest.indexOf(QLatin1Char('?'));
    const QString beforeQuery = query < 0 ? rest : rest.left(query);
    // The user part ends at the last '@' before the query: a password holding '/' or
    // '@' unencoded is still found.
    const qsizetype at = beforeQuery.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString userInfo = beforeQuery.left(at);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        // An empty password does not count: in "ana:@host" the colon is at 3 and the user part has
        // 4 characters, while in "ana:x@host" it has 5.
        if (colon >= 0 && colon + 1 < userInfo.size())
            return true;
    }
    if (query < 0)
        return false;
    for (const QString& pair : rest.mid(query + 1).split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // Decoded before comparing, so "%70assword=x" is found as "password"; a pair without '='
        // is taken whole as a name.
        const QString name = QUrl::fromPercentEncoding(pair.left(eq < 0 ? pair.size() : eq).toUtf8());
        if (isPasswordName(name))
            return true;
        if (eq >= 0 && name.trimmed().compare(QLatin1String("dbname"), Qt::CaseInsensitive) == 0
            && dbnameHasPassword(QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8()), depth))
            return true;
    }
    return false;
}

// The name=value pairs of a libpq keyword string (values bare or in single
// quotes, a backslash escaping the next character); nullopt when it cannot be read.
std::optional<std::vector<std::pair<QString, QString>>> keywordPairs(const QString& text)
{
    std::vector<std::pair<QString, QString>> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipSpace = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    // Each turn reads one pair: "host = 'a b' port=5432" gives (host, a b) and (port, 5432). Empty
    // text gives an empty list, which is not the same as nullopt.
    while (true) {
        skipSpace();
        if (i >= n)
            return pairs;
        QString name;
        while (i < n && text[i] != QLatin1Char('=') && !text[i].isSpace())
            name += text[i++];
        skipSpace();
        if (i >= n || text[i] != QLatin1Char('='))
            return std::nullopt;
        ++i;
        // Spaces after '=' are skipped too, so "password= host=h" is one pair whose value is
        // "host=h".
        skipSpace();
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == QLatin1Char('\\') && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == QLatin1Char('\'')) {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            if (!closed)
                return std::nullopt;
        } else {
            while (i < n && !text[i].isSpace()) {
                if (text[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += text[i++];
            }
        }
        pairs.emplace_back(name, value);
    }
}

bool keywordsHavePassword(const QString& text, int depth)
{
    const auto pairs = keywordPairs(text);
    if (!pairs) {
        // Text that breaks the pair syntax is searched as a whole, erring towards a refusal: "host
        // 'password=x" has no '=' after host, yet it matches.
        static const QRegularExpression anywhere(QStringLiteral("password\\s*="),
                                                 QRegularExpression::CaseInsensitiveOption);
        return anywhere.match(text).hasMatch();
    }
    for (const auto& [name, value] : *pairs) {
        if (isPasswordName(name))
            return true;
        if (name.compare(QLatin1String("dbname"), Qt::CaseInsensitive) == 0 && dbnameHasPassword(value, depth))
            return true;
    }
    return false;
}

bool hasPassword(const QString& address, int depth)
{
    // The address itself has depth 0 and each nested dbname adds one, so the fifth nested address
    // counts as carrying a password without being read, which bounds the recursion.
    if (depth > 4)
        return true; // addresses nested this deep are no one's honest address
    const QString text = address.trimmed();
    return isUri(text) ? uriHasPassword(text, depth) : keywordsHavePassword(text, depth);
}

} // namespace

bool addressHasPassword(const QString& address)
{
    return hasPassword(address, 0);
}

QString commandLineServerRefusal(const QString& address)
{
    // Checked first because the next refusal quotes the address, and would repeat a password held
    // in it.
    if (addressHasPassword(address))
        return QStringLiteral("--server: the address carries a password; a password never goes on a command "
                              "line (the settings file of --db holds the user and the passwords)");
    if (!db::isServerAddress(address))
        return QStringLiteral("--server expects a PostgreSQL address (postgresql://host:port/dbname, or keywords "
                              "such as \"host=H port=P dbname=NAME\"), not \"%1\"")
            .arg(address);
    return {};
}

} // namespace velka::erp
