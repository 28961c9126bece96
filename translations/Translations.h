#pragma once
// The translation files embedded in the library, as the language dispatcher
// names them. Linking velka_translations embeds them; nothing needs calling.
#include <QStringList>

namespace velka::i18n {

// ":/i18n/velka_es.qm" and ":/i18n/velka_en.qm".
QStringList translationFiles();

} // namespace velka::i18n
