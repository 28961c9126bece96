/*
 * Turns a report layout and the rows of its pipelines into pages, one page for each successful
 * nextPage call. A BodyWalker steps through the rows and appends blocks (laid-out bands, group
 * starts and group ends) to a queue; layoutPage takes them from the front until one does not fit
 * and leaves the rest for the next page. Bands are laid out from their own top and moved down when
 * placed, and page-number texts are filled in last. Accumulators, slots and font ids live in the
 * report's elements rather than in the run, so a run throws once a newer one has taken the serial.
 */
#include "platform/report/ReportRun.h"

#include "platform/core/Exceptions.h"
#include "platform/report/ChartLayout.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/Report.h"
#include "platform/report/TextLayout.h"

#include <QCoreApplication>

#include <algorithm>
#include <deque>

namespace velka::report {

namespace {

// Tolerance in millimetres for height comparisons, so that rounding does not push a band that
// exactly fits onto the next page.
constexpr double kEpsilon = 1e-6;
// A text shrinks to fit its box down to this share of its size, and never below kFloorPt.
constexpr double kFloorRatio = 0.6;
constexpr double kFloorPt = 5.0;

struct Row {
    std::vector<QVariant> values;
    // A negative slot or one past the end gives a null value, so a default Row can stand in where
    // the data has no rows.
    const QVariant& at(int slot) const
    {
        static const QVariant null;
        return (slot >= 0 && static_cast<size_t>(slot) < values.size()) ? values[static_cast<size_t>(slot)] : null;
    }
};
using RowPtr = std::shared_ptr<const Row>;

// A page-number text whose value is known only where the band lands.
struct Deferred {
    // Index into the items vector that holds the placeholder text. It has to be rebased whenever
    // those items move to another vector, as layoutSubReport, splitOff and place do.
    size_t item;
    const SystemVariable* variable;
};

// A band laid out at x from the page's left edge and y from its own top.
struct BandInstance {
    double height = 0;
    std::vector<PageItem> items;
    std::vector<double> breaks; // heights at which the band may be cut across pages
    std::vector<Deferred> deferred;
};

// One entry of the queue between the walker and the page layout. GroupStart and GroupEnd take no
// room; they tell the layout when to break, add an outline node or close a group. The row is the
// one the block was made from, which for a footer is the last row of its group.
struct Block {
    enum Type { BandBlock, GroupStart, GroupEnd };
    Type type = BandBlock;
    BandInstance band;
    const Group* group = nullptr; // GroupStart, GroupEnd, and the header band of a group
    bool groupHeader = false;
    QString outlineTitle;
    RowPtr row;
};

struct RunContext {
    Report& report;
    FontTable& fonts;
    QDateTime printTime;
    // Zero means the count is not known yet; page-count texts then print without it.
    int totalPages = 0;
};

QRectF bounds(const PageItem& item)
{
    return std::visit(
        [](const auto& i) -> QRectF {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, LineItem>)
                return QRectF(i.from, i.to).normalized();
            else
                return i.box;
        },
        item);
}

// Moves the item down by dy only; x needs no change because evaluate already measures it from the
// page's left edge.
void translate(PageItem& item, double dy)
{
    std::visit(
        [dy](auto& i) {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, LineItem>) {
                i.from.ry() += dy;
                i.to.ry() += dy;
            } else {
                i.box.translate(0, dy);
            }
        },
        item);
}

// Decides whether a group goes on. Two nulls are equal and a null differs from a value. Numbers of
// different types compare by value, so integer 5 and double 5.0 stay in one group, while the
// strings "01" and "1" are compared as text and start a new one.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    double x = 0, y = 0;
    if (DisplayFormat::toNumber(a, x) && DisplayFormat::toNumber(b, y) && a.typeId() != QMetaType::QString
        && b.typeId() != QMetaType::QString)
        return x == y;
    return a == b;
}

// Strings are trimmed and upper-cased first, so " sim " counts as true, while "N", "0" and an
// empty string count as false. Other types follow QVariant's own conversion.
bool truthy(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("S") || s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("1")
               || s == QLatin1String("SIM") || s == QLatin1String("TRUE");
    }
    return v.toBool();
}

// Walks one report body over its pipeline and turns each step of rows into blocks.
class BodyWalker {
public:
    // x is added to the left of every element: the page margin for the main body, the box's left
    // edge for a sub-report. The DBCalc and Variable elements are gathered here once, so resets
    // and row steps need not search the body again.
    BodyWalker(RunContext& ctx, ReportBody& body, double x) : m_ctx(ctx), m_body(body), m_x(x)
    {
        for (Element* e : body.elements()) {
            if (e->kind() == ElementKind::DBCalc)
                m_calcs.push_back(static_cast<DBCalc*>(e));
            else if (e->kind() == ElementKind::Variable)
                m_variables.push_back(static_cast<Variable*>(e));
        }
    }

