// The probe's listing and identification output, against the simulated transport, and over
// the real backend against a FUSE node where another program holds the unit.
#include "tools/probe/probe_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/device_table.h"
#include "sim/sim_transport.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/hidraw_fuse_fixture.h"
#include "tests/hidraw/other_program_claim.h"
#include "tools/probe/probe_options.h"

namespace {

// How the probe shows a unit's ids: "VVVV:PPPP", upper-case hex.
std::string unitIds(std::uint16_t productId) {
    // Nine characters plus the terminator fit in 16; product 2 ends the text in ":0002".
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", unitVendorId, productId);
    return text;
}

TEST(ProbeReport, ListsOneLinePerInterface) {
    SimTransport sim;
    sim.addDevice(u"/dev/hidraw0", 0x046D, 0xB010);
    // An interface that cannot be opened gets "open-failed:" and the error text in place of ids
    // and lengths.
    SimInterface& locked = sim.addUnit(u"/dev/hidraw1");
    locked.openFails = true;
    locked.openError = simError::accessDenied;
    SimUnitConfig puck;
    puck.productId = tunepuckProductId;
    // Unequal report lengths show that the line prints each interface's own in and out lengths.
    puck.inputReportLength = 45;
    puck.outputReportLength = 60;
    sim.addUnit(u"/dev/hidraw2", puck);

    std::ostringstream out;
    ASSERT_TRUE(printInterfaceList(sim, out));
    EXPECT_EQ(out.str(),
              "/dev/hidraw0 046D:B010 in=8 out=8\n"
              "/dev/hidraw1 open-failed: Permission denied\n"
              "/dev/hidraw2 " +
                  unitIds(tunepuckProductId) + " in=45 out=60\n");
    // Listing opens each interface to read its lengths but must close every one and send nothing.
    EXPECT_EQ(sim.openHandleCount(), 0u) << "every interface opened for the listing is closed again";
    EXPECT_TRUE(sim.requests().empty()) << "listing sends no report";
}

TEST(ProbeReport, TellsWhenTheListCannotBeMade) {
    SimTransport sim;
    sim.listFails = true;
    std::ostringstream out;
    EXPECT_FALSE(printInterfaceList(sim, out));
    // A failed listing prints one line with the errno text for ENOENT, and printInterfaceList
    // returns false.
    EXPECT_EQ(out.str(), "cannot list HID interfaces: No such file or directory\n");
}

TEST(ProbeReport, IdentifiesTheUnitWithIdentificationRequestsOnly) {
    SimTransport sim;
    sim.addDevice(u"/dev/hidraw0", 0x046D, 0xB010);
    SimUnitConfig cube;
    // The expected output prints each raw value in hex beside its readable form, so these fields
    // can be matched one for one.
    cube.unitFirmwareVersion = 0x00010203;
    cube.escTypeCode = 0x0A064046;
    cube.escFirmwareVersion = 0x0105;
    cube.escBootloaderVersion = 0x01000103;
    sim.addUnit(u"/dev/hidraw1", cube);

    std::ostringstream out;
    EXPECT_EQ(runProbe(sim, out), 0);
    EXPECT_EQ(out.str(),
              "HID interfaces:\n"
              "/dev/hidraw0 046D:B010 in=8 out=8\n"
              "/dev/hidraw1 " +
                  unitIds(tuneCubeProductId) +
                  " in=60 out=60\n"
                  "programming unit:\n"
                  "unit: TUNE-CUBE (product 2) at /dev/hidraw1\n"
                  "report lengths: in=60 out=60\n"
                  "mode: normal\n"
                  "unit version: 2.3 (0x00010203)\n"
                  "ESC link state: 3 (ready)\n"
                  "ESC type code: 0x0A064046\n"
                  "ESC firmware version: 1.5 (0x00000105)\n"
                  "ESC bootloader version: 1.1.3 (0x01000103)\n"
                  "result: 0 (0x00000000)\n");
    std::vector<std::uint8_t> commandsSent;
    // The second byte of each request is its command byte; identification must send exactly these
    // three commands, in this order.
    for (const auto& request : sim.requests()) commandsSent.push_back(request.bytes.at(1));
    EXPECT_EQ(commandsSent,
              (std::vector<std::uint8_t>{command::queryIdentity, command::readEscInfo, command::readEscType}));
    EXPECT_EQ(sim.openHandleCount(), 0u) << "the probe closes the unit at the end";
    EXPECT_EQ(sim.violationReport(), "");
}

TEST(ProbeReport, ReportsFailedIdentificationAndMissingUnit) {
    {
        SimTransport sim;
        SimInterface& unit = sim.addUnit(u"/dev/hidraw3");
        // The unit answers readEscInfo with error 0x1234, which is 4660 in decimal; the result
        // line shows both forms, runProbe returns 1, and the ESC type code reads zero.
        unit.simUnit().addFault(SimFault::errorAt(command::readEscInfo, 0x1234));
        std::ostringstream out;
        EXPECT_EQ(runProbe(sim, out), 1);
        EXPECT_NE(out.str().find("\nresult: 4660 (0x00001234)\n"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("\nESC type code: 0x00000000\n"), std::string::npos) << out.str();
        EXPECT_EQ(sim.openHandleCount(), 0u);
    }
    {
        SimTransport sim;
        sim.addDevice(u"/dev/hidraw0", 0x046D, 0xB010);
        std::ostringstream out;
        // With only the mouse present, the listing is followed by "no programming unit found" and
        // status 1.
        EXPECT_EQ(runProbe(sim, out), 1);
        EXPECT_EQ(out.str(),
                  "HID interfaces:\n"
                  "/dev/hidraw0 046D:B010 in=8 out=8\n"
                  "no programming unit found\n");
    }
}

// A unit that another program has claimed is named in its interface line and in the result;
// nothing is sent to it, and a free unit after it is identified as usual.
TEST(ProbeReport, NamesAUnitThatAnotherProgramHoldsAndSendsItNothing) {
    const std::string heldLine = "/dev/hidraw1 " + unitIds(tuneCubeProductId) +
                                 " in=60 out=60 in-use: held by another program\n"
                                 "programming unit at /dev/hidraw1 is in use by another program; nothing was sent "
                                 "to it\n";
    const struct {
        const char* what;
        bool secondUnit;
        std::string tail;  // what follows the mouse's line
        int status;
        std::vector<std::uint8_t> commandsSent;
    } cases[] = {
        {"the only unit held", false, heldLine, 1, {}},
        {"the first of two units held",
         true,
         "/dev/hidraw1 " + unitIds(tuneCubeProductId) + " in=60 out=60 in-use: held by another program\n" +
             "/dev/hidraw2 " + unitIds(tuneCubeProductId) + " in=60 out=60\n" +
             "programming unit at /dev/hidraw1 is in use by another program; nothing was sent to it\n"
             "programming unit:\n"
             "unit: TUNE-CUBE (product 2) at /dev/hidraw2\n",
         0,
         {command::queryIdentity, command::readEscInfo, command::readEscType}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimTransport sim;
        sim.addDevice(u"/dev/hidraw0", 0x046D, 0xB010);
        sim.addUnit(u"/dev/hidraw1");
        if (c.secondUnit) sim.addUnit(u"/dev/hidraw2");
        // The simulated other program opens and claims the first unit before the probe runs, so
        // the probe meets it already held.
        const DeviceHandle otherProgram = sim.open(u"/dev/hidraw1");
        ASSERT_EQ(sim.claimUnit(otherProgram, u"/dev/hidraw1"), UnitClaim::claimed);

        std::ostringstream out;
        EXPECT_EQ(runProbe(sim, out), c.status);
        const std::string head = "HID interfaces:\n/dev/hidraw0 046D:B010 in=8 out=8\n";
        // Only the head and this case's tail are compared, because in the two-unit case the report
        // of the second unit continues past it.
        EXPECT_EQ(out.str().substr(0, head.size() + c.tail.size()), head + c.tail);
        std::vector<std::uint8_t> commandsSent;
        for (const auto& request : sim.requests()) {
            // Every request is checked, so a single report sent to the held unit fails the test.
            EXPECT_NE(request.path, u"/dev/hidraw1") << "a report went to the held unit";
            commandsSent.push_back(request.bytes.at(1));
        }
        EXPECT_EQ(commandsSent, c.commandsSent);
        EXPECT_EQ(sim.openHandleCount(), 1u) << "only the other program's handle stays open";
        // The other program's handle is closed before the violation report is read.
        sim.close(otherProgram);
        EXPECT_EQ(sim.violationReport(), "");
    }
}

using ProbeOnFuseNode = HidrawFuseTest;

TEST_F(ProbeOnFuseNode, AUnitClaimedThroughAnotherOpenFileIsInUseAndSentNothing) {
    SimulatedUnit unit;
    // The test is skipped where the FUSE node cannot be served.
    SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, &unit, 0}));
    // The claim is an exclusive flock on a separate open file of the same node, as another process
    // would take it.
    OtherProgramClaim otherProgram(node_->path());
    ASSERT_TRUE(otherProgram.holds());
    // Only this node is listed, and tuneCubeIds is given as its udev ids.
    HidrawTransport backend(generousTimeoutMs, {{node_->path16(), tuneCubeIds}}, HidrawListing::extraOnly);

