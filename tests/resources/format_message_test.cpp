/*
 * Tests how catalogue message templates are formatted into fixed-size UTF-16 buffers. Two helpers
 * fetch a template through message() in the chosen language and pass it to formatMessageText with
 * printf-like arguments. The cases cover several behaviours: a signed result printed with %08x
 * shows its 32-bit pattern, a model name is substituted into the incompatible-unit text, %u and %%
 * are handled while unknown sequences are copied as they stand, a null %s expands to nothing, and
 * output is cut to the given size, always terminated and never written past it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "resources/catalogue.h"
#include "resources/message_table.h"
#include "tests/resources/text_helpers.h"

namespace {

std::u16string formatErrorLine(Language language, std::int32_t result, std::uint32_t lastError) {
    char16_t out[messageBufferSize];
    // The int32 result is cast to uint32, so a negative code such as -2 passes as the bit pattern
    // 0xfffffffe that the cases expect.
    formatMessageText(out, messageBufferSize, message(msg::errorCodeLine, language).c_str(),
                      static_cast<std::uint32_t>(result), lastError);
    return out;
}

// The model string is substituted into the incompatibleText template of the chosen language, and
// the buffer is returned up to its terminator.
std::u16string formatIncompatible(Language language, const char16_t* model) {
    char16_t out[messageBufferSize];
    formatMessageText(out, messageBufferSize, message(msg::incompatibleText, language).c_str(), model);
    return out;
}

TEST(FormatMessage, ErrorCodeLineShowsResultAndLastErrorAsEightHexDigits) {
    struct Case {
        Language language;
        std::int32_t result;
        std::uint32_t lastError;
        const char16_t* expected;
    };
    // Digits are lowercase and zero-padded to eight, for example 1627 gives 0000065b, 31 gives
    // 0000001f and 1167 gives 0000048f.
    const Case cases[] = {
        {Language::English, -2, 31, u"The system shows following errorcode: 0xfffffffe-0x0000001f"},
        {Language::English, 1627, 0, u"The system shows following errorcode: 0x0000065b-0x00000000"},
        {Language::English, -3, 0xFFFFFFFF, u"The system shows following errorcode: 0xfffffffd-0xffffffff"},
        {Language::German, -2, 31, u"Das System meldet Fehlercode 0xfffffffe-0x0000001f"},
        {Language::German, 0x7ABCDEF0, 1167, u"Das System meldet Fehlercode 0x7abcdef0-0x0000048f"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(formatErrorLine(c.language, c.result, c.lastError)), utf8(c.expected));
}

TEST(FormatMessage, IncompatibleEscTextNamesTheModelAndTheWebSite) {
    EXPECT_EQ(utf8(formatIncompatible(Language::English, u"MIRALO 60")),
              "With this updater you can only update the firmware of ZELMARIN ESCs with the type 'MIRALO 60'. Other "
              "models are not supported. Please check ZELMARIN website (www.zelmarin.example) to see if there is an "
              "updater for your ESC.");
    EXPECT_EQ(utf8(formatIncompatible(Language::German, u"MIRALO 60")),
              "Mit diesem Updater läßt sich ausschließlich die Firmware von ZELMARIN Reglern des Typs 'MIRALO 60' "
              "aktualisieren. Andere Modelle werden nicht unterstützt. Schauen Sie gegebenenfalls auf der ZELMARIN "
              "Website unter https://www.zelmarin.example nach, ob ein Firmware-Update für Ihren Regler bereit liegt");
    // The full address in the German text must equal the https prefix plus the host constant, so
    // the two constants stay in step.
    EXPECT_EQ(std::u16string(makerWebsiteAddress), u"https://" + std::u16string(makerWebsiteHost));
}

TEST(FormatMessage, SupportsDecimalPercentAndLeavesOtherSequencesAlone) {
    char16_t out[64];
    // Only two arguments are passed: %u consumes both, including the largest uint32, %% becomes
    // one %, and %d and the trailing lone % are copied without consuming anything.
    formatMessageText(out, 64, u"%u of %u, 100%% %d %", 0u, 4294967295u);
    EXPECT_EQ(std::u16string(out), u"0 of 4294967295, 100% %d %");
    formatMessageText(out, 64, u"[%s]", static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(std::u16string(out), u"[]");
}

// With size 8, at most seven characters plus the terminator are written, and out[8] keeps its
// filler. Size 4 leaves three characters, size 1 leaves only the terminator, and size 0 writes
// nothing at all.
TEST(FormatMessage, OutputIsCutAtTheBufferAndAlwaysTerminated) {
    char16_t out[12];
    std::fill(std::begin(out), std::end(out), u'#');
    formatMessageText(out, 8, u"code 0x%08x-0x%08x", 0xDEADBEEFu, 1u);
    EXPECT_EQ(std::u16string(out), u"code 0x");
    EXPECT_EQ(out[8], u'#');

    formatMessageText(out, 4, u"'%s'", u"MIRALO 60");
    EXPECT_EQ(std::u16string(out), u"'MI");

    formatMessageText(out, 1, u"anything %u", 5u);
    EXPECT_EQ(out[0], u'\0');

    out[0] = u'#';
    formatMessageText(out, 0, u"anything");
    EXPECT_EQ(out[0], u'#');
}

}  // namespace
