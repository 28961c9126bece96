// Precompiled header of the Qt Widgets targets: the Qt and standard headers that
// nearly every file of theirs includes. Only system headers belong here.
#pragma once
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <QtWidgets/QDialog>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
