// The localizer's translation file: languages by number, texts by identifier.
#include "platform/ui/Localizer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using velka::ui::ELocalizerError;
using velka::ui::Localizer;
using velka::ui::localizedText;

// Returns the path so that calls can be nested in loadFromFile(). The file object is destroyed on
// return, which flushes and closes it before the localizer reads it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Language1 leaves out DateEditToday on purpose, to exercise the fallback. The name is spelled as
// UTF-8 bytes, so reading it back as "Español" also checks the decoding.
const QByteArray kTwoLanguages = "[Language0]\nName=Portuguese\nGridNoData=<Sem dados>\nDateEditToday=Hoje\n"
                                 "[Language1]\nName=Espa\xC3\xB1ol\nGridNoData=<Sin datos>\n";

TEST(Localizer, ActiveLanguageAnswersTheLibraryAndFallsBackToBuiltIn)
{
    QTemporaryDir dir;
    Localizer localizer;
    localizer.loadFromFile(writeFile(dir, QStringLiteral("t.ini"), kTwoLanguages));
    ASSERT_EQ(localizer.languageCount(), 2);
    EXPECT_EQ(localizer.languageName(1), QStringLiteral("Español"));

    // Loaded but inactive: the controls keep their own texts.
    EXPECT_EQ(localizedText(QStringLiteral("GridNoData"), QStringLiteral("<No data>")), QStringLiteral("<No data>"));

    // Indexes count from 0 and match the section number, so 1 selects [Language1]. Choosing the
    // language is not enough: the texts are answered only once setActive(true) is called.
    localizer.setLanguageIndex(1);
    localizer.setActive(true);
    EXPECT_EQ(localizedText(QStringLiteral("GridNoData"), QStringLiteral("<No data>")), QStringLiteral("<Sin datos>"));
    // An identifier the language leaves out keeps the built-in text, even when another language has it.
    EXPECT_EQ(localizedText(QStringLiteral("DateEditToday"), QStringLiteral("Today")), QStringLiteral("Today"));
}

TEST(Localizer, DestroyedLocalizerNoLongerAnswers)
{
    QTemporaryDir dir;
    {
        // The inner scope destroys the localizer while it is still active, so the checks after it
        // cover the destructor and not a call to setActive(false).
        Localizer localizer;
        localizer.loadFromFile(writeFile(dir, QStringLiteral("t.ini"), kTwoLanguages));
        localizer.setLanguageIndex(0);
        localizer.setActive(true);
        ASSERT_EQ(localizedText(QStringLiteral("DateEditToday"), QStringLiteral("Today")), QStringLiteral("Hoje"));
    }
    EXPECT_EQ(Localizer::current(), nullptr);
    EXPECT_EQ(localizedText(QStringLiteral("DateEditToday"), QStringLiteral("Today")), QStringLiteral("Today"));
}

TEST(Localizer, FilesThatCannotServeAreRefusedAndTheLoadedTextsKept)
{
    QTemporaryDir dir;
    Localizer localizer;
    localizer.loadFromFile(writeFile(dir, QStringLiteral("good.ini"), kTwoLanguages));

    // A folder with the name of a translation file: the path exists, but it cannot be read as a
    // file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.ini"));
    const QString bad[] = {
        dir.filePath(QStringLiteral("missing.ini")),
        dir.filePath(QStringLiteral("folder.ini")),                                   // not a readable file
        writeFile(dir, QStringLiteral("empty.ini"), QByteArray()),                    // no language
        writeFile(dir, QStringLiteral("gap.ini"), "[Language1]\nName=Spanish\n"),     // numbering starts at 1
    };
    for (const QString& path : bad) {
        EXPECT_THROW(localizer.loadFromFile(path), ELocalizerError) << path.toStdString();
        // The two languages of good.ini must survive each refusal, so a failed load may not clear
        // the old texts first.
        EXPECT_EQ(localizer.languageCount(), 2) << path.toStdString();
    }

    // A successful load replaces the former languages. With one section left, 0 is the only valid
    // index, and 1, which the first file had, is now refused.
    localizer.loadFromFile(writeFile(dir, QStringLiteral("one.ini"), "[Language0]\nName=Portuguese\n"));
    EXPECT_THROW(localizer.setLanguageIndex(1), ELocalizerError);
}

} // namespace
