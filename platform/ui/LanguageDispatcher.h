#pragma once
// The language dispatcher: one active user-interface language for the whole
// library. Portuguese texts are the source; choosing another language installs
// the Qt translator compiled for it, and Qt then sends QEvent::LanguageChange to
// every widget, which retranslates its texts. Removing the translator (back to
// Portuguese, or an unknown number) sends the same event.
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

signals:
    void activeLanguageChanged(int language);

private:
    void removeTranslator();

    QList<LanguageInfo> m_languages;
    int m_activeLanguage = 1;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace velka::ui
