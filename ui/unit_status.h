// What a discovery came to, as one value that every front end shows in its own way: the row of
// the decision table, or a unit this user may not open, or one that another program holds; and
// what the unit said of itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/unit_connection.h"
#include "link/unit_identity.h"
#include "resources/catalogue.h"

// The rows of the decision table, a unit that this user may not open, and a unit that another
// program holds: the last two shown in place of the first row when discovery came back without
// a unit because of them.
enum class ConnectionOutcome {
    NoUnit,
    WrongUnitMode,
    NoUpdatableEsc,
    IncompatibleEsc,
    Ready,
    UnitNotPermitted,
    UnitInUse
};

// How often a unit that another program holds is tried again.
constexpr std::uint32_t claimRetryIntervalMs = 1000;

struct UnitStatus {
    ConnectionOutcome outcome = ConnectionOutcome::NoUnit;
    // What the unit and the ESC said of themselves, when a unit answered: read before an
    // outcome other than ready closed it again.
    std::optional<UnitSnapshot> unit;
    // The node that another program holds (UnitInUse).
    std::u16string heldUnitPath;
    // The same held unit as the one already shown: there is nothing new to say.
    bool heldUnitAgain = false;
    // A unit that another program held was being tried again, and no longer is.
    bool claimRetryEnded = false;
    // The open unit was pulled out (outcome NoUnit): no discovery, the record closed.
    bool unitRemoved = false;
};

// The outcome's name where scripts read it (JSON): "ready", "no-esc", "wrong-mode",
// "incompatible", "in-use", "not-permitted", "no-unit"; the same in every language.
const char* connectionOutcomeName(ConnectionOutcome outcome);

// The decision alone: the first row of the table that holds.
ConnectionOutcome decideConnectionOutcome(CommandResult discoveryResult, const UnitConnection& connection);

// The catalogue's status message for an outcome that is not ready (NoUnit for any other).
MessageId statusMessageFor(ConnectionOutcome outcome);
// The incompatible ESC's information: its caption, and its text naming the model the image is for.
void formatIncompatibleEscBox(char16_t* caption, char16_t* text, int capacity);
