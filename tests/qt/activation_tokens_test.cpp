// The launcher's tokens on their way from a later start to the running window: read from the
// environment, carried as org.freedesktop.Application platform data, and the time of the
// user's action read from an X11 startup id.
#include "ui/qt_desktop/activation_tokens.h"

#include <gtest/gtest.h>

#include <QVariant>

// Each case goes through platformDataOf and back through activationTokensOf. An empty token gets
// no key, so the terminal case gives an empty map that still reads back as two empty tokens.
// QVariantMap::keys() comes sorted, which is why "activation-token" precedes "desktop-startup-id"
// in the expected lists.
TEST(ActivationTokens, CarriedAsPlatformDataUnderTheDesktopKeys) {
    const struct {
        const char* name;
        ActivationTokens tokens;
        QStringList keys;
    } cases[] = {
        {"both",
         {QStringLiteral("launcher-12-host-0_TIME4711"), QStringLiteral("wl-token-1")},
         {QStringLiteral("activation-token"), QStringLiteral("desktop-startup-id")}},
        {"X11 launcher",
         {QStringLiteral("launcher-12-host-0_TIME4711"), QString()},
         {QStringLiteral("desktop-startup-id")}},
        {"Wayland launcher", {QString(), QStringLiteral("wl-token-1")}, {QStringLiteral("activation-token")}},
        {"terminal", {QString(), QString()}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap data = platformDataOf(c.tokens);
        EXPECT_EQ(data.keys(), c.keys);
        const ActivationTokens back = activationTokensOf(data);
        EXPECT_EQ(back.desktopStartupId, c.tokens.desktopStartupId);
        EXPECT_EQ(back.activationToken, c.tokens.activationToken);
    }
}

// Only string values count. Were the value converted, QVariant(42) would read back as "42", so the
// empty results show that the type is checked first.
TEST(ActivationTokens, AValueOfAnotherTypeIsNoToken) {
    const QVariantMap data{{QStringLiteral("desktop-startup-id"), QVariant(42)},
                           {QStringLiteral("activation-token"), QVariant(QStringList{QStringLiteral("x")})}};
    const ActivationTokens tokens = activationTokensOf(data);
    EXPECT_TRUE(tokens.desktopStartupId.isEmpty());
    EXPECT_TRUE(tokens.activationToken.isEmpty());
}

TEST(ActivationTokens, ReadFromTheEnvironment) {
    qputenv("DESKTOP_STARTUP_ID", "panel-3-host-miralo_TIME99");
    qputenv("XDG_ACTIVATION_TOKEN", "token-7");
    // Both variables are unset straight after the read and before any expectation, so the later
    // read sees neither and no other test in this process inherits them.
    const ActivationTokens tokens = activationTokensFromEnvironment();
    qunsetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(tokens.desktopStartupId, QStringLiteral("panel-3-host-miralo_TIME99"));
    EXPECT_EQ(tokens.activationToken, QStringLiteral("token-7"));
    const ActivationTokens none = activationTokensFromEnvironment();
    EXPECT_TRUE(none.desktopStartupId.isEmpty());
    EXPECT_TRUE(none.activationToken.isEmpty());
}

// The time is the number after the last "_TIME". It must be all digits and fit 32 bits, so
// 4294967295 is kept, while 4294967296, a trailing "x", no digits or no marker at all each give 0.
TEST(ActivationTokens, TheTimeOfTheUsersActionFromAStartupId) {
    const struct {
        const char* id;
        quint32 time;
    } cases[] = {
        {"launcher-12-host-0_TIME4711", 4711},
        {"gnome-shell-1907-host-miralo60-updater-3_TIME1261866", 1261866},
        {"_TIME4294967295", 4294967295u},
        {"a_TIMEb_TIME12", 12},  // the last one counts
        {"launcher-12-host-0", 0},
        {"launcher_TIME", 0},
        {"launcher_TIME12x", 0},
        {"launcher_TIME4294967296", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(startupIdTime(QString::fromLatin1(c.id)), c.time) << c.id;
}