    std::ostringstream out;
    EXPECT_EQ(runProbe(backend, out), 1);
    EXPECT_EQ(out.str(), "HID interfaces:\n" + node_->path() + " " + unitIds(tuneCubeProductId) +
                             " in=60 out=60 in-use: held by another program\n"
                             "programming unit at " +
                             node_->path() + " is in use by another program; nothing was sent to it\n");
    EXPECT_TRUE(node_->writtenReports().empty());
    // The probe leaves the other program's claim in place and sends nothing to the node.
    EXPECT_TRUE(otherProgram.holds());
}

TEST_F(ProbeOnFuseNode, TheProbeHoldsTheUnitWhileItTalksToItAndLetsGoAfter) {
    SimulatedUnit unit;
    SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, &unit, 0}));
    // Another program tries to claim the unit as each of the probe's requests is answered.
    OtherProgramClaim otherProgram(node_->path(), false);
    std::vector<bool> claimedMidway;
    // After each reply the other program tries a non-blocking claim and releases it at once, so
    // each try starts from an unclaimed unit; tryClaim never asks the node's server, so it can run
    // inside the reply.
    node_->afterEachReply([&](const std::vector<std::uint8_t>&) {
        claimedMidway.push_back(otherProgram.tryClaim());
        otherProgram.unclaim();
    });
    HidrawTransport backend(generousTimeoutMs, {{node_->path16(), tuneCubeIds}}, HidrawListing::extraOnly);

    std::ostringstream out;
    EXPECT_EQ(runProbe(backend, out), 0) << out.str();
    // The callback captures locals by reference while node_ belongs to the fixture, so it is
    // cleared before those locals go.
    node_->afterEachReply(nullptr);
    // One entry per reply: three identification requests, and the unit was held by the probe at
    // every one.
    EXPECT_EQ(claimedMidway, std::vector<bool>(3, false)) << "identification's three requests, none shared";
    // Once runProbe returns, the probe's claim is gone and the other program can take the unit.
    EXPECT_TRUE(otherProgram.tryClaim()) << "the probe's claim ends with it";
}

}  // namespace

