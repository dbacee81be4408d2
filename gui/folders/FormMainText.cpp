// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/FormMainText.h"

#include "language/LanguageManager.h"
#include "language/TranslationTable.h"
#include "language/XMLNode.h"

namespace Folders {

namespace {

const TXMLNode* keyOf(const TLanguage* language, const QString& keyId) {
    if (language == nullptr || language->node() == nullptr) {
        return nullptr;
    }
    // Keys live under the "TFormMain" section; a missing section gives null, just like a missing
    // key.
    const TXMLNode* section = language->node()->byId(QStringLiteral("TFormMain"));
    return section != nullptr ? section->byId(keyId) : nullptr;
}

} // namespace

QString formMainText(const QString& keyId, const QString& fallback) {
    const TLanguageManager* manager = TLanguageManager::instance();
    if (manager == nullptr) {
        return fallback;
    }
    // The current language comes first, then the default; keyOf skips a null language.
    for (const TLanguage* language : {manager->currentLanguage(), manager->defaultLanguage()}) {
        const TXMLNode* key = keyOf(language, keyId);
        // An empty text counts as missing, so the next language or the fallback is used.
        if (key != nullptr && !key->text().isEmpty()) {
            return Language::unescape(key->text());
        }
    }
    return fallback;
}

} // namespace Folders
