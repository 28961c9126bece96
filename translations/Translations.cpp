/*
 * Builds a new list of fixed resource paths per call, without checking they exist.
 */
#include "translations/Translations.h"

namespace velka::i18n {

QStringList translationFiles()
{
    return {QStringLiteral(":/i18n/velka_es.qm"), QStringLiteral(":/i18n/velka_en.qm")};
}

} // namespace velka::i18n
