/*
 * Runs the library's lifecycle: loading prepares Qt, the shared objects and the date format, the
 * exports bind the session, show the report and release the objects, and unloading destroys
 * whatever the application object still owns.
 */
#include "plugin/Library.h"

#include "platform/core/FormatSettings.h"
#include "platform/ui/Application.h"
#include "plugin/ReportEntry.h"
#include "plugin/SessionHandoff.h"
#include "plugin/SharedObjects.h"

#include <QCoreApplication>
#include <QEvent>

namespace velka::plugin {

namespace {
// Objects released with deleteLater must be gone while their code is still loaded.
void flushDeferredDeletes()
{
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

void libraryLoad()
{
    Application::ensureQtApplication();
    createLibraryObjects();
    formatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
}

void dbSync(std::uintptr_t handle)
{
    velka::DBSync(static_cast<velka::db::DbHandle>(handle));
}

void showReport(bool modal)
{
    velka::Ex_F_RelAcompanhamentoAdiantFornec(modal);
}

void libExit()
{
    releaseLibraryObjects();
    flushDeferredDeletes();
}

void libraryUnload()
{
    // The first flush takes deletions already posted, the second those that destroying the owned
    // objects may post.
    flushDeferredDeletes();
    Application::instance().destroyOwned();
    flushDeferredDeletes();
}

} // namespace velka::plugin
