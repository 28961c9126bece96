/*
 * Places pictures and check squares inside their item boxes, in millimetres, and collects a page's
 * texts; the painter and the PDF writer both ask here, so screen and paper agree.
 */
#include "platform/report/PageDocument.h"

#include <algorithm>

namespace velka::report {

QRectF ImageItem::target() const
{
    // The size test also keeps the divisions below from dividing by zero.
    if (!keepAspect || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return box;
    // The smaller ratio fits both ways: 100 x 50 pixels in a 40 x 40 mm box give 0.4, so 40 x 20
    // mm with 10 mm above.
    const double scale = std::min(box.width() / image.width(), box.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    if (!center)
        return QRectF(box.topLeft(), size);
    return QRectF(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                  size.width(), size.height());
}

QRectF CheckItem::square() const
{
    // The square keeps clear of a label that follows the box.
    constexpr double kGapMm = 2.0;
    const double room = box.width() > 2 * kGapMm ? box.width() - kGapMm : box.width();
    // A box 10 mm wide and 6 mm high gives min(4.8, 8) = 4.8 mm.
    const double side = std::max(0.0, std::min(box.height() * 0.8, room));
    return QRectF(box.left(), box.top() + (box.height() - side) / 2, side, side);
}

QStringList Page::texts() const
{
    QStringList out;
    for (const PageItem& item : items)
        if (const auto* text = std::get_if<TextItem>(&item))
            out << text->text;
    return out;
}

} // namespace velka::report
