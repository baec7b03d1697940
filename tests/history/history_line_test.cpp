// One update as one history line: what it holds for a success, a failure and a removal, and
// that a reader tells whole lines from torn ones.
#include "update/history/history_line.h"

#include <gtest/gtest.h>

#include "link/device_table.h"
#include "tests/base/device_text_cases.h"

namespace {

// 2026-12-13 05:00:12 UTC.
constexpr std::time_t when = 1797138012;

// Builds a successful outcome whose expected rendering appears in the cases below: blocksSent and
// blocksTotal both 491 print as blocks=491/491, tuneCubeProductId prints as unit=TUNE-CUBE, and
// the version words print from their two low bytes, so 0x00010203 gives 2.3, 0x0103 gives 1.3,
// 0x0105 gives 1.5 and 0x0200 gives 2.0.
UpdateOutcome updatedCube() {
    UpdateOutcome outcome;
    outcome.result = UpdateResult::succeeded;
    outcome.blocksSent = outcome.blocksTotal = 491;
    outcome.durationMs = 14987;
    outcome.unit.productId = tuneCubeProductId;
    outcome.unit.unitFirmwareVersion = 0x00010203;
    outcome.unit.escTypeCode = 0x0A064046;
    outcome.unit.escBootloaderVersion = 0x0103;
    outcome.unit.escFirmwareVersion = 0x0105;
    outcome.imageVersion = 0x0200;
    return outcome;
}

// The failure starts from the successful cube and changes only the fields a failed write touches;
// its expected line shows commandResult and lastError as error=0x00000077-0x00000005, eight hex
// digits each, joined by a dash.
TEST(HistoryLine, SuccessFailureAndRemovalEachInOneLine) {
    UpdateOutcome failed = updatedCube();
    failed.result = UpdateResult::failed;
    failed.failedStep = UpdateStep::writeBlock;
    failed.errorLineShown = true;
    failed.commandResult = 0x77;
    failed.lastError = 5;
    failed.blocksSent = 245;

    // The removal copies the failure and then differs in ways its expected line shows: with
    // errorLineShown false no error key is written, productId 1 prints as TUNEPUCK, and
    // escFirmwareVersion 0xFFFF prints as esc-before=none.
    UpdateOutcome removed = failed;
    removed.failedStep = UpdateStep::lock;
    removed.errorLineShown = false;
    removed.commandResult = -1;
    removed.unitRemoved = true;
    removed.blocksSent = 0;
    removed.unit.productId = 1;
    removed.unit.escFirmwareVersion = 0xFFFF;

    // Every expected line starts with this prefix: the time comes from `when`, and the program and
    // version come from the arguments passed to historyLine.
    const std::string head = "time=2026-12-13T05:00:12Z program=miralo60-updater version=2.0 ";
    const struct {
        const char* name;
        UpdateOutcome outcome;
        std::string line;
    } cases[] = {
        {"success", updatedCube(),
         head + "unit=TUNE-CUBE unit-version=2.3 esc-type=0x0A064046 bootloader=1.3 esc-before=1.5 image=2.0 "
                "result=ok step=none blocks=491/491 duration-ms=14987 port=- serial=- removed=no"},
        {"failure", failed,
         head + "unit=TUNE-CUBE unit-version=2.3 esc-type=0x0A064046 bootloader=1.3 esc-before=1.5 image=2.0 "
                "result=failed step=write-block error=0x00000077-0x00000005 blocks=245/491 duration-ms=14987 "
                "port=- serial=- removed=no"},
        {"removal", removed,
         head + "unit=TUNEPUCK unit-version=2.3 esc-type=0x0A064046 bootloader=1.3 esc-before=none image=2.0 "
                "result=failed step=lock blocks=0/491 duration-ms=14987 port=- serial=- removed=yes"},
    };
    // Each line must match its expected text exactly and must also parse back into fields, so the
    // writer and the reader agree on the format.
    for (const auto& c : cases) {
        EXPECT_EQ(historyLine(c.outcome, "miralo60-updater", "2.0", when), c.line) << c.name;
        EXPECT_FALSE(historyFields(c.line).empty()) << c.name;
    }
}

// Spaces and '=' in the program and version become underscores, so "my flasher=1" is read back as
// my_flasher_1 and each value stays a single word.
TEST(HistoryLine, ValuesStayOneWordAndTornLinesAreNotLines) {
    const std::string line = historyLine(updatedCube(), "my flasher=1", "2.0 beta", when);
    const auto fields = historyFields(line);
    ASSERT_FALSE(fields.empty()) << line;
    EXPECT_EQ(fields.at("program"), "my_flasher_1");
    EXPECT_EQ(fields.at("version"), "2.0_beta");
    EXPECT_EQ(fields.at("image"), "2.0");
    EXPECT_EQ(fields.count("esc-after"), 0u) << "nothing reads the ESC's version back";

    // The reader returns an empty map for each of these: half a line, a bare prefix, empty text,
    // words without '=', and a pair with no key before its '='.
    for (const std::string& torn : {line.substr(0, line.size() / 2), std::string("time=2026"), std::string(""),
                                    std::string("garbage without pairs"), std::string("=x removed=no time=1")})
        EXPECT_TRUE(historyFields(torn).empty()) << torn;
}

// A serial number is the device's to choose: whatever it holds, the line stays one line with the
// same keys, the port and serial before the removal flag that ends it, and the serial's bytes can
// be had back from it.
TEST(HistoryLine, ACraftedSerialNeitherEndsTheLineNorAddsAKey) {
    // The port stays fixed while each shared device text case supplies a serial, so any change in
    // the line comes from the serial alone.
    UpdateOutcome outcome = updatedCube();
    outcome.unit.usb.port = "1-3.2";
    for (const DeviceTextCase& c : deviceTextCases) {
        SCOPED_TRACE(c.what);
        outcome.unit.usb.serial = c.reported;
        const std::string line = historyLine(outcome, "miralo60-flash", "2.0", when);
        EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
        // Every byte must be printable ASCII from 0x20 to 0x7E, so no serial can carry control
        // bytes or raw non-ASCII bytes into the file.
        for (unsigned char byte : line) EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << line;
        const auto fields = historyFields(line);
        // Sixteen is the number of keys in the success line above, which has no error key because
        // the result is succeeded; a serial that added or split a pair would change this count.
        ASSERT_EQ(fields.size(), 16u) << line;
        EXPECT_EQ(fields.at("port"), "1-3.2");
        // An empty serial is written as "-", the same as in the cases above where no serial was
        // set; any other serial is written in the case's keyValue form.
        if (c.reported.empty()) {
            EXPECT_EQ(fields.at("serial"), "-");
        } else {
            EXPECT_EQ(fields.at("serial"), c.keyValue);
        }
        // The text after the last space must be removed=no, so the flag still ends the line after
        // the serial.
        EXPECT_EQ(line.substr(line.rfind(' ')), " removed=no");
    }
}

}  // namespace
