#include "resources/language.h"

#include <cstdlib>
#include <string_view>

namespace {

bool isEmpty(const char* value) { return value == nullptr || *value == '\0'; }

// "de_DE.UTF-8", "de_AT", "de@euro" and "de" all have the language part "de".
Language languageOfLocale(std::string_view locale) {
    const auto end = locale.find_first_of("_.@");
    const std::string_view part = locale.substr(0, end);
    const bool german = part.size() == 2 && (part[0] == 'd' || part[0] == 'D') && (part[1] == 'e' || part[1] == 'E');
    return german ? Language::German : Language::English;
}

}  // namespace

Language languageFromLocaleValues(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    if (!isEmpty(language)) {
        // LANGUAGE is a list of preferences "de:en"; its first entry counts. A list made only of
        // separators says nothing and falls through to the other variables.
        std::string_view list(language);
        while (!list.empty()) {
            const auto colon = list.find(':');
            const std::string_view entry = list.substr(0, colon);
            if (!entry.empty()) return languageOfLocale(entry);
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (!isEmpty(value)) return languageOfLocale(value);
    }
    return Language::English;
}

Language languageFromEnvironment() {
    return languageFromLocaleValues(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                    std::getenv("LANG"));
}
