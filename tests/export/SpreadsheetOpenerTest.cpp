// The spreadsheet opener tries the desktop's handler, then LibreOffice Calc by
// its two command names, and stops at the first attempt that starts.
#include "forms/SpreadsheetOpener.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace velka::forms;

TEST(SpreadsheetOpener, TriesEachWayInTurnUntilOneStarts)
{
    struct Case {
        const char* name;
        bool desktop, localc, libreoffice;
        QStringList attempts;
        bool opened;
    };
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("planilha.xlsx"));
    const QString url = QStringLiteral("url ") + QUrl::fromLocalFile(file).toString();
    const QString localc = QStringLiteral("localc ") + file;
    const QString calc = QStringLiteral("libreoffice --calc ") + file;
    const Case cases[] = {
        {"desktop handler", true, true, true, {url}, true},
        {"localc", false, true, true, {url, localc}, true},
        {"libreoffice --calc", false, false, true, {url, localc, calc}, true},
        {"nothing starts", false, false, false, {url, localc, calc}, false},
    };
    for (const Case& c : cases) {
        QStringList attempts;
        const SpreadsheetLauncher previous = setSpreadsheetLauncher({
            [&](const QUrl& u) {
                attempts << QStringLiteral("url ") + u.toString();
                return c.desktop;
            },
            [&](const QString& program, const QStringList& arguments) {
                attempts << (QStringList{program} + arguments).join(QLatin1Char(' '));
                return program == QLatin1String("localc") ? c.localc : c.libreoffice;
            },
        });
        // A relative name opens the file of that name in the current folder.
        EXPECT_EQ(openSpreadsheet(QStringLiteral("planilha.xlsx")), c.opened) << c.name;
        EXPECT_EQ(attempts, c.attempts) << c.name;
        setSpreadsheetLauncher(previous);
    }
}
