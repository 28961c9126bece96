#include "platform/db/EmbeddedDriver.h"

#include <QHash>

namespace velka::db {

namespace {
QHash<QString, std::shared_ptr<EmbeddedDriver>>& drivers()
{
    static QHash<QString, std::shared_ptr<EmbeddedDriver>> registry;
    return registry;
}
} // namespace

// Out of line: the engine library holds the interfaces' one vtable and type information.
EmbeddedSession::~EmbeddedSession() = default;
EmbeddedDriver::~EmbeddedDriver() = default;

void registerEmbeddedDriver(const QString& driverName, std::shared_ptr<EmbeddedDriver> driver)
{
    if (driver)
        drivers().insert(driverName.toUpper(), std::move(driver));
    else
        drivers().remove(driverName.toUpper());
}

std::shared_ptr<EmbeddedDriver> embeddedDriver(const QString& driverName)
{
    return drivers().value(driverName.toUpper());
}

} // namespace velka::db
