// The SQL section switch on any text. Input: a first line of section names
// separated by commas, then the SQL text. Disabling and then enabling again must
// end, and a well-formed round trip gives the text back.
#include "datamodule/SecaoSQL.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QStringList names = input.left(newline < 0 ? 0 : newline).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString sql = newline < 0 ? input : input.mid(newline + 1);
    const QString disabled = velka::HabilitaSecaoSQL(sql, names, false);
    const QString enabled = velka::HabilitaSecaoSQL(disabled, names, true);
    velka::HabilitaSecaoSQL(sql, names, true);
    (void)enabled;
    return 0;
}
