/*
 * Turns a command line into one administrative action on an ERP database. runAdminCommand parses
 * the arguments into an Options value and hands it to run, which either creates a database or
 * opens an Administration for the folder or the server and calls one operation on it. New
 * passwords reach run through newPassword, from a file or from the prompt the caller passes in;
 * terminalPassword is the prompt that reads the terminal, with EchoOff hiding the typing. Problems
 * travel as exceptions: a UsageError ends in status 2, anything else derived from std::exception
 * in status 1.
 */
#include "erp/tools/AdminCommand.h"

#include "erp/Administration.h"
#include "erp/DatabaseFolder.h"
#include "erp/ServerAddress.h"
#include "erp/ServerDatabase.h"
#include "erp/Settings.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace velka::erp {

namespace {

// Does not derive from std::exception, so a catch of that type does not see it: code that may
// throw it needs its own handler, as both try blocks of runAdminCommand have.
struct UsageError {
    QString message;
};

// Once parseArguments returns without help set, exactly one of dir and server is non-empty and
// command is one of the known names. With help set, the other fields may be incomplete and must
// not be used.
struct Options {
    bool help = false;
    QString dir;
    QString server;
    QString passwordFile;
    QString command;
    // What follows the command, in the order given: the user name first, then company codes still
    // as text.
    QStringList arguments;
};

// Each name needs its branch in run. A name added here alone would pass the parser, match no
// branch and end with status 0 without doing anything.
const QStringList commands = {QStringLiteral("create"),          QStringLiteral("add-user"),
                              QStringLiteral("remove-user"),     QStringLiteral("set-password"),
                              QStringLiteral("grant"),           QStringLiteral("withdraw"),
                              QStringLiteral("set-role-password"), QStringLiteral("users")};

// Walks the arguments once, then checks the combination. The first word that is not an option
// becomes the command and later ones its arguments, so options may stand before, between or after
// them.
Options parseArguments(const QStringList& args)
{
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves the loop's own index forward, so the value is not looked at again as an option or
        // a command. The next argument is taken whatever it looks like, even when it begins with a
        // dash.
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(a)};
            return args[++i];
        };
        // Returns before the checks below, so help needs neither a database nor a command. A bad
        // option standing before it is still refused first.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
            return o;
        } else if (a == QLatin1String("--db")) {
            o.dir = value();
        } else if (a == QLatin1String("--server")) {
            o.server = value();
        } else if (a == QLatin1String("--password-file")) {
            // Matches the bare word or the form with an equals sign, and so leaves --password-file
            // alone. It must come before the general test for unknown options, which would give a
            // less useful message.
            o.passwordFile = value();
        } else if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password="))) {
            throw UsageError{QStringLiteral("a password is never given on the command line (every user of the "
                                            "machine can see it): use --password-file FILE or the prompt")};
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // A single dash is not an option here and counts as an ordinary word.
            throw UsageError{QStringLiteral("unknown option %1").arg(a)};
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.arguments.append(a);
        }
    }
    // The two sides are equal when both options are missing and also when both are given, so one
    // test refuses both cases. An empty value counts as not given.
    if (o.dir.isEmpty() == o.server.isEmpty())
        throw UsageError{QStringLiteral("give the database with either --db DIR or --server ADDRESS")};
    if (!o.server.isEmpty() && addressHasPassword(o.server))
        throw UsageError{QStringLiteral("the server address carries a password; keep it in the libpq password "
                                        "file (PGPASSFILE)")};
    if (o.command.isEmpty())
        throw UsageError{QStringLiteral("no command given")};
    if (!commands.contains(o.command))
        throw UsageError{QStringLiteral("unknown command %1").arg(o.command)};

    const bool takesUser = o.command != QLatin1String("create") && o.command != QLatin1String("set-role-password")
        && o.command != QLatin1String("users");
    const bool takesCompanies = o.command == QLatin1String("add-user") || o.command == QLatin1String("grant")
        || o.command == QLatin1String("withdraw");
    if (takesUser && o.arguments.isEmpty())
        throw UsageError{QStringLiteral("%1 needs a user name").arg(o.command)};
    // The arguments are a part of args, so args.size() means no upper limit. For "remove-user ANA
    // BOB" the limit is 1, and the message names arguments.at(1), which is BOB; for "users X" it
    // is 0 and the message names X.
    const qsizetype allowed = takesCompanies ? args.size() : takesUser ? 1 : 0;
    if (o.arguments.size() > allowed)
        throw UsageError{QStringLiteral("%1 takes no argument %2").arg(o.command, o.arguments.at(allowed))};
    if ((o.command == QLatin1String("grant") || o.command == QLatin1String("withdraw")) && o.arguments.size() < 2)
        throw UsageError{QStringLiteral("%1 needs a user name and at least one company").arg(o.command)};
    return o;
}

