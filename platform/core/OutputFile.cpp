/*
 * Writes a file so that its target name shows either the old content or the complete new one. The
 * constructor resolves the target and opens a temporary in the same folder, write() fills it
 * through a buffer, and commit() syncs, checks and places it under the target name; destruction
 * without commit() discards it. Standard output and non-regular targets such as devices get the
 * bytes directly. Named temporaries are also listed in a fixed table that the signal handler
 * walks. Path helpers carry file names that are not valid UTF-8 through QString and back.
 */
#include "platform/core/OutputFile.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velka {

// --- paths ---

QByteArray toNativePath(const QString& path)
{
    QByteArray out;
    out.reserve(path.size());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = path.at(i).unicode();
        // A pair is converted as one unit; its halves taken alone are not valid characters.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            out += QStringView(path).mid(i, 2).toUtf8();
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // Undoes the escape of fromNativePath: U+DCE9 becomes the single byte 0xE9 again.
            out += static_cast<char>(c - 0xDC00);
        } else {
            out += QStringView(path).mid(i, 1).toUtf8();
        }
    }
    return out;
}

namespace {

// Length of the valid UTF-8 sequence at bytes[i], or 0 when it is not one.
int utf8Length(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes.at(k)); };
    const unsigned char b = at(i);
    if (b < 0x80)
        return 1;
    int len = 0;
    // The narrowed ranges below reject overlong forms (after 0xE0 and 0xF0), surrogates (after
    // 0xED) and code points above U+10FFFF (after 0xF4).
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (i + len > bytes.size())
        return 0;
    if (at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    for (int k = 2; k < len; ++k)
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
    return len;
}

} // namespace

QString fromNativePath(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int len = utf8Length(bytes, i);
        if (len == 0) {
            // An invalid byte becomes a lone low surrogate, 0xE9 giving U+DCE9. Valid UTF-8 cannot
            // produce one, so toNativePath can restore the exact bytes.
            out += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes.at(i))));
            ++i;
        } else {
            out += QString::fromUtf8(bytes.constData() + i, len);
            i += len;
        }
    }
    return out;
}

QStringList nativeArguments(int argc, const char* const* argv)
{
    QStringList args;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i)
        args.append(fromNativePath(QByteArray(argv[i])));
    return args;
}

