/*
 * TimingTransport wraps the simulated unit and times each write and read. SummingClock passes each
 * pause on to the real clock, adding it to a total and to the transport's pending pause. The first
 * write after a reply then measures how far the real gap exceeded the pause. AnsweringWindow
 * passes everything to a real window, except that it answers message boxes itself and skips device
 * notifications. measureWholeUpdate installs transport and clock process-wide, runs discovery,
 * resets the counters, runs the update, and splits the elapsed time into pauses, unit time and the
 * rest.
 */
#include "bench/update_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "link/hid_transport.h"
#include "link/pause.h"
#include "link/unit_connection.h"
#include "resources/catalogue.h"
#include "sim/forwarding_transport.h"
#include "sim/sim_transport.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_update.h"

namespace {

using Steady = std::chrono::steady_clock;

double msBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Times every write and read on the simulated unit.
class TimingTransport final : public ForwardingTransport {
public:
    // The base forwards everything else to sim. Writes and reads are overridden here and call sim_
    // directly.
    explicit TimingTransport(SimTransport& sim) : ForwardingTransport(sim), sim_(sim) {}
    bool writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) override {
        const Steady::time_point start = Steady::now();
        // requests is reset to 0 after discovery, so this marks the update's first request.
        if (requests == 0) firstRequest = start;
        // Measured only when a pause was asked since the last reply and a reply has already been
        // seen.
        if (pausedMs > 0 && lastReply != Steady::time_point{}) {
            // Only where a pause was asked for: the two closing commands follow each other.
            const double gap = msBetween(lastReply, start);
            if (smallestGapMs < 0 || gap < smallestGapMs) smallestGapMs = gap;
            // With a 20 ms pause and a 21.3 ms gap, excess is 1.3 ms. A shorter gap gives a
            // negative excess, which goes into the median list but adds nothing to excessMs or the
            // largest.
            const double excess = gap - pausedMs;
            if (excess > largestExcessMs) largestExcessMs = excess;
            excessMs += excess > 0 ? excess : 0;
            overruns.push_back(excess);
        }
        // Cleared on every write, so pauses asked later count towards the next gap only.
        pausedMs = 0;
        ++requests;
        const bool written = sim_.writeReport(handle, report, length);
        // Time spent inside the simulated unit, counted for writes and reads alike.
        unitMs += msBetween(start, Steady::now());
        return written;
    }
    bool readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) override {
        const Steady::time_point start = Steady::now();
        const bool read = sim_.readReport(handle, report, length);
        lastReply = Steady::now();
        unitMs += msBetween(start, lastReply);
        return read;
    }

    std::uint32_t requests = 0;
    Steady::time_point firstRequest{};
    Steady::time_point lastReply{};
    double unitMs = 0;
    // -1 until a gap has been measured.
    double smallestGapMs = -1;
    double pausedMs = 0;  // asked for since the last reply
    double excessMs = 0;
    double largestExcessMs = 0;
    std::vector<double> overruns;

private:
    SimTransport& sim_;
};

// The pausing clock given, adding up the pauses asked for.
class SummingClock final : public Clock {
public:
    SummingClock(TimingTransport& transport, Clock& pausing) : transport_(transport), pausing_(pausing) {}
    // The pending pause is recorded before the real wait, so it is in place when the write after
    // the pause arrives.
    void pause(std::uint32_t milliseconds) override {
        totalMs += milliseconds;
        transport_.pausedMs += milliseconds;
        pausing_.pause(milliseconds);
    }
    double totalMs = 0;

private:
    TimingTransport& transport_;
    Clock& pausing_;
};

// The window as given, with every box answered affirmatively.
class AnsweringWindow final : public WindowPort {
public:
    explicit AnsweringWindow(WindowPort& window) : w_(window) {}
    void setControlText(int id, const char16_t* text) override { w_.setControlText(id, text); }
    int controlTextLength(int id) override { return w_.controlTextLength(id); }
    int getControlText(int id, char16_t* buffer, int capacity) override {
        return w_.getControlText(id, buffer, capacity);
    }
    void enableControl(int id, bool enabled) override { w_.enableControl(id, enabled); }
    void setDialogTitle(const char16_t* title) override { w_.setDialogTitle(title); }
    void announceControlText(int id) override { w_.announceControlText(id); }
    // Nothing is shown: Yes for a Yes/No box, Ok for any other.
    BoxAnswer messageBox(const char16_t*, const char16_t*, BoxButtons buttons, BoxIcon) override {
        return buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
    }
    WindowRef mainDialog() override { return w_.mainDialog(); }
    ScreenRect windowRect(WindowRef window) override { return w_.windowRect(window); }
    WindowRef foregroundWindow() override { return w_.foregroundWindow(); }
    void raiseWindow(WindowRef window) override { w_.raiseWindow(window); }
    void showWindow(WindowRef window) override { w_.showWindow(window); }
    WindowRef createProgressWindow(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) override {
        return w_.createProgressWindow(title, x, y, width, height);
    }
    void setProgressPosition(WindowRef progress, int percent) override { w_.setProgressPosition(progress, percent); }
    void destroyWindow(WindowRef window) override { w_.destroyWindow(window); }
    // Claims success without passing the call on, so the real window never registers for device
    // notifications.
    bool registerDeviceNotifications() override { return true; }
    void unregisterDeviceNotifications() override {}
    void startClaimRetry(std::uint32_t intervalMs) override { w_.startClaimRetry(intervalMs); }
    void stopClaimRetry() override { w_.stopClaimRetry(); }
    void endDialog(int result) override { w_.endDialog(result); }

private:
    WindowPort& w_;
};

