#pragma once
// velka-report: the supplier advance report from the command line, for
// scheduled runs. It connects to an embedded ERP database folder as the host
// program does (the folder's velka.ini), sets the run's filters as the report
// window would, and writes one output file:
//
//   velka-report --db DIR [--server ADDRESS] [filters] (--pdf FILE | --csv FILE | --json FILE | --xlsx FILE)
//
// The PDF is the report itself (same statements, order and layouts as the
// window); CSV, JSON and xlsx hold the main statement's rows, and the JSON of
// the analytic report also holds each advance's document rows under its key.
// A refused run (bad option, unknown company, period or account refused as the
// window refuses them) writes no file. Output files go through OutputFile: a
// failed or interrupted run leaves the earlier file as it was and no temporary;
// CSV and JSON are written as the rows come ("-": standard output).
#include "platform/db/Fields.h"
#include "reports/ReportFilters.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace velka::reports::cli {

enum class OutputKind { Pdf, Csv, Json, Xlsx };

struct CommandOptions {
    QString databaseDir;
    QString server;                  // --server: the database for this run in place of the settings file's server=
    std::optional<double> company;   // default: the session's current company
    std::optional<QDate> from;       // dates default to the server's date
    std::optional<QDate> to;
    std::optional<QDate> baseDate;
    double supplier = 0;
    double account = 0;
    bool network = false;
    bool pending = false;
    bool compensated = false;        // neither of the two: pending only
    ReportForm form = ReportForm::Analitico;
    ReportOrder order = ReportOrder::Numerica;
    OutputKind output = OutputKind::Pdf;
    QString outputFile;
    bool quiet = false;              // no progress on the error stream
    bool help = false;
};

// A mistake in the command line; the message is for the user.
struct UsageError {
    QString message;
};

// Parses the arguments after the program name; throws UsageError.
CommandOptions parseCommandLine(const QStringList& arguments);

// A date as dd/mm/yyyy or yyyy-mm-dd; nullopt when the text is neither.
std::optional<QDate> parseDate(const QString& text);

QString usage();

// A field's value in the data outputs (JSON as it is; CSV its text): the one
// place where a value is formatted for them.
QJsonValue jsonValue(const db::TField& field);

// Exit statuses.
inline constexpr int ExitOk = 0;
inline constexpr int ExitRefused = 1; // the run was refused or failed; the earlier file as it was
inline constexpr int ExitUsage = 2;

// Runs the command; args without the program name (file names as
// fromNativePath() gives them, so their bytes reach the system unchanged). Needs a Qt GUI
// application (the offscreen platform serves). Returns the exit status. errFd is the
// descriptor err writes to, when the caller knows it: progress is drawn on err
// only when that descriptor is a terminal and --quiet was not given.
int runReportCommand(const QStringList& args, QTextStream& out, QTextStream& err, int errFd = -1);

} // namespace velka::reports::cli
