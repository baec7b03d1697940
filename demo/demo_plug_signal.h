// The demo's unit pulled out and plugged in from outside: each SIGUSR1 turns the plug over,
// as `kill -USR1 <pid>` does for a person trying the demo or a test reading it.
#pragma once

#include <QObject>

#include "sim/sim_transport.h"

class QSocketNotifier;

class DemoPlugSignal : public QObject {
public:
    explicit DemoPlugSignal(SimTransport& transport);
    ~DemoPlugSignal() override;

private:
    void turnPlugOver();

    SimTransport& transport_;
    QSocketNotifier* notifier_ = nullptr;
};
