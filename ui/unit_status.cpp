/*
 * Turns a discovery's result and what the unit reported into one connection outcome. It then maps
 * an outcome either to a catalogue message for the status line or to a fixed name for scripts, and
 * it formats the incompatible-ESC box from two catalogue messages.
 */
#include "ui/unit_status.h"

#include "link/device_table.h"

// The checks run in table order, and the first that fails decides the outcome. A failed discovery
// gives NoUnit without reading the connection, and a nonzero boot mode wins over any ESC link
// state. Only a ready link has its type code looked up among accepted ESCs. UnitNotPermitted and
// UnitInUse never come from here.
ConnectionOutcome decideConnectionOutcome(CommandResult discoveryResult, const UnitConnection& connection) {
    if (discoveryResult != resultOk) return ConnectionOutcome::NoUnit;
    if (connection.unitBootMode != 0) return ConnectionOutcome::WrongUnitMode;
    if (connection.escLinkState != escLinkReady) return ConnectionOutcome::NoUpdatableEsc;
    if (findAcceptedEsc(escTypeCode(connection)) == nullptr) return ConnectionOutcome::IncompatibleEsc;
    return ConnectionOutcome::Ready;
}

// Ready, UnitInUse and NoUnit all fall through to the no-unit message.
MessageId statusMessageFor(ConnectionOutcome outcome) {
    switch (outcome) {
        case ConnectionOutcome::WrongUnitMode:
            return msg::wrongUnitMode;
        case ConnectionOutcome::NoUpdatableEsc:
            return msg::noUpdatableEsc;
        case ConnectionOutcome::IncompatibleEsc:
            return msg::incompatibleEsc;
        case ConnectionOutcome::UnitNotPermitted:
            return msg::unitNotPermitted;
        case ConnectionOutcome::NoUnit:
        case ConnectionOutcome::Ready:
        case ConnectionOutcome::UnitInUse:
            break;
    }
    return msg::noUnit;
}

void formatIncompatibleEscBox(char16_t* caption, char16_t* text, int capacity) {
    char16_t format[messageBufferSize];
    loadMessage(msg::incompatibleCaption, caption, capacity);
    // The template goes into a local buffer of messageBufferSize, not capacity, and is then filled
    // with escModelName into text.
    loadMessage(msg::incompatibleText, format, messageBufferSize);
    formatMessageText(text, capacity, format, escModelName);
}

const char* connectionOutcomeName(ConnectionOutcome outcome) {
    switch (outcome) {
        case ConnectionOutcome::Ready:
            return "ready";
        case ConnectionOutcome::NoUpdatableEsc:
            return "no-esc";
        case ConnectionOutcome::WrongUnitMode:
            return "wrong-mode";
        case ConnectionOutcome::IncompatibleEsc:
            return "incompatible";
        case ConnectionOutcome::UnitInUse:
            return "in-use";
        case ConnectionOutcome::UnitNotPermitted:
            return "not-permitted";
        case ConnectionOutcome::NoUnit:
            break;
    }
    return "no-unit";
}
