#pragma once
// The error window's two pictures, drawn once at run time: the window's
// background (479 x 209) and the warning icon (48 x 49).
#include <QPixmap>

namespace velka::errors {

QPixmap erroBackground();
QPixmap erroIcon();

} // namespace velka::errors
