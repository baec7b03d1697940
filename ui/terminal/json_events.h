// The JSON objects of --json, schema 1: one per line, each with "schema" and "event", each
// naming its unit by node, USB port and serial. The supervisor of a bench reads its workers'
// objects and writes its own with these, so that there is one format.
#pragma once

#include <ctime>
#include <string>

#include "ui/terminal/run_report.h"

constexpr int jsonSchema = 1;

// {"schema":1,"event":"unit","node":..,"port":..,"serial":..,"model":..,"unit-version":..,
//  "bootloader":..,"esc-type":..,"esc-before":..,"state":..}; null where unknown.
std::string unitEventJson(const SeenUnit& unit);
// {"schema":1,"event":"progress",node, port, serial,"percent","blocks","blocks-total","ms-left"}
std::string progressEventJson(const UnitProgress& progress);
// {"schema":1,"event":"result","node":..} and the history line's keys with their values as JSON
// types: numbers for the duration, true or false for the removal, the device's own text for
// port and serial (null when unknown), strings for the rest.
std::string resultEventJson(const std::string& node, const UpdateOutcome& outcome, const std::string& program,
                            std::time_t finished);

// What a run counted, for its end event.
struct RunCounts {
    int units = 0;     // units seen
    int updated = 0;   // updates that succeeded
    int failed = 0;    // updates that failed
    int notReady = 0;  // units left alone: not ready, or nothing sent to them
};
// {"schema":1,"event":"end","status":..,"units":..,"updated":..,"failed":..,"not-ready":..}
std::string endEventJson(const RunCounts& counts, int status);
