/*
 * Lays out a horizontal stacked bar chart as page items, working down the box: title, legend,
 * plot, axis values. ChartItems measures the texts and collects the items, while `top` carries the
 * space already used. All measuring comes before the plot is drawn, because the scale and both
 * margins depend on the widest texts. Items are appended in painting order: grid, bars, then axes.
 * When too little room is left for the plot, the items made so far are returned.
 */
#include "platform/report/ChartLayout.h"

#include "platform/report/Elements.h"
#include "platform/report/FontFace.h"
#include "platform/report/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace velka::report {

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kGrid = qRgb(190, 190, 190);
constexpr double kAxisPt = 0.75;
constexpr double kGridPt = 0.25;
constexpr double kBorderPt = 0.5;

class ChartItems {
public:
    ChartItems(const Chart& chart, int font, const FontFace& face, double sizePt)
        : m_chart(chart), m_font(font), m_face(face), m_size(sizePt)
    {
    }

    double width(const QString& text) const { return m_face.textWidthMm(text, m_size); }
    double lineHeight() const { return m_face.lineHeightMm(m_size); }

    // One line of text in box, cut with "…" to the box's width (never shrunk:
    // every text of a chart keeps one size).
    void text(const QRectF& box, const QString& text, HAlign align)
    {
        if (text.isEmpty() || box.width() <= 0)
            return;
        const FittedText fitted = fitText(text, m_face, m_size, box.width(), m_size);
        TextItem item;
        item.box = box;
        item.text = fitted.text;
        item.font = m_font;
        item.color = m_chart.color();
        item.align = align;
        item.width = std::min(box.width(), width(fitted.text));
        items.emplace_back(std::move(item));
    }
    void rect(const QRectF& box, QRgb fill) { items.emplace_back(RectItem{box, fill, kBlack, kBorderPt}); }
    void line(QPointF from, QPointF to, double weightPt, QRgb color)
    {
        LineItem item;
        item.from = from;
        item.to = to;
        item.weightPt = weightPt;
        item.color = color;
        items.emplace_back(item);
    }

    std::vector<PageItem> items;

private:
    const Chart& m_chart;
    int m_font;
    const FontFace& m_face;
    double m_size;
};

double positive(double value)
{
    // NaN and infinity become 0 as well as negatives, so one bad value cannot spoil a total or the
    // scale.
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

} // namespace

double chartStep(double largest, int lines)
{
    // Written as !(largest > 0) so that NaN is caught too.
    if (!(largest > 0) || !std::isfinite(largest) || lines < 1)
        return 1.0;
    const double raw = largest / lines;
    // The power of ten at or below the raw step. For 870 over 5 lines, raw is 174 and the
    // magnitude 100; 1 gives 100, too small, and 2 gives 200, which is returned.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
        // The tolerance keeps a raw step that rounding left just above 200 from jumping to 250.
        if (m * magnitude >= raw * (1 - 1e-9))
            return m * magnitude;
    }
    // Reached when raw is above 5 magnitudes: a raw step of 600 gives 1000.
    return 10.0 * magnitude;
}

