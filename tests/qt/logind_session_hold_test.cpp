// The session held through logind, on a bus of the test's own with python3-dbusmock's logind:
// the inhibitor is in logind's list while held, with the reason given, and gone once released,
// also when the release comes before logind's answer; without logind, or without a bus,
// nothing is held and nothing waits.
#include "ui/qt_desktop/logind_session_hold.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTest>

#include "private_bus.h"

namespace {

constexpr int answerLimitMs = 5000;
const char16_t reason[] = u"Die Firmware des Reglers wird gerade aktualisiert.";
const QString expectedInhibitor =
    QStringLiteral("shutdown:sleep:idle|miralo60-updater|") + QString::fromUtf16(reason) + QStringLiteral("|block");

class LogindSessionHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
        hold.useBus(bus.connect(QStringLiteral("program")));
    }

    PrivateBus bus;
    LogindSessionHold hold{QStringLiteral("miralo60-updater")};
};

TEST_F(LogindSessionHoldTest, HeldUntilReleasedWithTheReasonGiven) {
    ASSERT_TRUE(bus.serveLogind());
    hold.hold(reason);
    EXPECT_TRUE(hold.asking()) << "the request goes out without waiting for the answer";
    ASSERT_TRUE(QTest::qWaitFor([this] { return hold.holding(); }, answerLimitMs));
    EXPECT_FALSE(hold.asking());
    EXPECT_EQ(bus.inhibitors(), QStringList{expectedInhibitor});

    hold.release();
    EXPECT_FALSE(hold.holding());
    EXPECT_TRUE(QTest::qWaitFor([this] { return bus.inhibitors().isEmpty(); }, answerLimitMs))
        << bus.inhibitors().join(QLatin1Char('\n')).toStdString();
}

TEST_F(LogindSessionHoldTest, AnAnswerAfterTheReleaseIsClosedAtOnce) {
    ASSERT_TRUE(bus.serveLogind());
    hold.hold(reason);
    hold.release();  // the update ended before logind answered
    EXPECT_FALSE(hold.asking());
    // logind lists the inhibitor from its answer on, for as long as a copy of the descriptor is
    // open anywhere: once it has answered, an empty list means that this program closed its copy.
    ASSERT_TRUE(QTest::qWaitFor([this] { return bus.logindCalls(QStringLiteral("Inhibit")) == 1; }, answerLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([this] { return bus.inhibitors().isEmpty(); }, answerLimitMs))
        << bus.inhibitors().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(hold.holding());
}

TEST_F(LogindSessionHoldTest, HeldAgainForTheNextUpdate) {
    ASSERT_TRUE(bus.serveLogind());
    for (int update = 1; update <= 2; ++update) {
        SCOPED_TRACE(update);
        hold.hold(reason);
        ASSERT_TRUE(QTest::qWaitFor([this] { return hold.holding(); }, answerLimitMs));
        EXPECT_EQ(bus.inhibitors(), QStringList{expectedInhibitor});
        hold.release();
        EXPECT_TRUE(QTest::qWaitFor([this] { return bus.inhibitors().isEmpty(); }, answerLimitMs));
    }
    EXPECT_EQ(bus.logindCalls(QStringLiteral("Inhibit")), 2);
}

// No logind on the bus: the request fails at once and nothing is held or waited for.
TEST_F(LogindSessionHoldTest, WithoutLogindNothingIsHeld) {
    hold.hold(reason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !hold.asking(); }, answerLimitMs));
    EXPECT_FALSE(hold.holding());
    hold.release();
    EXPECT_FALSE(hold.asking());
}

TEST(LogindSessionHoldWithoutBus, NothingIsAskedNorHeld) {
    LogindSessionHold hold(QStringLiteral("miralo60-updater"));
    hold.useBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/system_bus_socket"),
                                              QStringLiteral("no-bus")));
    hold.hold(reason);
    EXPECT_FALSE(hold.asking());
    EXPECT_FALSE(hold.holding());
    hold.release();
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

}  // namespace
