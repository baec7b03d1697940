// Text that a device reports (its USB serial number, any string it sends) is the device's to
// choose: it may hold line breaks, terminal escape sequences or bytes that are not UTF-8. Each
// place where such text is printed or stored makes it harmless in its own way, through one of
// these, and never puts it out raw.
#pragma once

#include <string>
#include <string_view>

// A value of a `key=value` line (the summary line, the history line). Printable ASCII is kept
// except blank, `=` and `%`; every other byte becomes `%` and two upper-case hex digits. The
// value therefore holds no blank, `=`, line break, control or non-ASCII byte, so it can neither
// end the line nor add a key, and the device's bytes can be had back exactly.
std::string deviceTextAsKeyValue(std::string_view deviceText);

// The device's bytes back from such a value. False for a value that deviceTextAsKeyValue cannot
// have made (a `%` without two hex digits, a byte it would have escaped).
bool deviceTextFromKeyValue(std::string_view value, std::string& deviceText);

// Text for a terminal (the progress lines, the table, any human text): UTF-8 in which every
// control character (C0, DEL, the C1 range U+0080..U+009F), every bidirectional formatting
// character and every byte that is not UTF-8 is shown as U+FFFD. No escape sequence reaches the
// terminal and nothing the device sent can move, hide or reorder what follows.
std::string deviceTextForTerminal(std::string_view deviceText);

// A JSON string, quotes included, that is always valid JSON: `"` and `\` escaped, every control
// character (C0, DEL, C1) and the line and paragraph separators as \uXXXX (the common ones as
// \n, \r, \t, \b, \f), and every byte that is not UTF-8 as U+FFFD. Other text stays as it is.
std::string deviceTextAsJsonString(std::string_view deviceText);
