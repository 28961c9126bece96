/*
 * Builds the text fragments of a lookup search: the folded form of a word, the SQL expression that
 * folds a column the same way, and the comparison between them. Folding upper-cases first and then
 * swaps accented capitals, in C++ and in SQL alike, so both sides meet in one form. Predicado
 * trims and quotes the word but does not fold it.
 */
#include "lookup/Predicado.h"

namespace velka::lookup {

namespace {

// Accented capitals and their plain letters, place by place.
const QString kAccented = QStringLiteral("ÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ");
// Must stay as long as kAccented and in the same order, since searchFold and the SQL TRANSLATE
// both pair the two by position.
const QString kPlain = QStringLiteral("AAAAAAEEEEIIIIOOOOOUUUUCNY");

} // namespace

QString searchFold(const QString& text)
{
    QString folded = text.toUpper();
    for (QChar& c : folded) {
        // Lower-case accents are already capitals here: "ç" became "Ç" and now becomes "C".
        if (const qsizetype at = kAccented.indexOf(c); at >= 0)
            c = kPlain.at(at);
    }
    return folded;
}

QString searchFoldSql(const QString& expression)
{
    return QStringLiteral("TRANSLATE(Upper(") + expression + QStringLiteral("), ") + sqlStringLiteral(kAccented)
        + QStringLiteral(", ") + sqlStringLiteral(kPlain) + QLatin1Char(')');
}

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // A text of blanks alone ends with first equal to last and gives an empty string.
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

QString sqlStringLiteral(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString quotedIdentifier(const QString& name)
{
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString Predicado(const QString& operador, const QString& valor)
{
    const QString word = trimBlanks(valor);
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + sqlStringLiteral(percent + word + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + sqlStringLiteral(word + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + sqlStringLiteral(percent + word) + QLatin1Char(' ');
    return operador + QLatin1Char(' ') + sqlStringLiteral(word) + QLatin1Char(' ');
}

} // namespace velka::lookup