    // Appends the blocks of the next step; false once the body is complete.
    bool step(std::deque<Block>& out);
    // Lays a band out; false when the band is hidden.
    bool evaluate(const Band& band, const Row* row, BandInstance& out, bool traverse = false);
    // Lays a group header out again at the top of a page where its group goes on:
    // texts with a continuation suffix get it.
    bool evaluateContinued(const Band& header, const Row* row, BandInstance& out);

private:
    RowPtr snapshot() const;
    void emitBand(std::deque<Block>& out, const Band* band, const RowPtr& row, bool traverse = false);
    void emitFooter(std::deque<Block>& out, const Group& group, const RowPtr& row);
    void resetAccumulators(const Group* group);
    void addText(BandInstance& inst, const TextElement& e, const QRectF& box, const QString& text);
    void layoutMemo(BandInstance& inst, const DBMemo& memo, const QRectF& box, const QString& text, double& bottom);
    void layoutSubReport(BandInstance& inst, SubReport& sub, const QRectF& box, double& bottom);
    int fontOf(const TextElement& e);

    // Start opens the data and emits the title, Rows handles one row per step and then the closing
    // bands, and Done makes step return false.
    enum class Phase { Start, Rows, Done };
    RunContext& m_ctx;
    ReportBody& m_body;
    double m_x;
    DataPipeline* m_pipeline = nullptr;
    // Pipeline column of each entry of the body's fields(), in the same order, so a slot indexes
    // the values of a Row.
    std::vector<int> m_columns;
    Phase m_phase = Phase::Start;
    // The row before the current one; group breaks are found against it and footers print from it.
    RowPtr m_previous;
    bool m_hadRows = false;
    std::vector<DBCalc*> m_calcs;
    std::vector<Variable*> m_variables;
    bool m_continued = false;
};

// Copies the current row's values, because blocks wait in the queue while the pipeline has already
// moved on.
RowPtr BodyWalker::snapshot() const
{
    auto row = std::make_shared<Row>();
    row->values.reserve(m_columns.size());
    for (int column : m_columns)
        row->values.push_back(m_pipeline->value(column));
    return row;
}

// A null group stands for the accumulators that belong to no group and run over the whole body.
void BodyWalker::resetAccumulators(const Group* group)
{
    for (DBCalc* c : m_calcs)
        if (c->resetGroup() == group)
            c->reset();
    for (Variable* v : m_variables)
        if (v->resetGroup() == group)
            v->reset();
}

void BodyWalker::emitBand(std::deque<Block>& out, const Band* band, const RowPtr& row, bool traverse)
{
    if (!band) {
        if (traverse) {
            // No detail band: the calculations still take the row in.
            for (DBCalc* c : m_calcs)
                c->accumulate(row->at(c->slot()));
            for (Variable* v : m_variables)
                v->calculate();
        }
        return;
    }
    Block block;
    block.type = Block::BandBlock;
    block.row = row;
    if (evaluate(*band, row.get(), block.band, traverse))
        out.push_back(std::move(block));
}

// The GroupEnd is queued even when the footer is absent or hidden, since the layout closes the
// group by it. It comes after the footer, so a footer that moves to a new page still finds its
// group open and can get the header reprinted above it.
void BodyWalker::emitFooter(std::deque<Block>& out, const Group& group, const RowPtr& row)
{
    emitBand(out, group.footer(), row);
    Block end;
    end.type = Block::GroupEnd;
    end.group = &group;
    end.row = row;
    out.push_back(std::move(end));
}

