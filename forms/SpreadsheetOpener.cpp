/*
 * Opens a spreadsheet through a chain of launch attempts, each going through one shared launcher
 * whose empty members fall back to Qt.
 */
#include "forms/SpreadsheetOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace velka::forms {

namespace {

SpreadsheetLauncher& launcher()
{
    static SpreadsheetLauncher current;
    return current;
}

bool openUrl(const QUrl& url)
{
    if (launcher().openUrl)
        return launcher().openUrl(url);
    return QDesktopServices::openUrl(url);
}

bool startDetached(const QString& program, const QStringList& arguments)
{
    if (launcher().startDetached)
        return launcher().startDetached(program, arguments);
    return QProcess::startDetached(program, arguments);
}

} // namespace

SpreadsheetLauncher setSpreadsheetLauncher(SpreadsheetLauncher replacement)
{
    // Moved out before the replacement goes in, so the caller can pass it back later to restore
    // it.
    SpreadsheetLauncher previous = std::move(launcher());
    launcher() = std::move(replacement);
    return previous;
}

bool openSpreadsheet(const QString& fileName)
{
    // A file URL needs a full path, and a relative one would depend on the working directory.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // The chain stops at the first attempt that returns true.
    return openUrl(QUrl::fromLocalFile(path))
        || startDetached(QStringLiteral("localc"), {path})
        || startDetached(QStringLiteral("libreoffice"), {QStringLiteral("--calc"), path});
}

} // namespace velka::forms
