// Prints, as one JSON object, the texts that the accessibility reader expects the program to
// expose in the given language (and the reason it gives logind): catalogue messages, the template's hint caption, the
// unit names and the names of the box icons. The reader then holds no copy of any text.
//
//   expected_texts <english|german>
#include <QString>
#include <cstdio>
#include <string>

#include "base/utf_text.h"
#include "link/device_table.h"
#include "resources/catalogue.h"
#include "resources/dialog_template.h"
#include "ui/dialog/control_ids.h"
#include "ui/qt/qt_window_port.h"

namespace {

// Wraps the text in double quotes, putting a backslash before each quote and backslash and writing
// LF and CR as \n and \r; every other byte of printableUtf8's result passes unchanged, so a"b
// becomes "a\"b".
std::string jsonString(const std::u16string& text) {
    std::string out = "\"";
    for (char c : printableUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The buffer holds messageBufferSize units, and the result runs up to its first NUL.
std::u16string message(MessageId id) {
    // No language is passed, so the text comes in whatever language useLanguage last chose.
    char16_t buffer[messageBufferSize];
    loadMessage(id, buffer, messageBufferSize);
    return buffer;
}

// Searches the main dialog template's controls in order by id; an id with no control gives an
// empty string, which prints as "".
std::u16string templateText(int id, Language language) {
    for (int i = 0; i < mainDialogTemplate.controlCount; ++i) {
        const DialogControlTemplate& item = mainDialogTemplate.controls[i];
        if (item.id == id) return language == Language::German ? item.textGerman : item.textEnglish;
    }
    return {};
}

// Takes the first model with this product id, or an empty name if none has it.
std::u16string unitName(std::uint16_t productId) {
    for (const UnitModel& model : unitModels)
        if (model.productId == productId) return model.name;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument count but one prints the usage and ends with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: expected_texts <english|german>\n");
        return 2;
    }
    // Only the exact word german selects German; any other word, misspellings included, falls back
    // to English.
    const Language language = std::string(argv[1]) == "german" ? Language::German : Language::English;
    // This comes before any message() call, which reads the catalogue in the language chosen here.
    useLanguage(language);
    const struct {
        const char* key;
        MessageId id;
    } messages[] = {
        {"ready", msg::ready},
        {"instructions", msg::instructions},
        {"noUnit", msg::noUnit},
        {"unitRemoved", msg::unitRemoved},
        {"updateSucceeded", msg::updateSucceeded},
        {"updateFailedHint", msg::updateFailedHint},
        {"updateFailedCaption", msg::updateFailedCaption},
        {"progressTitle", msg::progressTitle},
        {"confirmCaption", msg::confirmCaption},
        {"confirmText", msg::confirmText},
        {"unitLabel", msg::unitLabel},
        {"bootloaderLabel", msg::bootloaderLabel},
        {"escLabel", msg::escLabel},
        {"unitInUse", msg::unitInUse},
        {"updateHoldsSession", msg::updateHoldsSession},
    };
    std::string json = "{";
    // Each entry ends with ", ", and only the last one, errorIcon, closes the object instead, so
    // there is no trailing comma.
    for (const auto& item : messages)
        json += "\"" + std::string(item.key) + "\": " + jsonString(message(item.id)) + ", ";
    json += "\"hintCaption\": " + jsonString(templateText(control::hintCaption, language)) + ", ";
    json += "\"closeButton\": " + jsonString(templateText(control::closeButton, language)) + ", ";
    json += "\"updateButton\": " + jsonString(templateText(control::updateButton, language)) + ", ";
    // The demo's unit is a TUNE-CUBE.
    json += "\"demoUnitName\": " + jsonString(unitName(tuneCubeProductId)) + ", ";
    // boxIconName gives a QString, which is turned into UTF-16 for jsonString.
    json += "\"warningIcon\": " + jsonString(boxIconName(BoxIcon::Warning, language).toStdU16String()) + ", ";
    json += "\"errorIcon\": " + jsonString(boxIconName(BoxIcon::Error, language).toStdU16String()) + "}";
    std::printf("%s\n", json.c_str());
    return 0;
}
