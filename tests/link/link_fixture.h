// A simulated unit behind the transport, a clock that records instead of sleeping, and a
// record of our own. Every test ends with the record reset, no handle left open and no
// breach of the unit's rules.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/discovery.h"
#include "link/unit_connection.h"
#include "sim/counting_clock.h"
#include "sim/sim_transport.h"

inline const std::u16string unitPath = u"/dev/hidraw-sim-unit";

class LinkTest : public ::testing::Test {
protected:
    LinkTest() { emptyConnection(connection); }

    void TearDown() override {
        resetConnection(connection);
        EXPECT_EQ(sim.openHandleCount(), 0u) << "a handle was left open";
        if (checkRules) {
            EXPECT_EQ(sim.violationReport(), "");
        }
    }

    // Adds the one unit and identifies it; the log then starts empty.
    SimInterface& openUnit(const SimUnitConfig& config = {}) {
        SimInterface& added = sim.addUnit(unitPath, config);
        EXPECT_EQ(findAndOpenUnit(connection), resultOk);
        sim.log.clear();
        return added;
    }

    // A unit put into the record past identification, which refuses reports too short for the
    // longest command: for what the exchange does with whatever lengths the record holds.
    SimInterface& openUnitPastIdentification(const SimUnitConfig& config) {
        SimInterface& added = sim.addUnit(unitPath, config);
        connection.handle = sim.open(unitPath);
        const std::u16string path(unitPath);
        connection.devicePath = new char16_t[path.size() + 1]();
        path.copy(connection.devicePath, path.size());
        connection.productId = config.productId;
        connection.outputReportLength = config.outputReportLength;
        connection.inputReportLength = config.inputReportLength;
        return added;
    }

    // The requests and replies on the log, as bytes.
    std::vector<std::vector<std::uint8_t>> written() const {
        std::vector<std::vector<std::uint8_t>> result;
        for (const SimReportRecord& record : sim.log)
            if (record.written) result.push_back(record.bytes);
        return result;
    }
    std::vector<std::uint8_t> lastRequest() const {
        const auto all = written();
        return all.empty() ? std::vector<std::uint8_t>{} : all.back();
    }
    std::vector<std::uint8_t> commandCodes() const {
        std::vector<std::uint8_t> codes;
        for (const auto& request : written()) codes.push_back(request.at(1));
        return codes;
    }

    SimTransport sim;
    CountingClock clock;
    ScopedHidTransport transportInUse{sim};
    ScopedClock clockInUse{clock};
    UnitConnection connection;
    bool checkRules = true;
};

// A full 60-byte request: the given leading bytes, zeros after them.
inline std::vector<std::uint8_t> frameOf(std::vector<std::uint8_t> leading) {
    leading.resize(60, 0);
    return leading;
}
