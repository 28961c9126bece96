#pragma once
// Reads a report description (the format of FORMAT.md) into a Report.
#include <QString>

#include <memory>

namespace velka::report {

class Report;

// Throws velka::Exception "<source>:<line>: <what is wrong>".
std::unique_ptr<Report> parseLayout(const QString& text, const QString& source);

} // namespace velka::report
