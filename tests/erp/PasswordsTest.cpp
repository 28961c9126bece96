/*
 * Checks the password functions in three steps: key derivation against fixed expected bytes, a
 * hash-and-verify round trip, and the form of generated role passwords. A PasswordHash goes from
 * hashPassword to verifyPassword unchanged, since its salt is needed to derive the key again.
 */
#include "erp/Passwords.h"

#include <gtest/gtest.h>

using namespace velka::erp;

// Published PBKDF2-HMAC-SHA256 test vectors.
TEST(Passwords, Pbkdf2MatchesKnownVectors)
{
    struct Case {
        const char* password;
        const char* salt;
        int iterations;
        int length;
        const char* hex;
    };
    const Case cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iterations);
        // The length counts bytes, so the hex text has twice as many digits. The last case asks
        // for 40 bytes, more than one 32-byte SHA-256 block, so the derivation must join a second
        // block and cut it.
        EXPECT_EQ(pbkdf2Sha256(c.password, c.salt, c.iterations, c.length).toHex(), QByteArray(c.hex));
    }
}

TEST(Passwords, VerifiesOnlyTheRightPasswordAndSaltsDiffer)
{
    const PasswordHash a = hashPassword(QStringLiteral("Segredo-1"), 50);
    const PasswordHash b = hashPassword(QStringLiteral("Segredo-1"), 50);
    // Equal passwords must not give equal hashes: a fresh salt per call changes the derived key
    // too.
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.key, b.key);
    EXPECT_TRUE(verifyPassword(QStringLiteral("Segredo-1"), a));
    EXPECT_FALSE(verifyPassword(QStringLiteral("segredo-1"), a));
    EXPECT_FALSE(verifyPassword(QString(), a));
    EXPECT_FALSE(verifyPassword(QStringLiteral("Segredo-1"), PasswordHash{}));
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
}

TEST(Passwords, RolePasswordsHaveTheErpForm)
{
    const QString p = randomRolePassword();
    EXPECT_EQ(p.size(), 29);
    for (QChar c : p)
        EXPECT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) << qPrintable(p);
    EXPECT_NE(randomRolePassword(), p);
}
