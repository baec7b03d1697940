/*
 * Finds programming units among the HID interfaces by vendor and product id, then surveys them one
 * by one. Each unit is opened and claimed, identified through a temporary connection record and
 * closed, and its surveyed state is recorded. A failed open is split into permission and other
 * errors, and a held unit is closed unidentified. The shared connection decision is translated
 * into surveyed states, and each unit becomes a report entry with a UTF-8 node and a state name.
 */
#include "ui/unit_survey.h"

#include <new>

#include "base/utf_text.h"
#include "link/device_table.h"
#include "link/discovery.h"
#include "link/unit_connection.h"
#include "ui/unit_status.h"

namespace {

// NoUnit, the decision for a failed identification, becomes noAnswer; stateOf never returns
// notOpened.
SurveyedState stateOf(ConnectionOutcome outcome) {
    switch (outcome) {
        case ConnectionOutcome::Ready:
            return SurveyedState::ready;
        case ConnectionOutcome::NoUpdatableEsc:
            return SurveyedState::noUpdatableEsc;
        case ConnectionOutcome::WrongUnitMode:
            return SurveyedState::wrongMode;
        case ConnectionOutcome::IncompatibleEsc:
            return SurveyedState::incompatibleEsc;
        case ConnectionOutcome::UnitInUse:
            return SurveyedState::inUse;
        case ConnectionOutcome::UnitNotPermitted:
            return SurveyedState::notPermitted;
        case ConnectionOutcome::NoUnit:
            break;
    }
    return SurveyedState::noAnswer;
}

// Identifies the unit behind a claimed handle in a record of its own; closing the record
// closes the handle and ends the claim.
SurveyedState identifyClaimed(DeviceHandle handle, const std::u16string& path, std::uint16_t productId,
                              UnitSnapshot& snapshot, bool& identified) {
    UnitConnection connection;
    emptyConnection(connection);
    connection.handle = handle;
    connection.productId = productId;
    // The record gets its own NUL-terminated copy of the path. If allocation fails, the record is
    // reset with the handle in it, and the unit reports noAnswer before anything is sent.
    connection.devicePath = new (std::nothrow) char16_t[path.size() + 1];
    if (connection.devicePath == nullptr) {
        resetConnection(connection);
        return SurveyedState::noAnswer;
    }
    path.copy(connection.devicePath, path.size());
    connection.devicePath[path.size()] = u'\0';
    const CommandResult result = identifyUnit(connection);
    identified = result == resultOk;
    // The snapshot is copied only after a successful identify, so a unit that did not answer keeps
    // the snapshot it had.
    if (identified) snapshot = snapshotOf(connection);
    // The decision is taken before the reset, because it reads the record's boot mode and ESC
    // fields.
    const SurveyedState state = stateOf(decideConnectionOutcome(result, connection));
    resetConnection(connection);
    return state;
}

}  // namespace

const char* surveyedStateName(SurveyedState state) {
    switch (state) {
        case SurveyedState::ready:
            return "ready";
        case SurveyedState::noUpdatableEsc:
            return "no-esc";
        case SurveyedState::wrongMode:
            return "wrong-mode";
        case SurveyedState::incompatibleEsc:
            return "incompatible";
        case SurveyedState::noAnswer:
            return "no-answer";
        case SurveyedState::inUse:
            return "in-use";
        case SurveyedState::notPermitted:
            return "not-permitted";
        case SurveyedState::notOpened:
            return "not-opened";
    }
    return "no-answer";
}

std::vector<SurveyedUnit> findProgrammingUnits(HidTransport& transport) {
    std::vector<SurveyedUnit> units;
    std::vector<ListedInterface> interfaces;
    // A failed listing gives an empty list, the same as finding no units.
    if (!transport.listInterfacesWithIds(interfaces)) return units;
    for (const ListedInterface& listed : interfaces) {
        HidAttributes ids = listed.ids;
        // When the listing gave no ids, the interface is opened only to read its attributes and is
        // closed at once. An interface that cannot be opened or read is skipped, not reported.
        if (!listed.idsKnown) {
            const DeviceHandle handle = transport.open(listed.path);
            if (handle == invalidDeviceHandle) continue;
            const bool read = transport.getAttributes(handle, ids);
            transport.close(handle);
            if (!read) continue;
        }
        if (isProgrammingUnit(ids.vendorId, ids.productId)) units.push_back({listed.path, ids.productId, listed.usb});
    }
    return units;
}

void surveyUnits(HidTransport& transport, std::vector<SurveyedUnit>& units) {
    for (SurveyedUnit& unit : units) {
        const DeviceHandle handle = transport.open(unit.path);
        if (handle == invalidDeviceHandle) {
            unit.state = transport.isPermissionError(transport.lastError()) ? SurveyedState::notPermitted
                                                                            : SurveyedState::notOpened;
            continue;
        }
        // Claimed before anything is sent, as discovery does.
        if (transport.claimUnit(handle, unit.path) == UnitClaim::heldByAnother) {
            // A held unit is closed without being identified, so its identified flag and snapshot
            // keep their earlier values.
            transport.close(handle);
            unit.state = SurveyedState::inUse;
            continue;
        }
        unit.state = identifyClaimed(handle, unit.path, unit.productId, unit.snapshot, unit.identified);
    }
}

SeenUnit seenUnitOf(const SurveyedUnit& unit) {
    SeenUnit seen;
    seen.node = printableUtf8(unit.path);
    seen.usb = unit.usb;
    seen.productId = unit.productId;
    seen.identified = unit.identified;
    seen.snapshot = unit.snapshot;
    // The snapshot's USB names are overwritten with the listing's, so the entry carries them even
    // when identification failed.
    seen.snapshot.usb = unit.usb;
    seen.state = surveyedStateName(unit.state);
    return seen;
}
