// The summary line from the update's outcome: the unit and versions before, the image written,
// the result with the failing step, the codes where the failure box shows them, the blocks and
// a removal; never the ESC's version after, which nothing read back.
#include "ui/terminal/summary_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "link/device_table.h"
#include "link/unit_connection.h"

namespace {

// A TUNE-CUBE outcome whose versions print as "unit-version=2.3" (0x0203), "esc-before=1.5"
// (0x0105) and "image=2.0" (0x0200), with 491 blocks in all; the cases below change only the
// fields they test.
UpdateOutcome cubeOutcome() {
    UpdateOutcome outcome;
    outcome.unit.productId = tuneCubeProductId;
    outcome.unit.unitFirmwareVersion = 0x0203;
    outcome.unit.escTypeCode = 0x0A064046;
    outcome.unit.escBootloaderVersion = 0x0103;
    outcome.unit.escFirmwareVersion = 0x0105;
    outcome.imageVersion = 0x0200;
    outcome.blocksTotal = 491;
    return outcome;
}

TEST(SummaryLine, TellsTheOutcomeFieldByField) {
    struct Case {
        const char* name;
        UpdateOutcome outcome;
        // Each expected string holds every field of the line except the leading time.
        std::string fields;  // what follows the time
    };
    UpdateOutcome ok = cubeOutcome();
    ok.result = UpdateResult::succeeded;
    ok.blocksSent = 491;

    UpdateOutcome blockLost = cubeOutcome();
    // An ESC firmware version of 0xFFFF is expected to print as "esc-before=none", and the
    // TUNEPUCK product as "unit=TUNEPUCK". `lastError` 0x1f shows as the second code, 0x0000001f.
    blockLost.unit.productId = tunepuckProductId;
    blockLost.unit.escFirmwareVersion = 0xFFFF;
    blockLost.result = UpdateResult::failed;
    blockLost.failedStep = UpdateStep::writeBlock;
    blockLost.errorLineShown = true;
    blockLost.commandResult = resultReadFailed;
    blockLost.lastError = 0x1f;
    blockLost.blocksSent = 245;

    // Copied from `blockLost`, so the write-block step, the shown error line and 245 sent blocks
    // carry over. `lastError` 19 prints as 0x00000013, and `unitRemoved` gives "removed=yes".
    UpdateOutcome pulledOut = blockLost;
    pulledOut.unit.productId = tuneCubeProductId;
    pulledOut.unit.escFirmwareVersion = 0x0104;
    pulledOut.commandResult = resultWriteFailed;
    pulledOut.lastError = 19;
    pulledOut.unitRemoved = true;

    // A code without its line in the box is not claimed either.
    UpdateOutcome damagedImage = cubeOutcome();
    damagedImage.result = UpdateResult::failed;
    damagedImage.failedStep = UpdateStep::image;
    damagedImage.commandResult = resultNoUnit;
    damagedImage.lastError = 2;
    // With `blocksSent` left at 0 the line reads "blocks=0/491", and because no error line was
    // shown there is no "error=" field, although both codes are set.
    damagedImage.errorLineShown = false;

    UpdateOutcome lockRefused = cubeOutcome();
    lockRefused.result = UpdateResult::failed;
    lockRefused.failedStep = UpdateStep::lock;
    lockRefused.errorLineShown = true;
    lockRefused.commandResult = resultStateNotConfirmed;
    lockRefused.lastError = 2;

    UpdateOutcome unknownUnit = ok;
    // A product id that the device table does not know prints as "unit=-". This four-byte version
    // is expected to print as "1.3.4".
    unknownUnit.unit.productId = 7;
    unknownUnit.unit.unitFirmwareVersion = 0x01020304;

    const Case cases[] = {
        {"success", ok,
         "unit=TUNE-CUBE unit-version=2.3 esc-before=1.5 image=2.0 result=ok step=none blocks=491/491 port=- serial=- "
         "removed=no"},
        {"block lost, no firmware before", blockLost,
         "unit=TUNEPUCK unit-version=2.3 esc-before=none image=2.0 result=failed step=write-block "
         "error=0xfffffffd-0x0000001f blocks=245/491 port=- serial=- removed=no"},
        {"pulled out mid-update", pulledOut,
         "unit=TUNE-CUBE unit-version=2.3 esc-before=1.4 image=2.0 result=failed step=write-block "
         "error=0xfffffffe-0x00000013 blocks=245/491 port=- serial=- removed=yes"},
        {"damaged image", damagedImage,
         "unit=TUNE-CUBE unit-version=2.3 esc-before=1.5 image=2.0 result=failed step=image blocks=0/491 port=- "
         "serial=- removed=no"},
        {"lock refused", lockRefused,
         "unit=TUNE-CUBE unit-version=2.3 esc-before=1.5 image=2.0 result=failed step=lock "
         "error=0x0000065b-0x00000002 blocks=0/491 port=- serial=- removed=no"},
        {"a unit the table does not know", unknownUnit,
         "unit=- unit-version=1.3.4 esc-before=1.5 image=2.0 result=ok step=none blocks=491/491 port=- serial=- "
         "removed=no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Time 0 is enough here, because only the fields after the first blank are compared.
        const std::string line = summaryLine(c.outcome, 0);
        const auto firstBlank = line.find(' ');
        ASSERT_NE(firstBlank, std::string::npos) << line;
        EXPECT_EQ(line.substr(firstBlank + 1), c.fields);
        // No case may claim a version after the update.
        EXPECT_EQ(line.find("esc-after"), std::string::npos);
    }
}

TEST(SummaryLine, BeginsWithTheLocalTimeWithItsOffset) {
    const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4})");
    // Zero and a later time both need the same local form, so the prefix follows the time zone of
    // the test process.
    for (std::time_t when : {std::time_t{0}, std::time_t{1797112281}}) {
        const std::string line = summaryLine(cubeOutcome(), when);
        std::tm local{};
        ASSERT_NE(localtime_r(&when, &local), nullptr);
        char expected[40];
        // `%z` gives the offset as a sign and four digits with no colon, which is the form the
        // regex also demands.
        std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S%z", &local);
        EXPECT_EQ(line.substr(0, line.find(' ')), expected);
        EXPECT_TRUE(std::regex_match(line.substr(0, line.find(' ')), time)) << line;
    }
}

}  // namespace