// A step may return true without appending a block, for example when the title is absent or
// hidden. Callers therefore look at the queue after a step instead of counting steps.
bool BodyWalker::step(std::deque<Block>& out)
{
    const auto& groups = m_body.groups();
    switch (m_phase) {
    case Phase::Start: {
        // The pipeline is looked up at the first step and not in the constructor, so the report's
        // beforePrint handler can still bind one.
        m_pipeline = m_body.pipeline();
        if (!m_pipeline)
            throw Exception(QStringLiteral("Relatório: nenhuma fonte de dados ligada a \"%1\"").arg(m_body.pipelineName()));
        // The totals are kept in the report's elements, so without these resets a second run would
        // start from the values the first one left.
        resetAccumulators(nullptr);
        for (const auto& g : groups)
            resetAccumulators(g.get());
        m_pipeline->open();
        m_pipeline->first();
        m_columns.clear();
        for (const QString& field : m_body.fields()) {
            const int column = m_pipeline->fieldIndex(field);
            if (column < 0)
                throw Exception(QStringLiteral("Relatório: campo \"%1\" não encontrado na fonte de dados \"%2\"")
                                    .arg(field, m_body.pipelineName()));
            m_columns.push_back(column);
        }
        m_phase = Phase::Rows;
        // The title sees the first row, or an empty one when there is no data. No row has been
        // accumulated at this point.
        emitBand(out, m_body.title(), m_pipeline->eof() ? std::make_shared<Row>() : snapshot());
        return true;
    }
    case Phase::Rows: {
        if (m_pipeline->eof()) {
            // At the end of the data the open groups close from the inside out. Without any row no
            // group was opened, so no footer prints, but the summary still does, with null values.
            const RowPtr last = m_previous ? m_previous : std::make_shared<Row>();
            if (m_hadRows)
                for (auto it = groups.rbegin(); it != groups.rend(); ++it)
                    emitFooter(out, **it, last);
            emitBand(out, m_body.summary(), last);
            m_phase = Phase::Done;
            return true;
        }
        const RowPtr row = snapshot();
        // Index of the outermost group that starts again; groups.size() means none does. With
        // groups region and city, a new region gives 0 and restarts both, a new city gives 1 and
        // restarts city alone, and an unchanged row gives 2. The first row opens every group.
        size_t level = groups.size();
        if (!m_hadRows) {
            level = 0;
        } else {
            for (size_t g = 0; g < groups.size(); ++g) {
                const int slot = groups[g]->breakSlot();
                if (!sameValue(row->at(slot), m_previous->at(slot))) {
                    level = g;
                    break;
                }
            }
            // Runs from the innermost group out to level. Footers have to come before the resets
            // below and before the detail band takes the new row in, otherwise their totals would
            // be lost or include a row of the next group.
            for (size_t g = groups.size(); g-- > level;)
                emitFooter(out, *groups[g], m_previous);
        }
        for (size_t g = level; g < groups.size(); ++g) {
            const Group& group = *groups[g];
            resetAccumulators(&group);
            Block start;
            start.type = Block::GroupStart;
            start.group = &group;
            start.row = row;
            if (group.outline() && group.outlineSlot() >= 0)
                start.outlineTitle = DisplayFormat().format(row->at(group.outlineSlot()));
            out.push_back(std::move(start));
            // The size tells whether the header produced a block. When it is absent or hidden,
            // out.back() is still the GroupStart, which must not be marked as a header.
            const size_t before = out.size();
            emitBand(out, group.header(), row);
            if (out.size() > before) {
                out.back().group = &group;
                out.back().groupHeader = true;
            }
        }
        // This is the call that lets the row into the accumulators. Headers were laid out before
        // it, so a total printed in a group header does not contain the group's first row yet.
        emitBand(out, m_body.detail(), row, true);
        m_previous = row;
        m_hadRows = true;
        m_pipeline->next();
        return true;
    }
    case Phase::Done:
        break;
    }
    return false;
}

int BodyWalker::fontOf(const TextElement& e)
{
    if (e.fontId() < 0)
        e.setFontId(m_ctx.fonts.add(e.font()));
    return e.fontId();
}

void BodyWalker::addText(BandInstance& inst, const TextElement& e, const QRectF& box, const QString& text)
{
    if (text.isEmpty())
        return;
    int font = fontOf(e);
    // The suffix is appended before fitting, so for elements other than labels the shrinking takes
    // its width into account.
    const QString shown = m_continued ? text + e.continuedSuffix() : text;
    // A value wider than its box gets a smaller size, never its neighbour's room;
    // a label keeps the size its layout gives it.
    const FontSpec& spec = m_ctx.fonts.spec(font);
    // The lower limit is the larger of the two floors: a 10 pt text may go down to 6 pt, a 7 pt
    // text to 5 pt because 60 percent of it would be 4.2.
    const FittedText fitted = e.kind() == ElementKind::Label
        ? FittedText{shown, spec.size}
        : fitText(shown, m_ctx.fonts.face(font), spec.size, box.width(), std::max(kFloorPt, spec.size * kFloorRatio));
    if (fitted.sizePt != spec.size) {
        FontSpec smaller = spec;
        smaller.size = fitted.sizePt;
        font = m_ctx.fonts.add(smaller);
    }
    TextItem item;
    item.box = box;
    item.text = fitted.text;
    item.font = font;
    item.color = e.color();
    item.align = e.alignment();
    item.width = m_ctx.fonts.face(font).textWidthMm(fitted.text, fitted.sizePt);
    inst.items.emplace_back(std::move(item));
}

