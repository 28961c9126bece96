#pragma once
// The elements of a report layout. Each one is placed in a band at a rectangle
// in millimetres (left, top, width, height) from the band's top-left corner,
// x measured from the page's left margin. Code reaches them by name through the
// report (visibility, label texts, pictures, check box states, tags).
#include "platform/report/DisplayFormat.h"
#include "platform/report/FontTable.h"
#include "platform/report/PageDocument.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGui/qrgb.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velka::report {

class Band;
class Group;
class ReportBody;

enum class ElementKind { Label, DBText, DBMemo, Line, Shape, Image, CheckBox, SystemVariable, DBCalc, Variable, SubReport, Chart };

class Element {
public:
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    ElementKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    const QRectF& geometry() const { return m_geometry; }
    void setGeometry(const QRectF& rect) { m_geometry = rect; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // A number free for the code that uses the report (kept between runs).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    Band* band() const { return m_band; }

protected:
    Element(ElementKind kind, QString name, const QRectF& geometry);

private:
    friend class Band;
    ElementKind m_kind;
    QString m_name;
    QRectF m_geometry;
    bool m_visible = true;
    int m_tag = 0;
    Band* m_band = nullptr;
};

// Elements that print one text: font, colour, alignment, display format.
class TextElement : public Element {
public:
    const FontSpec& font() const { return m_font; }
    void setFont(const FontSpec& font) { m_font = font; m_fontId = -1; }
    HAlign alignment() const { return m_align; }
    void setAlignment(HAlign align) { m_align = align; }
    QRgb color() const { return m_color; }
    void setColor(QRgb color) { m_color = color; }
    const DisplayFormat& displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& pattern) { m_format = DisplayFormat(pattern); }
    // Zero (as the format shows it) prints as an empty text.
    bool blankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool blank) { m_blankWhenZero = blank; }
    // Added after the text when its band is a group header printed again on a
    // page where the group goes on (" (continuação)"); empty: nothing added.
    const QString& continuedSuffix() const { return m_continuedSuffix; }
    void setContinuedSuffix(const QString& suffix) { m_continuedSuffix = suffix; }

    // The text a value prints as, with the format and blank-when-zero applied.
    QString textFor(const QVariant& value) const;

    // Font number in the report's font table (resolved when a run starts; -1 until then).
    int fontId() const { return m_fontId; }
    void setFontId(int id) const { m_fontId = id; }

protected:
    using Element::Element;

private:
    FontSpec m_font;
    HAlign m_align = HAlign::Left;
    QRgb m_color = qRgb(0, 0, 0);
    DisplayFormat m_format;
    bool m_blankWhenZero = false;
    QString m_continuedSuffix;
    mutable int m_fontId = -1; // a cache of the font's number, not part of the element's state
};

class Label : public TextElement {
public:
    Label(QString name, const QRectF& geometry) : TextElement(ElementKind::Label, std::move(name), geometry) {}
    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

private:
    QString m_text;
};

// Elements that read a field of the band's data pipeline.
class DataElement : public TextElement {
public:
    const QString& field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }
    // Position of the field among the fields the run reads (set when a run starts).
    int slot() const { return m_slot; }
    void setSlot(int slot) { m_slot = slot; }

protected:
    using TextElement::TextElement;

private:
    QString m_field;
    int m_slot = -1;
};

class DBText : public DataElement {
public:
    DBText(QString name, const QRectF& geometry) : DataElement(ElementKind::DBText, std::move(name), geometry) {}
};

// A text field printed over as many lines as it needs, wrapped at word
// boundaries; line breaks in the text are kept, also empty lines.
class DBMemo : public DataElement {
public:
    DBMemo(QString name, const QRectF& geometry) : DataElement(ElementKind::DBMemo, std::move(name), geometry) {}
    // Stretching memos make their band grow; otherwise the lines that do not fit the box are dropped.
    bool stretches() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }

private:
    bool m_stretch = true;
};

enum class LinePosition { Top, Bottom, Left, Right };

class Line : public Element {
public:
    Line(QString name, const QRectF& geometry) : Element(ElementKind::Line, std::move(name), geometry) {}
    double weight() const { return m_weight; } // points
    void setWeight(double points) { m_weight = points; }
    LinePosition position() const { return m_position; }
    void setPosition(LinePosition position) { m_position = position; }
    QRgb color() const { return m_color; }
    void setColor(QRgb color) { m_color = color; }

private:
    double m_weight = 0.75;
    LinePosition m_position = LinePosition::Top;
    QRgb m_color = qRgb(0, 0, 0);
};

class Shape : public Element {
public:
    Shape(QString name, const QRectF& geometry) : Element(ElementKind::Shape, std::move(name), geometry) {}
    const std::optional<QRgb>& fill() const { return m_fill; }
    void setFill(std::optional<QRgb> fill) { m_fill = fill; }
    const std::optional<QRgb>& border() const { return m_border; }
    void setBorder(std::optional<QRgb> border) { m_border = border; }
    double borderWeight() const { return m_borderWeight; }
    void setBorderWeight(double points) { m_borderWeight = points; }

private:
    std::optional<QRgb> m_fill = qRgb(255, 255, 255);
    std::optional<QRgb> m_border = qRgb(0, 0, 0);
    double m_borderWeight = 0.75;
};

// A picture set from code (or loaded from a file named in the layout).
class Image : public Element {
public:
    Image(QString name, const QRectF& geometry) : Element(ElementKind::Image, std::move(name), geometry) {}
    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture) { m_picture = picture; }
    void clearPicture() { m_picture = QImage(); }
    // Stretched pictures fill the box; with keepAspect they keep their proportions.
    bool stretches() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    bool keepAspect() const { return m_keepAspect; }
    void setKeepAspect(bool keep) { m_keepAspect = keep; }
    bool centered() const { return m_center; }
    void setCentered(bool center) { m_center = center; }

