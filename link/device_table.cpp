/*
 * Linear lookups in the hardware tables that return the first matching entry or null;
 * findUnitModel turns away another vendor id before it scans.
 */
#include "link/device_table.h"

const UnitModel* findUnitModel(std::uint16_t vendorId, std::uint16_t productId) {
    if (vendorId != unitVendorId) return nullptr;
    for (const UnitModel& model : unitModels)
        if (model.productId == productId) return &model;
    return nullptr;
}

const EscModel* findAcceptedEsc(std::uint32_t typeCode) {
    for (const EscModel& model : acceptedEscModels)
        if (model.typeCode == typeCode) return &model;
    return nullptr;
}
