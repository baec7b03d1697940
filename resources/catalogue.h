// The message catalogue: every text the user sees, by id, in English and German.
#pragma once

#include <cstddef>
#include <cstdint>

using MessageId = std::uint16_t;

// Texts are fetched into buffers of this many wide characters.
constexpr int messageBufferSize = 2048;

enum class Language { English, German };

// The language of the texts; on Linux chosen once at start from the user's locale, on
// Windows by the platform's resource loader.
void useLanguage(Language language);
Language currentLanguage();

// Copies the text of `id` in the current language into `buffer` (at most capacity - 1
// characters and a terminating zero). An id without a text yields an empty string.
// Returns the number of characters copied.
int loadMessage(MessageId id, char16_t* buffer, int capacity);

// printf-style formatting of a catalogue text into `out` (capacity wide characters, always
// terminated): %s takes a char16_t string, %u and %08x an unsigned 32-bit value.
// Only what the catalogue's two format texts use is supported.
void formatMessageText(char16_t* out, int capacity, const char16_t* format, ...);

// Ids the code refers to.
namespace msg {
constexpr MessageId ready = 40000;
constexpr MessageId instructions = 40001;
constexpr MessageId updateFailedCaption = 40002;
constexpr MessageId setAddressFailed = 40008;
constexpr MessageId writeBlockFailed = 40009;
constexpr MessageId registrationFailed = 40011;
constexpr MessageId applicationErrorCaption = 40012;
constexpr MessageId wrongUnitMode = 40015;
constexpr MessageId noUpdatableEsc = 40016;
constexpr MessageId noUnit = 40017;
constexpr MessageId unitRemoved = 40020;
constexpr MessageId updateNoUnit = 40022;
constexpr MessageId versionWarning = 40023;
constexpr MessageId versionWarningCaption = 40025;
constexpr MessageId lockFailed = 40026;
constexpr MessageId unprotectFailed = 40027;
constexpr MessageId eraseFailed = 40028;
constexpr MessageId progressTitle = 40029;
constexpr MessageId updateFailedHint = 40030;
constexpr MessageId updateSucceeded = 40032;
constexpr MessageId incompatibleCaption = 40033;
constexpr MessageId incompatibleText = 40034;
constexpr MessageId incompatibleEsc = 40035;
constexpr MessageId errorCodeLine = 40036;
constexpr MessageId confirmCaption = 40037;
constexpr MessageId confirmText = 40038;
constexpr MessageId unitLabel = 40039;
constexpr MessageId bootloaderLabel = 40040;
constexpr MessageId escLabel = 40041;
constexpr MessageId imageDamaged = 40042;
constexpr MessageId unitNotPermitted = 40043;
constexpr MessageId unitInUse = 40044;
constexpr MessageId updateHoldsSession = 40045;
}  // namespace msg
