/*
 * Checks the message catalogue: which ids have a text in English and German, the exact wording of
 * texts with quirks that are easy to lose, that every line break is a carriage return and line
 * feed, that the table is sorted by id, and how loadMessage copies a text into a caller's buffer.
 * The chosen language is process-wide state that every lookup reads. Tests that change it save it
 * first and restore it at the end, so later tests see the language they expect.
 */
#include "resources/catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "resources/message_table.h"
#include "tests/resources/text_helpers.h"

namespace {

// Each presence check runs for both languages, so a text that is missing in only one of them is
// caught.
constexpr Language bothLanguages[] = {Language::English, Language::German};

// Ids the program shows, and ids it carries without showing.
const std::set<MessageId> shownIds = {40000, 40001, 40002, 40008, 40009, 40011, 40012, 40015, 40016, 40017, 40020,
                                      40022, 40023, 40025, 40026, 40027, 40028, 40029, 40030, 40032, 40033, 40034,
                                      40035, 40036, 40037, 40038, 40039, 40040, 40041, 40042, 40043, 40044, 40045};
const std::set<MessageId> carriedIds = {40003, 40004, 40005, 40006, 40007, 40031, 60001,
                                        60002, 60003, 60004, 60005, 60006, 60007, 60008};

TEST(Catalogue, EveryIdHasATextInBothLanguagesAndNoOtherIdHasOne) {
    // Covers the whole range from 40000 to 40047, so an id that falls between the listed ones,
    // such as 40010, must have no text at all.
    for (MessageId id = 40000; id <= 40047; ++id) {
        for (Language language : bothLanguages) {
            const bool expected = shownIds.count(id) != 0 || carriedIds.count(id) != 0;
            EXPECT_EQ(!message(id, language).empty(), expected) << id;
        }
    }
    for (MessageId id = 60000; id <= 60015; ++id) {
        for (Language language : bothLanguages) {
            EXPECT_EQ(!message(id, language).empty(), carriedIds.count(id) != 0) << id;
        }
    }
    // Ids outside both ranges, including the ends of the 16-bit range, must have no text either.
    for (MessageId id : {0, 1, 39999, 50000, 65535}) EXPECT_TRUE(message(id, Language::German).empty()) << id;
}

TEST(Catalogue, TextsAreExactWhereTheyAreEasyToGetWrong) {
    struct Case {
        MessageId id;
        Language language;
        const char16_t* text;
    };
    // The exact texts keep their quirks, such as the missing space in "detected.The" and the
    // double space after "version.".
    const Case cases[] = {
        {40011, Language::English,
         u"Failed to register Windows Device Manager. New devices on USB port cannot be detected.The program is "
         u"closed."},
        {40011, Language::German,
         u"Fehler beim Registrieren des Windows Geräte-Meldungshandlers. Neue Geräte am USB Port können nicht "
         u"erkannt werden. Das Programm wird geschlossen."},
        {40012, Language::German, u"Fehler in der Anwendung"},
        {40023, Language::English,
         u"The firmware version is older or the same as the installed firmware version.  If you continue you will be "
         u"permanently deleting the current Firmware?"},
        {40025, Language::German, u"Neuere Firmware gefunden"},
        {40036, Language::English, u"The system shows following errorcode: 0x%08x-0x%08x"},
        {40036, Language::German, u"Das System meldet Fehlercode 0x%08x-0x%08x"},
        {40040, Language::German, u"Regler-Bootloader"},
        {40041, Language::English, u"ESC"},
        {40042, Language::English, u"The firmware image inside this program is damaged. Update cancelled."},
        {40042, Language::German,
         u"Das Firmware-Abbild in diesem Programm ist beschädigt. Das Update wird abgebrochen."},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(message(c.id, c.language)), utf8(c.text)) << c.id;
}

TEST(Catalogue, QuirksOfLongTextsArePartOfTheText) {
    struct Case {
        MessageId id;
        Language language;
        const char16_t* part;
    };
    const Case cases[] = {
        {40000, Language::English, u"'Update'-Button.\r\n\r\n!!!  NOTE: Do not disconnect"},
        {40000, Language::English, u"may no longer function  !!!"},
        {40000, Language::German, u"übertragen.\r\n\r\n!!! Bitte achten Sie darauf, dass die Verbindung PC<=>"},
        {40001, Language::English, u"cable required. \r\nThe STRATOVEX needs instead a program-cable.\r\n\r\n 2.)\r\n"},
        {40001, Language::English, u"\r\n\r\n 4.)\r\n If the programming unit"},
        {40001, Language::German, u"mit Ihrem Windows™PC. Bei der TUNEPUCK müssen Sie"},
        {40001, Language::German, u"Bei der TUNEPUCK blinkt nichts.\r\n\r\n3.)\r\nVerbinden Sie anschließend"},
        {40015, Language::German, u"Gehen Sie folgendermaßen vor, um ein Update der Regler Software durchzuführen:"},
        {40034, Language::German, u"läßt sich ausschließlich"},
        {40030, Language::German, u"Der Updatevorgang wurd auf Grund"},
        {60002, Language::English, u"The LED’s on Programming unit"},
        {60002, Language::English, u"the “Update” button should now be active. Now click “Update” to update"},
    };
    // A long text is checked by fragments that may sit anywhere in it, including odd spellings and
    // typographic quotes and apostrophes.
    for (const Case& c : cases) {
        EXPECT_NE(message(c.id, c.language).find(c.part), std::u16string::npos)
            << c.id << " lacks \"" << utf8(c.part) << "\"";
    }
}

TEST(Catalogue, LineBreaksAreAlwaysCarriageReturnAndLineFeed) {
    for (const MessageText& entry : messageTable()) {
        for (const char16_t* text : {entry.english, entry.german}) {
            const std::u16string s = text;
            // Every \r must be followed by \n, and every \n must follow a \r. The bounds checks
            // make a \r at the very end, or a \n at the very start, fail.
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (s[i] == u'\r') {
                    EXPECT_TRUE(i + 1 < s.size() && s[i + 1] == u'\n') << entry.id;
                }
                if (s[i] == u'\n') {
                    EXPECT_TRUE(i > 0 && s[i - 1] == u'\r') << entry.id;
                }
            }
        }
    }
}

