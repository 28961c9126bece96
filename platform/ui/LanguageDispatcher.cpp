#include "platform/ui/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QTranslator>

namespace velka::ui {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent)
    , m_languages{
          {QStringLiteral("Portuguese"), QString()},
          {QStringLiteral("Spanish"), QStringLiteral(":/i18n/velka_es.qm")},
          {QStringLiteral("English"), QStringLiteral(":/i18n/velka_en.qm")},
      }
{
}

LanguageDispatcher::~LanguageDispatcher()
{
    removeTranslator();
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
    removeTranslator();
    m_activeLanguage = language;

    QString file;
    if (language >= 1 && language <= numOfLanguages())
        file = m_languages.at(language - 1).translationFile;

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

void LanguageDispatcher::removeTranslator()
{
    if (!m_translator)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

} // namespace velka::ui
