// Text a device might report, with what each place it goes to must make of it: the value of a
// key=value line, the text a terminal shows and the string a JSON reader gets.
#pragma once

#include <string>
#include <vector>

struct DeviceTextCase {
    const char* what;
    std::string reported;  // the bytes as the device reported them
    std::string keyValue;
    std::string terminal;
    std::string jsonHolds;  // the string a JSON reader decodes, as UTF-8
};

// U+FFFD, shown for what cannot be shown safely or is not UTF-8.
#define R "\xEF\xBF\xBD"

inline const std::vector<DeviceTextCase> deviceTextCases = {
    {"plain", "MX60-0042", "MX60-0042", "MX60-0042", "MX60-0042"},
    {"empty", "", "", "", ""},
    {"CR", "A\rB", "A%0DB", "A" R "B", "A\rB"},
    {"LF", "A\nB", "A%0AB", "A" R "B", "A\nB"},
    {"a line break with a key after it", "X\r\nport=9-9", "X%0D%0Aport%3D9-9", "X" R R "port=9-9", "X\r\nport=9-9"},
    {"tab", "a\tb", "a%09b", "a" R "b", "a\tb"},
    {"NUL", std::string("a\0b", 3), "a%00b", "a" R "b", std::string("a\0b", 3)},
    {"ESC sequences", "\x1B[2J\x1B]0;t\x07", "%1B[2J%1B]0;t%07", R "[2J" R "]0;t" R, "\x1B[2J\x1B]0;t\x07"},
    {"DEL", "a\x7F", "a%7F", "a" R, "a\x7F"},
    {"C1 CSI as UTF-8",
     "\xC2\x9B"
     "31m",
     "%C2%9B31m", R "31m",
     "\xC2\x9B"
     "31m"},
    {"C1 CSI as a lone byte",
     "\x9B"
     "31m",
     "%9B31m", R "31m", R "31m"},
    {"equals sign", "a=b", "a%3Db", "a=b", "a=b"},
    {"blank", "a b", "a%20b", "a b", "a b"},
    {"double quotes", "say \"hi\"", "say%20\"hi\"", "say \"hi\"", "say \"hi\""},
    {"backslash", "C:\\x\\", "C:\\x\\", "C:\\x\\", "C:\\x\\"},
    {"percent sign", "100%", "100%25", "100%", "100%"},
    {"bytes that are not UTF-8", "\xFF\xFE", "%FF%FE", R R, R R},
    {"a truncated sequence", "ab\xC3", "ab%C3", "ab" R, "ab" R},
    {"an overlong slash", "\xC0\xAF", "%C0%AF", R R, R R},
    {"an encoded surrogate", "\xED\xA0\x80", "%ED%A0%80", R R R, R R R},
    {"UTF-8 beyond ASCII", "ger\xC3\xA4t \xF0\x9F\x94\x8C", "ger%C3%A4t%20%F0%9F%94%8C",
     "ger\xC3\xA4t \xF0\x9F\x94\x8C", "ger\xC3\xA4t \xF0\x9F\x94\x8C"},
    {"a right-to-left override",
     "a\xE2\x80\xAE"
     "b",
     "a%E2%80%AEb", "a" R "b",
     "a\xE2\x80\xAE"
     "b"},
    {"a line separator",
     "a\xE2\x80\xA8"
     "b",
     "a%E2%80%A8b",
     "a\xE2\x80\xA8"
     "b",
     "a\xE2\x80\xA8"
     "b"},
};

#undef R
