#pragma once
// The language dispatcher: one active user-interface language for the whole
// library. Portuguese texts are the source; choosing another language installs
// the Qt translator compiled for it, and Qt then sends QEvent::LanguageChange to
// every widget, which retranslates its texts. Removing the translator (back to
// Portuguese, or an unknown number) sends the same event.
//
// The language also drives what Qt itself shows: the application's default
// locale becomes the language's (pt_BR, es, en: month and day names of the
// calendar, dialogs created from then on) and Qt's own translation of the
// language (qtbase_*.qm from Qt's translations folder: standard buttons, the
// print dialog, ...) is installed beside ours. A number outside the list keeps
// the source texts and the first language's locale.
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

namespace velka::ui {

class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    // Languages 1, 2, 3 with the translation file each one uses (empty: the source texts).
    struct LanguageInfo {
        QString name;
        QString translationFile;
        QLocale locale = QLocale::c();
    };

    explicit LanguageDispatcher(QObject* parent = nullptr);
    ~LanguageDispatcher() override;

    // 1-based; numbers outside the list are accepted and keep the source texts.
    int activeLanguage() const { return m_activeLanguage; }
    void setActiveLanguage(int language);

    int numOfLanguages() const { return static_cast<int>(m_languages.size()); }
    QStringList langNames() const;
    // The name of the active language; empty for a number outside the list.
    QString language() const;

    // Replaces the language list (tests point it at their own translation files).
    void setLanguages(QList<LanguageInfo> languages);
    const QList<LanguageInfo>& languages() const { return m_languages; }

    // True when a translator of this dispatcher is installed in the application.
    bool translatorInstalled() const { return m_translator != nullptr; }
    // True when Qt's own translation for the active language is installed.
    bool qtTranslatorInstalled() const { return m_qtTranslator != nullptr; }
    // The folder Qt's own translations are read from (Qt's translations path unless set).
    void setQtTranslationsPath(const QString& path) { m_qtTranslationsPath = path; }

signals:
    void activeLanguageChanged(int language);

private:
    void removeTranslators();

    QList<LanguageInfo> m_languages;
    int m_activeLanguage = 1;
    QString m_qtTranslationsPath;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

} // namespace velka::ui
