// The catalogue's texts as one table: read by loadMessage and by the generator of the
// Windows string tables, so that every text is written exactly once.
#pragma once

#include <span>

#include "resources/catalogue.h"

struct MessageText {
    MessageId id;
    const char16_t* english;
    const char16_t* german;
};

// Every id that has a text, in ascending order; each has both an English and a German text.
std::span<const MessageText> messageTable();

// The text of `id` in `language`, or nullptr when the id holds no text.
const char16_t* messageText(MessageId id, Language language);

// The maker's web site as the two texts of the incompatible-ESC message name it.
extern const char16_t makerWebsiteHost[];
extern const char16_t makerWebsiteAddress[];
