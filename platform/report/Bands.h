#pragma once
// Bands, groups and the body of a report (the main report or a child report):
// which bands print where, over which pipeline.
#include "platform/report/Elements.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velka::report {

class DataPipeline;
class ReportBody;

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band {
public:
    Band(BandKind kind, QString name, double height);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    // Design height in mm; stretching memos and sub-reports make the printed band taller.
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    Group* group() const { return m_group; }
    ReportBody* body() const { return m_body; }

    // Painting order is the order of addition.
    template <class T>
    T* add(std::unique_ptr<T> element)
    {
        T* raw = element.get();
        element->m_band = this;
        m_elements.push_back(std::move(element));
        return raw;
    }
    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }

    // Run before the band is laid out (each time it prints) and after it was.
    void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }
    void setAfterPrint(std::function<void()> handler) { m_afterPrint = std::move(handler); }
    const std::function<void()>& beforePrint() const { return m_beforePrint; }
    const std::function<void()>& afterPrint() const { return m_afterPrint; }

private:
    friend class ReportBody;
    friend class Group;
    BandKind m_kind;
    QString m_name;
    double m_height;
    bool m_visible = true;
    Group* m_group = nullptr;
    ReportBody* m_body = nullptr;
    std::vector<std::unique_ptr<Element>> m_elements;
    std::function<void()> m_beforePrint;
    std::function<void()> m_afterPrint;
};

// A group breaks when the value of its field changes from one row to the next.
class Group {
public:
    explicit Group(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    const QString& breakField() const { return m_breakField; }
    void setBreakField(const QString& field) { m_breakField = field; }
    // The whole group (header, rows, footer) starts on a new page when it does not
    // fit the rest of the page but fits an empty one.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool keep) { m_keepTogether = keep; }
    bool newPage() const { return m_newPage; }
    void setNewPage(bool newPage) { m_newPage = newPage; }
    // The header prints again at the top of every page on which the group goes
    // on from the page before (below the page header, outer groups first).
    bool reprintHeader() const { return m_reprintHeader; }
    void setReprintHeader(bool reprint) { m_reprintHeader = reprint; }
    // An outline node per group value, titled with the value of outlineField
    // (the break field when empty).
    bool outline() const { return m_outline; }
    void setOutline(bool outline) { m_outline = outline; }
    const QString& outlineField() const { return m_outlineField.isEmpty() ? m_breakField : m_outlineField; }
    void setOutlineField(const QString& field) { m_outlineField = field; }

    Band* header() const { return m_header.get(); }
    Band* footer() const { return m_footer.get(); }
    Band* setHeader(std::unique_ptr<Band> band);
    Band* setFooter(std::unique_ptr<Band> band);

    // 0 for the outermost group of its report.
    int level() const { return m_level; }
    ReportBody* body() const { return m_body; }
    int breakSlot() const { return m_breakSlot; }
    int outlineSlot() const { return m_outlineSlot; }
    void setSlots(int breakSlot, int outlineSlot) { m_breakSlot = breakSlot; m_outlineSlot = outlineSlot; }

private:
    friend class ReportBody;
    QString m_name;
    QString m_breakField;
    QString m_outlineField;
    bool m_keepTogether = false;
    bool m_newPage = false;
    bool m_reprintHeader = false;
    bool m_outline = true;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
    int m_level = 0;
    ReportBody* m_body = nullptr;
    int m_breakSlot = -1;
    int m_outlineSlot = -1;
};

// The bands of one report level over one pipeline.
class ReportBody {
public:
    explicit ReportBody(SubReport* owner = nullptr) : m_owner(owner) {}
    ReportBody(const ReportBody&) = delete;
    ReportBody& operator=(const ReportBody&) = delete;

    // The sub-report element that holds this body; nullptr for the main report.
    SubReport* owner() const { return m_owner; }

    // The name the layout gives the pipeline; code binds the pipeline by that name.
    const QString& pipelineName() const { return m_pipelineName; }
    void setPipelineName(const QString& name) { m_pipelineName = name; }
    DataPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline* pipeline) { m_pipeline = pipeline; }

    const FontSpec& defaultFont() const { return m_defaultFont; }
    void setDefaultFont(const FontSpec& font) { m_defaultFont = font; }

    Band* title() const { return m_title.get(); }
    Band* pageHeader() const { return m_pageHeader.get(); }
    Band* detail() const { return m_detail.get(); }
    Band* summary() const { return m_summary.get(); }
    Band* pageFooter() const { return m_pageFooter.get(); }
    // Replaces the band of its kind (group bands go through the group).
    Band* setBand(std::unique_ptr<Band> band);

    Group* addGroup(std::unique_ptr<Group> group);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }

    // Every band in printing order: title, page header, group headers, detail,
    // group footers (inner first), summary, page footer.
    std::vector<Band*> bands() const;
    // Every element of this body (not those of nested sub-reports).
    std::vector<Element*> elements() const;

    // Field names the run reads, in slot order (built when a run starts).
    const QStringList& fields() const { return m_fields; }
    // Assigns the slots of every element and group that reads a field.
    void assignSlots();

private:
    void adopt(Band* band);
    SubReport* m_owner;
    QString m_pipelineName;
    DataPipeline* m_pipeline = nullptr;
    FontSpec m_defaultFont;
    std::unique_ptr<Band> m_title;
    std::unique_ptr<Band> m_pageHeader;
    std::unique_ptr<Band> m_detail;
    std::unique_ptr<Band> m_summary;
    std::unique_ptr<Band> m_pageFooter;
    std::vector<std::unique_ptr<Group>> m_groups;
    QStringList m_fields;
};

} // namespace velka::report
