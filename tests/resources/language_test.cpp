/*
 * Checks how languageFromLocaleValues chooses German or English from LANGUAGE, LC_ALL, LC_MESSAGES
 * and LANG, where null means unset. The cases show that the first variable in that order with a
 * usable value decides, and that empty values and a LANGUAGE of only ":" are passed over. LANGUAGE
 * is a colon list whose first entry counts. Only a value whose language part is exactly "de" gives
 * German, so "dsb_DE", "C", "POSIX" and an unset environment all give English.
 */
#include "resources/language.h"

#include <gtest/gtest.h>

namespace {

TEST(Language, FirstSetLocaleVariableDecides) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    // Later cases pin the precedence: LC_ALL=C beats a German LANG, an empty LC_ALL defers to
    // LC_MESSAGES, and a French LC_MESSAGES gives English despite a German LANG.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", Language::German},
        {nullptr, nullptr, nullptr, "de_AT", Language::German},
        {nullptr, nullptr, nullptr, "de_CH.UTF-8", Language::German},
        {nullptr, nullptr, nullptr, "de", Language::German},
        {nullptr, nullptr, nullptr, "de_DE@euro", Language::German},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", Language::English},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", Language::English},
        {nullptr, nullptr, nullptr, "C", Language::English},
        {nullptr, nullptr, nullptr, "POSIX", Language::English},
        {nullptr, nullptr, nullptr, "dsb_DE", Language::English},  // Lower Sorbian, not German
        {nullptr, nullptr, nullptr, nullptr, Language::English},
        {"", "", "", "", Language::English},
        {"de:en", nullptr, nullptr, "en_US.UTF-8", Language::German},
        {"en:de", nullptr, nullptr, "de_DE.UTF-8", Language::English},
        {"", nullptr, nullptr, "de_DE.UTF-8", Language::German},
        {":", nullptr, nullptr, "de_DE.UTF-8", Language::German},
        {nullptr, "C", nullptr, "de_DE.UTF-8", Language::English},
        {nullptr, "", "de_DE.UTF-8", "en_GB.UTF-8", Language::German},
        {nullptr, "de_DE.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8", Language::German},
        {nullptr, nullptr, "fr_FR", "de_DE", Language::English},
    };
    for (const Case& c : cases) {
        // The failure message prints every variable, or (unset) for null, so a failing row can be
        // identified.
        EXPECT_EQ(languageFromLocaleValues(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << "LANGUAGE=" << (c.language ? c.language : "(unset)") << " LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

}  // namespace
