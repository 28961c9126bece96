#pragma once
// The localizer: built-in texts of the library's own controls (a grid's empty
// text, a date editor's buttons, ...) taken from a translation file instead of
// the texts compiled into the controls.
//
// Translation file format (INI, UTF-8, read with QSettings):
//
//   [Language0]
//   Name=Portuguese
//   DateEditToday=Hoje
//   GridNoData=<Sem dados>
//
//   [Language1]
//   Name=Spanish
//   DateEditToday=Hoy
//
// Languages are the sections Language0, Language1, ... numbered from 0 without
// gaps; the first missing number ends the list. Each section has the language's
// Name and one key per text identifier; an identifier a language leaves out
// keeps the control's built-in text. Controls ask through localizedText().
#include "platform/core/Exceptions.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace velka::ui {

// A translation file that cannot be read or parsed, or a language it does not define.
class ELocalizerError : public velka::Exception {
public:
    using velka::Exception::Exception;
    const char* className() const noexcept override { return "ELocalizerError"; }
};

class Localizer : public QObject {
    Q_OBJECT
public:
    explicit Localizer(QObject* parent = nullptr);
    ~Localizer() override;

    // Reads every language of the file. Throws ELocalizerError when the file cannot
    // be read or holds no language; the previously loaded texts are then kept.
    void loadFromFile(const QString& path);

    int languageCount() const { return static_cast<int>(m_languages.size()); }
    QString languageName(int index) const;

    // Selects the language by its 0-based number; throws ELocalizerError when the file has none such.
    void setLanguageIndex(int index);
    int languageIndex() const { return m_languageIndex; }

    // An active localizer answers localizedText() for the whole library.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The text for an identifier in the selected language, or builtIn when it has none.
    QString text(const QString& id, const QString& builtIn) const;

    // The active localizer, or nullptr.
    static const Localizer* current();

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };
    QList<Language> m_languages;
    int m_languageIndex = -1;
    bool m_active = false;
};

// The text a control shows for an identifier: the active localizer's, else builtIn.
QString localizedText(const QString& id, const QString& builtIn);

} // namespace velka::ui
