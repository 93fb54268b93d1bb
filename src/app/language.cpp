/*
 * Reads and writes the window's language in the settings and swaps the application's translators
 * to match it. A language travels as one of two codes, which LanguageNamed and LanguageCode
 * convert for both the command line and the settings. InstallLanguage reuses two translator
 * objects, so a later call first takes out what an earlier one put in.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include "app/window_settings.h"

namespace kestrome {

namespace {

const char* const kLanguageKey = "window/language";

// Installed for the whole run: the window's own texts and Qt's.
QTranslator& WindowTranslator() {
    // Built at the first call and kept until exit, since the application holds only a pointer to
    // an installed translator.
    static QTranslator translator;
    return translator;
}
QTranslator& QtTranslator() {
    static QTranslator translator;
    return translator;
}

}  // namespace

std::optional<Language> LanguageNamed(const QString& code) {
    if (code == QLatin1String("zh_TW")) return Language::TraditionalChinese;
    if (code == QLatin1String("en")) return Language::English;
    return std::nullopt;
}

QString LanguageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh_TW");
}

Language SavedLanguage() {
    const auto settings = ApplicationSettings();
    if (!settings) return Language::TraditionalChinese;
    // A missing key reads as an empty string, which LanguageNamed rejects like any unknown word.
    return LanguageNamed(settings->value(QLatin1String(kLanguageKey)).toString())
        .value_or(Language::TraditionalChinese);
}

void SaveLanguage(Language language) {
    if (const auto settings = ApplicationSettings())
        settings->setValue(QLatin1String(kLanguageKey), LanguageCode(language));
}

bool InstallLanguage(Language language) {
    // Both come out first: the same objects are loaded again below, and a change to Traditional
    // Chinese must leave no English texts installed.
    QCoreApplication::removeTranslator(&WindowTranslator());
    QCoreApplication::removeTranslator(&QtTranslator());
    // Traditional Chinese window texts need no file, so there is nothing to fail for them here.
    bool loaded = true;
    if (language == Language::English) {
        loaded = WindowTranslator().load(QStringLiteral(":/i18n/kestrome_en.qm"));
        if (loaded) QCoreApplication::installTranslator(&WindowTranslator());
    }
    // Qt's texts are English as compiled; its Chinese comes from the translations beside Qt.
    const QString qtFile = language == Language::English ? QStringLiteral("qtbase_en")
                                                         : QStringLiteral("qtbase_zh_TW");
    // Qt's own folder, or the copy built in where Qt comes without it (Windows).
    if (QtTranslator().load(qtFile, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        QtTranslator().load(qtFile, QStringLiteral(":/qt-i18n")))
        QCoreApplication::installTranslator(&QtTranslator());
    else if (language == Language::TraditionalChinese)
        loaded = false;
    return loaded;
}

}  // namespace kestrome
