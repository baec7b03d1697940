// miralo60-probe --json against the simulated transport: every interface and every unit in one
// line that Python's strict parser reads, with the device's own text (a serial number made to
// break lines, terminals and JSON) held exactly; then the real program over an empty folder
// standing in for the machine's nodes.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/device_table.h"
#include "link/unit_identity.h"
#include "sim/sim_transport.h"
#include "tests/base/command_output.h"
#include "tests/terminal/support/scratch_folder.h"
#include "tools/probe/json_report.h"

namespace {

// Every value of the JSON text as Python's strict parser reads it (see json_values.py), or the
// one line "invalid: WHY".
std::vector<std::string> valuesReadByPython(const std::string& json) {
    const std::string command = "'" MIRALO_PYTHON3 "' '" MIRALO_JSON_VALUES_SCRIPT "' " + hexOf(json);
    return outputLinesOf(command);
}

// The lines json_values.py prints for each kind of value.
std::string text(const std::string& utf8) { return "string " + hexOf(utf8); }
std::string number(std::int64_t value) { return "number " + std::to_string(value); }
const std::string null = "null";
std::string truth(bool value) { return value ? "true" : "false"; }

struct Member {
    std::string key;
    std::string value;  // as json_values.py prints it
};

// An object's lines under `path`, its members in the order given.
std::vector<std::string> object(const std::string& path, const std::vector<Member>& members) {
    std::vector<std::string> lines = {path + " object"};
    for (const Member& member : members) lines.push_back(path + "/" + member.key + " " + member.value);
    return lines;
}

void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

std::string printedWith(HidTransport& transport, int& status) {
    std::ostringstream out;
    status = printJsonReport(transport, out);
    return out.str();
}

// One line, its break the last byte.
void expectOneLine(const std::string& printed) {
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
}

// A serial number made to end the line, move the terminal's cursor, close the JSON string and
// escape out of it, and break UTF-8.
const std::string craftedSerial =
    "A\r\nB\x1B[2J\xC2\x9B"
    "31m k=v \"q\" \\ \xFF end";
// What a JSON reader must get back: the same, with the byte that is not UTF-8 as U+FFFD.
const std::string craftedSerialRead =
    "A\r\nB\x1B[2J\xC2\x9B"
    "31m k=v \"q\" \\ \xEF\xBF\xBD end";

// A mouse, a ready TUNE-CUBE with the crafted serial, a TUNEPUCK that another program holds or
// that sits in its own bootloader, and a TUNE-CUBE this user may not open; the ids listed with
// the interfaces (as hidraw lists them) or learnt only from the open interface.
TEST(ProbeJsonReport, ListsEveryInterfaceAndUnitInOneStrictJsonLine) {
    enum class Second { heldByAnother, inItsBootloader };
    const struct {
        const char* what;
        bool listsIds;
        Second second;
        std::vector<Member> secondUnitSaid;  // unit-version .. esc-before
        const char* secondState;
        std::vector<std::uint8_t> sentToSecond;
    } cases[] = {
        {"ids listed, the TUNEPUCK held by another program",
         true,
         Second::heldByAnother,
         {{"unit-version", null}, {"bootloader", null}, {"esc-type", null}, {"esc-before", null}},
         "in-use",
         {}},
        {"ids learnt from the open interfaces, the TUNEPUCK in its own bootloader",
         false,
         Second::inItsBootloader,
         {{"unit-version", text("1.2")}, {"bootloader", null}, {"esc-type", null}, {"esc-before", null}},
         "wrong-mode",
         {command::queryIdentity, command::readUnitInfo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimTransport sim;
        sim.listsIds = c.listsIds;
        sim.addDevice(u"/dev/hidraw0", 0x046D, 0xB010).usb = {"1-1", ""};
        SimUnitConfig cube;
        cube.escFirmwareVersion = noFirmwareVersion;
        sim.addUnit(u"/dev/hidraw1", cube).usb = {"1-3.2", craftedSerial};
        SimUnitConfig puck;
        puck.productId = tunepuckProductId;
        puck.modeByte = c.second == Second::inItsBootloader ? 1 : 0;
        sim.addUnit(u"/dev/hidraw2", puck).usb = {"", "PUCK-7"};
        SimInterface& closed = sim.addUnit(u"/dev/hidraw3");
        closed.openFails = true;
        closed.openError = simError::accessDenied;
        closed.usb = {"2-1", "CLOSED"};
        DeviceHandle otherProgram = invalidDeviceHandle;
        if (c.second == Second::heldByAnother) {
            otherProgram = sim.open(u"/dev/hidraw2");
            ASSERT_EQ(sim.claimUnit(otherProgram, u"/dev/hidraw2"), UnitClaim::claimed);
        }

        int status = -1;
        const std::string printed = printedWith(sim, status);
        EXPECT_EQ(status, 0);
        expectOneLine(printed);

        std::vector<std::string> expected =
            object("", {{"schema", number(1)}, {"program", text("miralo60-probe")}, {"version", text("2.0")}});
        expected.push_back("/interfaces array 4");
        append(expected, object("/interfaces/0", {{"node", text("/dev/hidraw0")},
                                                  {"vendor-id", text("046D")},
                                                  {"product-id", text("B010")},
                                                  {"in-length", number(8)},
                                                  {"out-length", number(8)},
                                                  {"port", text("1-1")},
                                                  {"serial", null},
                                                  {"open", truth(true)},
                                                  {"open-error", null},
                                                  {"unit", truth(false)}}));
        append(expected, object("/interfaces/1", {{"node", text("/dev/hidraw1")},
                                                  {"vendor-id", text("2F5A")},
                                                  {"product-id", text("0002")},
                                                  {"in-length", number(60)},
                                                  {"out-length", number(60)},
                                                  {"port", text("1-3.2")},
                                                  {"serial", text(craftedSerialRead)},
                                                  {"open", truth(true)},
                                                  {"open-error", null},
                                                  {"unit", truth(true)}}));
        append(expected, object("/interfaces/2", {{"node", text("/dev/hidraw2")},
                                                  {"vendor-id", text("2F5A")},
                                                  {"product-id", text("0001")},
                                                  {"in-length", number(60)},
                                                  {"out-length", number(60)},
                                                  {"port", null},
                                                  {"serial", text("PUCK-7")},
                                                  {"open", truth(true)},
                                                  {"open-error", null},
                                                  {"unit", truth(true)}}));
        // Closed to this user: its ids are known only where the listing tells them.
        append(expected, object("/interfaces/3", {{"node", text("/dev/hidraw3")},
                                                  {"vendor-id", c.listsIds ? text("2F5A") : null},
                                                  {"product-id", c.listsIds ? text("0002") : null},
                                                  {"in-length", null},
                                                  {"out-length", null},
                                                  {"port", text("2-1")},
                                                  {"serial", text("CLOSED")},
                                                  {"open", truth(false)},
                                                  {"open-error", text("Permission denied")},
                                                  {"unit", truth(c.listsIds)}}));
        expected.push_back("/units array " + std::to_string(c.listsIds ? 3 : 2));
        append(expected, object("/units/0", {{"node", text("/dev/hidraw1")},
                                             {"port", text("1-3.2")},
                                             {"serial", text(craftedSerialRead)},
                                             {"model", text("TUNE-CUBE")},
                                             {"unit-version", text("2.3")},
                                             {"bootloader", text("1.3")},
                                             {"esc-type", text("0x0A064046")},
                                             {"esc-before", text("none")},
                                             {"state", text("ready")}}));
        std::vector<Member> second = {
            {"node", text("/dev/hidraw2")}, {"port", null}, {"serial", text("PUCK-7")}, {"model", text("TUNEPUCK")}};
        second.insert(second.end(), c.secondUnitSaid.begin(), c.secondUnitSaid.end());
        second.push_back({"state", text(c.secondState)});
        append(expected, object("/units/1", second));
        if (c.listsIds) {
            append(expected, object("/units/2", {{"node", text("/dev/hidraw3")},
                                                 {"port", text("2-1")},
                                                 {"serial", text("CLOSED")},
                                                 {"model", text("TUNE-CUBE")},
                                                 {"unit-version", null},
                                                 {"bootloader", null},
                                                 {"esc-type", null},
                                                 {"esc-before", null},
                                                 {"state", text("not-permitted")}}));
        }
        EXPECT_EQ(valuesReadByPython(printed), expected) << printed;

        std::vector<std::uint8_t> sentToCube;
        std::vector<std::uint8_t> sentToSecond;
        for (const SimReportRecord& request : sim.requests()) {
            if (request.path == u"/dev/hidraw1") sentToCube.push_back(request.bytes.at(1));
            if (request.path == u"/dev/hidraw2") sentToSecond.push_back(request.bytes.at(1));
        }
        EXPECT_EQ(sentToCube,
                  (std::vector<std::uint8_t>{command::queryIdentity, command::readEscInfo, command::readEscType}));
        EXPECT_EQ(sentToSecond, c.sentToSecond);
        EXPECT_EQ(sim.requests().size(), sentToCube.size() + sentToSecond.size()) << "nothing to any other interface";
        EXPECT_EQ(sim.openHandleCount(), otherProgram == invalidDeviceHandle ? 0u : 1u)
            << "everything the probe opened is closed again";
        if (otherProgram != invalidDeviceHandle) sim.close(otherProgram);
        EXPECT_EQ(sim.violationReport(), "");
    }
}

TEST(ProbeJsonReport, WhenTheListCannotBeMadeSaysWhyAndEndsWith1) {
    SimTransport sim;
    sim.addUnit(u"/dev/hidraw0");
    sim.listFails = true;
    int status = -1;
    const std::string printed = printedWith(sim, status);
    EXPECT_EQ(status, 1);
    expectOneLine(printed);
    EXPECT_EQ(valuesReadByPython(printed),
              object("", {{"schema", number(1)},
                          {"program", text("miralo60-probe")},
                          {"version", text("2.0")},
                          {"interfaces", "array 0"},
                          {"units", "array 0"},
                          {"error", text("cannot list HID interfaces: No such file or directory")}}))
        << printed;
    EXPECT_TRUE(sim.requests().empty());
}

// The real program over an empty folder that stands in for the machine's nodes: it looks at
// nothing else, so the report holds no interface, and a listing made is exit status 0.
TEST(ProbeJsonProgram, AnEmptyStandInFolderGivesNoInterfaceAndStatus0) {
    ScratchFolder nodes;
    ScratchFolder sysfs;
    ASSERT_FALSE(nodes.path().empty());
    ASSERT_FALSE(sysfs.path().empty());
    const std::string command = "MIRALO60_HIDRAW_FOLDER='" + nodes.path().string() + "' MIRALO60_SYSFS_ROOT='" +
                                sysfs.path().string() + "' '" MIRALO_PROBE_PROGRAM "' --json";
    FILE* program = ::popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string printed;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, program)) > 0;) printed.append(buffer, got);
    const int status = ::pclose(program);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(printed,
              "{\"schema\":1,\"program\":\"miralo60-probe\",\"version\":\"2.0\",\"interfaces\":[],\"units\":[]}\n");
}

}  // namespace
