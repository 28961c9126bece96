// Server addresses given on a command line (--server): a password in any of
// libpq's forms is found, and an address without one passes.
#include "erp/ServerAddress.h"

#include <gtest/gtest.h>

namespace {

using velka::erp::addressHasPassword;
using velka::erp::commandLineServerRefusal;

TEST(ServerAddress, FindsAPasswordInEveryForm)
{
    const struct {
        const char* address;
        bool password;
    } cases[] = {
        // URIs
        {"postgresql://db1:5432/erp", false},
        {"postgresql://velka@db1/erp", false},
        {"postgresql://velka:segredo@db1/erp", true},
        {"POSTGRES://velka:segredo@db1:5432/erp", true},
        {"postgresql://velka:@db1/erp", false},                    // an empty password is none
        {"postgresql://velka:se/gr@do@db1/erp", true},             // unencoded '/' and '@' in it
        {"postgresql://db1/erp?sslmode=require", false},
        {"postgresql://db1/erp?password=segredo", true},
        {"postgresql://db1/erp?sslmode=require&PassWord=segredo", true},
        {"postgresql://db1/erp?pass%77ord=segredo", true},         // the name percent-encoded
        {"postgresql://db1/erp?application_name=password", false}, // the word as a value
        {"postgresql:///erp?host=/tmp&dbname=host%3Dx%20password%3Dy", true},
        // keywords
        {"host=db1 port=5432 dbname=erp", false},
        {"host=db1 dbname=erp password=segredo", true},
        {"host=db1 dbname=erp PASSWORD = segredo", true},
        {"host=db1 password='se gredo' dbname=erp", true},
        {"host=db1 application_name='password=x' dbname=erp", false}, // inside a quoted value
        {"host=db1 application_name=a\\ password=x dbname=erp", false}, // an escaped blank
        {"host=db1 dbname='postgresql://u:p@db2/erp'", true},          // a dbname that is an address
        {"host=db1 dbname='host=db2 password=p'", true},
        {"host=db1 dbname='unterminated password=x", true}, // unreadable: the word counts anywhere
        {"host=db1 dbname='unterminated", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(addressHasPassword(QString::fromUtf8(c.address)), c.password);
    }
}

TEST(ServerAddress, RefusesWhatCannotBeAServerOnTheCommandLine)
{
    EXPECT_EQ(commandLineServerRefusal(QStringLiteral("host=127.0.0.1 port=5433 dbname=erp")), QString());
    EXPECT_EQ(commandLineServerRefusal(QStringLiteral("postgresql://127.0.0.1:5433/erp")), QString());

    const QString withPassword = commandLineServerRefusal(QStringLiteral("postgresql://velka:segredo@db1/erp"));
    EXPECT_TRUE(withPassword.contains(QStringLiteral("password"))) << withPassword.toStdString();
    EXPECT_FALSE(withPassword.contains(QStringLiteral("segredo"))) << "the refusal never repeats the password";

    // A folder is no server: the run would silently use another embedded database.
    for (const char* notServer : {"/srv/erp", "", "erp"}) {
        SCOPED_TRACE(notServer);
        EXPECT_TRUE(commandLineServerRefusal(QString::fromUtf8(notServer)).contains(QStringLiteral("--server")));
    }
}

} // namespace