// Wraps the text and adds one text item per line, so a tall memo can be cut between lines. bottom
// is the height the band has reached so far; a stretching memo can raise it but does not lower it.
void BodyWalker::layoutMemo(BandInstance& inst, const DBMemo& memo, const QRectF& box, const QString& text, double& bottom)
{
    const int font = fontOf(memo);
    const FontFace& face = m_ctx.fonts.face(font);
    const double size = m_ctx.fonts.spec(font).size;
    const double lineHeight = face.lineHeightMm(size);
    QStringList lines = wrapText(text, face, size, box.width());
    if (!memo.stretches()) {
        // Whole lines only, and at least one: a box 10 mm high with lines of 4 mm shows 2 lines,
        // and a box lower than one line still shows the first.
        const auto fit = std::max<qsizetype>(1, static_cast<qsizetype>((box.height() + kEpsilon) / lineHeight));
        if (lines.size() > fit)
            lines = lines.mid(0, fit);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF lineBox(box.left(), box.top() + static_cast<double>(i) * lineHeight, box.width(), lineHeight);
        addText(inst, memo, lineBox, lines[i]);
        // The top of every line after the first is a possible cut. With the box at 2 mm and lines
        // of 4 mm, the breaks are at 6, 10, 14 and so on.
        if (i > 0)
            inst.breaks.push_back(lineBox.top());
    }
    if (memo.stretches())
        bottom = std::max(bottom, box.top() + std::max(box.height(), static_cast<double>(lines.size()) * lineHeight));
}

// Runs the nested body to its end and stacks its bands inside the parent band, starting at the top
// of the box. Group marks are skipped, so new-page, keep-together and outline settings have no
// effect for groups of a sub-report. The height grows with the content but does not fall below the
// box.
void BodyWalker::layoutSubReport(BandInstance& inst, SubReport& sub, const QRectF& box, double& bottom)
{
    BodyWalker child(m_ctx, sub.body(), box.left());
    std::deque<Block> blocks;
    double y = box.top();
    while (child.step(blocks)) {
        for (Block& b : blocks) {
            if (b.type != Block::BandBlock)
                continue;
            // Items already in the parent shift the child's indexes: with 5 items present, the
            // child's placeholder 2 becomes 7.
            const size_t base = inst.items.size();
            for (PageItem& item : b.band.items) {
                translate(item, y);
                inst.items.push_back(std::move(item));
            }
            for (const Deferred& d : b.band.deferred)
                inst.deferred.push_back({base + d.item, d.variable});
            for (double br : b.band.breaks)
                inst.breaks.push_back(y + br);
            y += b.band.height;
            // The end of each nested band is a break, so a long sub-report can continue on the
            // next page between two of its bands.
            inst.breaks.push_back(y);
        }
        blocks.clear();
    }
    bottom = std::max(bottom, std::max(box.bottom(), y));
}

