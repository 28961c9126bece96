// The language dispatcher installs the translator of the chosen language and
// windows hear about it through QEvent::LanguageChange.
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using velka::ui::LanguageDispatcher;

// A window that retranslates its caption on a language change, as the library's windows do.
class ProbeWindow : public QWidget {
public:
    // The caption is set here as well because no language change is sent on construction, and the
    // tests read the title before the first switch.
    ProbeWindow() { retranslate(); }
    // Counts the LanguageChange events that reached this window, so a test can tell that the event
    // arrived even when it does not look at the title.
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        // Other changes, such as fonts, activation or the window title, arrive through this same
        // handler. Without the type check they would be counted too, and retranslate() would react
        // to the title change it causes itself.
        if (event->type() == QEvent::LanguageChange) {
            ++changes;
            retranslate();
        }
        QWidget::changeEvent(event);
    }

private:
    // With no translator that knows this text, translate() returns the source string, so the
    // Portuguese caption needs no translation file.
    void retranslate() { setWindowTitle(QCoreApplication::translate("Probe", "Fornecedor")); }
};

LanguageDispatcher::LanguageInfo language(const char* name, const char* file)
{
    return {QString::fromLatin1(name), QString::fromLatin1(file)};
}

TEST(LanguageDispatcher, StartsInPortugueseWithThreeLanguages)
{
    LanguageDispatcher dispatcher;
    // Languages are numbered from 1 in list order, so 1 is the first name, Portuguese.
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
    // Created while language 1 is active, so it starts with the source text and each later caption
    // must come from an event.
    ProbeWindow window;
    ASSERT_EQ(window.windowTitle(), QStringLiteral("Fornecedor"));

    // The order covers different transitions: 1 to 3 installs a translator, 3 to 2 replaces one
    // with another, 2 to 1 returns to the source texts, and 3 to 7 leaves the list of three while
    // a translation is in force.
    const struct {
        int language;
        const char* title;
    } steps[] = {{3, "Supplier"}, {2, "Proveedor"}, {1, "Fornecedor"}, {3, "Supplier"}, {7, "Fornecedor"}};
    for (const auto& step : steps) {
        const int before = window.changes;
        dispatcher.setActiveLanguage(step.language);
        // QApplication posts the LanguageChange event to top-level windows instead of delivering
        // it at once. No event loop runs here, so without this call the title would still be the
        // old one.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window.windowTitle(), QString::fromLatin1(step.title)) << "language " << step.language;
        // Only growth is required, since one switch may remove a translator and install another,
        // and the number of events that reach the window is not fixed.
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
    // The number is accepted although nothing could be loaded, so activeLanguage() alone does not
    // tell whether a translation is in force.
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
        // Proves that the translation was in force. Without it the check after the scope would
        // also pass if nothing had ever been installed.
        ASSERT_EQ(QCoreApplication::translate("Probe", "Fornecedor"), QStringLiteral("Proveedor"));
    }
    EXPECT_EQ(QCoreApplication::translate("Probe", "Fornecedor"), QStringLiteral("Fornecedor"));
}

// The texts of the box a question shows, read while it is open, and its title.
struct ShownBox {
    QString title;
    QStringList buttons;
};
ShownBox showQuestion()
{
    ShownBox shown;
    // Queued before the box opens because show() blocks until it is closed; the callback runs
    // inside the box's own event loop. Capturing by reference works since this function is still
    // waiting then.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        shown.title = box->windowTitle();
        for (QAbstractButton* button : box->buttons())
            shown.buttons << button->text();
        // Button order depends on the platform's style, so the texts are sorted. The expected
        // lists below are in sorted order too, such as "&No" before "&Yes".
        shown.buttons.sort();
        box->reject();
    });
    velka::ui::MessageBoxes::show({QString(), QStringLiteral("Deseja visualizar a planilha?"),
                                   velka::ui::MsgIcon::Question, velka::ui::MsgButtons::YesNo});
    return shown;
}

TEST(LanguageDispatcher, QtsOwnTextsAndTheLocaleFollowTheLanguage)
{
    // A default-constructed QLocale copies the process-wide default, which the dispatcher changes.
    // It is put back at the end, after the dispatcher is gone, so later tests see the former
    // locale.
    const QLocale saved;
    const QString savedName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velka ERP"));
    {
        LanguageDispatcher dispatcher;
        // A new dispatcher already stands at language 1, so the steps begin with 2; the later step
        // to 1 is then a real change.
        const struct {
            int language;
            const char* locale;
            const char* cancel;
            QStringList yesNo;
            const char* december;
        } steps[] = {
            {2, "es_ES", "Cancelar", {"&No", "&S\u00ed"}, "diciembre"},
            {1, "pt_BR", "Cancelar", {"&N\u00e3o", "&Sim"}, "dezembro"},
            {3, "en_US", "Cancel", {"&No", "&Yes"}, "December"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.language);
            dispatcher.setActiveLanguage(step.language);
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(QLocale().name(), QString::fromLatin1(step.locale));
            EXPECT_EQ(QLocale().standaloneMonthName(12), QString::fromUtf8(step.december));
            EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromLatin1(step.cancel));
            // Qt's built-in texts are English, so for language 3 the test does not insist on a
            // translator.
            if (step.language != 3) {
                EXPECT_TRUE(dispatcher.qtTranslatorInstalled());
            }
            const ShownBox box = showQuestion();
            EXPECT_EQ(box.title, QStringLiteral("Velka ERP"));
            EXPECT_EQ(box.buttons, step.yesNo);
        }
    }
    QLocale::setDefault(saved);
    QGuiApplication::setApplicationDisplayName(savedName);
}

} // namespace
