// The legacy parameter rules on any text: the names found and the text with its
// literal colons undone.
#include "platform/db/Params.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList names = velka::db::parseParamNames(text);
    const QString unescaped = velka::db::unescapeColons(text);
    // Undoing "::" never lengthens the text, and every name found is in it.
    if (unescaped.size() > text.size())
        __builtin_trap();
    for (const QString& name : names) {
        if (name.isEmpty() || !text.contains(name))
            __builtin_trap();
    }
    return 0;
}
