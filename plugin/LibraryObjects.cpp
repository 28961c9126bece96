// The shared objects of this library, in the order they are created at load and
// released at exit. A window that other windows share joins here with one line.
#include "plugin/SharedObjects.h"
#include "plugin/U_Datamodule_Library.h"

namespace velka {

const std::vector<SharedObject>& librarySharedObjects()
{
    static const std::vector<SharedObject> objects = {
        // F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report
        // (lookup dialogs) and F_Erro (error window) come first, in that order.
        sharedObject<TDataModule_Library>(QStringLiteral("DataModule_Library"), DataModule_Library),
    };
    return objects;
}

} // namespace velka
