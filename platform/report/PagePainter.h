#pragma once
// Paints a page of the page document with a QPainter (screen and printer).
#include "platform/report/PageDocument.h"

#include <QPointF>

class QPainter;

namespace velka::report {

class PagePainter {
public:
    // Paints `page` so that the paper's top-left corner lands at `origin`
    // (device pixels) and one millimetre measures `pxPerMm` pixels.
    static void paint(QPainter& painter, const Page& page, QPointF origin, double pxPerMm);
};

} // namespace velka::report
