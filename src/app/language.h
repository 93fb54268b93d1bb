#pragma once
// The window's language. Its texts are written in Traditional Chinese, which it shows whatever
// the system's locale; English comes from the embedded translation (translations/*.ts). Qt's
// own texts (dialog buttons) follow, from the translations installed with Qt.
#include <QString>
#include <optional>

namespace kestrome {

enum class Language { TraditionalChinese, English };

// "zh_TW" or "en", as `kestrome --lang` and the settings name them; nothing for another word.
std::optional<Language> LanguageNamed(const QString& code);
QString LanguageCode(Language language);

// The language chosen on the About page in an earlier run; Traditional Chinese when none was
// chosen or the program keeps no settings.
Language SavedLanguage();
void SaveLanguage(Language language);

// Replaces the application's translations with those of `language`; widgets made afterwards
// show it. False when a translation could not be loaded (the texts then stay as written).
bool InstallLanguage(Language language);

}  // namespace kestrome
