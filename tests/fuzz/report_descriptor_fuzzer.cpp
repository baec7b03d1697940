// Feeds arbitrary bytes to the report descriptor parser: it must either refuse them or give
// lengths that a 16-bit report length can hold, and never read outside the descriptor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "link/hidraw/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so that reading one byte past the end is caught.
    std::unique_ptr<std::uint8_t[]> descriptor(new std::uint8_t[size == 0 ? 1 : size]);
    if (size != 0) std::memcpy(descriptor.get(), data, size);

    ReportByteLengths lengths{0xDEAD, 0xBEEF, 0xCAFE};
    if (reportLengthsFromDescriptor(descriptor.get(), size, lengths)) {
        if (lengths.input > 0xFFFF || lengths.output > 0xFFFF || lengths.feature > 0xFFFF) std::abort();
    } else if (lengths.input != 0xDEAD || lengths.output != 0xBEEF || lengths.feature != 0xCAFE) {
        std::abort();  // a refused descriptor leaves the caller's lengths alone
    }
    return 0;
}