namespace {

TEST(ProbeOptions, HelpVersionReportAndEverythingElse) {
    const struct {
        std::vector<const char*> args;
        // -1 means parsing lets the program go on; 0 is exit after help or version, 2 after a
        // usage error.
        int exitAt;
        const char* outStart;  // what standard output starts with ("" for nothing)
        const char* errStart;
        bool report = false;
        bool json = false;
    } cases[] = {
        {{"miralo60-probe"}, -1, "", ""},
        {{"miralo60-probe", "--report"}, -1, "", "", true},
        {{"miralo60-probe", "--json"}, -1, "", "", false, true},
        {{"miralo60-probe", "--help"}, 0, "Usage: miralo60-probe [--report | --json | --help | --version]\n", ""},
        {{"miralo60-probe", "--version"}, 0, "miralo60-probe 2.0\n", ""},
        {{"miralo60-probe", "-h"}, 2, "", "Usage: miralo60-probe [--report | --json | --help | --version]\n"},
        {{"miralo60-probe", "--help", "--version"}, 2, "", "Usage:"},
        {{"miralo60-probe", "--report", "--help"}, 2, "", "Usage:"},
        {{"miralo60-probe", "--report=1"}, 2, "", "Usage:"},
        {{"miralo60-probe", "--json", "--report"}, 2, "", "Usage:"},
        {{"miralo60-probe", "--report", "--json"}, 2, "", "Usage:"},
        {{"miralo60-probe", "--json=1"}, 2, "", "Usage:"},
        {{"miralo60-probe", "-j"}, 2, "", "Usage:"},
        {{"miralo60-probe", "report"}, 2, "", "Usage:"},
        {{"miralo60-probe", "/dev/hidraw0"}, 2, "", "Usage:"},
        {{"miralo60-probe", ""}, 2, "", "Usage:"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        // The argument count and pointers are passed as main would receive them; help and version
        // go to out, usage errors to err.
        const ProbeOptions options = parseProbeOptions(static_cast<int>(c.args.size()), c.args.data(), out, err);
        const std::string trace = c.args.size() > 1 ? c.args[1] : "(none)";
        EXPECT_EQ(options.exitAt, c.exitAt) << trace;
        EXPECT_EQ(options.report, c.report) << trace;
        EXPECT_EQ(options.json, c.json) << trace;
        // rfind at position 0 tests only for a prefix, and an empty prefix always matches; hence
        // the checks below that require empty output.
        EXPECT_EQ(out.str().rfind(c.outStart, 0), 0u) << trace << ": " << out.str();
        EXPECT_EQ(err.str().rfind(c.errStart, 0), 0u) << trace << ": " << err.str();
        if (std::string(c.outStart).empty()) {
            EXPECT_EQ(out.str(), "") << trace;
        }
        if (std::string(c.errStart).empty()) {
            EXPECT_EQ(err.str(), "") << trace;
        }
    }
}

}  // namespace