TEST(Catalogue, TheTableIsSortedSoLookupFindsEveryEntry) {
    MessageId previous = 0;
    for (const MessageText& entry : messageTable()) {
        // Because previous starts at 0, ids must rise strictly from above 0, which also rules out
        // duplicates. Each entry must be exactly what messageText returns for its id in both
        // languages.
        EXPECT_GT(entry.id, previous);
        previous = entry.id;
        EXPECT_EQ(messageText(entry.id, Language::English), entry.english);
        EXPECT_EQ(messageText(entry.id, Language::German), entry.german);
    }
}

// escLabel resolves to "Regler" after German is chosen and to "ESC" after English, with no
// language passed to loadMessage.
TEST(Catalogue, TheChosenLanguageDecidesEveryLookup) {
    const Language before = currentLanguage();
    char16_t buffer[messageBufferSize];
    useLanguage(Language::German);
    EXPECT_EQ(currentLanguage(), Language::German);
    loadMessage(msg::escLabel, buffer, messageBufferSize);
    EXPECT_EQ(std::u16string(buffer), u"Regler");
    useLanguage(Language::English);
    loadMessage(msg::escLabel, buffer, messageBufferSize);
    EXPECT_EQ(std::u16string(buffer), u"ESC");
    useLanguage(before);
}

TEST(Catalogue, LoadingIsBoundedByTheBuffer) {
    const Language before = currentLanguage();
    useLanguage(Language::English);
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // With room for 5 units, four characters and a terminator are written and 4 is returned.
    // buffer[5] keeps its '#', which shows nothing is written past the given size.
    EXPECT_EQ(loadMessage(msg::updateFailedCaption, buffer, 5), 4);
    EXPECT_EQ(std::u16string(buffer), u"Upda");
    EXPECT_EQ(buffer[5], u'#');

    // A buffer of one unit only gets the terminator, and 0 is returned. A buffer of zero units is
    // not written at all.
    EXPECT_EQ(loadMessage(msg::updateFailedCaption, buffer, 1), 0);
    EXPECT_EQ(buffer[0], u'\0');

    buffer[0] = u'#';
    EXPECT_EQ(loadMessage(msg::updateFailedCaption, buffer, 0), 0);
    EXPECT_EQ(buffer[0], u'#');

    // An id without a text empties the buffer.
    buffer[0] = u'#';
    // 40010 has no text, so the buffer is set to an empty string and 0 is returned.
    EXPECT_EQ(loadMessage(40010, buffer, 8), 0);
    EXPECT_EQ(buffer[0], u'\0');
    useLanguage(before);
}

}  // namespace
