// The shared objects of this library, in the order they are created at load and
// released at exit. A window that other windows share joins here with one line.
#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "datamodule/U_Datamodule_Library.h"
#include "platform/ui/LibraryState.h"
#include "plugin/SharedObjects.h"

namespace velka {

const std::vector<SharedObject>& librarySharedObjects()
{
    static const std::vector<SharedObject> objects = {
        sharedObject<lookup::TF_PesquisaGlobal>(QStringLiteral("F_PesquisaGlobal"), lookup::F_PesquisaGlobal),
        sharedObject<lookup::TF_PesquisaGlobal2>(QStringLiteral("F_PesquisaGlobal2"), lookup::F_PesquisaGlobal2),
        sharedObject<lookup::TF_PesquisaGlobal5>(QStringLiteral("F_PesquisaGlobal5"), lookup::F_PesquisaGlobal5),
        sharedObject<lookup::TF_PesquisaGlobal5Report>(QStringLiteral("F_PesquisaGlobal5Report"),
                                                       lookup::F_PesquisaGlobal5Report),
        sharedObject<errors::TF_Erro>(QStringLiteral("F_Erro"), F_Erro),
        sharedObject<TDataModule_Library>(QStringLiteral("DataModule_Library"), DataModule_Library),
    };
    return objects;
}

void createLibraryObjects()
{
    createSharedObjects(librarySharedObjects());
    setLibraryState(LibraryState::Loaded);
}

void releaseLibraryObjects()
{
    setLibraryState(LibraryState::Exited);
    releaseSharedObjects(librarySharedObjects());
}

} // namespace velka