bool BodyWalker::evaluate(const Band& band, const Row* row, BandInstance& inst, bool traverse)
{
    // The handler runs before visibility is read, so it can still show or hide the band or change
    // its elements.
    if (band.beforePrint())
        band.beforePrint()();
    // Accumulation comes before the visibility check, so rows of a hidden detail band still count
    // in the totals. The DBCalc elements take the row in before the Variables are calculated.
    if (traverse) {
        for (DBCalc* c : m_calcs)
            c->accumulate(row->at(c->slot()));
        for (Variable* v : m_variables)
            v->calculate();
    }
    if (!band.isVisible())
        return false;

    static const Row emptyRow;
    const Row& r = row ? *row : emptyRow;
    // Starts from the height the layout gives; of the elements, only memos and sub-reports can
    // raise it.
    double bottom = band.height();
    for (const auto& owned : band.elements()) {
        Element* e = owned.get();
        if (!e->isVisible())
            continue;
        const QRectF& g = e->geometry();
        const QRectF box(g.left() + m_x, g.top(), g.width(), g.height());
        switch (e->kind()) {
        case ElementKind::Label: {
            const auto* label = static_cast<const Label*>(e);
            addText(inst, *label, box, label->text());
            break;
        }
        case ElementKind::DBText: {
            const auto* text = static_cast<const DBText*>(e);
            addText(inst, *text, box, text->textFor(r.at(text->slot())));
            break;
        }
        case ElementKind::DBMemo: {
            const auto* memo = static_cast<const DBMemo*>(e);
            layoutMemo(inst, *memo, box, r.at(memo->slot()).toString(), bottom);
            break;
        }
        case ElementKind::Line: {
            const auto* line = static_cast<const Line*>(e);
            // Half the line's thickness in millimetres, at 72 points to the inch: 1 pt is about
            // 0.353 mm, so half is 0.176. Each position moves the line inward by that much, which
            // keeps the stroke's thickness inside the box.
            const double half = line->weight() * (25.4 / 72.0) / 2;
            LineItem item;
            item.weightPt = line->weight();
            item.color = line->color();
            switch (line->position()) {
            case LinePosition::Top:
                item.from = QPointF(box.left(), box.top() + half);
                item.to = QPointF(box.right(), box.top() + half);
                break;
            case LinePosition::Bottom:
                item.from = QPointF(box.left(), box.bottom() - half);
                item.to = QPointF(box.right(), box.bottom() - half);
                break;
            case LinePosition::Left:
                item.from = QPointF(box.left() + half, box.top());
                item.to = QPointF(box.left() + half, box.bottom());
                break;
            case LinePosition::Right:
                item.from = QPointF(box.right() - half, box.top());
                item.to = QPointF(box.right() - half, box.bottom());
                break;
            }
            inst.items.emplace_back(item);
            break;
        }
        case ElementKind::Shape: {
            const auto* shape = static_cast<const Shape*>(e);
            inst.items.emplace_back(RectItem{box, shape->fill(), shape->border(), shape->borderWeight()});
            break;
        }
        case ElementKind::Image: {
            const auto* image = static_cast<const Image*>(e);
            if (image->picture().isNull())
                break;
            ImageItem item;
            item.image = image->picture();
            item.keepAspect = image->keepAspect();
            item.center = image->centered();
            item.box = box;
            if (!image->stretches()) {
                // Unstretched pictures keep their own size at 96 dots per inch.
                const QSizeF natural(image->picture().width() * 25.4 / 96.0, image->picture().height() * 25.4 / 96.0);
                // The size comes from the pixels alone: a picture 192 pixels wide becomes 50.8 mm
                // wide, whatever the width of the box.
                item.box = QRectF(box.topLeft(), natural);
                if (image->centered())
                    item.box.moveCenter(box.center());
            }
            inst.items.emplace_back(std::move(item));
            break;
        }
        case ElementKind::CheckBox: {
            const auto* check = static_cast<const CheckBox*>(e);
            // Without a bound field (a negative slot) the box prints its own checked state.
            const bool checked = check->slot() >= 0 ? truthy(r.at(check->slot())) : check->isChecked();
            inst.items.emplace_back(CheckItem{box, checked, check->color()});
            break;
        }
        case ElementKind::SystemVariable: {
            const auto* var = static_cast<const SystemVariable*>(e);
            if (var->dependsOnPage()) {
                fontOf(*var);
                TextItem item;
                item.box = box;
                item.font = var->fontId();
                item.color = var->color();
                item.align = var->alignment();
                // Recorded before the item is added, so the index is that of the empty text pushed
                // next. layoutPage fills it in once the page is known.
                inst.deferred.push_back({inst.items.size(), var});
                inst.items.emplace_back(std::move(item));
                break;
            }
            const QDateTime& t = m_ctx.printTime;
            QVariant value;
            switch (var->value()) {
            case SystemValue::PrintDate: value = t.date(); break;
            case SystemValue::PrintTime: value = t.time().toString(QStringLiteral("hh:mm:ss")); break;
            default: value = t; break;
            }
            addText(inst, *var, box, var->textFor(value));
            break;
        }
        case ElementKind::DBCalc: {
            const auto* calc = static_cast<const DBCalc*>(e);
            // The total is turned into text here, so rows accumulated later do not change a band
            // that is already queued.
            addText(inst, *calc, box, calc->textFor(calc->value()));
            break;
        }
        case ElementKind::Variable: {
            const auto* var = static_cast<const Variable*>(e);
            addText(inst, *var, box, var->textFor(var->value()));
            break;
        }
        case ElementKind::Chart: {
            const auto* chart = static_cast<const Chart*>(e);
            const int font = fontOf(*chart);
            for (PageItem& item : layoutChart(*chart, box, font, m_ctx.fonts.face(font), m_ctx.fonts.spec(font).size))
                inst.items.push_back(std::move(item));
            break;
        }
        case ElementKind::SubReport:
            layoutSubReport(inst, *static_cast<SubReport*>(e), box, bottom);
            break;
        }
    }
    inst.height = bottom;
    // Memos and sub-reports side by side add their breaks in element order, but findCut needs them
    // ascending. Breaks at the very top or bottom are dropped because a cut there would leave one
    // part without height; the end of a sub-report's last band is often such a break.
    std::sort(inst.breaks.begin(), inst.breaks.end());
    inst.breaks.erase(std::unique(inst.breaks.begin(), inst.breaks.end()), inst.breaks.end());
    inst.breaks.erase(std::remove_if(inst.breaks.begin(), inst.breaks.end(),
                                     [&](double b) { return b <= kEpsilon || b >= inst.height - kEpsilon; }),
                      inst.breaks.end());
    if (band.afterPrint())
        band.afterPrint()();
    return true;
}

// Lays the header out without traverse, so the row is not accumulated a second time, though the
// band's print handlers run again. The flag is cleared in a destructor, so an exception from a
// handler cannot leave the suffix switched on for later bands.
bool BodyWalker::evaluateContinued(const Band& header, const Row* row, BandInstance& out)
{
    m_continued = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_continued};
    return evaluate(header, row, out);
}

// Resolves fonts and field slots of a body and every nested sub-report.
void prepareBody(ReportBody& body, FontTable& fonts)
{
    // Slots have to be assigned before the walker's first step, which maps the body's fields to
    // pipeline columns.
    body.assignSlots();
    for (Element* e : body.elements()) {
        if (auto* text = dynamic_cast<TextElement*>(e))
            text->setFontId(fonts.add(text->font()));
        if (e->kind() == ElementKind::SubReport)
            prepareBody(static_cast<SubReport*>(e)->body(), fonts);
    }
}

} // namespace