QString displayPath(const QString& path)
{
    QString out = path;
    // Valid pairs are stepped over; a lone surrogate, such as an escaped byte, becomes the
    // replacement character. The result is for messages and no longer names the file.
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && QChar::isLowSurrogate(out.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// --- temporaries removed on a signal ---

namespace signalcleanup {
namespace {

// One temporary known to the signal handler. The path is a fixed array because the handler may not
// allocate or touch a QByteArray that is being changed. The handler acts on state 2 alone, so it
// does not read a half-copied path.
struct Slot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 in use
    bool folder = false;
    char path[4096] = {};
};
constexpr int kSlots = 8;
Slot g_slots[kSlots];

// Async-signal-safe: removes the files of a folder (one level) and the folder.
void removeFolder(const char* path)
{
    // Reads entries by the raw system call because opendir and readdir may allocate, which is not
    // allowed in a signal handler. Subfolders are not unlinked, and one that remains makes the
    // final rmdir fail and leaves the folder in place.
    const int dfd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            const long n = ::syscall(SYS_getdents64, dfd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (long off = 0; off < n;) {
                // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name
                unsigned short reclen = 0;
                std::memcpy(&reclen, buffer + off + 16, sizeof reclen);
                const char* name = buffer + off + 19;
                if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
                    ::unlinkat(dfd, name, 0);
                // Records vary in length; reclen leads to the next one.
                off += reclen;
            }
        }
        ::close(dfd);
    }
    ::rmdir(path);
}

// Async-signal-safe: "PROGRAM: stopped by SIGTERM; unfinished output files were dropped".
void reportSignal(int sig)
{
    const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "a signal";
    const char* parts[] = {program_invocation_short_name, ": stopped by ", name, "; unfinished output files were dropped\n"};
    for (const char* part : parts) {
        // write() is used because stdio is not async-signal-safe. The result is dropped, since the
        // process is ending anyway.
        const ssize_t written = ::write(STDERR_FILENO, part, std::strlen(part));
        (void)written;
    }
}

// Reports, removes the registered temporaries, then restores the default action and raises the
// signal again, so that the parent process sees a death by that signal and not a normal exit.
extern "C" void onTerminatingSignal(int sig)
{
    reportSignal(sig);
    for (Slot& slot : g_slots) {
        if (slot.state.load() != 2)
            continue;
        if (slot.folder)
            removeFolder(slot.path);
        else
            ::unlink(slot.path);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

// Claims a free slot for a path and returns its index, or -1 when the path is too long or all
// slots are taken. The index goes back to remove() once the temporary is gone or renamed.
int add(const QByteArray& path, bool folder)
{
    if (path.size() >= static_cast<qsizetype>(sizeof(Slot::path)))
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        // The exchange from 0 to 1 lets one thread alone win the slot. State 2 is stored last,
        // after path and folder are complete.
        if (g_slots[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(g_slots[i].path, path.constData(), static_cast<size_t>(path.size()));
            g_slots[i].path[path.size()] = 0;
            g_slots[i].folder = folder;
            g_slots[i].state.store(2);
            return i;
        }
    }
    return -1; // not tracked; the caller still removes it on every path it controls
}

void remove(int slot)
{
    // Accepts the -1 of a failed add(), so callers need not test for it.
    if (slot >= 0 && slot < kSlots)
        g_slots[slot].state.store(0);
}

} // namespace signalcleanup

void OutputFile::installSignalCleanup()
{
    // SIGXFSZ is ignored as well: a write beyond the file size limit then fails with EFBIG and
    // takes the usual error path, where the default action would kill the process.
    struct sigaction action {};
    action.sa_handler = signalcleanup::onTerminatingSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
}

// --- OutputFile ---

namespace {

constexpr qsizetype kBufferSize = 64 * 1024;

QByteArray folderOf(const QByteArray& path)
{
    // The folder is needed for the temporary, because rename and link work only within one file
    // system. "a.txt" gives ".", "/a.txt" gives "/".
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    if (slash == 0)
        return "/";
    return path.left(slash);
}

QByteArray baseName(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// A name ".BASE.XXXXXX" beside path that does not exist yet (not created).
QByteArray hiddenName(const QByteArray& path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, 'x');
    for (char& c : suffix)
        c = letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof letters - 1))];
    return folderOf(path) + "/." + baseName(path) + "." + suffix;
}

// Replaces path, a symbolic link, by the name it finally leads to, following the
// links of a chain one by one; the last name need not exist. Returns 0, or the
// error that stops it (ELOOP for a chain that does not end).
int followLinks(QByteArray& path)
{
    // The hop limit ends a circular chain, such as a -> b -> a.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A missing name is a valid end: the link dangles and the file will be created there.
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n < 0)
            return errno;
        // readlink cuts off silently, so a full buffer may hold a shortened target.
        if (n >= target.size())
            return ENAMETOOLONG;
        target.truncate(n);
        // A relative target counts from the folder of the link, not from the current folder:
        // /d/link -> x gives /d/x.
        path = target.startsWith('/') ? target : folderOf(path) + "/" + target;
    }
    return ELOOP;
}

// Blocks SIGINT, SIGTERM and SIGHUP for its lifetime.
class SignalsHeld {
public:
    // Works on the calling thread's mask and saves the old one, so signals that were already
    // blocked stay blocked afterwards.
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_old;
};

} // namespace

OutputFile::OutputFile(const QString& path) : OutputFile(path, Options{}) {}

