/*
 * Derives password keys with PBKDF2, checks passwords against them and generates random passwords.
 * Hashing and checking share one derivation, so a check succeeds only when it repeats the stored
 * salt, iteration count and key length. Salts and generated passwords both draw on the system
 * random generator.
 */
#include "erp/Passwords.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace velka::erp {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength)
{
    constexpr int blockSize = 32; // SHA-256 output
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray derived;
    derived.reserve(keyLength);
    for (quint32 block = 1; derived.size() < keyLength; ++block) {
        // U1 = HMAC(P, S || INT(block)); Uj = HMAC(P, Uj-1); T = U1 ^ U2 ^ ... ^ Uc
        const char counter[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        // Drops the previous message but keeps the password as the HMAC key.
        mac.reset();
        mac.addData(salt);
        mac.addData(counter, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because U1 is already in t; an iteration count of 1 or less gives U1 alone.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < blockSize; ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        // The last block is cut to fit: a keyLength of 40 takes 32 bytes from block 1 and 8 from
        // block 2.
        derived.append(t.left(keyLength - int(derived.size())));
    }
    return derived;
}

static QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    auto* gen = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = char(gen->bounded(256));
    return bytes;
}

PasswordHash hashPassword(const QString& password, int iterations)
{
    PasswordHash hash;
    hash.salt = randomBytes(16);
    hash.iterations = iterations;
    hash.key = pbkdf2Sha256(password.toUtf8(), hash.salt, iterations);
    return hash;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of every byte pair, with no early exit.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool verifyPassword(const QString& password, const PasswordHash& stored)
{
    // An empty stored key would ask for a zero-length derivation, which equals it for any
    // password.
    if (stored.iterations <= 0 || stored.key.isEmpty())
        return false;
    const QByteArray key = pbkdf2Sha256(password.toUtf8(), stored.salt, stored.iterations, int(stored.key.size()));
    return constantTimeEquals(key, stored.key);
}

// The alphabet must not be empty; a character repeated in it is drawn more often.
QString randomPassword(int length, const QString& alphabet)
{
    QString password;
    password.reserve(length);
    auto* gen = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        password.append(alphabet.at(int(gen->bounded(quint32(alphabet.size())))));
    return password;
}

QString randomUserPassword()
{
    // Leaves out I, O, l, 0 and 1, which are easily misread.
    return randomPassword(20, QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"));
}

QString randomRolePassword()
{
    return randomPassword(29, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
}

} // namespace velka::erp