struct ReportRun::Impl {
    // Taking the next serial makes older runs of this report stale as soon as this one is
    // constructed. main keeps a reference to ctx, so ctx has to be declared before it and the Impl
    // must stay at one address.
    Impl(Report& r, const QDateTime& printTime)
        : report(r), serial(r.nextRunSerial()), ctx{r, *r.fonts(), printTime.isValid() ? printTime : Report::now(), 0},
          main(ctx, r.body(), r.page().margins.left())
    {
    }

    Report& report;
    quint64 serial;
    RunContext ctx;
    BodyWalker main;
    std::deque<Block> queue;
    bool started = false;
    bool producerDone = false;
    bool finished = false;
    bool failed = false;
    int pages = 0;
    std::vector<OutlineNode> outline;
    // Starts as an empty row, so page headers and footers have a row to read even when the
    // pipeline has none.
    RowPtr lastRow = std::make_shared<Row>();
    // Groups of the main body whose header has printed and whose footer has not, outer first.
    std::vector<const Group*> openGroups;

    bool pull()
    {
        if (producerDone)
            return false;
        if (!main.step(queue))
            producerDone = true;
        return !producerDone;
    }
    // Steps the walker until count blocks are queued. It gives false only when the data has ended
    // with fewer, so ensure(1) asks whether anything is left to print.
    bool ensure(size_t count)
    {
        while (queue.size() < count)
            if (!pull() && queue.size() < count)
                return false;
        return true;
    }

    double measureGroup(double limit);
    static double findCut(const BandInstance& band, double room);
    static BandInstance splitOff(BandInstance& band, double cut);
    void place(Page& page, BandInstance& band, double y, std::vector<std::pair<size_t, const SystemVariable*>>& deferred);
    std::unique_ptr<Page> layoutPage();
};

// Adds up the bands from the GroupStart at the front to the GroupEnd of the same group, passing
// over the ends of nested ones. It stops once the sum exceeds limit, so a long group is not pulled
// into the queue whole; a result above limit means "too tall", not the real height. Blocks read
// here stay queued.
double ReportRun::Impl::measureGroup(double limit)
{
    const Group* group = queue.front().group;
    double height = 0;
    for (size_t i = 1;; ++i) {
        if (!ensure(i + 1))
            return height;
        const Block& b = queue[i];
        if (b.type == Block::BandBlock) {
            height += b.band.height;
            if (height > limit + kEpsilon)
                return height;
        } else if (b.type == Block::GroupEnd && b.group == group) {
            return height;
        }
    }
}

// Tries the breaks from the lowest up and returns the first that leaves a printable part within
// room, or 0 when none does. With room 50 and breaks 20, 40 and 60, 60 is too deep; 40 fails if a
// picture runs from 30 to 55, because it starts above the cut and would end outside the room; then
// 20 is tried.
double ReportRun::Impl::findCut(const BandInstance& band, double room)
{
    for (auto it = band.breaks.rbegin(); it != band.breaks.rend(); ++it) {
        const double cut = *it;
        if (cut > room + kEpsilon)
            continue;
        double bottom = cut;
        bool any = false;
        for (const PageItem& item : band.items) {
            const QRectF r = bounds(item);
            if (r.top() < cut - kEpsilon) {
                bottom = std::max(bottom, r.bottom());
                any = true;
            }
        }
        // A first part that prints nothing is no use: the band moves instead.
        if (any && bottom <= room + kEpsilon)
            return cut;
    }
    return 0;
}

// Leaves the items that start above the cut in band and returns the others as a new band, moved up
// by cut. A band of 100 mm cut at 40 gives parts of 40 and 60 mm, and a break at 60 becomes 20 in
// the second.
BandInstance ReportRun::Impl::splitOff(BandInstance& band, double cut)
{
    BandInstance rest;
    rest.height = band.height - cut;
    std::vector<PageItem> keep;
    std::vector<Deferred> keepDeferred;
    // Maps old item indexes to new ones in a single number: 0 and up is a place in the kept part,
    // while -2 and below is a place in the rest, so -2 means 0 and -5 means 3.
    std::vector<long> newIndex(band.items.size(), -1);
    for (size_t i = 0; i < band.items.size(); ++i) {
        PageItem& item = band.items[i];
        if (bounds(item).top() < cut - kEpsilon) {
            newIndex[i] = static_cast<long>(keep.size());
            keep.push_back(std::move(item));
        } else {
            translate(item, -cut);
            newIndex[i] = -2 - static_cast<long>(rest.items.size());
            rest.items.push_back(std::move(item));
        }
    }
    for (const Deferred& d : band.deferred) {
        const long at = newIndex[d.item];
        if (at >= 0)
            keepDeferred.push_back({static_cast<size_t>(at), d.variable});
        else
            rest.deferred.push_back({static_cast<size_t>(-2 - at), d.variable});
    }
    for (double b : band.breaks)
        if (b > cut + kEpsilon)
            rest.breaks.push_back(b - cut);
    band.items = std::move(keep);
    band.deferred = std::move(keepDeferred);
    band.breaks.clear();
    band.height = cut;
    return rest;
}

