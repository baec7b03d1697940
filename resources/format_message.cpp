// The small printf subset the catalogue's format texts use: %s, %u, %08x and %%.
#include <cstdarg>
#include <cstdint>

#include "resources/catalogue.h"

namespace {

// Appends characters to a fixed buffer, dropping whatever does not fit; one place is always
// kept for the terminating zero.
struct BoundedWriter {
    char16_t* out;
    int capacity;
    int length = 0;

    void put(char16_t c) {
        if (length < capacity - 1) out[length++] = c;
    }
    void putString(const char16_t* text) {
        if (text == nullptr) return;
        for (; *text != u'\0'; ++text) put(*text);
    }
    void putDecimal(std::uint32_t value) {
        char16_t digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0) put(digits[--count]);
    }
    void putHex8(std::uint32_t value) {
        for (int shift = 28; shift >= 0; shift -= 4) put(u"0123456789abcdef"[(value >> shift) & 0xF]);
    }
};

bool startsWith(const char16_t* text, const char16_t* prefix) {
    for (; *prefix != u'\0'; ++text, ++prefix) {
        if (*text != *prefix) return false;
    }
    return true;
}

}  // namespace

void formatMessageText(char16_t* out, int capacity, const char16_t* format, ...) {
    if (out == nullptr || capacity <= 0) return;
    BoundedWriter writer{out, capacity};
    va_list args;
    va_start(args, format);
    for (const char16_t* p = format; p != nullptr && *p != u'\0';) {
        if (*p != u'%') {
            writer.put(*p++);
        } else if (startsWith(p, u"%s")) {
            writer.putString(va_arg(args, const char16_t*));
            p += 2;
        } else if (startsWith(p, u"%u")) {
            writer.putDecimal(va_arg(args, unsigned int));
            p += 2;
        } else if (startsWith(p, u"%08x")) {
            // A negative result is passed as its 32-bit two's complement and shows as such.
            writer.putHex8(va_arg(args, unsigned int));
            p += 4;
        } else if (startsWith(p, u"%%")) {
            writer.put(u'%');
            p += 2;
        } else {
            // Anything else is not a conversion of ours: shown as written, no argument taken.
            writer.put(*p++);
        }
    }
    va_end(args);
    out[writer.length] = u'\0';
}
