// The language dispatcher installs the translator of the chosen language and
// windows hear about it through QEvent::LanguageChange.
#include "platform/ui/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using velka::ui::LanguageDispatcher;

// A window that retranslates its caption on a language change, as the library's windows do.
class ProbeWindow : public QWidget {
public:
    ProbeWindow() { retranslate(); }
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++changes;
            retranslate();
        }
        QWidget::changeEvent(event);
    }

private:
    void retranslate() { setWindowTitle(QCoreApplication::translate("Probe", "Fornecedor")); }
};

LanguageDispatcher::LanguageInfo language(const char* name, const char* file)
{
    return {QString::fromLatin1(name), QString::fromLatin1(file)};
}

TEST(LanguageDispatcher, StartsInPortugueseWithThreeLanguages)
{
    LanguageDispatcher dispatcher;
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(dispatcher.language(), QStringLiteral("Portuguese"));
    EXPECT_EQ(dispatcher.langNames(),
              (QStringList{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}));
    EXPECT_FALSE(dispatcher.translatorInstalled());
}

TEST(LanguageDispatcher, SwitchingRetranslatesOpenWindows)
{
    LanguageDispatcher dispatcher;
    dispatcher.setLanguages({language("Portuguese", ""), language("Spanish", ":/probe-i18n/probe_es.qm"),
                             language("English", ":/probe-i18n/probe_en.qm")});
    ProbeWindow window;
    ASSERT_EQ(window.windowTitle(), QStringLiteral("Fornecedor"));

    const struct {
        int language;
        const char* title;
    } steps[] = {{3, "Supplier"}, {2, "Proveedor"}, {1, "Fornecedor"}, {3, "Supplier"}, {7, "Fornecedor"}};
    for (const auto& step : steps) {
        const int before = window.changes;
        dispatcher.setActiveLanguage(step.language);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window.windowTitle(), QString::fromLatin1(step.title)) << "language " << step.language;
        EXPECT_GT(window.changes, before) << "language " << step.language;
        EXPECT_EQ(dispatcher.activeLanguage(), step.language);
    }
    // A number outside the list is kept as given, with the source texts.
    EXPECT_EQ(dispatcher.language(), QString());
    EXPECT_FALSE(dispatcher.translatorInstalled());
}

TEST(LanguageDispatcher, MissingTranslationFileKeepsTheSourceTexts)
{
    LanguageDispatcher dispatcher;
    dispatcher.setLanguages({language("Portuguese", ""), language("Spanish", ":/probe-i18n/missing.qm"),
                             language("English", ":/probe-i18n/probe_en.qm")});
    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(dispatcher.activeLanguage(), 2);
    EXPECT_FALSE(dispatcher.translatorInstalled());
    EXPECT_EQ(QCoreApplication::translate("Probe", "Fornecedor"), QStringLiteral("Fornecedor"));
}

TEST(LanguageDispatcher, DestroyingTheDispatcherRemovesItsTranslator)
{
    {
        LanguageDispatcher dispatcher;
        dispatcher.setLanguages({language("Portuguese", ""), language("Spanish", ":/probe-i18n/probe_es.qm")});
        dispatcher.setActiveLanguage(2);
        ASSERT_EQ(QCoreApplication::translate("Probe", "Fornecedor"), QStringLiteral("Proveedor"));
    }
    EXPECT_EQ(QCoreApplication::translate("Probe", "Fornecedor"), QStringLiteral("Fornecedor"));
}

} // namespace
