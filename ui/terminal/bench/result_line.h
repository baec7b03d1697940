// A worker's result event as the lines a bench writes of it: the summary line on the standard
// output, as one unit alone would print it, and the values its table shows.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "base/json_object.h"

// The summary line of the update a result event reports, its fields in the order and form of
// the line one unit alone prints ("port=" and "serial=" escaped); nothing for an event that
// lacks a field the line needs.
std::optional<std::string> summaryLineOfResult(const JsonFields& result);

// The result event's time ("2026-12-13T05:00:12Z"); nothing when it is not such a time.
std::optional<std::time_t> resultTime(const JsonFields& result);