// Converts all the codes or none: the first bad one throws. "0", "12a" and a number too large for
// an int are refused; repeated codes are kept, in the order given.
QList<int> companyArguments(const QStringList& texts)
{
    QList<int> out;
    for (const QString& t : texts) {
        bool ok = false;
        const int c = t.toInt(&ok);
        if (!ok || c <= 0)
            throw UsageError{QStringLiteral("\"%1\" is not a company code (a whole number above 0)").arg(t)};
        out.append(c);
    }
    return out;
}

// The password of a file: its first line; the file must be its owner's only.
QString passwordFromFile(const QString& path)
{
    struct stat st {};
    const QByteArray native = toNativePath(path);
    if (::stat(native.constData(), &st) != 0)
        throw Exception(QStringLiteral("Cannot read the password file %1: %2").arg(displayPath(path), systemErrorText(errno)));
    if (!S_ISREG(st.st_mode))
        throw Exception(QStringLiteral("The password file %1 is not a regular file").arg(displayPath(path)));
    // The mask 077 holds the permission bits of group and others. Mode 0640 leaves 040 and is
    // refused, while 0600 and 0400 leave 0 and pass. The message shows the mode in octal, padded
    // to four digits.
    if ((st.st_mode & 077) != 0)
        throw Exception(QStringLiteral("The password file %1 can be read or changed by other users (mode %2); it is "
                                       "not used until only its owner can read it: chmod 600 %1")
                            .arg(displayPath(path), QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0'))));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the password file %1: %2").arg(displayPath(path), f.errorString()));
    QString line = QString::fromUtf8(f.readLine(4096));
    // Loops because a line may end in both characters: "abc\r\n" loses the line feed, then the
    // carriage return. Spaces are kept as part of the password.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// A new password: from the file when one was given, else asked twice at the terminal.
QString newPassword(const Options& o, const PasswordPrompt& prompt, const QString& what)
{
    // A file is read once with no confirmation, and the prompt is then not called at all, so the
    // command can run without a terminal.
    if (!o.passwordFile.isEmpty())
        return passwordFromFile(o.passwordFile);
    const QString first = prompt(QStringLiteral("New password of %1: ").arg(what));
    // Tests for null and not for empty: null means there was nobody to ask, while an empty answer
    // is still an answer and goes on to the second question.
    if (first.isNull())
        throw Exception(QStringLiteral("No password: give --password-file FILE, or run at a terminal to be asked"));
    const QString again = prompt(QStringLiteral("The same again: "));
    if (again != first)
        throw Exception(QStringLiteral("The two passwords differ; nothing was changed"));
    return first;
}

QString companyList(const QList<int>& companies)
{
    QStringList texts;
    for (int c : companies)
        texts.append(QString::number(c));
    return texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral(", "));
}

int run(const Options& o, QTextStream& out, const PasswordPrompt& prompt)
{
    const QString& command = o.command;
    // Handled before an Administration is opened, since the database to administer does not exist
    // yet. The password is obtained and checked first, so a refused one leaves nothing created.
    if (command == QLatin1String("create")) {
        const QString password = newPassword(o, prompt, QStringLiteral("the role %1").arg(QLatin1String(ErpRole)));
        administration::requireValid(rolePasswordRefusal(password));
        if (o.server.isEmpty()) {
            createFolderDatabase(o.dir, password, DefaultHashIterations);
            out << "Empty ERP database created in " << displayPath(o.dir) << "\n"
                << "  administrator account " << AdministratorName << ", its password in "
                << displayPath(settingsFilePath(o.dir)) << "\n";
        } else {
            createEmptyServerDatabase(o.server, password);
            out << "Empty ERP database created on the server: " << serverAddressForClients(o.server) << "\n";
        }
        return 0;
    }

    const std::unique_ptr<Administration> admin = o.server.isEmpty() ? folderAdministration(o.dir)
                                                                     : serverAdministration(o.server);
    // Upper case is the form in which names are kept, so "ana" addresses the user ANA, also in the
    // comparison under set-password. Commands without a user get an empty text here, because
    // value(0) does not fail on an empty list.
    const QString user = o.arguments.value(0).toUpper();
    if (command == QLatin1String("add-user")) {
        // The codes and the name are checked before the password is asked for, so nobody types one
        // twice for a command that is then refused.
        const QList<int> companies = companyArguments(o.arguments.mid(1));
        administration::requireValid(userNameRefusal(o.arguments.at(0)));
        const QString password = newPassword(o, prompt, user);
        admin->addUser(user, password, companies);
        out << "User " << user << " added; companies " << companyList(administration::distinctCompanies(companies, false))
            << "\n";
    } else if (command == QLatin1String("remove-user")) {
        admin->removeUser(user);
        out << "User " << user << " removed\n";
    } else if (command == QLatin1String("set-password")) {
        // An unknown user is refused before the password is asked for.
        bool known = false;
        for (const UserCompanies& u : admin->users())
            known = known || u.user == user;
        if (!known)
            throw Exception(QStringLiteral("unknown user %1").arg(user));
        admin->setPassword(user, newPassword(o, prompt, user));
        out << "Password of " << user << " changed\n";
    } else if (command == QLatin1String("grant")) {
        const QList<int> companies = companyArguments(o.arguments.mid(1));
        admin->grantCompanies(user, companies);
        out << "Granted to " << user << ": companies " << companyList(administration::distinctCompanies(companies, false))
            << "\n";
    } else if (command == QLatin1String("withdraw")) {
        const QList<int> companies = companyArguments(o.arguments.mid(1));
        admin->withdrawCompanies(user, companies);
        out << "Withdrawn from " << user << ": companies " << companyList(administration::distinctCompanies(companies, false))
            << "\n";
    } else if (command == QLatin1String("set-role-password")) {
        admin->setRolePassword(newPassword(o, prompt, QStringLiteral("the role %1").arg(QLatin1String(ErpRole))));
        out << "Password of the role " << ErpRole << " changed; every user's settings file needs it (role_password=)\n";
    } else if (command == QLatin1String("users")) {
        const QList<UserCompanies> users = admin->users();
        if (users.isEmpty())
            out << "No users\n";
        for (const UserCompanies& u : users)
            out << u.user << ": companies " << companyList(u.companies) << "\n";
    }
    return 0;
}

// The terminal settings a signal handler puts back when the program is stopped at
// the prompt (Ctrl+C, a kill): a terminal left without echo would hide everything the
// user types next in the shell.
int s_promptFd = -1;
// File-scope state because a signal handler receives no object. EchoOff fills it together with
// s_promptFd before it installs the handler, and one prompt at a time can use it.
termios s_promptSaved {};

// Going back to the default action and raising the signal again lets the process die of that
// signal, so its parent sees the true cause. The signal stays blocked while the handler runs, so
// the raised one takes effect when it returns.
void restoreTerminalAndDie(int signal)
{
    ::tcsetattr(s_promptFd, TCSAFLUSH, &s_promptSaved); // async-signal-safe
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Echo off on a terminal for as long as it lives, and back on if a signal ends the
// program meanwhile (SIGINT, SIGTERM, SIGHUP, SIGQUIT; their earlier handlers are
// restored with the echo).
class EchoOff {
public:
    explicit EchoOff(int fd) : m_fd(fd)
    {
        if (::tcgetattr(fd, &m_saved) != 0)
            return;
        // The order matters: the handler reads the saved settings, so they are stored before it is
        // installed, and it is installed before echo goes off, so that no signal finds a silent
        // terminal without a handler.
        s_promptFd = fd;
        s_promptSaved = m_saved;
        struct sigaction action {};
        action.sa_handler = restoreTerminalAndDie;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &action, &m_previous[i]);
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Still echoes the line feed of the Enter key, so that later output starts on a new line
        // although the password is hidden.
        quiet.c_lflag |= ECHONL;
        m_changed = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
        // Echo was not turned off, so the handlers go back at once and the destructor, seeing
        // m_changed false, does nothing.
        if (!m_changed)
            restoreHandlers();
    }
    ~EchoOff()
    {
        if (!m_changed)
            return;
        ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        // Comes after the echo is back: a signal arriving between the two steps still meets the
        // handler that restores the terminal.
        restoreHandlers();
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    // The index of a signal here is also the index of its earlier action in m_previous.
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    void restoreHandlers()
    {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &m_previous[i], nullptr);
    }

    int m_fd;
    termios m_saved {};
    struct sigaction m_previous[std::size(kSignals)] {};
    bool m_changed = false;
};

} // namespace

// Opens the controlling terminal itself, so the question works with standard input and output
// redirected. The result is null when there is no terminal or the input ends before a character is
// typed.
QString terminalPassword(const QString& prompt)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const QByteArray text = prompt.toLocal8Bit();
    QByteArray line;
    bool ended = false;
    {
        // Lives in a block of its own so that its destructor restores the echo before the
        // descriptor is closed below it.
        const EchoOff quiet(fd);
        if (::write(fd, text.constData(), size_t(text.size())) < 0) {
            ::close(fd);
            return {};
        }
        char c = 0;
        for (;;) {
            const ssize_t n = ::read(fd, &c, 1);
            // A read interrupted by a signal has delivered nothing and is simply repeated; the
            // characters already collected stay.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ended = line.isEmpty();
                break;
            }
            if (c == '\n')
                break;
            line += c;
        }
    }
    ::close(fd);
    if (ended)
        return {};
    const QString password = QString::fromUtf8(line);
    // Overwrites the typed bytes, which is possible only after they have been decoded into
    // password.
    line.fill('\0');
    // Keeps null for "no answer": pressing Enter alone gives an empty text that is not null, which
    // newPassword tells apart.
    return password.isNull() ? QStringLiteral("") : password;
}

