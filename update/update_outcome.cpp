#include "update/update_outcome.h"

const char* updateStepName(UpdateStep step) {
    switch (step) {
        case UpdateStep::none:
            return "none";
        case UpdateStep::noUnit:
            return "no-unit";
        case UpdateStep::image:
            return "image";
        case UpdateStep::lock:
            return "lock";
        case UpdateStep::unprotect:
            return "unprotect";
        case UpdateStep::erase:
            return "erase";
        case UpdateStep::setAddress:
            return "set-address";
        case UpdateStep::writeBlock:
            return "write-block";
    }
    return "unknown";
}
