// A host for the plug-in tests: loads the built library with dlopen, finds its
// exports with dlsym and calls them through function pointers, reporting what
// happened one fact per line ("key: value") for the test that started it.
//
//   velka_plugin_driver exports LIB           no Qt in the host: the library brings its own
//   velka_plugin_driver loadloop LIB N        N load / LibExit / unload cycles
//   velka_plugin_driver dbsync LIB DBDIR      a Qt host binding the library to its session
//   velka_plugin_driver formats LIB           the format settings the host, the engine and the library share
#include "erp/ErpDriver.h"
#include "erp/Settings.h"
#include "erp/ClientSession.h"
#include "host/PluginLibrary.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Engine.h"
#include "platform/db/Params.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace {

using velka::host::PluginLibrary;

void say(const std::string& key, const std::string& value)
{
    std::printf("%s: %s\n", key.c_str(), value.c_str());
    std::fflush(stdout);
}

bool stillMapped(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

int visibleWindows()
{
    int visible = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        visible += w->isVisible() ? 1 : 0;
    return visible;
}

// Calls an export; an error that leaves it is reported, not fatal.
template <class F>
std::string attempt(F&& call)
{
    try {
        call();
        return "ok";
    } catch (const std::exception& e) {
        return std::string("error ") + e.what();
    }
}

int exportsRun(const QString& path)
{
    say("qt before load", QCoreApplication::instance() ? "yes" : "no");
    {
        PluginLibrary library(path);
        say("qt after load", qobject_cast<QApplication*>(QCoreApplication::instance()) ? "widgets" : "none");
        for (const char* name : {velka::abi::DBSyncName, velka::abi::ReportName, velka::abi::LibExitName})
            say(std::string("resolved ") + name, attempt([&] { library.entry(name); }));
        say("resolved NotAnExport", attempt([&] { library.entry("NotAnExport"); }));

        // Unread arguments carry noise; only the low byte of EDX is the modal flag.
        const auto report = library.entry(velka::abi::ReportName);
        say("report", attempt([&] { report(-1, 0x100, -1); }));
        say("bind invalid handle", attempt([&] { library.entry(velka::abi::DBSyncName)(-1, 0x7fff1234, -1); }));
        say("exit", attempt([&] { library.entry(velka::abi::LibExitName)(-1, -1, -1); }));
    }
    say("mapped after unload", stillMapped(path) ? "yes" : "no");
    return 0;
}

int loadLoop(const QString& path, int cycles)
{
    int unloaded = 0;
    for (int i = 0; i < cycles; ++i) {
        {
            PluginLibrary library(path);
            library.entry(velka::abi::LibExitName)(0, 0, 0);
        }
        if (!stillMapped(path))
            ++unloaded;
    }
    say("cycles", std::to_string(cycles));
    say("unloaded", std::to_string(unloaded));
    return 0;
}

int dbSyncRun(int argc, char** argv, const QString& path, const QString& databaseDir)
{
    QApplication app(argc, argv);
    velka::erp::registerErpDriver();
    velka::erp::ClientSession session(databaseDir, QString());
    session.writeSessionParameters({{QStringLiteral("LANGUAGE"), QStringLiteral("3")},
                                    {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("12")}});
    {
        PluginLibrary library(path);
        const auto dbSync = library.entry(velka::abi::DBSyncName);
        // A handle of another session is refused before anything is read.
        auto& engine = velka::db::Engine::instance();
        const auto settings = velka::erp::readSettingsFile(databaseDir);
        const auto foreign = engine.openDatabase(engine.session(QStringLiteral("Other")), QStringLiteral("ORACLE"),
                                                 velka::erp::connectionParams(databaseDir, settings.user,
                                                                              settings.password));
        say("bind foreign handle", attempt([&] { dbSync(0, static_cast<std::intptr_t>(foreign), 0); }));
        say("rows before", std::to_string(session.pendingSessionRows()));
        say("bind host handle", attempt([&] { dbSync(7, static_cast<std::intptr_t>(session.handle()), 9); }));
        say("rows after", std::to_string(session.pendingSessionRows()));
        engine.closeDatabase(foreign);

        const auto report = library.entry(velka::abi::ReportName);
        // Modeless twice (EDX low byte 0, upper bytes set): two windows stay open.
        say("modeless reports", attempt([&] {
                report(0, 0x7F00, 0);
                report(0, 0x0100, 0);
            }));
        say("visible windows after modeless", std::to_string(visibleWindows()));
        // Modal: the call returns once the window closes, and the window is gone.
        const int before = static_cast<int>(QApplication::topLevelWidgets().size());
        int seenModal = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++seenModal;
                modal->close();
            }
        });
        closer.start(200);
        say("modal report", attempt([&] { report(0, 1, 0); }));
        closer.stop();
        say("modal windows seen", std::to_string(seenModal));
        say("windows left by the modal report",
            std::to_string(static_cast<int>(QApplication::topLevelWidgets().size()) - before));
        say("exit", attempt([&] { library.entry(velka::abi::LibExitName)(0, 0, 0); }));
        say("visible windows after exit", std::to_string(visibleWindows()));
    }
    say("windows after unload", std::to_string(QApplication::topLevelWidgets().size()));
    say("host connection open", velka::db::Engine::instance().isOpen(session.handle()) ? "yes" : "no");
    say("mapped after unload", stillMapped(path) ? "yes" : "no");
    return 0;
}

// The host changes the format settings; the engine's conversions follow them, and
// the library's main block (which sets the short date format) changes what the
// host and the engine read: one settings object in the process.
int formatsRun(const QString& path)
{
    velka::formatSettings().decimalSeparator = QLatin1Char('#');
    velka::formatSettings().shortDateFormat = QStringLiteral("yyyy.MM.dd");
    velka::db::TParam date(QStringLiteral("D"));
    date.setAsDate(QDate(2026, 1, 31));
    velka::db::TParam amount(QStringLiteral("A"));
    amount.setAsFloat(1234.5);
    say("engine date before load", date.AsString().toStdString());
    say("engine number before load", amount.AsString().toStdString());
    {
        PluginLibrary library(path);
        say("host date format after load", velka::formatSettings().shortDateFormat.toStdString());
        say("engine date after load", date.AsString().toStdString());
        library.entry(velka::abi::LibExitName)(0, 0, 0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "exports" && argc == 3)
            return exportsRun(QString::fromLocal8Bit(argv[2]));
        if (command == "loadloop" && argc == 4)
            return loadLoop(QString::fromLocal8Bit(argv[2]), std::stoi(argv[3]));
        if (command == "dbsync" && argc == 4)
            return dbSyncRun(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        if (command == "formats" && argc == 3)
            return formatsRun(QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& e) {
        say("fatal", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: velka_plugin_driver exports LIB | loadloop LIB N | dbsync LIB DBDIR | formats LIB\n");
    return 2;
}