QString adminUsage()
{
    return QStringLiteral(
        "usage: velka-admin (--db DIR | --server ADDRESS) [--password-file FILE] COMMAND [ARGUMENTS]\n"
        "\n"
        "Administers an ERP database: creates an empty one, adds and removes users, sets passwords,\n"
        "grants and withdraws companies. One change per run; a change that fails leaves the database\n"
        "as it was.\n"
        "\n"
        "Commands:\n"
        "  create                      an empty ERP database (no users, no companies) with\n"
        "                              the role VELKA_USER, whose password is asked for\n"
        "\n"
        "  add-user USER [COMPANY...]  a new user who may see the companies; its password\n"
        "                              is asked for\n"
        "\n"
        "  remove-user USER            removes the user and the companies granted to it\n"
        "\n"
        "  set-password USER           a new password for the user\n"
        "\n"
        "  grant USER COMPANY...       lets the user see the companies (codes of\n"
        "                              VELKA_FIS.EMPRESA)\n"
        "\n"
        "  withdraw USER COMPANY...    withdraws the companies from the user\n"
        "\n"
        "  set-role-password           a new password of the role VELKA_USER (role_password=\n"
        "                              of every user's settings file)\n"
        "\n"
        "  users                       the users and their companies\n"
        "\n"
        "Options:\n"
        "  --db DIR            a database folder; create makes it (it must not exist or be empty)\n"
        "                      and writes the administrator account to its settings file\n"
        "                      DIR/velka.ini; the other commands run as that account (the file must\n"
        "                      be readable by its owner only)\n"
        "  --server ADDRESS    a database on a PostgreSQL server: a libpq address with the\n"
        "                      administering role and the database (\"host=H port=P user=ADMIN\n"
        "                      dbname=NAME\"); the role must be allowed to create roles (and\n"
        "                      databases, for create); its password comes from the libpq password\n"
        "                      file (PGPASSFILE), an address with a password is refused\n"
        "  --password-file FILE  the new password on the first line of FILE, which only its owner\n"
        "                      may read (chmod 600); without it the password is asked at the\n"
        "                      terminal, twice, without echo. Never on the command line.\n"
        "  --help              this text\n"
        "  --version           the program's version\n"
        "\n"
        "User names are Oracle names (a letter, then letters, digits, _ $ #; at most 30), kept in\n"
        "upper case. A user's password has at least 12 characters with letters and digits and\n"
        "does not hold the user's name; the role's password is 12 to 30 letters and digits.\n"
        "\n"
        "Exit status: 0 done, 1 refused or failed (the reason on standard error, nothing changed),\n"
        "2 bad command line.\n");
}

int runAdminCommand(const QStringList& args, QTextStream& out, QTextStream& err, const PasswordPrompt& prompt)
{
    Options o;
    try {
        o = parseArguments(args);
        if (o.help) {
            out << adminUsage();
            return 0;
        }
        // Converts the codes only to check them and drops the result. A bad code thus ends in
        // status 2 before run opens the database; run converts them again for use.
        if (o.command == QLatin1String("add-user") || o.command == QLatin1String("grant")
            || o.command == QLatin1String("withdraw"))
            companyArguments(o.arguments.mid(1));
    } catch (const UsageError& e) {
        err << "velka-admin: " << e.message << "\n(see velka-admin --help)\n";
        return 2;
    }
    try {
        return run(o, out, prompt);
    } catch (const UsageError& e) {
        err << "velka-admin: " << e.message << "\n(see velka-admin --help)\n";
        return 2;
    } catch (const std::exception& e) {
        err << "velka-admin: " << exceptionMessage(e) << "\n";
        return 1;
    }
}

} // namespace velka::erp