// Moves the items onto the page, so a band can be placed once only. Placeholder indexes are
// shifted by the number of items already there.
void ReportRun::Impl::place(Page& page, BandInstance& band, double y,
                            std::vector<std::pair<size_t, const SystemVariable*>>& deferred)
{
    const size_t base = page.items.size();
    for (PageItem& item : band.items) {
        translate(item, y);
        page.items.push_back(std::move(item));
    }
    for (const Deferred& d : band.deferred)
        deferred.emplace_back(base + d.item, d.variable);
}

std::unique_ptr<Page> ReportRun::Impl::layoutPage()
{
    const PageSettings& settings = report.page();
    const ReportBody& body = report.body();
    auto page = std::make_unique<Page>();
    page->number = ++pages;
    page->size = settings.size();
    page->fonts = report.fonts();
    std::vector<std::pair<size_t, const SystemVariable*>> deferred;

    // A block is fetched before the page header is laid out, so the header prints the row this
    // page begins with rather than the last row of the page before.
    ensure(1);
    if (!queue.empty())
        lastRow = queue.front().row ? queue.front().row : lastRow;
    // The page's node goes in before its group nodes, since ReportOutlineView hangs group nodes
    // under the last page node it has seen.
    if (report.outlineEnabled())
        outline.push_back({OutlineNode::PageNode,
                           QCoreApplication::translate("velka::report::ReportViewer", "Página %1").arg(page->number),
                           page->number, 0, 0});

    double y = settings.margins.top();
    if (Band* header = body.pageHeader()) {
        BandInstance inst;
        if (main.evaluate(*header, lastRow.get(), inst)) {
            place(*page, inst, y, deferred);
            y += inst.height;
        }
    }
    // Groups that go on from the previous page and ask for it get their header again.
    if (!openGroups.empty() && ensure(1)) {
        const Block& next = queue.front();
        const RowPtr row = next.row ? next.row : lastRow;
        for (const Group* group : openGroups) {
            // A group whose own header is the next block is skipped, or the header would print
            // twice. That happens when the header did not fit on the page before, since its group
            // was marked open there already.
            if (!group->reprintHeader() || !group->header() || (next.groupHeader && next.group == group))
                continue;
            BandInstance inst;
            if (main.evaluateContinued(*group->header(), row.get(), inst)) {
                place(*page, inst, y, deferred);
                y += inst.height;
            }
        }
    }
    // Below the page header and any reprinted group headers. Further down, y above this value
    // means that body content has been placed on the page; breaking only then keeps the loop from
    // producing empty pages without end.
    const double bodyTop = y;
    const double footerHeight = body.pageFooter() && body.pageFooter()->isVisible() ? body.pageFooter()->height() : 0.0;
    // The footer's room is set aside before any body band is placed. On paper 297 mm high with a
    // bottom margin of 6.35 and a footer of 10, the body ends at 280.65.
    const double bottomLimit = page->size.height() - settings.margins.bottom() - footerHeight;
    const double freshRoom = bottomLimit - bodyTop;

    while (ensure(1)) {
        // The reference stays valid while measureGroup pulls more blocks, because appending to a
        // std::deque does not move its elements.
        Block& b = queue.front();
        const double room = bottomLimit - y;
        if (b.type == Block::GroupEnd) {
            openGroups.erase(std::remove(openGroups.begin(), openGroups.end(), b.group), openGroups.end());
            queue.pop_front();
            continue;
        }
        if (b.type == Block::GroupStart) {
            // After a break the GroupStart is still at the front; on the next page nothing has
            // been placed yet, so it passes this test and is consumed.
            if (y > bodyTop + kEpsilon) {
                if (b.group->newPage())
                    break;
                if (b.group->keepTogether()) {
                    const double height = measureGroup(freshRoom);
                    // Moves the group only if that helps. With 80 mm left and 250 on a fresh page,
                    // a group of 120 moves, while one of 300 starts here because it would be split
                    // anyway.
                    if (height > room + kEpsilon && height <= freshRoom + kEpsilon)
                        break;
                }
            }
            if (report.outlineEnabled() && b.group->outline() && b.group->body() == &report.body())
                outline.push_back({OutlineNode::GroupNode, b.outlineTitle, page->number, y, b.group->level()});
            queue.pop_front();
            continue;
        }
        const double height = b.band.height;
        // The group is marked open before the fit is tested, and only once, as a header split
        // across pages comes through here again.
        if (b.groupHeader && b.group->body() == &report.body()
            && std::find(openGroups.begin(), openGroups.end(), b.group) == openGroups.end())
            openGroups.push_back(b.group);
        if (height <= room + kEpsilon) {
            place(*page, b.band, y, deferred);
            y += height;
            // Updated as bands are placed, so the page footer prints the last row on this page and
            // not a row that is merely queued.
            if (b.row)
                lastRow = b.row;
            queue.pop_front();
            continue;
        }
        if (height > freshRoom + kEpsilon) {
            // Taller than any page: print what fits here and go on on the next page.
            const double cut = findCut(b.band, room);
            if (cut > kEpsilon) {
                BandInstance rest = splitOff(b.band, cut);
                place(*page, b.band, y, deferred);
                y += cut;
                if (b.row)
                    lastRow = b.row;
                // The remainder takes the band's place at the front of the queue, so the next page
                // goes on with the same block and may cut it again.
                b.band = std::move(rest);
                break;
            }
            if (y > bodyTop + kEpsilon)
                break;
        } else if (y > bodyTop + kEpsilon) {
            break; // moves to the next page
        }
        // An empty page and nothing that fits: print it as it is rather than loop.
        place(*page, b.band, y, deferred);
        y += height;
        queue.pop_front();
    }

    // Laid out after the body and placed right below the body area, however little of that area
    // was used.
    if (Band* footer = body.pageFooter()) {
        BandInstance inst;
        if (main.evaluate(*footer, lastRow.get(), inst))
            place(*page, inst, bottomLimit, deferred);
    }
    // Placeholders are filled last, when the items' places on the page are final. std::get relies
    // on evaluate recording them for text items only.
    for (const auto& [index, variable] : deferred) {
        auto& item = std::get<TextItem>(page->items[index]);
        QVariant value;
        switch (variable->value()) {
        case SystemValue::PageNumber: value = page->number; break;
        case SystemValue::PageCount: value = ctx.totalPages > 0 ? QVariant(ctx.totalPages) : QVariant(); break;
        // Prints "3 de 12" when the total is known and just "3" when it is not.
        case SystemValue::PageOfCount:
            value = ctx.totalPages > 0 ? QStringLiteral("%1 de %2").arg(page->number).arg(ctx.totalPages)
                                       : QString::number(page->number);
            break;
        default: break;
        }
        // As every value: one wider than its box gets a smaller size, never its
        // neighbour's room (a page number running into its label is unreadable).
        const FontSpec& spec = ctx.fonts.spec(item.font);
        const FittedText fitted = fitText(variable->textFor(value), ctx.fonts.face(item.font), spec.size,
                                          item.box.width(), std::max(kFloorPt, spec.size * kFloorRatio));
        if (fitted.sizePt != spec.size) {
            FontSpec smaller = spec;
            smaller.size = fitted.sizePt;
            item.font = ctx.fonts.add(smaller);
        }
        item.text = fitted.text;
        item.width = ctx.fonts.face(item.font).textWidthMm(item.text, fitted.sizePt);
    }
    // Looks ahead for one more block, so the end is known with the last page and no empty page
    // follows it. A report without any rows still gets its one page.
    if (!ensure(1))
        finished = true;
    return page;
}

