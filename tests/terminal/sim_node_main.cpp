// Serves a hidraw node through FUSE with a simulated TUNE-CUBE behind it, for running
// miralo60-flash --device on the real hidraw backend by hand. Prints the node's path, serves
// until Ctrl-C or SIGTERM, then tells whether the ESC's flash now holds the program's image.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/device_table.h"
#include "resources/resource_data.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/fuse_hidraw_node.h"

int main() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocked before the server's thread starts, so that it inherits the mask and sigwait alone takes them.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    SimulatedUnit unit;
    FuseHidrawNode node(FuseNodeConfig{unitReportDescriptor, {unitVendorId, tuneCubeProductId}, &unit, 0});
    std::string whyNot;
    if (!node.start(whyNot)) {
        std::fprintf(stderr, "cannot serve a node: %s\n", whyNot.c_str());
        return 1;
    }
    std::printf("%s\n", node.path().c_str());
    std::fflush(stdout);

    int signalNumber = 0;
    sigwait(&stop, &signalNumber);
    const ResourceBytes image = firmwareImageResource();
    const bool holdsImage = unit.writtenImage() == std::vector<std::uint8_t>(image.data, image.data + image.length);
    std::printf("blocks written: %u, flash holds the image: %s\n", unit.blocksWritten(), holdsImage ? "yes" : "no");
    return holdsImage ? 0 : 1;
}
