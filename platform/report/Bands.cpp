/*
 * Links bands and groups to the report body that owns them, lists the bands in printing order and
 * gives data fields their slot numbers. setBand and addGroup take ownership and set the back
 * pointers. bands() fixes the order, elements() walks that list, and assignSlots() walks the
 * elements, so a band missing from bands() would get no slots either.
 */
#include "platform/report/Bands.h"

#include "platform/core/Exceptions.h"

namespace velka::report {

Band::Band(BandKind kind, QString name, double height) : m_kind(kind), m_name(std::move(name)), m_height(height) {}

Band* Group::setHeader(std::unique_ptr<Band> band)
{
    m_header = std::move(band);
    m_header->m_group = this;
    // Still null while the group is outside a body; addGroup sets it on both bands later, so bands
    // may be set before or after the group is added.
    m_header->m_body = m_body;
    return m_header.get();
}

Band* Group::setFooter(std::unique_ptr<Band> band)
{
    m_footer = std::move(band);
    m_footer->m_group = this;
    m_footer->m_body = m_body;
    return m_footer.get();
}

void ReportBody::adopt(Band* band)
{
    band->m_body = this;
}

Band* ReportBody::setBand(std::unique_ptr<Band> band)
{
    // Taken before the move below empties the pointer. A band already held for that kind is
    // destroyed with its elements, so old pointers to them dangle.
    Band* raw = band.get();
    adopt(raw);
    switch (band->kind()) {
    case BandKind::Title: m_title = std::move(band); break;
    case BandKind::PageHeader: m_pageHeader = std::move(band); break;
    case BandKind::Detail: m_detail = std::move(band); break;
    case BandKind::Summary: m_summary = std::move(band); break;
    case BandKind::PageFooter: m_pageFooter = std::move(band); break;
    case BandKind::GroupHeader:
    case BandKind::GroupFooter:
        throw Exception(QStringLiteral("Group bands belong to their group"));
    }
    return raw;
}

Group* ReportBody::addGroup(std::unique_ptr<Group> group)
{
    group->m_body = this;
    // The order of addition is the nesting order: the first group gets level 0, the next one
    // inside it level 1.
    group->m_level = static_cast<int>(m_groups.size());
    if (group->m_header)
        adopt(group->m_header.get());
    if (group->m_footer)
        adopt(group->m_footer.get());
    m_groups.push_back(std::move(group));
    return m_groups.back().get();
}

std::vector<Band*> ReportBody::bands() const
{
    std::vector<Band*> out;
    auto push = [&](Band* b) {
        if (b)
            out.push_back(b);
    };
    push(m_title.get());
    push(m_pageHeader.get());
    for (const auto& g : m_groups)
        push(g->header());
    push(m_detail.get());
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        push((*it)->footer());
    push(m_summary.get());
    push(m_pageFooter.get());
    return out;
}

std::vector<Element*> ReportBody::elements() const
{
    std::vector<Element*> out;
    for (Band* band : bands())
        for (const auto& e : band->elements())
            out.push_back(e.get());
    return out;
}

void ReportBody::assignSlots()
{
    // Slots are numbered afresh in order of first use, groups before elements. Names differing
    // only in case share one: break field "City" takes slot 0 and an element reading "CITY" gets 0
    // too. An empty name gives -1.
    m_fields.clear();
    auto slotOf = [this](const QString& field) -> int {
        if (field.isEmpty())
            return -1;
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        m_fields << field;
        return static_cast<int>(m_fields.size() - 1);
    };
    for (const auto& g : m_groups)
        g->setSlots(slotOf(g->breakField()), g->outline() ? slotOf(g->outlineField()) : -1);
    for (Element* e : elements()) {
        switch (e->kind()) {
        case ElementKind::DBText:
        case ElementKind::DBMemo: {
            auto* d = static_cast<DataElement*>(e);
            d->setSlot(slotOf(d->field()));
            break;
        }
        case ElementKind::CheckBox: {
            auto* c = static_cast<CheckBox*>(e);
            c->setSlot(slotOf(c->field()));
            break;
        }
        case ElementKind::DBCalc: {
            auto* c = static_cast<DBCalc*>(e);
            c->setSlot(slotOf(c->field()));
            break;
        }
        default:
            break;
        }
    }
}

} // namespace velka::report
