// The terminal program in process: a simulated unit behind the link, a clock that counts its
// pauses instead of waiting, time that stands still, the user's answers from a pipe, and the
// two output streams kept as text. Signals are caught by the program's own handlers, so a test
// raises them as a user's Ctrl-C would arrive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "link/hid_transport.h"
#include "resources/catalogue.h"
#include "sim/counting_clock.h"
#include "sim/sim_transport.h"
#include "sim/simulated_time.h"
#include "ui/terminal/device_events.h"

// Passes everything to a simulated transport; a test may act just before a request goes.
class HookedTransport final : public HidTransport {
public:
    void use(SimTransport& sim) { sim_ = &sim; }
    bool listInterfaces(std::vector<std::u16string>& paths) override { return sim_->listInterfaces(paths); }
    DeviceHandle open(const std::u16string& path) override { return sim_->open(path); }
    bool getAttributes(DeviceHandle handle, HidAttributes& attributes) override {
        return sim_->getAttributes(handle, attributes);
    }
    bool getCapabilities(DeviceHandle handle, HidCapabilities& capabilities) override {
        return sim_->getCapabilities(handle, capabilities);
    }
    bool writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) override {
        if (beforeRequest) beforeRequest(report[1]);
        return sim_->writeReport(handle, report, length);
    }
    bool readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) override {
        return sim_->readReport(handle, report, length);
    }
    void close(DeviceHandle handle) override { sim_->close(handle); }
    UnitClaim claimUnit(DeviceHandle handle, const std::u16string& path) override {
        if (beforeClaim) beforeClaim();
        return sim_->claimUnit(handle, path);
    }
    void discardPendingReports(DeviceHandle handle) override { sim_->discardPendingReports(handle); }
    std::uint32_t lastError() override { return sim_->lastError(); }
    bool listInterfacesWithIds(std::vector<ListedInterface>& interfaces) override {
        return sim_->listInterfacesWithIds(interfaces);
    }
    bool isPermissionError(std::uint32_t error) override { return sim_->isPermissionError(error); }

    // Called with the command code of each request before it is written.
    std::function<void(std::uint8_t command)> beforeRequest;
    // Called before each claim the program tries (another program may let go then).
    std::function<void()> beforeClaim;

private:
    SimTransport* sim_ = nullptr;
};

// Text written to a stream, with a hook when a given text has just been written (a question
// waiting for its answer, say).
class WatchedText final : public std::streambuf {
public:
    const std::string& text() const { return text_; }
    void watchFor(const std::string& needle, std::function<void()> then);

protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    void check();
    std::string text_;
    std::string needle_;
    std::function<void()> then_;
};

class FlashTest : public ::testing::Test {
protected:
    static constexpr char16_t unitPath[] = u"/dev/hidraw-unit-0";

    void SetUp() override;
    void TearDown() override;

    // A fresh simulated transport, for one case of a table: the program uses it from now on,
    // and no signal is noted.
    SimTransport& newStage();
    SimTransport& sim() { return *stages_.back(); }
    SimInterface& addUnit(const SimUnitConfig& config = {}, const std::u16string& path = unitPath);
    // What the user types at the questions; the input ends after it.
    void type(const std::string& answers) { typed_ += answers; }
    // Runs the program with these arguments; `events` for --wait and --repeat.
    int run(const std::vector<std::string>& arguments, DeviceEvents* events = nullptr);

    std::string out() const { return out_.str(); }
    std::string err() const { return errText.text(); }
    // The command codes of every request sent, in order; those of the update alone.
    std::vector<std::uint8_t> commandsSent();
    std::vector<std::uint8_t> updateCommandsSent();

    // A catalogue text as the terminal prints it.
    static std::string message(MessageId id);
    // The failure box's error line for these codes, in the current language.
    static std::string errorLine(std::uint32_t result, std::uint32_t lastError);
    static std::vector<std::uint8_t> shippedImage();

    HookedTransport transport;
    CountingClock clock;
    SimulatedTime time;
    // The questions can be asked (input and error stream are terminals).
    bool interactive = false;
    bool errIsTerminal = false;
    // A unit that another program holds is tried again at once, not after a real second.
    std::uint32_t claimRetryMs = 0;
    // What --history lists; none unless a test gives one.
    std::filesystem::path historyFile;
    // The error stream's text; a test may watch it for a question.
    WatchedText errText;

private:
    std::vector<std::unique_ptr<SimTransport>> stages_;
    std::string typed_;
    std::ostringstream out_;
};

// Counts occurrences of `needle` in `text`.
std::size_t occurrences(const std::string& text, const std::string& needle);
