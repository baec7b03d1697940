/*
 * Builds the test stage for the window logic and the update, with the fixture's window, simulated
 * transport and counting clock installed as the platform ports in SetUp and removed in reverse
 * order in TearDown. TimelineTransport sits between the code and the simulation and writes each
 * request's command code into the window's call list. SetUp's clock hook writes each pause into
 * the same list, so sends, pauses and window calls read as one ordered timeline. CaseTransport
 * swaps in a separate simulation for one table row and restores the fixture's transport when it
 * goes out of scope.
 */
#include "tests/core/support/core_fixture.h"

#include <cstring>

#include "link/pause.h"
#include "ui/device_broadcast.h"
#include "ui/dialog/connection_state.h"
#include "update/firmware_image_override.h"

namespace {

// Two lowercase hex digits, high nibble first: 0x1b gives "1b".
std::string hexByte(std::uint8_t value) {
    static const char digits[] = "0123456789abcdef";
    return {digits[value >> 4], digits[value & 0xF]};
}

}  // namespace

bool TimelineTransport::writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) {
    timeline_.push_back("send " + (length > 1 ? hexByte(report[1]) : std::string("??")));
    return sim_.writeReport(handle, report, length);
}

CaseTransport::CaseTransport(HidTransport& restore, std::vector<std::string>& timeline)
    : timeline_(sim, timeline), restore_(restore) {
    useHidTransport(&timeline_);
}

CaseTransport::~CaseTransport() {
    // The connection is reset while the case's transport is still installed, so whatever the reset
    // does through the transport reaches the case's simulation and not the fixture's.
    resetConnection(unitConnection);
    useHidTransport(&restore_);
}

void CoreTest::SetUp() {
    useLanguage(Language::English);
    emptyConnection(unitConnection);
    useWindowPort(&window);
    useHidTransport(&transport);
    useClock(&clock);
    // Pauses go into window.calls so they fall between the sends and window calls in the order
    // they happened.
    clock.onPause = [this](std::uint32_t milliseconds) {
        window.calls.push_back("pause " + std::to_string(milliseconds));
    };
}

void CoreTest::TearDown() {
    resetConnection(unitConnection);
    overrideFirmwareImage(nullptr);
    useClock(nullptr);
    useHidTransport(nullptr);
    useWindowPort(nullptr);
    // The simulation collects every protocol violation seen during the test; an empty report means
    // none occurred.
    EXPECT_EQ(sim.violationReport(), "");
}

SimInterface& CoreTest::addUnit(const SimUnitConfig& config, const std::u16string& path) {
    return sim.addUnit(path, config);
}

SimInterface& CoreTest::openReadyUnit(CaseTransport& stage, const SimUnitConfig& config) {
    SimInterface& unit = stage.sim.addUnit(unitPath, config);
    evaluateConnectionState(true);
    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_TRUE(window.isEnabled(1002));
    window.clearRecord();
    return unit;
}

SimInterface& CoreTest::openReadyUnit(const SimUnitConfig& config) {
    SimInterface& unit = addUnit(config);
    evaluateConnectionState(true);
    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_TRUE(window.isEnabled(1002));
    window.clearRecord();
    return unit;
}

int CoreTest::deliver(std::uint32_t eventCode, const std::u16string& path, std::uint32_t deviceType) {
    // Header, then the path with its terminator, in storage aligned like the platform's.
    std::vector<std::uint32_t> storage((28 + (path.size() + 1) * 2 + 3) / 4 + 1, 0);
    auto* bytes = reinterpret_cast<std::uint8_t*>(storage.data());
    const std::uint32_t size = static_cast<std::uint32_t>(28 + (path.size() + 1) * 2);
    std::memcpy(bytes, &size, 4);
    std::memcpy(bytes + 4, &deviceType, 4);
    std::memcpy(bytes + 28, path.c_str(), (path.size() + 1) * 2);
    // As the Windows window turns it into an event at its edge, and answers it.
    if (const auto event = deviceEventFromBroadcast(eventCode, bytes)) handleDeviceChange(*event);
    return isArrivalOrRemoval(eventCode) ? 1 : 0;
}

void CoreTest::primeLastError() {
    // Opening a path that was never added leaves notFound as the simulation's last error.
    EXPECT_EQ(sim.open(u"/dev/not-there"), invalidDeviceHandle);
    ASSERT_EQ(sim.lastError(), simError::notFound);
}

std::u16string CoreTest::message(MessageId id) {
    char16_t buffer[messageBufferSize];
    loadMessage(id, buffer, messageBufferSize);
    return buffer;
}

std::u16string CoreTest::statusWithInstructions(MessageId id) {
    return message(id) + u"\r\n\r\n" + message(msg::instructions);
}

std::vector<std::uint8_t> CoreTest::commandsSent() const {
    std::vector<std::uint8_t> codes;
    // Reads only the fixture's own simulation log, so commands sent on a CaseTransport's
    // simulation are not included.
    for (const SimReportRecord& record : sim.log) {
        if (record.written && record.bytes.size() > 1) codes.push_back(record.bytes[1]);
    }
    return codes;
}
