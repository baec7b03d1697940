// The main dialog's work on a terminal: each discovery decided by the same unit session as the
// window's and printed from the status it returns, where a terminal user reads it, and the
// update run with the terminal's questions, its progress bar and the pace of the update around
// it. What is printed and how a run ends follow from values, never from a window's texts.
// Everything it installs (keeper, clock) is put back when it ends.
#pragma once

#include <optional>
#include <string>

#include "link/keep_alive.h"
#include "ui/device_event.h"
#include "ui/terminal/confirmation.h"
#include "ui/terminal/console.h"
#include "ui/terminal/flash_options.h"
#include "ui/terminal/progress_bar.h"
#include "ui/terminal/run_report.h"
#include "ui/terminal/update_pace.h"
#include "ui/unit_session.h"
#include "update/update_outcome.h"

enum class UpdateEnd {
    succeeded,
    failed,
    notConfirmed,  // declined or refused: nothing was sent
    cancelled,     // a signal before the first command: nothing was sent
};

class FlashSession final : public UnitView {
public:
    // `clock` does the update's pauses, `timer` tells the time for the time left.
    // `report` is told each unit shown, the progress and each update's end.
    FlashSession(const FlashOptions& options, Console& console, Clock& clock, WaitTimer& timer, RunReport& report);
    ~FlashSession() override;
    FlashSession(const FlashSession&) = delete;
    FlashSession& operator=(const FlashSession&) = delete;

    // Runs discovery and shows its outcome: the identification of a unit that answered, and
    // the status (with the instructions the first time); a unit that another program holds is
    // named once, however often it is found so. A node named with --device that is no unit
    // this user can have is told in one line instead (UnitNotPermitted when it may not be
    // opened, NoUnit otherwise).
    std::optional<ConnectionOutcome> evaluate(bool firstEvaluation);
    // Whether a unit that another program holds is what the program shows now.
    bool waitsForClaim() const;
    // Tries the held unit alone again, as the window's retry timer does: nothing is shown while
    // it is still held; once it is had (or gone), its outcome is shown as at the start.
    std::optional<ConnectionOutcome> retryHeldUnit();
    // A unit plugged in or pulled out while waiting, followed as the window follows it.
    std::optional<ConnectionOutcome> follow(const DeviceEvent& event);
    // Whether the window would let Update be pressed now: a ready unit, not yet updated.
    bool updateOffered() const;
    // Presses Update: the questions, the update, its outcome and its summary line.
    UpdateEnd update();
    // Says that nothing was sent and gives the status of the noted signal.
    int cancelled();
    // Ends the line on which a signal came.
    void endLineAfterSignal();
    // Says once per wait that the program waits for a unit.
    void announceWaiting();

    // The unit session's view: each status and each update's end, printed.
    void showStatus(const UnitStatus& status) override;
    void showUpdateEnd(const UpdateOutcome& outcome) override;

private:
    // The update's progress to the bar and, at most once per percent, to the report.
    class Progress final : public UpdateProgress {
    public:
        explicit Progress(FlashSession& session) : session_(session) {}
        void begin(std::uint32_t blocksTotal) override;
        void blockSent(std::uint32_t blocksSent, int percent) override;
        void end() override { session_.bar_.end(); }

    private:
        FlashSession& session_;
        int lastPercent_ = -1;
        std::string node_;
        UsbNames usb_;
    };

    class Keeper final : public WindowKeeper {
    public:
        explicit Keeper(FlashSession& session) : session_(session) {}
        void serveWindowSystem() override { session_.whileUpdateWaits(); }

    private:
        FlashSession& session_;
    };

    // What the terminal shows for what the session decided: the status it printed (a named
    // node's own, say), or nothing when the session decided nothing.
    std::optional<ConnectionOutcome> shownFor(std::optional<ConnectionOutcome> decided) const;
    // Each wait of the update: the bar drawn on, and a signal told about.
    void whileUpdateWaits();
    void noticeInterruption();
    // The node named with --device, when discovery found no unit there: told in one line.
    // Returns the outcome it stands for, or nothing when it is a unit after all.
    std::optional<ConnectionOutcome> presentNamedNode();
    void printIdentification(const UnitSnapshot& unit);
    // The unit of a status, as the report names it.
    void reportUnit(const UnitStatus& status);
    // The node of the open unit, or the one named with --device.
    std::string nodeOfOpenUnit() const;
    void printIncompatibleEsc();
    void printStatus(ConnectionOutcome outcome);
    void printRefusal(Refusal refusal);
    // What the window's error box says of a failed update.
    void printFailure(const UpdateOutcome& outcome);

    Console& console_;
    RunReport& report_;
    std::string device_;
    bool waiting_;
    UpdatePace pace_;
    // A worker of a bench draws no bar: its supervisor draws one line per unit.
    std::ostream barStream_;
    ProgressBar bar_;
    Progress progress_{*this};
    Confirmation confirmation_;
    // The unit as the terminal holds it: what is open, a held unit and its retry.
    UnitSession unit_;
    Keeper keeper_{*this};
    // The blocks of the image the update in hand sends, known from its confirmation on.
    std::uint32_t blocksTotal_ = 0;
    bool instructionsShown_ = false;
    bool noticeShown_ = false;
    bool waitingAnnounced_ = false;
    // The last status shown was ready, and no update has run since.
    bool updateOffered_ = false;
    // What the last status shown stood for.
    std::optional<ConnectionOutcome> shown_;
    // The node of the held unit last named; empty while no such unit is shown.
    std::u16string heldUnitNamed_;
};

// The exit status of an update that ended so (cancelled: see FlashSession::cancelled).
int exitStatusFor(UpdateEnd end);
