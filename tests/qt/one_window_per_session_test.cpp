// One window per session, on a session bus of the test's own: the first start owns the name and
// serves org.freedesktop.Application; a later start asks it forward with the launcher's tokens
// and is told to end; without a bus, or with a name's owner that does not answer, a start runs
// on its own.
#include "ui/qt_desktop/one_window_per_session.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTest>
#include <memory>

#include "private_bus.h"

namespace {

// Upper limit for each asynchronous answer in these tests.
constexpr int answerLimitMs = 5000;
// A test-only name and path, so the test never meets the installed program's own name; the path
// follows the name, as the last tests check.
const QString testBusName = QStringLiteral("de.zelmarin.miralo60updater.Test");
const QString testObjectPath = QStringLiteral("/de/zelmarin/miralo60updater/Test");

// What the first window's activation handler has received: how often it was called, and the tokens
// of the latest call.
struct Activations {
    int count = 0;
    ActivationTokens last;
};

class OneWindowPerSessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.running()) << "dbus-daemon did not start"; }

    // The handler holds the record by reference, so the record must outlive every start that uses
    // it.
    ApplicationObject::ActivationHandler recordInto(Activations& record) {
        return [&record](const ActivationTokens& tokens) {
            ++record.count;
            record.last = tokens;
        };
    }

    // Runs a second start on a connection of its own, then destroys it on return; its own handler
    // must never fire.
    SessionStart startAnother(const ActivationTokens& tokens, const QString& connectionName) {
        Activations never;
        OneWindowPerSession later(testBusName, recordInto(never));
        const SessionStart start = later.start(tokens, bus.connect(connectionName));
        EXPECT_EQ(never.count, 0) << "a later start is never asked forward itself";
        return start;
    }

    PrivateBus bus;
    Activations firstWindow;
};

TEST_F(OneWindowPerSessionTest, ALaterStartBringsTheFirstForwardWithItsTokens) {
    OneWindowPerSession first(testBusName, recordInto(firstWindow));
    QDBusConnection firstConnection = bus.connect(QStringLiteral("first"));
    ASSERT_EQ(first.start({}, firstConnection), SessionStart::first);
    // The name's owner is the first connection's unique name, so the first start really holds it.
    EXPECT_EQ(firstConnection.interface()->serviceOwner(testBusName).value(), firstConnection.baseService());

    // The X11 startup id, the Wayland activation token, or neither, as a terminal start gives.
    const struct {
        const char* name;
        ActivationTokens tokens;
    } cases[] = {
        {"launcher on X11", {QStringLiteral("panel-1-host-0_TIME1234"), QString()}},
        {"launcher on Wayland", {QString(), QStringLiteral("wayland-token")}},
        {"terminal", {QString(), QString()}},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startAnother(c.tokens, QString::fromLatin1(c.name)), SessionStart::forwarded);
        ++expected;
        // The first window's handler runs asynchronously, after the later start has already
        // returned, so the count is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return firstWindow.count == expected; }, answerLimitMs));
        EXPECT_EQ(firstWindow.last.desktopStartupId, c.tokens.desktopStartupId);
        EXPECT_EQ(firstWindow.last.activationToken, c.tokens.activationToken);
    }
}

// The connection named first stays open on the bus until the fixture ends, so the name is freed by
// the first object's destruction, not by a disconnect.
TEST_F(OneWindowPerSessionTest, TheNameIsFreeAgainOnceTheFirstEnds) {
    {
        OneWindowPerSession first(testBusName, recordInto(firstWindow));
        ASSERT_EQ(first.start({}, bus.connect(QStringLiteral("first"))), SessionStart::first);
    }
    Activations next;
    OneWindowPerSession again(testBusName, recordInto(next));
    EXPECT_EQ(again.start({}, bus.connect(QStringLiteral("again"))), SessionStart::first);
}

TEST_F(OneWindowPerSessionTest, ANameOwnerThatDoesNotAnswerLeavesTheStartOnItsOwn) {
    // A connection that owns the name but serves no object there, so a forwarding call to it
    // cannot succeed.
    QDBusConnection squatter = bus.connect(QStringLiteral("squatter"));
    ASSERT_TRUE(squatter.registerService(testBusName));
    EXPECT_EQ(startAnother({}, QStringLiteral("later")), SessionStart::alone);
}

