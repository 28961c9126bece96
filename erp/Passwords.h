#pragma once
// Password hashing for the embedded database's users and roles: PBKDF2 with
// HMAC-SHA256 over a random salt. Only the salt, the iteration count and the
// derived key are ever stored.
#include <QByteArray>
#include <QString>

namespace velka::erp {

struct PasswordHash {
    QByteArray salt;
    QByteArray key;
    int iterations = 0;
};

// PBKDF2-HMAC-SHA256 (RFC 8018), keyLength bytes.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength = 32);

// A new hash of password with a fresh random salt.
PasswordHash hashPassword(const QString& password, int iterations);

// True when password derives the stored key; the comparison takes the same time
// whatever the position of the first differing byte.
bool verifyPassword(const QString& password, const PasswordHash& stored);

bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

// Random passwords from the system's secure generator.
QString randomPassword(int length, const QString& alphabet);
QString randomUserPassword();  // 20 letters and digits
QString randomRolePassword();  // 29 upper-case letters and digits, the ERP's role password form

} // namespace velka::erp