// Takes a copy because nth_element reorders the values. With an even count it returns the upper
// middle value, so {1, 2, 3, 4} gives 3; an empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

SleepLateness measureSleepLateness(int sleeps, std::uint32_t milliseconds) {
    std::vector<double> late;
    SleepLateness result;
    for (int i = 0; i < sleeps; ++i) {
        // The deadline is fixed before sleeping, so lateness is wake time minus deadline and
        // leaves out the loop's own work.
        const Steady::time_point until = Steady::now() + std::chrono::milliseconds(milliseconds);
        std::this_thread::sleep_until(until);
        late.push_back(msBetween(until, Steady::now()));
        result.totalMs += late.back();
    }
    result.medianMs = median(late);
    return result;
}

UpdateTiming measureWholeUpdate(WindowPort& window, Clock& pausing) {
    AnsweringWindow answering(window);
    useWindowPort(&answering);
    // Discovery here is the dialog's own connection check, and the update is the dialog's run.
    const UpdateTiming timing = measureWholeUpdate([] { evaluateConnectionState(true); }, runDialogUpdate, pausing);
    useWindowPort(nullptr);
    return timing;
}

UpdateTiming measureWholeUpdate(const std::function<void()>& discover, const std::function<UpdateOutcome()>& update,
                                Clock& pausing) {
    SimTransport sim;
    sim.logReports = false;
    sim.addUnit(u"/dev/hidraw-bench", SimUnitConfig{});
    TimingTransport transport(sim);
    SummingClock clock(transport, pausing);
    emptyConnection(unitConnection);
    useHidTransport(&transport);
    useClock(&clock);

    discover();
    // Drops what discovery sent, so the counts cover only the update. With requests back at 0, the
    // next write also sets firstRequest.
    transport.requests = 0;
    transport.unitMs = 0;
    transport.smallestGapMs = -1;
    transport.lastReply = {};
    const UpdateOutcome outcome = update();
    const Steady::time_point end = Steady::now();

    UpdateTiming timing;
    timing.succeeded = outcome.result == UpdateResult::succeeded;
    // Counted from the update's first request, so work in update() before any request is not
    // included.
    timing.totalMs = msBetween(transport.firstRequest, end);
    timing.pausesMs = clock.totalMs;
    timing.unitMs = transport.unitMs;
    // Whatever is neither a pause nor the unit's time. For example, 15000 ms total, 12000 ms of
    // pauses and 1500 ms in the unit leave 1500 ms.
    timing.ownMs = timing.totalMs - timing.pausesMs - timing.unitMs;
    timing.smallestGapMs = transport.smallestGapMs;
    timing.requests = transport.requests;
    timing.pauseOverrunMs = transport.excessMs;
    timing.largestOverrunMs = transport.largestExcessMs;
    timing.medianOverrunMs = median(transport.overruns);

    resetConnection(unitConnection);
    useClock(nullptr);
    // The window port is cleared here too, so either overload leaves none installed.
    useWindowPort(nullptr);
    useHidTransport(nullptr);
    return timing;
}

void printSleepLateness(const SleepLateness& lateness, int sleeps) {
    std::printf("the machine alone: %d bare sleeps of 20 ms woke %.1f ms late in all, %.3f ms in the median\n", sleeps,
                lateness.totalMs, lateness.medianMs);
}

int printUpdateTiming(const UpdateTiming& timing, const char* platform) {
    std::printf("whole update (%s), %u requests\n", platform, static_cast<unsigned>(timing.requests));
    std::printf("  total          %9.1f ms\n", timing.totalMs);
    std::printf("  fixed pauses   %9.1f ms\n", timing.pausesMs);
    std::printf("  unit's time    %9.1f ms\n", timing.unitMs);
    // Own time as a share of the fixed pauses; 0 when no pause was asked.
    std::printf("  program's own  %9.1f ms (%.2f %% of the pauses)\n", timing.ownMs,
                timing.pausesMs > 0 ? 100.0 * timing.ownMs / timing.pausesMs : 0.0);
    std::printf("  smallest gap from a reply to the next request after a pause: %.2f ms\n", timing.smallestGapMs);
    std::printf("  pauses overran by %.1f ms in all, %.3f ms in the median, %.2f ms at most\n", timing.pauseOverrunMs,
                timing.medianOverrunMs, timing.largestOverrunMs);
    std::printf("  outcome: %s\n", timing.succeeded ? "success" : "FAILED");
    // Suitable as the exit code of a benchmark's main.
    return timing.succeeded ? 0 : 1;
}
