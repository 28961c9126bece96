/*
 * Returns the index of an equal spec if one exists, otherwise appends one, so numbers already
 * handed out stay valid.
 */
#include "platform/report/FontTable.h"

namespace velka::report {

int FontTable::add(const FontSpec& spec)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].spec == spec)
            return static_cast<int>(i);
    m_entries.push_back({spec, FontFace::find(spec.family, spec.bold, spec.italic)});
    return static_cast<int>(m_entries.size() - 1);
}

} // namespace velka::report
