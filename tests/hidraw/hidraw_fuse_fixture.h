// A hidraw node served through FUSE with the real hidraw backend installed over it: the
// fixture of the tests that run the link's system calls against a simulated unit.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/device_table.h"
#include "link/hidraw/hidraw_transport.h"
#include "link/unit_connection.h"
#include "sim/counting_clock.h"
#include "tests/hidraw/fuse_hidraw_node.h"

inline constexpr HidAttributes tuneCubeIds{unitVendorId, tuneCubeProductId};
// Long enough that a working node never comes near it; tests of a silent unit use a few ms.
inline constexpr std::uint32_t generousTimeoutMs = 5000;

class HidrawFuseTest : public ::testing::Test {
protected:
    // Serves a node; skips the test where this machine cannot mount FUSE.
    FuseHidrawNode& serve(FuseNodeConfig config) {
        node_ = std::make_unique<FuseHidrawNode>(std::move(config));
        std::string whyNot;
        if (!node_->start(whyNot)) skipReason_ = whyNot;
        return *node_;
    }
    bool skipped() const { return !skipReason_.empty(); }

    // The real backend, listing the node alone (with the ids udev would tell), installed for the link.
    void useBackend(std::uint32_t timeoutMs, HidAttributes udevIds = tuneCubeIds) {
        useBackend(std::make_unique<HidrawTransport>(
            timeoutMs, std::vector<HidrawExtraNode>{{node_->path16(), udevIds}}, HidrawListing::extraOnly));
    }
    void useBackend(std::unique_ptr<HidrawTransport> backend) {
        backend_ = std::move(backend);
        useHidTransport(backend_.get());
    }

    void SetUp() override { emptyConnection(connection_); }
    void TearDown() override {
        resetConnection(connection_);
        useHidTransport(nullptr);
        node_.reset();
    }

    std::unique_ptr<FuseHidrawNode> node_;
    std::unique_ptr<HidrawTransport> backend_;
    std::string skipReason_;
    UnitConnection connection_;
    CountingClock clock_;
    ScopedClock useClock_{clock_};
};

#define SERVE_OR_SKIP(config) \
    serve(config);            \
    if (skipped()) GTEST_SKIP() << "FUSE node unavailable: " << skipReason_
