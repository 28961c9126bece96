// Translation time of the Oracle dialect adapter against the length of the text,
// for each construct that nests or repeats: long flat texts and texts nested up to
// the adapter's limit (padded to the same length). Prints nanoseconds per
// character; a figure that stays flat as the text grows means linear time.
#include "platform/db/DatabaseError.h"
#include "platform/db/OracleAdapter.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace {

using velka::db::MaxNestingDepth;

struct Shape {
    const char* name;
    QString (*make)(int repeat);
};

QString nested(const char* open, const char* inner, const char* close, int depth)
{
    return QString::fromLatin1(open).repeated(depth) + QString::fromLatin1(inner)
        + QString::fromLatin1(close).repeated(depth);
}

// A statement whose select list holds `repeat` copies of the unit, side by side.
QString sideBySide(const QString& unit, int repeat)
{
    return QStringLiteral("SELECT ") + (unit + QStringLiteral(" + ")).repeated(repeat) + QStringLiteral("0 X FROM DUAL");
}

const Shape shapes[] = {
    {"flat CASE", [](int n) { return sideBySide(QStringLiteral("CASE WHEN A = 1 THEN 2 ELSE 3 END"), n); }},
    {"flat NVL", [](int n) { return sideBySide(QStringLiteral("NVL(A, 0)"), n); }},
    {"flat || chain", [](int n) { return QStringLiteral("SELECT ") + QStringLiteral("A || ").repeated(n) + QStringLiteral("'x' FROM DUAL"); }},
    {"parameters", [](int n) { return sideBySide(QStringLiteral(":P"), n); }},
    {"nested CASE at the limit", [](int n) {
         return sideBySide(nested("CASE WHEN 1 = 1 THEN ", "1", " END", MaxNestingDepth), n / MaxNestingDepth + 1); }},
    {"nested parentheses at the limit", [](int n) {
         return sideBySide(nested("(", "1", ")", MaxNestingDepth), n / MaxNestingDepth + 1); }},
    {"nested subqueries at the limit", [](int n) {
         return sideBySide(nested("(SELECT ", "1", " FROM DUAL)", MaxNestingDepth), n / MaxNestingDepth + 1); }},
    {"signs at the limit", [](int n) { return sideBySide(nested("- ", "5", "", MaxNestingDepth - 1), n / MaxNestingDepth + 1); }},
    {"too deep (refused)", [](int n) { return QStringLiteral("SELECT ") + nested("(", "1", ")", n) + QStringLiteral(" FROM DUAL"); }},
};

} // namespace

int main()
{
    velka::db::OracleAdapter adapter(nullptr);
    std::printf("%-34s %10s %10s %10s\n", "construct", "chars", "ms", "ns/char");
    for (const Shape& shape : shapes) {
        for (int repeat : {1000, 10000, 100000}) {
            const QString text = shape.make(repeat);
            QElapsedTimer timer;
            timer.start();
            try {
                adapter.translateText(text);
            } catch (const velka::db::EDatabaseError&) {
            }
            const qint64 ns = timer.nsecsElapsed();
            std::printf("%-34s %10lld %10.1f %10.1f\n", shape.name, static_cast<long long>(text.size()), double(ns) / 1e6,
                        double(ns) / double(text.size()));
        }
    }
    return 0;
}
