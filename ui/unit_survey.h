// The programming units plugged in, for a program that must not pick one of several by itself
// and for a bench that takes them all: found by their ids, then each claimed, identified and let
// go in turn, as discovery would take it. A unit that another program holds is sent nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/hid_transport.h"
#include "link/unit_identity.h"

enum class SurveyedState {
    ready,
    noUpdatableEsc,
    wrongMode,
    incompatibleEsc,
    noAnswer,      // identification failed
    inUse,         // another program holds it
    notPermitted,  // this user may not open it
    notOpened,     // it cannot be opened for another reason
};

struct SurveyedUnit {
    std::u16string path;
    std::uint16_t productId = 0;
    UsbNames usb{};  // as the listing tells them
    SurveyedState state = SurveyedState::noAnswer;
    // What the unit and the ESC said of themselves, where it answered.
    bool identified = false;
    UnitSnapshot snapshot{};
};

// The state's name where scripts read it (JSON): the same in every language.
const char* surveyedStateName(SurveyedState state);

// A unit as a run or a report sees it: where it is, what it said of itself, and its state.
struct SeenUnit {
    std::string node;
    UsbNames usb;
    std::uint16_t productId = 0;
    bool identified = false;
    UnitSnapshot snapshot;
    std::string state;  // "ready", "no-esc", ...: the same in every language
};

SeenUnit seenUnitOf(const SurveyedUnit& unit);

// The units among the interfaces, by the ids the listing tells, or where it tells none, by
// those of the open interface (nothing is sent to find them). Only their paths, ids and USB
// names are filled in.
std::vector<SurveyedUnit> findProgrammingUnits(HidTransport& transport);

// The state of each unit: claimed (or found held), identified and closed again. Needs the
// transport installed for the link.
void surveyUnits(HidTransport& transport, std::vector<SurveyedUnit>& units);