TEST(OneWindowPerSessionWithoutBus, EveryStartRunsOnItsOwn) {
    int activations = 0;
    OneWindowPerSession start(testBusName, [&activations](const ActivationTokens&) { ++activations; });
    // An address that leads to no bus, so the connection never opens.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    EXPECT_EQ(start.start({}, none), SessionStart::alone);
    EXPECT_EQ(activations, 0);
    // Drops the named connection so it does not outlive the test.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// What the first window's object answers to each of org.freedesktop.Application's methods.
TEST_F(OneWindowPerSessionTest, TheApplicationInterfaceAsDesktopsCallIt) {
    OneWindowPerSession first(testBusName, recordInto(firstWindow));
    ASSERT_EQ(first.start({}, bus.connect(QStringLiteral("first"))), SessionStart::first);
    QDBusConnection caller = bus.connect(QStringLiteral("caller"));
    // The platform-data map, as desktops send it, with the token the handler must pass on.
    const QVariantMap platformData{{QStringLiteral("activation-token"), QStringLiteral("t-9")}};
    const struct {
        const char* method;
        QVariantList arguments;
        QDBusMessage::MessageType answer;
        bool activates;
    } cases[] = {
        {"Activate", {platformData}, QDBusMessage::ReplyMessage, true},
        // The program opens no files: opening is activating.
        {"Open", {QStringList{QStringLiteral("file:///tmp/x")}, platformData}, QDBusMessage::ReplyMessage, true},
        {"ActivateAction", {QStringLiteral("quit"), QVariantList{}, platformData}, QDBusMessage::ErrorMessage, false},
        {"Activate", {QStringLiteral("not a map")}, QDBusMessage::ErrorMessage, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const int before = firstWindow.count;
        QDBusMessage call = QDBusMessage::createMethodCall(
            testBusName, testObjectPath, QStringLiteral("org.freedesktop.Application"), QString::fromLatin1(c.method));
        call.setArguments(c.arguments);
        // The first window lives in this same process, so BlockWithGui keeps the event loop
        // running while waiting; otherwise nothing could answer before the time limit.
        const QDBusMessage answer = caller.call(call, QDBus::BlockWithGui, answerLimitMs);
        EXPECT_EQ(answer.type(), c.answer) << answer.errorMessage().toStdString();
        if (c.activates) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return firstWindow.count == before + 1; }, answerLimitMs));
            EXPECT_EQ(firstWindow.last.activationToken, QStringLiteral("t-9"));
        } else {
            // Lets any late activation arrive before checking that none happened.
            QCoreApplication::processEvents();
            EXPECT_EQ(firstWindow.count, before);
        }
    }
    const QDBusMessage introspection =
        caller.call(QDBusMessage::createMethodCall(testBusName, testObjectPath,
                                                   QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                   QStringLiteral("Introspect")),
                    QDBus::BlockWithGui, answerLimitMs);
    ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage);
    // Introspection must list the interface, because desktops look there for it.
    EXPECT_TRUE(introspection.arguments().at(0).toString().contains(
        QStringLiteral("<interface name=\"org.freedesktop.Application\">")));
}

// Dots turn into slashes under a leading slash, and '-' becomes '_', since D-Bus object path
// elements allow only letters, digits and '_'.
TEST(OneWindowPerSessionNames, TheObjectPathFollowsTheBusName) {
    const struct {
        const char* busName;
        const char* path;
    } cases[] = {
        {"de.zelmarin.miralo60updater", "/de/zelmarin/miralo60updater"},
        {"de.zelmarin.miralo60updater.Demo", "/de/zelmarin/miralo60updater/Demo"},
        {"org.example.my-app", "/org/example/my_app"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(objectPathOfBusName(QString::fromLatin1(c.busName)), QString::fromLatin1(c.path)) << c.busName;
}

TEST(OneWindowPerSessionNames, TheProgramsNameIsItsDesktopEntrysId) {
    // The program's bus name must match its desktop entry's file name in the packaging, because
    // desktops pair the two by that id.
    const QString entry = QStringLiteral(MIRALO_SOURCE_DIR "/packaging/linux/") + QLatin1String(programBusName) +
                          QStringLiteral(".desktop");
    EXPECT_TRUE(QFile::exists(entry)) << entry.toStdString();
}

}  // namespace
