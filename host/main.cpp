// velka-host: the host side of the plug-in protocol on this machine. Opens the
// ERP database as its own user, sets the company, writes the session
// parameters, loads the plug-in and drives its three exports.
#include "platform/db/ProgramProcess.h"
#include "erp/ErpDriver.h"
#include "host/HostOptions.h"
#include "erp/ClientSession.h"
#include "host/PluginLibrary.h"
#include "platform/core/ProgramVersion.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTextStream>

#include <cstdint>
#include <exception>
#include <stdexcept>

namespace {

using velka::host::PluginLibrary;

// LibExit is the plug-in's last call; it also runs when a step before it fails.
class PluginRun {
public:
    explicit PluginRun(PluginLibrary& library)
        : m_dbSync(library.entry(velka::abi::DBSyncName))
        , m_report(library.entry(velka::abi::ReportName))
        , m_libExit(library.entry(velka::abi::LibExitName))
    {
    }
    ~PluginRun()
    {
        if (!m_exited) {
            try {
                exit();
            } catch (...) {
                // Already leaving on an error; that one is reported.
            }
        }
    }
    PluginRun(const PluginRun&) = delete;
    PluginRun& operator=(const PluginRun&) = delete;

    void dbSync(velka::db::DbHandle handle) { m_dbSync(0, static_cast<std::intptr_t>(handle), 0); }
    void report(bool modal) { m_report(0, modal ? 1 : 0, 0); }
    void exit()
    {
        m_exited = true;
        m_libExit(0, 0, 0);
    }

private:
    velka::abi::Entry m_dbSync;
    velka::abi::Entry m_report;
    velka::abi::Entry m_libExit;
    bool m_exited = false;
};

// The plug-in beside the program (a build tree), else in the private library
// folder of an installation, relative to the program.
QString defaultLibraryPath()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(velka::abi::LibraryFileName);
    if (QFileInfo::exists(programDir.filePath(name)))
        return programDir.filePath(name);
    return QDir::cleanPath(programDir.filePath(QStringLiteral(VELKA_PLUGIN_DIR "/") + name));
}

// A failure the user must see even when the program was started from a menu,
// with no terminal: a message box, besides the line on standard error. Without a
// screen to show it on (the off-screen and minimal platforms) only the line.
void showFailure(const QString& text)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (velka::printVersionIfAsked(argc, argv, "velka-host"))
        return 0;
    velka::db::tuneProgramProcess();
    // Without a display the windows still work off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velka-host"));
    // The name the user knows the program by: message boxes carry it.
    QApplication::setApplicationDisplayName(QStringLiteral("Velka ERP"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    velka::host::HostOptions options;
    try {
        options = velka::host::parseOptions(app.arguments().mid(1));
    } catch (const std::invalid_argument& e) {
        err << "velka-host: " << QString::fromUtf8(e.what()) << "\n(see velka-host --help)" << Qt::endl;
        return 2;
    }
    if (options.help) {
        out << velka::host::usage();
        return 0;
    }

    bool connected = false;
    try {
        velka::erp::registerErpDriver();
        velka::erp::ClientSession session(options.databaseDir, options.user, options.server);
        connected = true;
        const int company = options.company.value_or(session.defaultCompany());
        const int language = options.language.value_or(session.defaultLanguage());
        session.checkCompany(company);
        session.setCompany(company);
        session.writeSessionParameters({{QStringLiteral("LANGUAGE"), QString::number(language)},
                                        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)}});

        const QString libraryPath = options.library.isEmpty() ? defaultLibraryPath() : options.library;
        PluginLibrary library(libraryPath);
        {
            PluginRun plugin(library);
            plugin.dbSync(session.handle());
            out << "DBSync: the plug-in works on this session (company " << company << ", language " << language
                << "); session rows left: " << session.pendingSessionRows() << Qt::endl;

            if (options.syncOnly) {
                out << "Stopping after DBSync (--sync-only)." << Qt::endl;
            } else {
                plugin.report(!options.modeless);
                if (options.modeless && !QApplication::topLevelWidgets().isEmpty())
                    QApplication::exec(); // until the last window closes
            }
            plugin.exit();
        }
        library.unload();
        return 0;
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        err << "velka-host: " << reason << Qt::endl;
        showFailure(connected ? reason
                              : QStringLiteral("Não foi possível conectar ao banco de dados %1.\n\n%2")
                                    .arg(QDir::toNativeSeparators(options.databaseDir), reason));
        return 1;
    }
}
