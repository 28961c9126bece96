#pragma once
// Laying out a chart element as page items: rectangles for the bars and the
// legend's swatches, lines for the axes and the grid, texts for the title, the
// legend, the bar labels, the totals and the axis values. The devices paint
// those items as they paint any other, so the chart is vector drawing in the PDF
// file, the preview and the printer alike.
#include "platform/report/PageDocument.h"

#include <QRectF>

#include <vector>

namespace velka::report {

class Chart;
class FontFace;

// The items of chart drawn inside box (millimetres on the page) with its texts in
// font number `font` of the page's font table, which face measures at sizePt.
// Every item stays inside the box and no two texts overlap: a bar label wider
// than the label column ends with "…", axis values too close together are shown
// every second (third, ...) grid line, and bars that do not get a text line each
// are left out from the bottom up. Negative values are drawn as 0. Nothing is
// drawn in a box too small for the plot.
std::vector<PageItem> layoutChart(const Chart& chart, const QRectF& box, int font, const FontFace& face, double sizePt);

// The step between the value axis's grid lines for a largest value: 1, 2, 2.5
// or 5 times a power of ten, so that about `lines` lines cover it (1 for 0).
double chartStep(double largest, int lines);

} // namespace velka::report
