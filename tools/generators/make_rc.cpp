// Writes the Windows resource script from the message catalogue and the dialog templates, so
// that the string tables and dialogs of the Windows program come from the same data as the
// Linux program's texts.
//
//   make_rc <out.rc> <icon.ico> <logo.bmp> <firmware-128.bin>
//
// The script is UTF-8 (#pragma code_page(65001)); it holds the English (LANGUAGE 9, 0) and
// German (LANGUAGE 7, 1) string tables and dialogs 110 and 113, then icon group 123, bitmap
// 121 and raw data 128 from the given files, in German (Germany) only.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/utf_text.h"
#include "resources/dialog_template.h"
#include "resources/message_table.h"

namespace {

// A resource-compiler string literal: quotes doubled, control characters as escapes, the rest
// as UTF-8.
std::string rcString(const char16_t* text) {
    std::string out = "\"";
    for (const char16_t* p = text; *p != u'\0'; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        switch (c) {
            case U'"':
                out += "\"\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    appendUtf8(out, c);
                }
        }
    }
    return out + "\"";
}

// A file name for the script: backslashes (Windows paths) escaped.
std::string rcPath(const char* path) {
    std::string out = "\"";
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '"') out += '\\';
        out += *p;
    }
    return out + "\"";
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// The system's own control classes go in as their ordinals: the compiled template then names
// them by number, as the dialog manager expects, where a quoted name would be stored as text.
std::string rcClass(const char* className) {
    static const struct {
        const char* name;
        const char* ordinal;
    } predefined[] = {{"button", "0x0080"},  {"edit", "0x0081"},      {"static", "0x0082"},
                      {"listbox", "0x0083"}, {"scrollbar", "0x0084"}, {"combobox", "0x0085"}};
    for (const auto& entry : predefined) {
        if (std::string_view(className) == entry.name) return entry.ordinal;
    }
    return std::string("\"") + className + "\"";
}

void writeStringTable(std::string& out, Language language) {
    out += "STRINGTABLE\nBEGIN\n";
    for (const MessageText& message : messageTable()) {
        const char16_t* text = language == Language::German ? message.german : message.english;
        out += "    " + std::to_string(message.id) + ", " + rcString(text) + "\n";
    }
    out += "END\n\n";
}

void writeDialog(std::string& out, const DialogTemplate& dialog, Language language) {
    const bool german = language == Language::German;
    out += std::to_string(dialog.id) + (dialog.extended ? " DIALOGEX " : " DIALOG ") + std::to_string(dialog.x) + ", " +
           std::to_string(dialog.y) + ", " + std::to_string(dialog.width) + ", " + std::to_string(dialog.height) + "\n";
    out += "STYLE " + hex(dialog.style) + "\n";
    if (dialog.extendedStyle != 0) out += "EXSTYLE " + hex(dialog.extendedStyle) + "\n";
    out += "CAPTION " + rcString(german ? dialog.captionGerman : dialog.captionEnglish) + "\n";
    out += "FONT " + std::to_string(dialog.fontPointSize) + ", " + rcString(dialog.fontName);
    if (dialog.extended) {
        out += ", " + std::to_string(dialog.fontWeight) + ", " + (dialog.fontItalic ? "1" : "0") + ", " +
               std::to_string(dialog.fontCharset);
    }
    out += "\nBEGIN\n";
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlTemplate& control = dialog.controls[i];
        const char16_t* text = german ? control.textGerman : control.textEnglish;
        out += "    CONTROL " + rcString(text != nullptr ? text : u"") + ", " + std::to_string(control.id) + ", " +
               rcClass(control.className) + ", " + hex(control.style) + ", " + std::to_string(control.x) + ", " +
               std::to_string(control.y) + ", " + std::to_string(control.width) + ", " + std::to_string(control.height);
        if (dialog.extended) out += ", " + hex(control.extendedStyle);
        out += "\n";
    }
    out += "END\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <out.rc> <icon.ico> <logo.bmp> <firmware-128.bin>\n", argv[0]);
        return 2;
    }
    std::string out =
        "// Generated by make_rc from the message catalogue and the dialog templates; do not edit.\n"
        "#pragma code_page(65001)\n\n";
    for (Language language : {Language::English, Language::German}) {
        out += language == Language::German ? "LANGUAGE 7, 1\n\n" : "LANGUAGE 9, 0\n\n";
        writeStringTable(out, language);
        writeDialog(out, mainDialogTemplate, language);
        writeDialog(out, progressDialogTemplate, language);
    }
    // The pictures and the firmware image exist once, in German (Germany); the loader finds a
    // resource of a single language whatever the user's language.
    out += "LANGUAGE 7, 1\n\n";
    out += std::string("123 ICON ") + rcPath(argv[2]) + "\n";
    out += std::string("121 BITMAP ") + rcPath(argv[3]) + "\n";
    out += std::string("128 RCDATA ") + rcPath(argv[4]) + "\n";

    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
