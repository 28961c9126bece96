/*
 * Loads texts per language from an INI file and answers lookups by identifier, falling back to the
 * caller's built-in text. One shared pointer names the current localizer; setActive and the
 * destructor maintain it, and localizedText asks through it. Texts from the file appear only once
 * a file is loaded, a language index is chosen and the localizer is active, because loading alone
 * selects no language.
 */
#include "platform/ui/Localizer.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace velka::ui {

namespace {
const Localizer*& activeLocalizer()
{
    static const Localizer* active = nullptr;
    return active;
}

constexpr QLatin1StringView kNameKey("Name");
} // namespace

Localizer::Localizer(QObject* parent)
    : QObject(parent)
{
}

Localizer::~Localizer()
{
    // The pointer is cleared only when it names this object, so destroying one localizer leaves
    // another that has become current in place.
    if (activeLocalizer() == this)
        activeLocalizer() = nullptr;
}

void Localizer::loadFromFile(const QString& path)
{
    // QSettings reads what it can and stays silent about an unreadable file, so
    // the file is opened here first to report that case by name.
    QFile probe(path);
    if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly))
        throw ELocalizerError(QStringLiteral("Não foi possível ler o arquivo de tradução %1.").arg(path));
    probe.close();

    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw ELocalizerError(QStringLiteral("O arquivo de tradução %1 não está no formato INI.").arg(path));

    QList<Language> languages;
    const QStringList groups = ini.childGroups();
    // Counts up until a number is missing: with sections Language0, Language1 and Language3 the
    // list gets two languages and Language3 is never read.
    for (int i = 0;; ++i) {
        const QString group = QStringLiteral("Language%1").arg(i);
        if (!groups.contains(group))
            break;
        ini.beginGroup(group);
        Language language;
        language.name = ini.value(kNameKey).toString();
        for (const QString& key : ini.childKeys()) {
            if (key != kNameKey)
                language.texts.insert(key, ini.value(key).toString());
        }
        ini.endGroup();
        languages.append(std::move(language));
    }
    if (languages.isEmpty())
        throw ELocalizerError(QStringLiteral("O arquivo de tradução %1 não define nenhum idioma.").arg(path));

    m_languages = std::move(languages);
    // A selection survives a reload by number, not by name. With index 2 selected, a file of two
    // languages resets it to -1, which means built-in texts; index 1 would stay.
    if (m_languageIndex >= languageCount())
        m_languageIndex = -1;
}

QString Localizer::languageName(int index) const
{
    return index >= 0 && index < languageCount() ? m_languages.at(index).name : QString();
}

void Localizer::setLanguageIndex(int index)
{
    if (index < 0 || index >= languageCount())
        throw ELocalizerError(QStringLiteral("O arquivo de tradução não define o idioma número %1.").arg(index));
    m_languageIndex = index;
}

void Localizer::setActive(bool active)
{
    m_active = active;
    if (active)
        activeLocalizer() = this;
    else if (activeLocalizer() == this)
        activeLocalizer() = nullptr;
}

QString Localizer::text(const QString& id, const QString& builtIn) const
{
    // A non-negative index is always inside the list, since setLanguageIndex checks it and
    // loadFromFile resets one that no longer fits; at() below relies on that.
    if (!m_active || m_languageIndex < 0)
        return builtIn;
    const auto& texts = m_languages.at(m_languageIndex).texts;
    const auto it = texts.constFind(id);
    // An identifier present with an empty value gives an empty text; only an absent one falls back
    // to builtIn.
    return it == texts.constEnd() ? builtIn : it.value();
}

const Localizer* Localizer::current()
{
    return activeLocalizer();
}

QString localizedText(const QString& id, const QString& builtIn)
{
    const Localizer* l = Localizer::current();
    return l ? l->text(id, builtIn) : builtIn;
}

} // namespace velka::ui
