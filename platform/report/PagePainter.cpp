/*
 * Draws the items of a page in list order, so later items cover earlier ones. Millimetres become
 * device pixels through one origin and one scale, while the items themselves say where a picture
 * or a check square lands. Fonts are built on first use and kept for this call. The painter's
 * state is saved first and restored last, so the caller's pen, brush and font survive.
 */
#include "platform/report/PagePainter.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velka::report {

void PagePainter::paint(QPainter& painter, const Page& page, QPointF origin, double pxPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Qt turns point sizes into pixels with the device's DPI, so the font size below needs it.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    const auto px = [&](double mm) { return mm * pxPerMm; };
    const auto at = [&](QPointF mm) { return QPointF(origin.x() + px(mm.x()), origin.y() + px(mm.y())); };
    const auto rect = [&](const QRectF& mm) { return QRectF(at(mm.topLeft()), QSizeF(px(mm.width()), px(mm.height()))); };
    const auto penWidth = [&](double points) {
        // At 4 pixels per millimetre 0.75 pt gives 1.06 pixels and is kept; at 2 it gives 0.53 and
        // becomes zero.
        const double w = points * (25.4 / 72.0) * pxPerMm;
        return w < 1.0 ? 0.0 : w; // thinner than a pixel: a one-pixel cosmetic line
    };

    // Indexed by the page's font number; an empty slot is a font not built yet.
    std::vector<std::optional<QFont>> fonts;
    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            if (t->text.isEmpty() || !page.fonts)
                continue;
            if (fonts.size() <= static_cast<size_t>(t->font))
                fonts.resize(static_cast<size_t>(t->font) + 1);
            auto& font = fonts[static_cast<size_t>(t->font)];
            if (!font) {
                const FontSpec& spec = page.fonts->spec(t->font);
                QFont f(FontFace::substituteFamily(spec.family));
                f.setBold(spec.bold);
                f.setItalic(spec.italic);
                f.setUnderline(spec.underline);
                f.setStrikeOut(spec.strikeOut);
                // The 72 / dpi factor cancels Qt's own conversion, so text scales with pxPerMm
                // like everything else. At 4 pixels per millimetre, 12 pt is 16.93 pixels, which
                // on a 96 DPI device is 12.7 pt. The floor keeps the size above zero, as Qt
                // requires.
                f.setPointSizeF(std::max(0.5, spec.size * (25.4 / 72.0) * pxPerMm * 72.0 / dpi));
                font = f;
            }
            painter.setFont(*font);
            painter.setPen(QColor::fromRgb(t->color));
            const Qt::Alignment h = t->align == HAlign::Right    ? Qt::AlignRight
                                    : t->align == HAlign::Center ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft;
            painter.drawText(rect(t->box), int(h | Qt::AlignTop) | Qt::TextDontClip | Qt::TextSingleLine, t->text);
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            painter.setPen(QPen(QColor::fromRgb(l->color), penWidth(l->weightPt), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(at(l->from), at(l->to));
        } else if (const auto* r = std::get_if<RectItem>(&item)) {
            // Brush and pen are both set even when absent, since those of an earlier item would
            // otherwise carry over.
            painter.setBrush(r->fill ? QBrush(QColor::fromRgb(*r->fill)) : QBrush(Qt::NoBrush));
            painter.setPen(r->border ? QPen(QColor::fromRgb(*r->border), penWidth(r->borderPt)) : QPen(Qt::NoPen));
            painter.drawRect(rect(r->box));
        } else if (const auto* im = std::get_if<ImageItem>(&item)) {
            painter.drawImage(rect(im->target()), im->image);
        } else if (const auto* k = std::get_if<CheckItem>(&item)) {
            const QRectF sq = rect(k->square());
            // drawPath fills with the current brush, so a brush left by a filled rectangle would
            // colour the square and the tick.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor::fromRgb(k->color), penWidth(0.75)));
            painter.drawRect(sq);
            if (k->checked) {
                QPainterPath mark;
                mark.moveTo(sq.left() + sq.width() * 0.2, sq.top() + sq.height() * 0.55);
                mark.lineTo(sq.left() + sq.width() * 0.42, sq.top() + sq.height() * 0.78);
                mark.lineTo(sq.left() + sq.width() * 0.82, sq.top() + sq.height() * 0.22);
                painter.setPen(QPen(QColor::fromRgb(k->color), std::max(1.0, penWidth(1.5))));
                painter.drawPath(mark);
            }
        }
    }
    painter.restore();
}

} // namespace velka::report
