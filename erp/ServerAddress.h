#pragma once
// A server address given on a command line (--server of velka-host, velka-report
// and velka-sql): a libpq address that names a PostgreSQL server and database,
// used for one run in place of the settings file's server=. The user and the
// passwords still come from the settings file (mode 0600): a password on a
// command line is seen by every user of the machine (the process list, shell
// histories), so an address that carries one is refused.
#include <QString>

namespace velka::erp {

// True when the address carries a password: a URI's "user:password@", a
// "password=" keyword, or a "password" query parameter of a URI ("?password=");
// names compared without regard to case, also inside a dbname that is itself an
// address. A keyword string that cannot be read counts as carrying one when
// "password" followed by "=" appears anywhere in it.
bool addressHasPassword(const QString& address);

// Why an address given with --server cannot be used (a password in it, or not a
// server address at all), or an empty text when it can.
QString commandLineServerRefusal(const QString& address);

} // namespace velka::erp
