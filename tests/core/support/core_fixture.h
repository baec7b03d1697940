// The stage for the window logic and the update: a recording window, a simulated unit behind
// the link, and a clock that counts instead of sleeping. Window calls, the commands sent and
// the pauses all go into one timeline (window.calls): "send 1b", "pause 20", "text ...".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/hid_transport.h"
#include "link/unit_connection.h"
#include "resources/catalogue.h"
#include "sim/counting_clock.h"
#include "sim/forwarding_transport.h"
#include "sim/sim_transport.h"
#include "tests/core/support/recording_window.h"

// Passes everything to the simulated transport and notes each request's command code in the
// timeline.
class TimelineTransport : public ForwardingTransport {
public:
    TimelineTransport(SimTransport& sim, std::vector<std::string>& timeline)
        : ForwardingTransport(sim), sim_(sim), timeline_(timeline) {}

    bool writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) override;

private:
    SimTransport& sim_;
    std::vector<std::string>& timeline_;
};

// A simulated transport of its own for one case of a table. Leaving the case, also through a
// failed assertion, closes what is open on it and puts the fixture's transport back.
class CaseTransport {
public:
    CaseTransport(HidTransport& restore, std::vector<std::string>& timeline);
    ~CaseTransport();
    CaseTransport(const CaseTransport&) = delete;
    CaseTransport& operator=(const CaseTransport&) = delete;

    SimTransport sim;

private:
    TimelineTransport timeline_;
    HidTransport& restore_;
};

class CoreTest : public ::testing::Test {
protected:
    static constexpr char16_t unitPath[] = u"/dev/hidraw-unit-0";

    void SetUp() override;
    void TearDown() override;

    // A unit at the end of the interface list.
    SimInterface& addUnit(const SimUnitConfig& config = {}, const std::u16string& path = unitPath);
    // The first evaluation with a ready unit plugged in; the timeline starts empty afterwards.
    SimInterface& openReadyUnit(const SimUnitConfig& config = {});
    // The same on a case's own transport, for one row of a table.
    SimInterface& openReadyUnit(CaseTransport& stage, const SimUnitConfig& config = {});

    // Device broadcasts as the Windows window receives them; returns its answer.
    int deliver(std::uint32_t eventCode, const std::u16string& path, std::uint32_t deviceType = 5);
    void arrive(const std::u16string& path = unitPath) { deliver(0x8000, path); }
    void remove(const std::u16string& path = unitPath) { deliver(0x8004, path); }

    // Leaves a known value as the platform's last error.
    void primeLastError();

    static std::u16string message(MessageId id);
    // Status message, a blank line, then the instructions.
    static std::u16string statusWithInstructions(MessageId id);

    // The commands sent, in order, as their codes.
    std::vector<std::uint8_t> commandsSent() const;

    RecordingWindow window;
    SimTransport sim;
    TimelineTransport transport{sim, window.calls};
    CountingClock clock;
};
