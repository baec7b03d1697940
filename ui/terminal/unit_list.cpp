/*
 * Prints the surveyed units as an aligned table under a heading. One pass measures the widest path
 * and model name, and a second writes each row padded to those widths, followed by its state word
 * from the terminal texts.
 */
#include "ui/terminal/unit_list.h"

#include <algorithm>
#include <string>

#include "base/utf_text.h"
#include "link/device_table.h"
#include "ui/terminal/terminal_texts.h"
#include "ui/terminal/text_width.h"

namespace {

TerminalText stateText(SurveyedState state) {
    switch (state) {
        case SurveyedState::ready:
            return TerminalText::unitStateReady;
        case SurveyedState::noUpdatableEsc:
            return TerminalText::unitStateNoEsc;
        case SurveyedState::wrongMode:
            return TerminalText::unitStateWrongMode;
        case SurveyedState::incompatibleEsc:
            return TerminalText::unitStateIncompatibleEsc;
        case SurveyedState::noAnswer:
            return TerminalText::unitStateNoAnswer;
        case SurveyedState::inUse:
            return TerminalText::unitStateInUse;
        case SurveyedState::notPermitted:
            return TerminalText::unitStateNotPermitted;
        case SurveyedState::notOpened:
            return TerminalText::unitStateNotOpened;
    }
    // Reached only for a state value outside the listed ones, and such a unit reads as giving no
    // answer.
    return TerminalText::unitStateNoAnswer;
}

std::string modelName(std::uint16_t productId) {
    const UnitModel* model = findUnitModel(unitVendorId, productId);
    // A product the device table does not know shows as "-", so its column still lines up.
    return model != nullptr ? printableUtf8(model->name) : std::string("-");
}

}  // namespace

void printUnitList(const std::vector<SurveyedUnit>& units, std::ostream& out) {
    // Widths are measured on the printable form, the same text that is printed, so the padding
    // matches what appears on the terminal.
    std::size_t pathWidth = 0;
    std::size_t modelWidth = 0;
    for (const SurveyedUnit& unit : units) {
        pathWidth = std::max(pathWidth, shownWidth(printableUtf8(unit.path)));
        modelWidth = std::max(modelWidth, shownWidth(modelName(unit.productId)));
    }
    out << terminalText(TerminalText::severalUnits) << "\n";
    for (const SurveyedUnit& unit : units) {
        out << "  " << paddedTo(printableUtf8(unit.path), pathWidth) << "  "
            << paddedTo(modelName(unit.productId), modelWidth) << "  " << terminalText(stateText(unit.state)) << "\n";
    }
    out.flush();
}
