// The output-file component by itself: names as bytes, what replaces what,
// and what an unfinished or refused output leaves (nothing).
#include "platform/core/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using velka::OutputFile;

// Lists hidden and system entries too, which QDir otherwise leaves out, so a comparison with an
// exact list also catches a temporary file left beside the target.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// never compares equal to an empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // ASSERT_TRUE leaves only this helper, which must therefore return void; the calling test runs
    // on after the failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Follows links and drops the file type bits: a regular file with rw-r----- gives 0640. The mask
// 07777 keeps the setuid, setgid and sticky bits.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Gives a null string when the action throws nothing, so a check that the message contains some
// text also fails when the expected refusal does not happen. Exceptions of other types pass
// through.
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const velka::Exception& e) {
        return e.message();
    }
    return {};
}

TEST(OutputFile, NamesRoundTripAsTheirBytes)
{
    // A \x escape swallows every hex digit after it, so a name added here must not continue with
    // 0-9 or a-f right after an escape.
    const QByteArray names[] = {
        "plain.csv",
        "relat\xc3\xb3rio.pdf",            // UTF-8
        "r\xff\xfe.csv",                   // not UTF-8
        "\xc3",                            // a sequence cut short
        "\xc0\xaf overlong",               // an overlong form
        "\xed\xa0\x80 surrogate",          // an encoded surrogate
        "\xf0\x9f\x93\x84 emoji \xf4\x90\x80\x80", // four bytes, then beyond U+10FFFF
    };
    for (const QByteArray& name : names) {
        const QString path = velka::fromNativePath(name);
        EXPECT_EQ(velka::toNativePath(path), name) << name.toHex().toStdString();
        // Decoding replaces invalid bytes with U+FFFD, so only valid UTF-8 survives this round
        // trip and reaches the inner check.
        if (QString::fromUtf8(name).toUtf8() == name) {
            EXPECT_EQ(path, QString::fromUtf8(name)) << "valid UTF-8 reads as itself";
        }
    }
    // Both names are invalid UTF-8 with the same two bytes swapped; plain decoding would turn each
    // into the same replacement characters and merge two different files.
    EXPECT_NE(velka::fromNativePath("r\xff\xfe"), velka::fromNativePath("r\xfe\xff"));
}

TEST(OutputFile, CommitReplacesTheTargetKeepingItsModeAndLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("r.txt"));
    writeFile(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));

    {
        // The output is opened through the link, while the checks below look at the file behind
        // it: its content, its mode 0640 and the link itself must all survive the replacement.
        OutputFile out(link);
        EXPECT_EQ(out.kind(), OutputFile::Kind::Replace);
        out.write("new content");
        EXPECT_EQ(contents(target), "old") << "nothing changes before commit";
        out.commit();
    }
    EXPECT_EQ(contents(target), "new content");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target) << "the link still points at the file";
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("link.txt"), QStringLiteral("r.txt")}));

    const QString fresh = dir.filePath(QStringLiteral("fresh.txt"));
    OutputFile secret(fresh, {.allowStandardOutput = false, .mode = 0600});
    secret.write(QByteArray(200000, 'x')); // more than the buffer
    secret.commit();
    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(contents(fresh).size(), 200000);
}

