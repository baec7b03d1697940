// What the main dialog shows of each discovery and of device arrival and removal: its unit
// session decides, and this shows the status value it returns with the dialog's controls and
// boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/discovery.h"
#include "link/unit_connection.h"
#include "ui/device_event.h"
#include "ui/unit_session.h"
#include "ui/unit_status.h"

// Runs discovery and presents the outcome; firstEvaluation is true at dialog start.
std::optional<ConnectionOutcome> evaluateConnectionState(bool firstEvaluation);
// Presents a discovery that has just returned `discoveryResult`. Returns what was shown, or
// nothing for an arrival whose discovery failed (which changes nothing on screen).
std::optional<ConnectionOutcome> presentDiscovery(CommandResult discoveryResult, const DiscoveryNotes& notes,
                                                  bool firstEvaluation);
// The claim retry timer's tick: while the dialog shows a unit that another program holds, tries
// that unit alone again; once this program has it, identifies it and shows the usual status.
void retryHeldUnit();
// The path of the unit that another program holds while the dialog says so; empty otherwise.
const std::u16string& heldUnitPath();
// Stops trying a held unit again (the dialog closes).
void forgetHeldUnit();
// An arrival runs discovery while no unit is open; the removal of the open unit (its path in
// any letter case) closes it and says so. Nothing is done while a wait of the link serves the
// window.
void handleDeviceChange(const DeviceEvent& event);
// The dialog's unit session, whose view is the dialog.
UnitSession& dialogSession();
void refreshVersionFields();
void appendHint(const char16_t* text, int controlId);
// Has the hint box's new text read out by assistive technology, once the window shows the new
// state in full.
void announceHint();
