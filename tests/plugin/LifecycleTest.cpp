// The library's shared objects across load and exit, with a modeless window open.
#include "plugin/MostraFormulario.h"
#include "plugin/SharedObjects.h"
#include "datamodule/U_Datamodule_Library.h"

#include "platform/ui/Application.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using velka::Application;

TEST(Lifecycle, ExitFreesTheSharedObjectsAndLeavesModelessWindowsToUnload)
{
    auto& app = Application::instance();
    velka::createLibraryObjects();
    ASSERT_NE(velka::DataModule_Library, nullptr);
    EXPECT_TRUE(app.owns(velka::DataModule_Library));
    // QPointer becomes null when its object is destroyed. This tells a freed module from a global
    // that was merely reset.
    QPointer<QObject> module = velka::DataModule_Library;

    // The two clocks are a whole day apart, which would stop a modal window from opening. The
    // modeless call below must open it regardless.
    velka::ScopedClocks clocks([] { return 1000.0; }, [] { return 1001.0; });
    QPointer<QWidget> report = app.own(std::make_unique<QWidget>());
    velka::MostraFormulario(report, false);
    ASSERT_TRUE(report && report->isVisible());

    velka::releaseLibraryObjects();
    EXPECT_EQ(velka::DataModule_Library, nullptr);
    EXPECT_TRUE(module.isNull());
    ASSERT_FALSE(report.isNull());
    EXPECT_TRUE(report->isVisible());
    // Still owned after the release, which is why destroyOwned() below can free it.
    EXPECT_TRUE(app.owns(report));

    // Unloading destroys what the application object still owns.
    app.destroyOwned();
    EXPECT_TRUE(report.isNull());
}

} // namespace
