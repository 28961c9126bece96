// The host program's command line.
#include "host/HostOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using velka::host::parseOptions;

QStringList args(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

TEST(HostOptions, ReadsEveryOption)
{
    const auto o = parseOptions(args({"--db", "/tmp/x", "--language", "3", "--company", "12", "--user", "AUDITOR",
                                      "--modeless", "--sync-only", "--library", "/tmp/lib.so", "--server",
                                      "postgresql://db1:5433/erp"}));
    EXPECT_EQ(o.databaseDir, QStringLiteral("/tmp/x"));
    EXPECT_EQ(o.language, 3);
    EXPECT_EQ(o.company, 12);
    EXPECT_EQ(o.user, QStringLiteral("AUDITOR"));
    EXPECT_TRUE(o.modeless);
    EXPECT_TRUE(o.syncOnly);
    EXPECT_EQ(o.library, QStringLiteral("/tmp/lib.so"));
    EXPECT_EQ(o.server, QStringLiteral("postgresql://db1:5433/erp"));

    const auto defaults = parseOptions(args({"--db", "d"}));
    EXPECT_FALSE(defaults.language.has_value());
    EXPECT_FALSE(defaults.company.has_value());
    EXPECT_FALSE(defaults.modeless);
    EXPECT_FALSE(defaults.syncOnly);
    EXPECT_TRUE(defaults.user.isEmpty());
    EXPECT_TRUE(defaults.server.isEmpty());
}

TEST(HostOptions, RefusesWhatItCannotUse)
{
    const std::initializer_list<const char*> bad[] = {
        {},                                  // no database
        {"--db"},                            // option without its value
        {"--db", "d", "--language", "two"},  // not a number
        {"--db", "d", "--company", "1.5"},
        {"--db", "d", "--verbose"},          // unknown option
        {"--db", "d", "--server", "postgresql://velka:segredo@db1/erp"}, // a password on the command line
        {"--db", "d", "--server", "/srv/erp"},                           // a folder, not a server
    };
    for (const auto& a : bad)
        EXPECT_THROW(parseOptions(args(a)), std::invalid_argument) << args(a).join(' ').toStdString();
    EXPECT_TRUE(parseOptions(args({"--help"})).help);
}

} // namespace
