// The terminal's logind hold where logind cannot be had: without a system bus nothing is held
// and nothing is said, and a bus that never answers keeps the update waiting no longer than
// the hold's bound, and is told about. (The hold taken from logind itself, read from outside,
// is tests/session/flash_session_hold_test.sh.)
#include "ui/terminal/sd_bus_session_hold.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

class SdBusSessionHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* address = getenv(addressVariable)) saved_ = address;
    }
    void TearDown() override {
        if (saved_) {
            setenv(addressVariable, saved_->c_str(), 1);
        } else {
            unsetenv(addressVariable);
        }
        if (listener_ >= 0) close(listener_);
        if (!socketPath_.empty()) unlink(socketPath_.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }

    void useSystemBusAt(const std::string& address) { setenv(addressVariable, address.c_str(), 1); }

    // A socket where a bus would be, that takes connections and never says a word.
    bool serveSilentBus() {
        char folder[] = "/tmp/miralo-silent-bus-XXXXXX";
        if (mkdtemp(folder) == nullptr) return false;
        folder_ = folder;
        socketPath_ = folder_ + "/system_bus_socket";
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0)
            return false;
        useSystemBusAt("unix:path=" + socketPath_);
        return true;
    }

    static constexpr char addressVariable[] = "DBUS_SYSTEM_BUS_ADDRESS";
    std::optional<std::string> saved_;
    std::string folder_;
    std::string socketPath_;
    int listener_ = -1;
};

TEST_F(SdBusSessionHoldTest, WithoutASystemBusNothingIsHeldAndNothingSaid) {
    useSystemBusAt("unix:path=/nonexistent/miralo-no-system-bus");
    SdBusSessionHold hold;
    std::vector<std::string> notes;
    hold.onNotHeld = [&](const std::string& why) { notes.push_back(why); };

    hold.hold(u"The firmware of the ESC is being updated.");
    EXPECT_FALSE(hold.holding());
    EXPECT_TRUE(notes.empty());
    hold.release();
    EXPECT_FALSE(hold.holding());
}

TEST_F(SdBusSessionHoldTest, ABusThatNeverAnswersKeepsTheUpdateNoLongerThanTheBound) {
    ASSERT_TRUE(serveSilentBus()) << std::strerror(errno);
    SdBusSessionHold hold(std::chrono::milliseconds(20));
    std::vector<std::string> notes;
    hold.onNotHeld = [&](const std::string& why) { notes.push_back(why); };

    const auto started = std::chrono::steady_clock::now();
    hold.hold(u"The firmware of the ESC is being updated.");
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_FALSE(hold.holding());
    EXPECT_GE(took, std::chrono::milliseconds(20)) << "gave up before the bound";
    EXPECT_LT(took, std::chrono::seconds(2)) << "waited on past the bound";
    EXPECT_EQ(notes, std::vector<std::string>{"no answer from logind within 20 ms"});
}

}  // namespace
