/*
 * Turns field values into printable text and keeps the running results of calculations and
 * variables. A DBCalc takes rows in through accumulate(), value() can be read at any point, and
 * reset() starts it again. A Variable instead hands its stored value to a handler that changes it
 * in place.
 */
#include "platform/report/Elements.h"

#include "platform/report/Bands.h"

#include <algorithm>
#include <cmath>

namespace velka::report {

Element::Element(ElementKind kind, QString name, const QRectF& geometry)
    : m_kind(kind), m_name(std::move(name)), m_geometry(geometry)
{
}

Element::~Element() = default;

QString TextElement::textFor(const QVariant& value) const
{
    // The zero test follows the format's rounding: with two decimals, 0.004 prints as an empty
    // text too.
    if (m_blankWhenZero) {
        double number = 0;
        if (DisplayFormat::toNumber(value, number) && m_format.isZero(number))
            return {};
    }
    return m_format.format(value);
}

QRgb Chart::fillOf(int series) const
{
    if (!m_fills.empty())
        return m_fills[static_cast<size_t>(series) % m_fills.size()];
    // Evenly spaced greys from light (235) to dark (60): neighbours in a stack stay
    // apart on a black and white page, and each bar has a black border besides.
    const int count = std::max(1, static_cast<int>(m_series.size()));
    // Three series give 235, 148 and 60. A single series takes 150, which also avoids dividing by
    // zero.
    const int level = count == 1 ? 150 : 235 - (175 * series) / (count - 1);
    return qRgb(level, level, level);
}

double DBCalc::value() const
{
    switch (m_function) {
    case CalcFunction::Sum: return m_sum;
    case CalcFunction::Max:
    case CalcFunction::Min: return m_valueCount ? m_extreme : 0.0;
    case CalcFunction::Count: return static_cast<double>(m_count);
    case CalcFunction::Average: return m_valueCount ? m_sum / static_cast<double>(m_valueCount) : 0.0;
    }
    return 0.0;
}

void DBCalc::reset()
{
    m_sum = 0;
    m_extreme = 0;
    m_count = 0;
    m_valueCount = 0;
}

void DBCalc::accumulate(const QVariant& value)
{
    // Without a field every row counts; with one, each non-null value does, even text that is no
    // number.
    if (m_function == CalcFunction::Count) {
        if (m_field.isEmpty() || !value.isNull())
            ++m_count;
        return;
    }
    double number = 0;
    if (value.isNull() || !DisplayFormat::toNumber(value, number))
        return;
    m_sum += number;
    // The first number replaces the initial 0, otherwise the maximum of -5 and -3 would be 0.
    if (m_valueCount == 0)
        m_extreme = number;
    else if (m_function == CalcFunction::Max)
        m_extreme = std::max(m_extreme, number);
    else if (m_function == CalcFunction::Min)
        m_extreme = std::min(m_extreme, number);
    // Average divides by this, so 10, null, 20 gives 15.
    ++m_valueCount;
}

void Variable::reset()
{
    switch (m_type) {
    case VariableType::Number: m_value = 0.0; break;
    case VariableType::Integer: m_value = qint64(0); break;
    case VariableType::Text: m_value = QString(); break;
    case VariableType::Date: m_value = QVariant(); break;
    case VariableType::Boolean: m_value = false; break;
    }
}

void Variable::calculate()
{
    if (m_onCalc)
        m_onCalc(m_value);
}

SubReport::SubReport(QString name, const QRectF& geometry)
    : Element(ElementKind::SubReport, std::move(name), geometry), m_body(std::make_unique<ReportBody>(this))
{
}

// Defined here because unique_ptr needs the complete ReportBody to delete it.
SubReport::~SubReport() = default;

} // namespace velka::report
