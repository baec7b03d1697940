#include "ui/device_event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/qt_desktop/udev_monitor.h"

TEST(DeviceEvent, ActionsBecomeArrivalAndRemoval) {
    struct Case {
        const char* action;
        std::optional<DeviceChange> expected;
    };
    const Case cases[] = {
        {"add", DeviceChange::arrived},
        {"remove", DeviceChange::removed},
        {"change", std::nullopt},
        {"bind", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deviceChangeForAction(c.action), c.expected) << (c.action ? c.action : "(none)");
    }
}

TEST(DeviceEvent, NodePathsBecomeUtf16) {
    EXPECT_EQ(devicePathFromNode("/dev/hidraw0"), u"/dev/hidraw0");
    EXPECT_EQ(devicePathFromNode("/dev/gr\xc3\xbc\xc3\x9f"), u"/dev/gr\u00fc\u00df");
    EXPECT_EQ(devicePathFromNode(nullptr), u"");
}

TEST(UdevMonitor, ListensToTheDaemonOnlyWhereOneRuns) {
    EXPECT_STREQ(udevEventSource(true), "udev");
    EXPECT_STREQ(udevEventSource(false), "kernel");
}

// Which sources a start tries, in order, and whether it then has a monitor: the daemon's
// first where one runs, the kernel's when there is none or the daemon's cannot be made, and
// no monitor (a failed start) only when neither can be made.
namespace {

std::vector<std::string> triedSources;
bool fakeDaemonRunning = false;
std::vector<std::string> refusedSources;

udev_monitor* recordingOpen(udev* context, const char* source) {
    triedSources.emplace_back(source);
    for (const auto& refused : refusedSources)
        if (refused == source) return nullptr;
    return openUdevMonitor(context, source);
}

}  // namespace

TEST(UdevMonitor, FallsBackToTheKernelAndFailsOnlyWhenNeitherSourceOpens) {
    struct Case {
        bool daemonRunning;
        std::vector<std::string> refused;
        std::vector<std::string> tried;
        bool started;
    };
    const Case cases[] = {
        {true, {}, {"udev"}, true},
        {true, {"udev"}, {"udev", "kernel"}, true},
        {false, {}, {"kernel"}, true},
        {true, {"udev", "kernel"}, {"udev", "kernel"}, false},
        {false, {"kernel"}, {"kernel"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.daemonRunning ? "daemon" : "no daemon") + ", " + std::to_string(c.refused.size()) +
                     " refused");
        triedSources.clear();
        fakeDaemonRunning = c.daemonRunning;
        refusedSources = c.refused;
        UdevMonitor monitor([](const DeviceEvent&) {}, nullptr,
                            UdevMonitorSystem{[] { return fakeDaemonRunning; }, recordingOpen});
        EXPECT_EQ(monitor.start(), c.started);
        EXPECT_EQ(triedSources, c.tried);
    }
}

TEST(UdevMonitor, StartsAndStopsAgain) {
    int events = 0;
    UdevMonitor monitor([&events](const DeviceEvent&) { ++events; });
    // Netlink monitors can be made here with or without a udev daemon.
    ASSERT_TRUE(monitor.start());
    EXPECT_TRUE(monitor.start());  // a second start replaces the first monitor
    monitor.stop();
    monitor.stop();
    EXPECT_EQ(events, 0);
}
