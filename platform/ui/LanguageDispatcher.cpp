/*
 * Switches the interface language by swapping up to two Qt translators, one for the library's own
 * texts and one for Qt's. setActiveLanguage drops the old pair, sets the default locale, loads
 * what the new language has and emits the signal last, so its listeners find the switch complete.
 * Language numbers start at 1 while the list behind them starts at 0. A new list or Qt
 * translations folder takes effect only at the next setActiveLanguage call.
 */
#include "platform/ui/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velka::ui {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent)
    , m_languages{
          {QStringLiteral("Portuguese"), QString(), QLocale(QLocale::Portuguese, QLocale::Brazil)},
          {QStringLiteral("Spanish"), QStringLiteral(":/i18n/velka_es.qm"), QLocale(QLocale::Spanish, QLocale::Spain)},
          {QStringLiteral("English"), QStringLiteral(":/i18n/velka_en.qm"),
           QLocale(QLocale::English, QLocale::UnitedStates)},
      }
    , m_qtTranslationsPath(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
{
}

LanguageDispatcher::~LanguageDispatcher()
{
    removeTranslators();
}

QStringList LanguageDispatcher::langNames() const
{
    QStringList names;
    for (const auto& l : m_languages)
        names << l.name;
    return names;
}

QString LanguageDispatcher::language() const
{
    // setActiveLanguage stores any number unchecked, and a shorter list set later can also leave
    // it past the end, so the range is tested before at() is used.
    if (m_activeLanguage < 1 || m_activeLanguage > numOfLanguages())
        return {};
    return m_languages.at(m_activeLanguage - 1).name;
}

void LanguageDispatcher::setLanguages(QList<LanguageInfo> languages)
{
    m_languages = std::move(languages);
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    // Both members are null after this, so a file that fails to load below leaves
    // translatorInstalled() false instead of reporting the previous language's translator.
    removeTranslators();
    m_activeLanguage = language;

    QString file;
    QLocale locale = m_languages.isEmpty() ? QLocale::c() : m_languages.front().locale;
    if (language >= 1 && language <= numOfLanguages()) {
        file = m_languages.at(language - 1).translationFile;
        locale = m_languages.at(language - 1).locale;
    }
    // The locale first: the windows that retranslate on the change read it.
    QLocale::setDefault(locale);

    // Qt's own texts (standard buttons, dialogs) in the same language; without
    // its file Qt keeps its English texts.
    if (QCoreApplication::instance() && locale.language() != QLocale::C) {
        auto qtTranslator = std::make_unique<QTranslator>();
        if (qtTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), m_qtTranslationsPath)) {
            // Qt keeps only a pointer to the translator; the member takes ownership, and the
            // object must live until removeTranslators withdraws it.
            QCoreApplication::installTranslator(qtTranslator.get());
            m_qtTranslator = std::move(qtTranslator);
        }
    }

    // A missing translation file leaves the source texts: the interface stays usable.
    if (!file.isEmpty() && QCoreApplication::instance()) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(file)) {
            QCoreApplication::installTranslator(translator.get());
            m_translator = std::move(translator);
        }
    }
    emit activeLanguageChanged(language);
}

void LanguageDispatcher::removeTranslators()
{
    for (std::unique_ptr<QTranslator>* translator : {&m_translator, &m_qtTranslator}) {
        if (!*translator)
            continue;
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
}

} // namespace velka::ui