private:
    QImage m_picture;
    bool m_stretch = true;
    bool m_keepAspect = false;
    bool m_center = true;
};

class CheckBox : public Element {
public:
    CheckBox(QString name, const QRectF& geometry) : Element(ElementKind::CheckBox, std::move(name), geometry) {}
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    // When set, the state comes from this field of the row ("S", 1, true: checked).
    const QString& field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }
    int slot() const { return m_slot; }
    void setSlot(int slot) { m_slot = slot; }
    QRgb color() const { return m_color; }
    void setColor(QRgb color) { m_color = color; }

private:
    bool m_checked = false;
    QString m_field;
    int m_slot = -1;
    QRgb m_color = qRgb(0, 0, 0);
};

enum class SystemValue { PrintDateTime, PrintDate, PrintTime, PageNumber, PageCount, PageOfCount };

class SystemVariable : public TextElement {
public:
    SystemVariable(QString name, const QRectF& geometry)
        : TextElement(ElementKind::SystemVariable, std::move(name), geometry) {}
    SystemValue value() const { return m_value; }
    void setValue(SystemValue value) { m_value = value; }
    bool dependsOnPage() const
    {
        return m_value == SystemValue::PageNumber || m_value == SystemValue::PageCount || m_value == SystemValue::PageOfCount;
    }

private:
    SystemValue m_value = SystemValue::PageNumber;
};

// Values kept over the rows of a group or of the whole report.
class Accumulator : public TextElement {
public:
    // The group whose break starts the value again; nullptr: the whole report.
    Group* resetGroup() const { return m_resetGroup; }
    void setResetGroup(Group* group) { m_resetGroup = group; }

protected:
    using TextElement::TextElement;

private:
    Group* m_resetGroup = nullptr;
};

enum class CalcFunction { Sum, Max, Min, Count, Average };

// A sum, maximum, minimum, count or average of a field over the detail rows.
class DBCalc : public Accumulator {
public:
    DBCalc(QString name, const QRectF& geometry) : Accumulator(ElementKind::DBCalc, std::move(name), geometry) {}
    CalcFunction function() const { return m_function; }
    void setFunction(CalcFunction function) { m_function = function; }
    const QString& field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }
    int slot() const { return m_slot; }
    void setSlot(int slot) { m_slot = slot; }

    // The value so far (0 before any row).
    double value() const;
    void reset();
    void accumulate(const QVariant& value);

private:
    CalcFunction m_function = CalcFunction::Sum;
    QString m_field;
    int m_slot = -1;
    double m_sum = 0;
    double m_extreme = 0;
    qint64 m_count = 0;
    qint64 m_valueCount = 0;
};

enum class VariableType { Number, Integer, Text, Date, Boolean };

// A value computed by code: the engine calls the handler with the current value
// at every detail row of its report (after the calculations took that row in),
// and starts the value again at its reset group.
class Variable : public Accumulator {
public:
    using CalcHandler = std::function<void(QVariant& value)>;
    Variable(QString name, const QRectF& geometry) : Accumulator(ElementKind::Variable, std::move(name), geometry) {}
    VariableType type() const { return m_type; }
    void setType(VariableType type) { m_type = type; }
    void setOnCalc(CalcHandler handler) { m_onCalc = std::move(handler); }
    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }

    void reset();
    void calculate();

private:
    VariableType m_type = VariableType::Number;
    CalcHandler m_onCalc;
    QVariant m_value = 0.0;
};

// One bar of a chart: its label and the value of each series, stacked in the
// order of the chart's series.
struct ChartBar {
    QString label;
    std::vector<double> values;
};

// A bar chart the engine draws inside its box: one horizontal bar per category,
// each the stack of its series' values, labels on the left, the value axis at the
// bottom, the total at each bar's end, a legend of the series above. The data come
// from code (setSeries, setBars) before the band prints; the text attributes give
// the font of every text of the chart and the display format of its values.
class Chart : public TextElement {
public:
    Chart(QString name, const QRectF& geometry) : TextElement(ElementKind::Chart, std::move(name), geometry) {}
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    bool showsLegend() const { return m_legend; }
    void setShowLegend(bool show) { m_legend = show; }
    // The series' names, in stacking order (left to right).
    const QStringList& series() const { return m_series; }
    void setSeries(const QStringList& names) { m_series = names; }
    // Fills of the series in order; empty: shades of grey from light to dark, told
    // apart in black and white print.
    const std::vector<QRgb>& fills() const { return m_fills; }
    void setFills(std::vector<QRgb> fills) { m_fills = std::move(fills); }
    // The bars from top to bottom. A value missing from a bar counts as 0.
    const std::vector<ChartBar>& bars() const { return m_bars; }
    void setBars(std::vector<ChartBar> bars) { m_bars = std::move(bars); }
    // The fill of series i (cycling through fills, or the grey shades for count series).
    QRgb fillOf(int series) const;

private:
    QString m_title;
    bool m_legend = true;
    QStringList m_series;
    std::vector<QRgb> m_fills;
    std::vector<ChartBar> m_bars;
};

// A child report printed inside its band over its own pipeline: title, groups,
// detail and summary, no page header or footer of its own. The band grows with it.
class SubReport : public Element {
public:
    SubReport(QString name, const QRectF& geometry);
    ~SubReport() override;
    ReportBody& body() { return *m_body; }
    const ReportBody& body() const { return *m_body; }

private:
    std::unique_ptr<ReportBody> m_body;
};

} // namespace velka::report
