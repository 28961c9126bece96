#pragma once
// Opens a written spreadsheet for the user: the desktop's handler for the file
// type first, else LibreOffice Calc ("localc", then "libreoffice --calc").
// The launcher is replaceable so tests can see the attempts without starting
// anything.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace velka::forms {

struct SpreadsheetLauncher {
    // QDesktopServices::openUrl by default.
    std::function<bool(const QUrl& url)> openUrl;
    // QProcess::startDetached by default.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
};

// Replaces the launcher; returns the previous one. An empty member keeps the default.
SpreadsheetLauncher setSpreadsheetLauncher(SpreadsheetLauncher launcher);

// True when one of the attempts started; false when none could open the file.
bool openSpreadsheet(const QString& fileName);

} // namespace velka::forms
