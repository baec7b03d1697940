// The demo driven from outside, as `kill -USR1 <pid>` does for a person trying the demo or a
// test reading it: each SIGUSR1 turns the unit's plug over (pulls it out, or plugs it in);
// each SIGUSR2 turns the other program that wants the unit on or off.
#pragma once

#include <QObject>

#include "demo/demo_other_program.h"
#include "sim/sim_transport.h"

class QSocketNotifier;

class DemoSignals : public QObject {
public:
    DemoSignals(SimTransport& transport, DemoOtherProgram& otherProgram);
    ~DemoSignals() override;

private:
    void turnPlugOver();

    SimTransport& transport_;
    DemoOtherProgram& otherProgram_;
    QSocketNotifier* notifier_ = nullptr;
};
