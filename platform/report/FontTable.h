#pragma once
// The fonts of one report: each text element names a font, the table gives it a
// number that the page items carry, and keeps the face that measures it.
#include "platform/report/FontFace.h"

#include <QString>

#include <deque>
#include <memory>

namespace velka::report {

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const FontSpec&) const = default;
};

class FontTable {
public:
    // The number of a font, added on first use. Throws when the face is missing.
    int add(const FontSpec& spec);
    int count() const { return static_cast<int>(m_entries.size()); }
    const FontSpec& spec(int index) const { return m_entries[static_cast<size_t>(index)].spec; }
    const FontFace& face(int index) const { return *m_entries[static_cast<size_t>(index)].face; }
    std::shared_ptr<const FontFace> faceRef(int index) const { return m_entries[static_cast<size_t>(index)].face; }

private:
    struct Entry {
        FontSpec spec;
        std::shared_ptr<const FontFace> face;
    };
    std::deque<Entry> m_entries;
};

} // namespace velka::report