// A link whose file does not exist yet keeps being a link: the file it names is
// created, through a chain of links and relative ones alike.
TEST(OutputFile, DanglingLinkNamesTheFileCreated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QByteArray root = QFile::encodeName(dir.path());
    const struct {
        const char* name;
        std::vector<std::pair<QByteArray, QByteArray>> links; // link -> what it holds, first the one written to
        const char* created;
    } cases[] = {
        {"absolute", {{"a.csv", root + "/sub/a-target.csv"}}, "sub/a-target.csv"},
        {"relative", {{"sub/b.csv", "b-target.csv"}}, "sub/b-target.csv"},
        {"relative upwards", {{"sub/c.csv", "../c-target.csv"}}, "c-target.csv"},
        {"chain", {{"d.csv", "sub/d-middle.csv"}, {"sub/d-middle.csv", "d-target.csv"}}, "sub/d-target.csv"},
    };
    // All cases share one directory, so each uses names of its own; a file created by an earlier
    // case would leave a later link no longer dangling.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A relative link counts from the directory that holds it, not from the current one:
        // sub/d-middle.csv holding d-target.csv leads to sub/d-target.csv.
        for (const auto& [link, holds] : c.links)
            ASSERT_EQ(::symlink(holds.constData(), (root + "/" + link).constData()), 0);
        const QString written = dir.filePath(QString::fromUtf8(c.links.front().first));
        OutputFile out(written);
        out.write("rows\n");
        out.commit();
        EXPECT_TRUE(QFileInfo(written).isSymLink()) << "still a link";
        EXPECT_EQ(contents(dir.filePath(QString::fromLatin1(c.created))), "rows\n");
        EXPECT_EQ(contents(written), "rows\n");
    }

    // A loop of links is refused, and nothing is created.
    ASSERT_EQ(::symlink("loop2", (root + "/loop1").constData()), 0);
    ASSERT_EQ(::symlink("loop1", (root + "/loop2").constData()), 0);
    // The object is built inside the action because the constructor itself has to refuse the loop,
    // before anything is written.
    EXPECT_TRUE(messageOf([&] { OutputFile out(dir.filePath(QStringLiteral("loop1"))); }).contains(QLatin1String("symbolic links")));
}

TEST(OutputFile, UnfinishedOrRefusedOutputLeavesNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("r.txt"));
    writeFile(target, "earlier");
    {
        OutputFile out(target);
        out.write("half");
    } // dropped
    {
        OutputFile out(target);
        out.write("refused");
        // The callable given to commit runs before the target is replaced; its exception comes out
        // of commit unchanged and the earlier content stays.
        EXPECT_EQ(messageOf([&] { out.commit([](int) { throw velka::Exception(QStringLiteral("bad content")); }); }),
                  QStringLiteral("bad content"));
    }
    EXPECT_EQ(contents(target), "earlier");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("r.txt")});

    const QString missing = messageOf([&] { OutputFile out(dir.filePath(QStringLiteral("no/r.txt"))); });
    EXPECT_TRUE(missing.contains(QStringLiteral("No such file or directory"))) << missing.toStdString();
    const QString folder = messageOf([&] { OutputFile out(dir.path()); });
    EXPECT_TRUE(folder.contains(QStringLiteral("Is a directory"))) << folder.toStdString();
}

TEST(OutputFile, DevicesAreWrittenInPlaceAndStandardOutputOnlyWhenAllowed)
{
    {
        OutputFile sink(QStringLiteral("/dev/null"));
        EXPECT_EQ(sink.kind(), OutputFile::Kind::InPlace);
        sink.write("anything");
        sink.commit();
    }
    // On Linux every write to /dev/full fails for lack of space. A single byte may wait in a
    // buffer until commit, so write and commit both belong to the action.
    const QString full = messageOf([] {
        OutputFile out(QStringLiteral("/dev/full"));
        out.write("x");
        out.commit();
    });
    EXPECT_TRUE(full.contains(QStringLiteral("No space left on device"))) << full.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    // The failed output must leave the device node itself in place, neither removed nor replaced
    // by a regular file.
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    EXPECT_EQ(OutputFile(QStringLiteral("-"), {.allowStandardOutput = true, .mode = std::nullopt}).kind(),
              OutputFile::Kind::StandardOutput);
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    // The current directory belongs to the whole process; it is changed so that the relative name
    // "-" lands in the temporary directory, and put back before the entries are checked.
    QDir::setCurrent(dir.path());
    {
        OutputFile named(QStringLiteral("-")); // a file called "-" where standard output is not allowed
        EXPECT_EQ(named.kind(), OutputFile::Kind::Replace);
        named.write("x");
        named.commit();
    }
    QDir::setCurrent(cwd);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("-")});
}

} // namespace