// Chooses one of three ways to write: standard output, in place, or a temporary that replaces the
// target. The target itself is not changed here, and each failure throws with the path as the
// caller gave it.
OutputFile::OutputFile(const QString& path, Options options) : m_path(path), m_options(options)
{
    const auto cannotCreate = [this](int error) {
        throw Exception(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                            .arg(displayPath(m_path), systemErrorText(error)));
    };
    if (path.isEmpty())
        cannotCreate(ENOENT);
    if (m_options.allowStandardOutput && path == QLatin1String("-")) {
        m_kind = Kind::StandardOutput;
        m_fd = STDOUT_FILENO;
        return;
    }
    m_target = toNativePath(path);
    struct stat st {};
    if (::lstat(m_target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link keeps pointing where it pointed: the file it names is replaced, or
        // created when it does not exist yet.
        if (const int error = followLinks(m_target))
            cannotCreate(error);
    }
    if (::stat(m_target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            cannotCreate(EISDIR);
        // A device or FIFO has to be written itself, since a rename would put a regular file in
        // its place. O_NOCTTY keeps a terminal from becoming the controlling one.
        if (!S_ISREG(st.st_mode)) {
            m_kind = Kind::InPlace;
            m_fd = ::open(m_target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (m_fd < 0)
                cannotCreate(errno);
            return;
        }
    } else if (errno != ENOENT) {
        cannotCreate(errno);
    }

    const QByteArray folder = folderOf(m_target);
    // An O_TMPFILE file has no name, so the kernel frees it however the process ends, and it needs
    // no cleanup slot. Mode 0600 keeps the content private until place() sets the final mode.
    m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
        if (::access(procPath(m_fd).constData(), F_OK) == 0) {
            m_unnamed = true;
            return;
        }
        ::close(m_fd); // no /proc to link it by: a named temporary instead
        // These errors mean that the file system or kernel has no O_TMPFILE, and the named
        // temporary below takes over. Others, such as a folder without write permission, are
        // final.
        m_fd = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        cannotCreate(errno);
    }
    QByteArray name = folderOf(m_target) + "/." + baseName(m_target) + ".XXXXXX";
    // mkostemp writes the chosen letters into name, which is why the name is stored only
    // afterwards.
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        cannotCreate(errno);
    m_tempName = name;
    m_cleanupSlot = signalcleanup::add(m_tempName, false);
}

OutputFile::~OutputFile()
{
    discard();
}

// A path by which other code can open the temporary while it is being filled; empty for the direct
// kinds and once the file is closed.
QByteArray OutputFile::contentPath() const
{
    if (m_kind != Kind::Replace || m_fd < 0)
        return {};
    return m_unnamed ? procPath(m_fd) : m_tempName;
}

// Does not return. The error code arrives by value, so the close and unlink inside discard()
// cannot alter the reported cause.
void OutputFile::fail(const QString& what, int error)
{
    const QString message = QStringLiteral("%1 \"%2\": %3").arg(what, displayPath(m_path), systemErrorText(error));
    discard();
    throw Exception(message);
}

void OutputFile::write(const char* data, qint64 size)
{
    if (m_done || m_fd < 0)
        throw Exception(QStringLiteral("Erro ao gravar o arquivo \"%1\": arquivo fechado").arg(displayPath(m_path)));
    // With 60000 bytes waiting, 10000 more would pass 65536: the old bytes are written first and
    // the new ones start an empty buffer.
    if (m_buffer.size() + size > kBufferSize) {
        flushBuffer();
        if (size >= kBufferSize) {
            // A large block is wrapped without copying. flushBuffer() writes it and clears the
            // buffer before this call returns, so no reference to the caller's data remains.
            m_buffer = QByteArray::fromRawData(data, static_cast<qsizetype>(size));
            flushBuffer();
            m_written += size;
            return;
        }
    }
    m_buffer.append(data, static_cast<qsizetype>(size));
    m_written += size;
}

void OutputFile::flushBuffer()
{
    const char* p = m_buffer.constData();
    qsizetype left = m_buffer.size();
    // write() may take only part of the data; the loop goes on from where it stopped and retries
    // after an interrupting signal.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Erro ao gravar o arquivo"), errno);
        }
        // No progress and no error would loop forever, so it counts as an I/O error.
        if (n == 0)
            fail(QStringLiteral("Erro ao gravar o arquivo"), EIO);
        p += n;
        left -= n;
    }
    m_buffer.clear();
}

