// A worker's result event as the lines a bench writes of it: the summary line on the standard
// output, as one unit alone would print it, and the values its table shows.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "base/json_object.h"
#include "link/hid_transport.h"

// The summary line of the update a result event reports, its fields in the order and form of
// the line one unit alone prints; nothing for an event that lacks a field the line needs. The
// port and serial are the ones the bench read itself: JSON cannot carry a serial's bytes that
// are not UTF-8, and the line keeps them exactly.
std::optional<std::string> summaryLineOfResult(const JsonFields& result, const UsbNames& usb);

// The result event's time ("2026-12-13T05:00:12Z"); nothing when it is not such a time.
std::optional<std::time_t> resultTime(const JsonFields& result);
