/*
 * Writes a surveyed unit's JSON through addUnitMembers, on its seenUnitOf form.
 */
#include "tools/probe/unit_json.h"

#include "base/json_object.h"
#include "ui/unit_json.h"

std::string unitJson(const SurveyedUnit& unit) {
    JsonObject object;
    addUnitMembers(object, seenUnitOf(unit));
    return object.str();
}