// Finishes the file; it works once, and a second call throws. For a replacing file the order
// matters: flush, sync, size comparison, the caller's check, and the target name last, so a
// failure up to that point leaves the old file untouched.
void OutputFile::commit(const Check& check)
{
    if (m_done)
        throw Exception(QStringLiteral("Erro ao gravar o arquivo \"%1\": arquivo fechado").arg(displayPath(m_path)));
    flushBuffer();
    if (m_kind != Kind::Replace) {
        // A device, a FIFO or a pipe cannot be synced; a regular standard output can.
        if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
            fail(QStringLiteral("Erro ao gravar o arquivo"), errno);
        // Standard output belongs to the process and stays open.
        if (m_kind == Kind::InPlace)
            ::close(m_fd);
        m_fd = -1;
        m_done = true;
        return;
    }
    // Synced before the rename, otherwise a crash could leave the new name on an empty or partial
    // file.
    if (::fsync(m_fd) != 0)
        fail(QStringLiteral("Erro ao gravar o arquivo"), errno);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail(QStringLiteral("Erro ao gravar o arquivo"), errno);
    // Compared only when bytes went through write(); content put in through contentPath() leaves
    // m_written at 0.
    if (m_written > 0 && st.st_size != m_written)
        fail(QStringLiteral("Erro ao gravar o arquivo"), EIO);
    if (check) {
        try {
            // Any exception from the check drops the temporary and reaches the caller unchanged.
            check(m_fd);
        } catch (...) {
            discard();
            throw;
        }
    }
    place();
}

void OutputFile::place()
{
    mode_t mode = 0;
    struct stat existing {};
    const bool exists = ::stat(m_target.constData(), &existing) == 0;
    // The mode comes from the options, else from the file being replaced, else from the umask: 022
    // gives 0644.
    if (m_options.mode)
        mode = *m_options.mode;
    else if (exists)
        mode = existing.st_mode & 07777;
    else {
        // The umask can only be read by setting it, so it is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0)
        fail(QStringLiteral("Erro ao gravar o arquivo"), errno);

    // The hidden name made below is in no cleanup slot, so a signal between link and rename would
    // leave it behind. Signals wait until the function ends, errors included.
    const SignalsHeld held;
    if (m_unnamed) {
        const QByteArray source = procPath(m_fd);
        bool placed = false;
        if (!exists) {
            // AT_SYMLINK_FOLLOW makes linkat follow the /proc entry to the open file itself.
            // EEXIST means that a file appeared since the stat above; it is then replaced by the
            // rename path.
            if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, m_target.constData(), AT_SYMLINK_FOLLOW) == 0)
                placed = true;
            else if (errno != EEXIST)
                fail(QStringLiteral("Não foi possível gravar o arquivo"), errno);
        }
        if (!placed) {
            // A link cannot replace a file: a hidden name first, then rename over the target.
            QByteArray name;
            for (int attempt = 0;; ++attempt) {
                name = hiddenName(m_target);
                if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                    break;
                // A name already taken gets another random suffix, for a limited number of
                // attempts.
                if (errno != EEXIST || attempt > 100)
                    fail(QStringLiteral("Não foi possível gravar o arquivo"), errno);
            }
            if (::rename(name.constData(), m_target.constData()) != 0) {
                // Saved first, because unlink may overwrite errno.
                const int error = errno;
                ::unlink(name.constData());
                fail(QStringLiteral("Não foi possível gravar o arquivo"), error);
            }
        }
    } else {
        if (::rename(m_tempName.constData(), m_target.constData()) != 0)
            fail(QStringLiteral("Não foi possível gravar o arquivo"), errno);
        // Released after the rename, when the temporary name no longer exists; clearing m_tempName
        // also keeps discard() from unlinking it.
        signalcleanup::remove(m_cleanupSlot);
        m_cleanupSlot = -1;
        m_tempName.clear();
    }
    ::close(m_fd);
    m_fd = -1;
    m_done = true;
    // The new name lasts once the folder is on disk too.
    const int dfd = ::open(folderOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is no error: the file is already in place.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// Drops unfinished output and can be called repeatedly; after commit() it does nothing, so the
// destructor may call it freely. Bytes already sent to standard output or a device are not taken
// back.
void OutputFile::discard()
{
    if (m_done)
        return;
    m_done = true;
    m_buffer.clear();
    if (m_kind == Kind::StandardOutput) {
        m_fd = -1;
        return;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // An unnamed temporary vanishes with the close above; a named one has to be unlinked before
    // its slot is released, so that a signal in between still finds it registered.
    if (!m_tempName.isEmpty()) {
        ::unlink(m_tempName.constData());
        signalcleanup::remove(m_cleanupSlot);
        m_cleanupSlot = -1;
        m_tempName.clear();
    }
}

} // namespace velka
