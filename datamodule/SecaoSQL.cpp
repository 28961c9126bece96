#include "datamodule/SecaoSQL.h"

namespace velka {

QString SubstituiTexto(const QString& text, const QString& searched, const QString& replacement)
{
    if (searched.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(searched, from, Qt::CaseSensitive);
        if (at < 0) {
            result += QStringView(text).mid(from);
            return result;
        }
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + searched.size();
    }
}

namespace {

struct Markers {
    QString a, b, c, d; // a and b are looked for, c and d replace them
};

Markers markersFor(const QString& name, bool enable)
{
    const QString begin = QStringLiteral("/*") + name + QStringLiteral("(I)*/");
    const QString end = QStringLiteral("/*") + name + QStringLiteral("(F)*/");
    const QString disabledBegin = QStringLiteral("/*") + name + QStringLiteral("(R)");
    const QString disabledEnd = name + QStringLiteral("(R)*/");
    if (enable)
        return {disabledBegin, disabledEnd, begin, end};
    return {begin, end, disabledBegin, disabledEnd};
}

} // namespace

QString HabilitaSecaoSQL(const QString& sql, const QStringList& names, bool enable)
{
    QString s = sql;
    for (const QString& name : names) {
        const Markers m = markersFor(name, enable);
        // Every round switches the section from the first begin marker to the first
        // end marker. A well-formed text runs out of begin markers after one round
        // per section; the bound only guarantees an end whatever a malformed text
        // holds (no round can be needed for less than one character of the text).
        for (qsizetype rounds = s.size() + 1; rounds > 0; --rounds) {
            const qsizetype posA = s.indexOf(m.a);
            const qsizetype posB = s.indexOf(m.b);
            if (posA < 0 || posB < 0)
                break;
            const qsizetype sectionEnd = posB + m.b.size();
            if (sectionEnd <= posA)
                break; // the end marker stands before the begin marker: nothing to switch
            QString section = s.mid(posA, sectionEnd - posA);
            section = SubstituiTexto(section, m.a, m.c);
            section = SubstituiTexto(section, m.b, m.d);
            section = enable ? SubstituiTexto(section, QStringLiteral("::"), QStringLiteral(":"))
                             : SubstituiTexto(section, QStringLiteral(":"), QStringLiteral("::"));
            s = s.left(posA) + section + s.mid(sectionEnd);
        }
    }
    return s;
}

} // namespace velka