ReportRun::ReportRun(Report& report, const QDateTime& printTime) : d(std::make_unique<Impl>(report, printTime)) {}

ReportRun::~ReportRun() = default;

std::unique_ptr<Page> ReportRun::nextPage()
{
    // Checked before the serial, so a run that has ended returns nullptr even if a newer run has
    // started since.
    if (d->finished || d->failed)
        return nullptr;
    if (d->report.runSerial() != d->serial)
        throw Exception(QStringLiteral("Relatório: a geração foi reiniciada"));
    try {
        if (!d->started) {
            d->started = true;
            // The handler has to run before prepareBody, so that fields and fonts it changes are
            // taken into the slots and the font table.
            if (d->report.beforePrint())
                d->report.beforePrint()();
            prepareBody(d->report.body(), d->ctx.fonts);
        }
        return d->layoutPage();
    } catch (...) {
        // The queue and the totals may be halfway through a step, so the run is not resumed; later
        // calls return nullptr.
        d->failed = true;
        throw;
    }
}

// Also true after a failure, so a loop that waits for the end does not hang on a run that threw.
bool ReportRun::finished() const { return d->finished || d->failed; }
bool ReportRun::stale() const { return d->report.runSerial() != d->serial; }
int ReportRun::pagesProduced() const { return d->pages; }
const std::vector<OutlineNode>& ReportRun::outline() const { return d->outline; }
QDateTime ReportRun::printTime() const { return d->ctx.printTime; }
// Applies to pages laid out from now on; pages already returned keep their texts, so a known total
// has to be set before the first nextPage.
void ReportRun::setTotalPages(int total) { d->ctx.totalPages = total; }
Report& ReportRun::report() const { return d->report; }

} // namespace velka::report
