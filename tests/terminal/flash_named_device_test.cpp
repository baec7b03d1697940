// --device naming a node where no unit is to be had: one line that names the path and what is
// there instead (nothing, another device with its ids, a node this user may not open), with
// status 3, or 7 for a node closed to this user; never the window's instructions, and nothing
// sent. A unit that is there but does not answer is told as the window tells it.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "link/commands.h"
#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/demo/plug_script.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/status_texts.h"
#include "ui/terminal/terminal_texts.h"

namespace {

constexpr char path[] = "/dev/hidraw-named";
constexpr char16_t path16[] = u"/dev/hidraw-named";

enum class Node { missing, mouse, mouseClosedToUser, unitClosedToUser, unitClosedListed, unitFailingToOpen };

TEST_F(FlashTest, ANamedNodeWithoutAUnitIsToldInOneLine) {
    const struct {
        const char* name;
        Node node;
        const char* language;
        int status;
        std::string line;
    } cases[] = {
        {"missing", Node::missing, "en", flashExit::noUnit, "/dev/hidraw-named does not exist."},
        {"missing (de)", Node::missing, "de", flashExit::noUnit, "/dev/hidraw-named existiert nicht."},
        {"a mouse", Node::mouse, "en", flashExit::noUnit, "/dev/hidraw-named is not a programming unit (046D:C077)."},
        {"a mouse (de)", Node::mouse, "de", flashExit::noUnit,
         "/dev/hidraw-named ist keine Programmiereinheit (046D:C077)."},
        // udev's ids tell what it is without opening it.
        {"a mouse closed to this user", Node::mouseClosedToUser, "en", flashExit::noUnit,
         "/dev/hidraw-named is not a programming unit (046D:C077)."},
        {"a node closed to this user", Node::unitClosedToUser, "en", flashExit::unitNotPermitted,
         "This user may not open /dev/hidraw-named (Permission denied). The udev rule gives the programming unit to "
         "the group plugdev: sudo adduser $USER plugdev, then log in again."},
        {"a node closed to this user (de)", Node::unitClosedToUser, "de", flashExit::unitNotPermitted,
         "Dieser Benutzer darf /dev/hidraw-named nicht öffnen (Permission denied). Die udev-Regel gibt die "
         "Programmiereinheit der Gruppe plugdev: sudo adduser $USER plugdev, danach neu anmelden."},
        {"a unit closed to this user, by udev's ids", Node::unitClosedListed, "en", flashExit::unitNotPermitted,
         "This user may not open /dev/hidraw-named (Permission denied). The udev rule gives the programming unit to "
         "the group plugdev: sudo adduser $USER plugdev, then log in again."},
        {"a node that fails to open", Node::unitFailingToOpen, "en", flashExit::noUnit,
         "/dev/hidraw-named cannot be opened (Input/output error)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimTransport& stage = newStage();
        SimInterface* node = nullptr;
        switch (c.node) {
            case Node::missing:
                break;
            case Node::mouse:
                node = &stage.addDevice(path16, 0x046D, 0xC077);
                break;
            case Node::mouseClosedToUser:
                stage.listsIds = true;
                node = &stage.addDevice(path16, 0x046D, 0xC077);
                node->openFails = true;
                break;
            case Node::unitClosedToUser:
                node = &addUnit({}, path16);
                node->openFails = true;
                break;
            case Node::unitClosedListed:
                stage.listsIds = true;
                node = &addUnit({}, path16);
                node->openFails = true;
                break;
            case Node::unitFailingToOpen:
                node = &addUnit({}, path16);
                node->openFails = true;
                node->openError = simError::ioFailed;
                break;
        }
        const std::size_t errBefore = err().size();

        EXPECT_EQ(run({"--device", path, "--yes", "--lang", c.language}), c.status);

        EXPECT_EQ(err().substr(errBefore), c.line + "\n");
        EXPECT_EQ(out(), "");
        EXPECT_TRUE(stage.requests().empty());
        EXPECT_EQ(stage.openHandleCount(), 0u);
    }
}

// A unit at the named node that does not answer is a unit all the same: the window's status and
// instructions, as without --device.
TEST_F(FlashTest, ANamedUnitThatDoesNotAnswerIsToldAsTheWindowTellsIt) {
    SimInterface& unit = addUnit({}, path16);
    unit.simUnit().addFault(SimFault::at(SimFaultKind::readFails, command::queryIdentity));

    EXPECT_EQ(run({"--device", path, "--yes"}), flashExit::noUnit);

    EXPECT_EQ(err(), message(msg::noUnit) + "\n\n" + terminalInstructions(false) + "\n");
    EXPECT_EQ(sim().openHandleCount(), 0u);
}

// With --wait a node that is not there yet is told once, and the unit that comes there is updated.
TEST_F(FlashTest, WaitingAtANamedNodeThatIsNotThereYet) {
    addUnit({}, path16);
    sim().unplug(path16);
    PlugScript plug(sim(), {{0, path16, true}});

    EXPECT_EQ(run({"--device", path, "--yes", "--wait"}, &plug), flashExit::updated);

    EXPECT_EQ(err().rfind(std::string("/dev/hidraw-named does not exist.\n") + terminalText(TerminalText::waiting) +
                              "\nInstalled firmware version\n",
                          0),
              0u)
        << err();
    EXPECT_NE(out().find(" result=ok "), std::string::npos) << out();
}

}  // namespace
