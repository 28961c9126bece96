/*
 * Hands the engine one shared ErpDriver; concurrent first callers wait until it is registered.
 */
#include "erp/ErpDriver.h"

#include <mutex>

namespace velka::erp {

void registerErpDriver()
{
    static std::once_flag once;
    std::call_once(once, [] {
        db::registerEmbeddedDriver(QString::fromLatin1(ErpDriverName), std::make_shared<ErpDriver>());
    });
}

} // namespace velka::erp
