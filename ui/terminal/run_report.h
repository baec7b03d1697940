// What a run of miralo60-flash leaves on its standard output, for whoever reads it after or
// beside the user: one summary line per update, or with --json one JSON object per event (the
// units seen, the progress, each update's result and the run's end). The human text and the bars
// go to the error stream whichever it is.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "link/unit_identity.h"
#include "ui/unit_survey.h"
#include "update/update_outcome.h"

// How far one unit's update has gone.
struct UnitProgress {
    std::string node;
    UsbNames usb;
    int percent = 0;
    std::uint32_t blocksSent = 0;
    std::uint32_t blocksTotal = 0;
    std::uint32_t msLeft = 0;
};

class RunReport {
public:
    virtual ~RunReport() = default;
    virtual void unitSeen(const SeenUnit& unit) = 0;
    virtual void progress(const UnitProgress& progress) = 0;
    // A confirmed update has ended (`finished`, the time of its end).
    virtual void updateEnded(const std::string& node, const UpdateOutcome& outcome, std::time_t finished) = 0;
    // The run ends with `status`, whichever way it ends.
    virtual void runEnded(int status) = 0;
};

// The summary line per update, and nothing else.
std::unique_ptr<RunReport> summaryLineReport(std::ostream& out);
// One JSON object per line per event (schema 1); each object is flushed as it is written.
std::unique_ptr<RunReport> jsonReport(std::ostream& out, std::string program);
