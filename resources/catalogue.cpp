// Lookup of catalogue texts in the language chosen at start.
#include "resources/catalogue.h"

#include "resources/message_table.h"

namespace {
Language chosenLanguage = Language::English;
}

void useLanguage(Language language) { chosenLanguage = language; }

Language currentLanguage() { return chosenLanguage; }

int loadMessage(MessageId id, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    const char16_t* text = messageText(id, chosenLanguage);
    int copied = 0;
    if (text != nullptr) {
        // A text longer than the buffer is cut short, as the platform's string lookup does.
        while (copied < capacity - 1 && text[copied] != u'\0') {
            buffer[copied] = text[copied];
            ++copied;
        }
    }
    buffer[copied] = u'\0';
    return copied;
}
