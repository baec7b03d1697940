// The units plugged in, one line each, for the user to choose one with --device.
#pragma once

#include <ostream>
#include <vector>

#include "ui/unit_survey.h"

// "  /dev/hidraw3  TUNE-CUBE  ready" under the heading, columns aligned, in the current language.
void printUnitList(const std::vector<SurveyedUnit>& units, std::ostream& out);
