/*
 * Lists every text the main dialog's controls can show, each with its control's width from the
 * template, and picks the one dialog scale at which every text fits. mainDialogFixedTexts gathers
 * texts from the message table, the unit model names, the template and the version fields at their
 * widest, then looks up each control's width in the template. A window measures each text in its
 * own font and passes the pixel needs to dialogScaleFor. dialogScaleFor maps control widths to
 * pixels through scaledDialogPixelsX and mulDiv.
 */
#include "ui/dialog/dialog_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "link/device_table.h"
#include "link/unit_identity.h"
#include "resources/dialog_template.h"
#include "resources/message_table.h"
#include "ui/dialog/control_ids.h"
#include "ui/version_fields.h"

namespace {

// Searches the template's controls in order; nullptr when no control has the id.
const DialogControlTemplate* templateControl(int controlId) {
    const DialogTemplate& layout = mainDialogTemplate;
    for (int i = 0; i < layout.controlCount; ++i) {
        if (layout.controls[i].id == controlId) return &layout.controls[i];
    }
    return nullptr;
}

const char16_t* templateText(int controlId, Language language) {
    const DialogControlTemplate* item = templateControl(controlId);
    // An id that is not in the template gives an empty text.
    if (item == nullptr) return u"";
    return language == Language::German ? item->textGerman : item->textEnglish;
}

}  // namespace

std::vector<FixedText> mainDialogFixedTexts(Language language) {
    std::vector<FixedText> texts;
    texts.push_back({control::unitLabel, messageText(msg::unitLabel, language)});
    // The unit label shows either the generic label or one of the model names, so each of them is
    // listed and the widest one decides.
    for (const UnitModel& model : unitModels) texts.push_back({control::unitLabel, model.name});
    texts.push_back({control::bootloaderLabel, messageText(msg::bootloaderLabel, language)});
    texts.push_back({control::escLabel, messageText(msg::escLabel, language)});
    for (int id : {control::hintCaption, control::versionGroupBox, control::updateButton, control::closeButton}) {
        texts.push_back({id, templateText(id, language)});
    }
    // The widest versions as the fields show them: every part at its largest, and an ESC
    // without firmware.
    for (int id : {control::unitVersionField, control::bootloaderVersionField, control::escVersionField}) {
        texts.push_back({id, templateText(id, language)});
    }
    UnitSnapshot widest;
    widest.unitFirmwareVersion = 0xFFFFFFFFu;
    widest.escBootloaderVersion = 0xFFFFFFFFu;
    widest.escFirmwareVersion = 0xFFFE;
    UnitSnapshot withoutFirmware = widest;
    // The second snapshot differs only in the ESC firmware version, so the text shown for an ESC
    // without firmware is measured as well.
    withoutFirmware.escFirmwareVersion = noFirmwareVersion;
    for (const UnitSnapshot& unit : {widest, withoutFirmware}) {
        const VersionFieldTexts fields = versionFieldTexts(unit);
        texts.push_back({control::unitVersionField, fields.unitVersion});
        texts.push_back({control::bootloaderVersionField, fields.bootloaderVersion});
        texts.push_back({control::escVersionField, fields.escVersion});
    }
    for (FixedText& text : texts) {
        const DialogControlTemplate* item = templateControl(text.controlId);
        // A text whose control is not in the template gets width 0.
        text.controlWidthDialogUnits = item != nullptr ? item->width : 0;
    }
    return texts;
}

int mulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = c;
    // Rounds half away from zero on magnitudes, then applies the sign: 7 * 3 / 2 gives (21 + 1) /
    // 2 = 11, and -7 * 3 / 2 gives -11.
    const std::int64_t magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
    return static_cast<int>(((product < 0) != (divisor < 0)) ? -magnitude : magnitude);
}

int scaledDialogPixelsX(int dialogUnits, int baseUnitX, int scale) {
    // A horizontal dialog unit is a quarter of the base unit, grown by scale / 64: 100 units at
    // base 7 and scale 64 give 100 * 448 / 256 = 175 pixels.
    return mulDiv(dialogUnits, baseUnitX * scale, 4 * dialogScaleUnit);
}

int scaledDialogPixelsY(int dialogUnits, int baseUnitY, int scale) {
    // A vertical dialog unit is an eighth of the base unit, grown by scale / 64.
    return mulDiv(dialogUnits, baseUnitY * scale, 8 * dialogScaleUnit);
}

int dialogScaleFor(const std::vector<TextNeed>& needs, int baseUnitX) {
    const auto fits = [&](int scale) {
        return std::all_of(needs.begin(), needs.end(), [&](const TextNeed& need) {
            return scaledDialogPixelsX(need.controlWidthDialogUnits, baseUnitX, scale) >= need.neededPixels;
        });
    };
    // Starts at the template's size and grows in steps of 1/64 until every control is wide enough;
    // it stops at largestDialogScale even if some text still does not fit.
    int scale = dialogScaleUnit;
    while (scale < largestDialogScale && !fits(scale)) ++scale;
    return scale;
}
