// Lookup of catalogue texts in the chosen language. Kept apart from the language choice so that
// a program fetching its texts from platform resources can supply its own loadMessage.
#include "resources/catalogue.h"
#include "resources/message_table.h"

int loadMessage(MessageId id, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    const char16_t* text = messageText(id, currentLanguage());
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
