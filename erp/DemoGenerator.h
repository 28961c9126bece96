#pragma once
// The deterministic demo-data generator of the embedded ERP database.
//
// Same options, same content: every value comes from one seeded generator (the
// random passwords of the access and settings files excepted, which are never
// derived from the seed). Dates cluster in the year of the reference date.
#include "erp/Settings.h"

#include <QDate>
#include <QString>

namespace velka::erp {

struct DemoOptions {
    int advances = 2000;
    quint64 seed = 1;
    QDate referenceDate = QDate::currentDate(); // "today" of the demo data
    int suppliers = 300;
    int hashIterations = 120000;
    // Appended to every user name (DEMO, AUDITOR, VELKA_ADMIN): the login roles of a
    // database on a server shared with other databases belong to that database.
    QString userSuffix;
};

struct DemoSummary {
    int companies = 0;
    int suppliers = 0;
    int accounts = 0;
    int advances = 0;
    int payableTitles = 0;
    int documents = 0; // settlement documents of every kind
    ConnectionSettings settings;
};

// Writes a new demo database folder (created when missing; must not hold a
// database yet) with its settings file; the folder gets mode 0700 and its files
// 0600. velka-demo-db runs it inside buildDatabaseFolder (DatabaseFolder.h).
DemoSummary generateDemoDatabase(const QString& dir, const DemoOptions& options);

} // namespace velka::erp
