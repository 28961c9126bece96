#pragma once
// Output files that never lose what was there and are never left half written.
//
// An OutputFile is opened on a target path before the content is produced:
//  - a regular file (or no file yet): the content goes to a temporary file in
//    the target's folder (on Linux an unnamed O_TMPFILE, so a process that is
//    killed leaves nothing behind; a hidden named ".NAME.XXXXXX" only where the
//    file system lacks it). commit() flushes, syncs and checks it and only then
//    puts it in place of the target (link or rename). Until then the earlier
//    file stays as it was; destroying an uncommitted OutputFile removes the
//    temporary. A symbolic link as target stays a link: the file it names is
//    replaced. The new file gets the earlier file's mode (or Options::mode).
//  - an existing file that is not a regular file (a character device, a FIFO,
//    a socket): written in place, never removed nor replaced; every write error
//    is reported.
//  - "-" (only where the caller allows it): standard output.
//
// Paths are QStrings whose bytes reach the system unchanged: fromNativePath()
// keeps each byte of a name that is not UTF-8 as a code point of its own, and
// toNativePath() gives the same bytes back (see below).
//
// Every failure throws velka::Exception with a message that names the file and
// the system's reason (errno text).
#include "platform/core/CoreExport.h"
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <optional>

namespace velka {

// The bytes of a path for the system: UTF-8, except that the code points
// U+DC80..U+DCFF (lone surrogates, which no valid name holds) stand for the
// single bytes 0x80..0xFF of a name that is not UTF-8.
VELKA_CORE_EXPORT QByteArray toNativePath(const QString& path);
// The inverse of toNativePath(): valid UTF-8 is decoded, every other byte is
// kept as U+DC00 + byte. fromNativePath(toNativePath(p)) == p for such paths.
VELKA_CORE_EXPORT QString fromNativePath(const QByteArray& bytes);
// A program's arguments after its name, each as fromNativePath() reads it, so a file
// or folder name that is not UTF-8 keeps its bytes.
VELKA_CORE_EXPORT QStringList nativeArguments(int argc, const char* const* argv);
// The path as a user reads it in a message (bytes that are not UTF-8 shown as U+FFFD).
VELKA_CORE_EXPORT QString displayPath(const QString& path);

// The system's text for an errno value.
VELKA_CORE_EXPORT QString systemErrorText(int error);

class VELKA_CORE_EXPORT OutputFile {
public:
    enum class Kind { Replace, InPlace, StandardOutput };

    struct Options {
        bool allowStandardOutput = false; // "-" is standard output
        // Mode of the finished file. Default: an existing target's own mode,
        // else 0666 less the process's umask.
        std::optional<mode_t> mode;
    };

    // Opens the output for path (see above); throws velka::Exception when the
    // target cannot be written (missing folder, a folder as target, no permission).
    explicit OutputFile(const QString& path);
    OutputFile(const QString& path, Options options);
    // Removes the temporary of an uncommitted output; the target is untouched.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& path() const { return m_path; }
    Kind kind() const { return m_kind; }
    // The descriptor being written (the temporary, the device, or 1).
    int fd() const { return m_fd; }
    // A name by which a library that opens files itself reaches the content
    // being written (the temporary); empty for in-place and standard output,
    // where such a library needs a scratch file of its own.
    QByteArray contentPath() const;

    // Buffered writing; throws on failure (errno text), e.g. a full disk or a file size limit.
    void write(const char* data, qint64 size);
    void write(const QByteArray& data) { write(data.constData(), data.size()); }
    // Bytes handed to write() so far.
    qint64 written() const { return m_written; }

    // A check run on the finished content before it replaces the target; it
    // reads the descriptor and throws to refuse the content.
    using Check = std::function<void(int fd)>;
    // Writes out the buffer, syncs, checks (when the content was written
    // through write(), also that the file holds every byte) and puts the file in
    // place. SIGINT, SIGTERM and SIGHUP wait until the file is in place. Throws
    // on failure; the output is then discarded and the target untouched.
    void commit(const Check& check = {});
    // Drops the output now (the temporary is removed); nothing happens to the target.
    void discard();

    // Signal handling for programs (not for a library inside a host): SIGINT,
    // SIGTERM and SIGHUP remove every named temporary of this process and end
    // it with that signal; SIGXFSZ is ignored so a file size limit is reported
    // as a write error ("File too large"). Call once, early in main().
    static void installSignalCleanup();

private:
    void flushBuffer();
    void place();
    [[noreturn]] void fail(const QString& what, int error);

    QString m_path;
    QByteArray m_target; // native bytes of the file to replace (links resolved)
    Options m_options;
    Kind m_kind = Kind::Replace;
    int m_fd = -1;
    bool m_unnamed = false;  // O_TMPFILE
    QByteArray m_tempName;   // named temporary (fallback)
    int m_cleanupSlot = -1;
    QByteArray m_buffer;
    qint64 m_written = 0;
    bool m_done = false;
};

// Registry of paths that SIGINT, SIGTERM and SIGHUP remove before the process
// ends (a named temporary file, or a temporary folder with the files in it).
// At most a few at a time; register() returns a slot for unregister().
namespace signalcleanup {
VELKA_CORE_EXPORT int add(const QByteArray& path, bool folder);
VELKA_CORE_EXPORT void remove(int slot);
} // namespace signalcleanup

} // namespace velka