std::vector<PageItem> layoutChart(const Chart& chart, const QRectF& box, int font, const FontFace& face, double sizePt)
{
    ChartItems out(chart, font, face, sizePt);
    const double line = out.lineHeight();
    const double gap = line * 0.4;
    double top = box.top();

    if (!chart.title().isEmpty() && top + line <= box.bottom()) {
        out.text(QRectF(box.left(), top, box.width(), line), chart.title(), HAlign::Center);
        top += line + gap;
    }

    // The legend: a swatch and the series' name, entries side by side, wrapping.
    const QStringList& series = chart.series();
    if (chart.showsLegend() && !series.isEmpty()) {
        const double swatch = line * 0.8;
        double x = box.left();
        for (qsizetype i = 0; i < series.size(); ++i) {
            // Capped so that a single entry fits a row; a longer name is cut by text().
            const double nameWidth = std::min(out.width(series[i]), box.width() - swatch - gap);
            const double entry = swatch + gap / 2 + nameWidth;
            if (x > box.left() && x + entry > box.right()) {
                x = box.left();
                top += line + gap / 2;
            }
            // Series from here on get no legend entry. The plot is then dropped as well, since
            // `top` has passed the last line that could hold it.
            if (top + line > box.bottom())
                break;
            out.rect(QRectF(x, top + (line - swatch) / 2, swatch, swatch), chart.fillOf(static_cast<int>(i)));
            out.text(QRectF(x + swatch + gap / 2, top, nameWidth, line), series[i], HAlign::Left);
            x += entry + 3 * gap;
        }
        top += line + gap;
    }

    // Below the plot, one line of axis values.
    const double plotTop = top;
    double plotBottom = box.bottom() - line - gap / 2;
    if (plotBottom - plotTop < line)
        return std::move(out.items);

    // The bars that get a text line each, from the top; a row is at most three
    // lines high, and the axis comes up under the last one.
    const auto& bars = chart.bars();
    // At least one line fits here, because of the check above. With lines of 4 mm and 50 mm of
    // height up to 12 bars are shown; 3 bars get rows of 12 mm, not 16.7, and the plot shrinks to
    // 36 mm.
    const size_t shown = std::min(bars.size(), static_cast<size_t>(std::floor((plotBottom - plotTop) / line)));
    const double rowHeight = shown == 0 ? 0.0 : std::min((plotBottom - plotTop) / static_cast<double>(shown), line * 3);
    if (shown > 0)
        plotBottom = plotTop + rowHeight * static_cast<double>(shown);
    const double axisTextTop = plotBottom + gap / 2;
    std::vector<double> totals(shown, 0.0);
    double largest = 0;
    double labelWidth = 0;
    double totalWidth = 0;
    for (size_t b = 0; b < shown; ++b) {
        // Segments are stacked, so the scale must cover the sum of a bar's values and not its
        // largest value. Bars left out do not affect it.
        for (const double v : bars[b].values)
            totals[b] += positive(v);
        largest = std::max(largest, totals[b]);
        labelWidth = std::max(labelWidth, out.width(bars[b].label));
        totalWidth = std::max(totalWidth, out.width(chart.textFor(totals[b])));
    }

    const double step = chartStep(largest, 5);
    // Rounds up to a whole number of steps: 870 with step 200 gives 1000 and 5 steps. The small
    // subtraction keeps an exact 1000 from gaining a sixth step. With no positive values the axis
    // runs from 0 to 1, so the divisions below never meet a zero.
    const double axisMax = std::max(step, std::ceil(largest / step - 1e-9) * step);
    const int steps = static_cast<int>(std::lround(axisMax / step));
    double tickWidth = 0;
    for (int t = 0; t <= steps; ++t)
        tickWidth = std::max(tickWidth, out.width(chart.textFor(step * t)));

    // Long labels may take at most 35% of the width.
    const double labelColumn = shown == 0 ? 0.0 : std::min(labelWidth + gap, box.width() * 0.35);
    // Half the widest axis value is kept free on both sides, because the values are centred on
    // their grid lines. The right side also holds the total written after the longest bar.
    const double x0 = box.left() + std::max(labelColumn, tickWidth / 2);
    const double x1 = box.right() - std::max(shown == 0 ? 0.0 : totalWidth + gap, tickWidth / 2);
    if (x1 - x0 < line)
        return std::move(out.items);
    const auto xOf = [&](double value) { return x0 + value / axisMax * (x1 - x0); };

    // Grid lines and axis values; values too wide for their spacing skip lines.
    const double spacing = (x1 - x0) / steps;
    int every = 1;
    while (every < steps && tickWidth + gap > spacing * every)
        ++every;
    for (int t = 0; t <= steps; ++t) {
        const double x = xOf(step * t);
        if (t > 0)
            out.line(QPointF(x, plotTop), QPointF(x, plotBottom), kGridPt, kGrid);
        if (t % every == 0) {
            // Also limited by twice the distance to the nearer edge, which keeps the centred text
            // inside the box.
            const double w = std::min(spacing * every, 2 * std::min(x - box.left(), box.right() - x));
            out.text(QRectF(x - w / 2, axisTextTop, w, line), chart.textFor(step * t), HAlign::Center);
        }
    }

    // The bars: label, stacked segments, total.
    if (shown > 0) {
        const double barHeight = rowHeight * 0.7;
        for (size_t b = 0; b < shown; ++b) {
            const double rowTop = plotTop + rowHeight * static_cast<double>(b);
            const double textTop = rowTop + (rowHeight - line) / 2;
            out.text(QRectF(box.left(), textTop, x0 - box.left() - gap, line), bars[b].label, HAlign::Right);
            double x = x0;
            for (size_t s = 0; s < bars[b].values.size(); ++s) {
                // xOf gives a position, so subtracting x0 turns it into a width. The widths add up
                // to the position of the total.
                const double w = xOf(positive(bars[b].values[s])) - x0;
                // A zero segment would still paint its border as a stray line.
                if (w <= 0)
                    continue;
                // The value's index picks the fill, the same index the legend uses for the series.
                out.rect(QRectF(x, rowTop + (rowHeight - barHeight) / 2, w, barHeight), chart.fillOf(static_cast<int>(s)));
                x += w;
            }
            out.text(QRectF(x + gap / 2, textTop, box.right() - x - gap / 2, line), chart.textFor(totals[b]), HAlign::Left);
        }
    }

    // The axes over the bars' borders.
    out.line(QPointF(x0, plotTop), QPointF(x0, plotBottom), kAxisPt, kBlack);
    out.line(QPointF(x0, plotBottom), QPointF(x1, plotBottom), kAxisPt, kBlack);
    // items is a member, not a local variable, so without the move the vector would be copied.
    return std::move(out.items);
}

} // namespace velka::report
