// One programming unit as the probe's JSON report names it. The keys are those of the
// flasher's unit event, so that a script reads a unit the same way from either program.
#pragma once

#include <string>

#include "ui/unit_survey.h"

// {"node":..,"port":..,"serial":..,"model":"TUNE-CUBE","unit-version":"2.3","bootloader":"1.3",
// "esc-type":"0x0A064046","esc-before":"1.5","state":"ready"}: port and serial the device's
// text (null where empty), model null for a product id the device table does not know,
// unit-version null where the unit was not identified, the ESC's bootloader, type and firmware
// null where no ESC answered (a unit in its own bootloader, no ESC ready), esc-before "none" for
// an ESC without firmware.
std::string unitJson(const SurveyedUnit& unit);
