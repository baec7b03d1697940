// Every test is registered through one function that sets its environment; a registration
// that let entries fall away sent tests' simulated updates into the user's own history and
// their session holds to the machine's logind. This process is registered the same way.
#include "registered_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(RegisteredEnvironment, EveryEntryOfTheRegistrationArrives) {
    int checked = 0;
    for (const char* entry : registeredEnvironment) {
        const char* equals = std::strchr(entry, '=');
        ASSERT_NE(equals, nullptr) << entry;
        const std::string name(entry, equals);
        const char* value = std::getenv(name.c_str());
        ASSERT_NE(value, nullptr) << name << " is not set";
        EXPECT_STREQ(value, equals + 1) << name;
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

TEST(RegisteredEnvironment, NeitherTheUsersHomeNorTheMachinesBusesAreReachable) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::strstr(home, "test-environment"), nullptr) << home;
    for (const char* bus : {"DBUS_SYSTEM_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
        const char* address = std::getenv(bus);
        ASSERT_NE(address, nullptr) << bus;
        EXPECT_NE(std::strstr(address, "test-environment"), nullptr) << bus << "=" << address;
    }
}

}  // namespace
