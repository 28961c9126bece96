#pragma once
// The page document: what generation produces and every output device paints.
// A page is a list of positioned items in millimetres from the top-left corner
// of the paper, in painting order. Layout tests read this model, not pixels.
#include "platform/report/FontTable.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGui/qrgb.h>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace velka::report {

enum class HAlign : quint8 { Left, Center, Right };

// One line of text inside its box, drawn from the box's top (the baseline lies
// at top + the font's ascent) and aligned horizontally; it is not clipped.
struct TextItem {
    QRectF box;
    QString text;
    int font = 0; // index into the page's font table
    QRgb color = qRgb(0, 0, 0);
    HAlign align = HAlign::Left;
    double width = 0; // the text's advance width in mm

    // Left edge of the drawn text.
    double textLeft() const
    {
        switch (align) {
        case HAlign::Right: return box.right() - width;
        case HAlign::Center: return box.left() + (box.width() - width) / 2;
        case HAlign::Left: break;
        }
        return box.left();
    }
};

struct LineItem {
    QPointF from;
    QPointF to;
    double weightPt = 0.75;
    QRgb color = qRgb(0, 0, 0);
};

struct RectItem {
    QRectF box;
    std::optional<QRgb> fill;
    std::optional<QRgb> border;
    double borderPt = 0.75;
};

struct ImageItem {
    QRectF box;
    QImage image;
    bool keepAspect = false;
    bool center = true;

    // Where the picture lands inside the box.
    QRectF target() const;
};

struct CheckItem {
    QRectF box;
    bool checked = false;
    QRgb color = qRgb(0, 0, 0);

    // The square drawn for the box: at its left edge, vertically centred, 80 % of
    // its height, and 2 mm short of its right edge (the gap before a label) when the
    // box is wider than 4 mm.
    QRectF square() const;
};

using PageItem = std::variant<TextItem, LineItem, RectItem, ImageItem, CheckItem>;

struct Page {
    int number = 0; // 1-based
    QSizeF size;    // paper size in mm
    std::vector<PageItem> items;
    std::shared_ptr<const FontTable> fonts;

    // The texts of the page in painting order (tests, search).
    QStringList texts() const;
};

// Outline of a generated report: one node per page and one per group value,
// in the order they were laid out.
struct OutlineNode {
    enum Kind { PageNode, GroupNode };
    Kind kind = GroupNode;
    QString title;
    int page = 0;     // 1-based page where it starts
    double y = 0;     // top of the group on that page, mm
    int level = 0;    // nesting of groups: 0 for the outermost
};

} // namespace velka::report
