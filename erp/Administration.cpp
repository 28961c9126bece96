/*
 * Holds the input rules for names, passwords and company lists, and builds an empty database
 * folder. The refusal functions only return a reason, empty when the text is acceptable, and
 * requireValid turns a reason into an exception, so the same rule can serve for asking and for
 * enforcing. createFolderDatabase applies the role password rule first and then does its work
 * inside buildDatabaseFolder.
 */
#include "erp/Administration.h"

#include "erp/DatabaseFolder.h"
#include "erp/Passwords.h"
#include "erp/Settings.h"

#include "platform/core/Exceptions.h"

#include <QRegularExpression>

namespace velka::erp {

namespace administration {

void requireValid(const QString& refusal)
{
    if (!refusal.isEmpty())
        throw Exception(refusal);
}

// Keeps the first occurrence of each number: 3, 1, 3 gives 3, 1. An empty list passes through
// unchanged unless required is set.
QList<int> distinctCompanies(const QList<int>& companies, bool required)
{
    QList<int> out;
    for (int c : companies) {
        if (!out.contains(c))
            out.append(c);
    }
    if (required && out.isEmpty())
        throw Exception(QStringLiteral("name at least one company"));
    return out;
}

} // namespace administration

QString userNameRefusal(const QString& name)
{
    // One letter plus up to 29 further characters makes the limit of 30. The ranges are ASCII, so
    // an accented letter is refused.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    if (name.isEmpty())
        return QStringLiteral("the user name is empty");
    if (!form.match(name).hasMatch())
        return QStringLiteral("\"%1\" is not a user name: a letter, then letters, digits, _ $ or #, at most 30")
            .arg(name);
    // Compared without regard to case because user names are stored in upper case: velka_user
    // would end up as the role's own name.
    if (name.compare(QLatin1String(ErpRole), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String(AdministratorName), Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1 is the name of the system's own account or role").arg(name.toUpper());
    return {};
}

QString userPasswordRefusal(const QString& user, const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("the password is empty");
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (password.size() < 12)
        return QStringLiteral("the password is too short: at least 12 characters");
    bool letter = false;
    bool digit = false;
    for (const QChar c : password) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("the password holds a space or a control character");
        letter = letter || c.isLetter();
        digit = digit || c.isDigit();
    }
    if (!letter || !digit)
        return QStringLiteral("the password is weak: it needs both letters and digits");
    // An empty user skips this test because every text contains the empty string. For user MARIA,
    // maria2024xyz has 12 characters with letters and digits and is refused only here.
    if (!user.isEmpty() && password.contains(user, Qt::CaseInsensitive))
        return QStringLiteral("the password is weak: it holds the user's name");
    return {};
}

QString rolePasswordRefusal(const QString& password)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{12,30}$"));
    if (password.isEmpty())
        return QStringLiteral("the role password is empty");
    if (!form.match(password).hasMatch())
        return QStringLiteral("the role password must be 12 to 30 letters and digits");
    // The form also accepts one kind of character alone: abcdefghijkl passes it and is stopped
    // here for want of a digit.
    if (!password.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))
        || !password.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return QStringLiteral("the role password is weak: it needs both letters and digits");
    return {};
}

void createFolderDatabase(const QString& dir, const QString& rolePassword, int hashIterations)
{
    // Checked before anything touches the disk, so a refused password leaves no folder behind.
    administration::requireValid(rolePasswordRefusal(rolePassword));
    buildDatabaseFolder(dir, [&](const QString& folder) {
        DatabaseSetup setup;
        setup.rolePassword = rolePassword;
        setup.hashIterations = hashIterations;
        setup.administrator = {QString::fromLatin1(AdministratorName), randomUserPassword(), true};
        createDatabaseFolder(folder, setup);
        // The administrator's own settings: it connects as itself and needs no role.
        ConnectionSettings settings;
        settings.user = setup.administrator.name;
        settings.password = setup.administrator.password;
        settings.administrator = setup.administrator;
        // Written while the folder still has its temporary name: if this throws,
        // buildDatabaseFolder removes the schema files along with it.
        writeSettingsFile(folder, settings);
    });
}

} // namespace velka::erp
