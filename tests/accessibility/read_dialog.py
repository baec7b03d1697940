"""Reads the updater's windows from outside through AT-SPI, as a screen reader does, while
driving the program by keyboard like a user who does not see it.

    read_dialog.py <demo program> <expected texts JSON> <english|german> <success|failure>

Runs the demo (simulated TUNE-CUBE, plugged in two seconds after start), and checks: the
version fields tied to their labels, the hint box named by its caption and reachable with Tab
after the buttons, an announcement for every new status (no unit, ready, success or failure,
the unit pulled out, the unit held by another program and then free) that leaves the keyboard
focus where it was, the message boxes with their severity, and the progress bar's name and value
during the update. Reads logind's list of inhibitors as well: none before the update, the
program's while it runs (with the reason in the user's language), none once it has ended.
Needs the session bus with accessibility switched on, an X display with a window manager and a
system bus with logind (tests/accessibility/run.sh). Exits 0 when every check holds.
"""
import json
import os
import re
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

KEY_TAB, KEY_SPACE, KEY_RETURN, KEY_ESCAPE = 0xFF09, 0x20, 0xFF0D, 0xFF1B
WAIT_S = 20
VERSION = re.compile(r"^\d+\.\d+(\.\d+)?$")

failures = []


def check(holds, what, detail=""):
    print(("ok   " if holds else "FAIL ") + what + (f"\n     {detail}" if detail and not holds else ""), flush=True)
    if not holds:
        failures.append(what)
    return holds


def shown(text):
    """A catalogue text as the window shows it: line breaks as single newlines."""
    return text.replace("\r\n", "\n")


def relation_targets(accessible, kind):
    targets = []
    for relation in accessible.get_relation_set() or []:
        if relation.get_relation_type() == kind:
            targets += [relation.get_target(i) for i in range(relation.get_n_targets())]
    return targets


def children(accessible):
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def fresh_name(accessible):
    accessible.clear_cache()
    return accessible.get_name() or ""


def has_state(accessible, state):
    return accessible.get_state_set().contains(state)


class Reader:
    """Records the events a screen reader listens to, in order, with what they carry."""

    def __init__(self):
        self.events = []
        self.listener = Atspi.EventListener.new(self._on_event)
        # Name changes keep the library's cache current, so names read from it are the new ones.
        for kind in ("window:activate", "object:state-changed:focused", "object:state-changed:showing",
                     "object:property-change:accessible-name"):
            self.listener.register(kind)

    def _on_event(self, event):
        record = {"type": event.type, "detail1": event.detail1, "source": event.source}
        try:
            record["role"] = event.source.get_role()
            record["name"] = event.source.get_name() or ""
        except GLib.Error as error:
            record["role"] = None  # gone before it could be read
            record["error"] = str(error)
        self.events.append(record)

    def print_events(self, start):
        for event in self.events[start:][-40:]:
            role = event.get("role")
            print(f"     event {event['type']} {event.get('detail1', '')} {role.value_nick if role else ''}"
                  f" {event.get('name', '')[:50]!r} {event.get('error', '')}")

    def mark(self, what):
        self.events.append({"type": "user:" + what})

    def wait_for(self, predicate, what, start=0, timeout=WAIT_S, meanwhile=None):
        """The first recorded event from `start` on that satisfies the predicate: its index.
        `meanwhile` is called about three times a second while waiting."""
        deadline = time.monotonic() + timeout
        context = GLib.MainContext.default()
        next_call = time.monotonic()
        while True:
            for index in range(start, len(self.events)):
                if predicate(self.events[index]):
                    return index
            if meanwhile is not None and time.monotonic() >= next_call:
                meanwhile()
                next_call = time.monotonic() + 0.3
            if time.monotonic() > deadline:
                check(False, "in time: " + what)
                self.print_events(start)
                raise SystemExit(finish())
            if not context.iteration(False):
                time.sleep(0.01)

    def settle(self, seconds):
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.01)


def is_announcement(event):
    return (event["type"] == "object:state-changed:showing" and event["detail1"] == 1
            and event.get("role") == Atspi.Role.NOTIFICATION)


def is_focus(event):
    return event["type"] == "object:state-changed:focused" and event["detail1"] == 1


def inhibitors():
    """logind's inhibitors now, as "what|who|why|mode" each."""
    bus = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)
    reply = bus.call_sync("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                          "ListInhibitors", None, GLib.VariantType.new("(a(ssssuu))"), Gio.DBusCallFlags.NONE,
                          2000, None)
    return [f"{what}|{who}|{why}|{mode}" for what, who, why, mode, _user, _process in reply.unpack()[0]]


def program_inhibitor(texts):
    return f"shutdown:sleep:idle|miralo60-updater-demo|{texts['updateHoldsSession']}|block"


def check_no_inhibitor_left(what):
    """The program lets logind's descriptor go soon after the update's last command; the list is
    read until then (the program still runs)."""
    deadline = time.monotonic() + 5
    while inhibitors() and time.monotonic() < deadline:
        reader.settle(0.1)
    left = inhibitors()
    check(not left, "no inhibitor left " + what, f"inhibitors {left}")


def send_signal(signal_number, what):
    """One signal to the demo, then time for it: signals of one kind sent too close together
    would arrive as one."""
    reader.mark(what)
    program.send_signal(signal_number)
    reader.settle(0.3)


def check_unit_in_use(dialog, texts):
    """Another program takes the unit as it is plugged in: the status alone in the hint box and
    told; once the other program lets go, the window has the unit within a second or two."""
    send_signal(signal.SIGUSR2, "another program wants the unit")
    start = len(reader.events)
    send_signal(signal.SIGUSR1, "plug in")
    in_use = expect_announcement(texts, start, shown(texts["unitInUse"]), "unit in use by another program")
    check_hint_box(dialog, texts, shown(texts["unitInUse"]))
    # The unit's name stays in its label, greyed with the empty versions, as after a removal.
    check_fields(dialog, texts, texts["demoUnitName"], ready=False)
    check_focus_kept(in_use)
    start = len(reader.events)
    send_signal(signal.SIGUSR2, "the other program lets go")
    expect_announcement(texts, start, shown(texts["ready"]), "ready once the other program let go")
    check_hint_box(dialog, texts, shown(texts["ready"]))


def press(reader, keysym, what):
    reader.mark(what)
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)


reader = None
program = None


def finish():
    if program is not None and program.poll() is None:
        program.kill()
        program.wait()
    print(f"{len(failures)} check(s) failed", flush=True)
    return 0 if not failures else 1


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def main_dialog(app):
    for window in children(app):
        if window.get_role() == Atspi.Role.DIALOG:
            return window
    return None


def expect_announcement(texts, after, text, what, meanwhile=None):
    index = reader.wait_for(is_announcement, "announcement: " + what, start=after, timeout=60, meanwhile=meanwhile)
    check(reader.events[index]["name"] == text, "announced: " + what,
          f"announced {reader.events[index]['name'][:120]!r}\n     expected  {text[:120]!r}")
    return index


def check_focus_kept(announcement):
    """Nothing takes the focus between an announcement and the user's next action (used where
    no window comes or goes meanwhile)."""
    for event in reader.events[announcement + 1:]:
        if event["type"].startswith("user:"):
            break
        if is_focus(event):
            check(False, "the announcement left the focus where it was",
                  f"focus went to {event.get('name')!r}")
            return
    check(True, "the announcement left the focus where it was")


def check_fields(dialog, texts, unit_label, ready):
    fields = [c for c in children(dialog) if c.get_role() == Atspi.Role.LABEL
              and relation_targets(c, Atspi.RelationType.LABELLED_BY)]
    labels = {}
    for field in fields:
        label = relation_targets(field, Atspi.RelationType.LABELLED_BY)[0]
        labels[fresh_name(label)] = field
        check(field in relation_targets(label, Atspi.RelationType.LABEL_FOR),
              f"label {fresh_name(label)!r} is the label for its field")
        value = fresh_name(field)
        check(VERSION.match(value) is not None and (value != "0.0.0") == ready,
              f"field labelled {fresh_name(label)!r} reads a version ({value!r})")
    expected = sorted([unit_label, texts["bootloaderLabel"], texts["escLabel"]])
    check(sorted(labels) == expected, "three version fields, each labelled by its caption",
          f"labels {sorted(labels)} expected {expected}")


def check_hint_box(dialog, texts, hint):
    boxes = [c for c in children(dialog) if c.get_role() == Atspi.Role.TEXT]
    if not check(len(boxes) == 1, "one text box: the hint box"):
        return None
    box = boxes[0]
    check(fresh_name(box) == texts["hintCaption"], "hint box named by its caption", f"name {fresh_name(box)!r}")
    captions = [fresh_name(label) for label in relation_targets(box, Atspi.RelationType.LABELLED_BY)]
    check(captions == [texts["hintCaption"]], "hint box labelled by its caption", f"labelled by {captions}")
    text = box.get_text_iface()
    check(text.get_text(0, -1) == hint, "hint box text is the last status")
    states = box.get_state_set()
    check(states.contains(Atspi.StateType.FOCUSABLE) and states.contains(Atspi.StateType.READ_ONLY)
          and not states.contains(Atspi.StateType.EDITABLE), "hint box focusable and read-only")
    return box


def check_box(texts, after, caption, icon, text=None, meanwhile=None):
    index = reader.wait_for(lambda e: e["type"] == "window:activate" and e.get("role") == Atspi.Role.ALERT,
                            "message box " + caption, start=after, timeout=60, meanwhile=meanwhile)
    box = reader.events[index]["source"]
    check(fresh_name(box) == caption, f"box {caption!r} named by its caption", f"name {fresh_name(box)!r}")
    images = [fresh_name(c) for c in children(box) if c.get_role() == Atspi.Role.IMAGE]
    check(images == [icon], f"box {caption!r} tells its severity ({icon!r})", f"icons {images}")
    if text is not None:
        labels = [fresh_name(c) for c in children(box) if c.get_role() == Atspi.Role.LABEL]
        check(shown(text) in labels, f"box {caption!r} reads its text")
    return index


def tab_order():
    """Focus after three presses of Tab, starting on the Close button."""
    names = []
    start = len(reader.events)
    for _ in range(3):
        press(reader, KEY_TAB, "tab")
        index = reader.wait_for(is_focus, "focus after Tab", start=start)
        names.append((reader.events[index]["role"], reader.events[index]["name"]))
        start = index + 1
    return names


def run(demo, texts, language, outcome):
    global reader, program
    reader = Reader()
    # The real pauses: a screen reader meets the program answering between the update's steps.
    env = dict(os.environ, LC_ALL="", LC_MESSAGES="",
               LANGUAGE="de" if language == "german" else "en",
               LANG="de_DE.UTF-8" if language == "german" else "en_US.UTF-8")
    for name in ("QT_QPA_PLATFORM", "MIRALO_DEMO_FAST", "MIRALO_DEMO_SCREENSHOTS"):
        env.pop(name, None)
    if outcome == "failure":
        env["MIRALO_DEMO_FAIL_AT_BLOCK"] = "100"
    program = subprocess.Popen([demo], env=env)

    # Start: the window comes up with Close focused; then the first status is told.
    activated = reader.wait_for(lambda e: e["type"] == "window:activate" and e.get("role") == Atspi.Role.DIALOG,
                                "main dialog activated")
    app = find_application(program.pid)
    check(app is not None, "program found on the accessibility bus")
    dialog = main_dialog(app)
    no_unit = shown(texts["noUnit"] + "\r\n\r\n" + texts["instructions"])
    first = expect_announcement(texts, activated, no_unit, "no unit")
    check_fields(dialog, texts, texts["unitLabel"], ready=False)
    check_hint_box(dialog, texts, no_unit)
    focused = [e for e in reader.events[:first] if is_focus(e)]
    check(bool(focused) and focused[-1]["name"] == texts["closeButton"], "Close holds the focus at start")

    # The unit is plugged in.
    ready = expect_announcement(texts, first + 1, shown(texts["ready"]), "ready")
    check_focus_kept(first)
    check_fields(dialog, texts, texts["demoUnitName"], ready=True)
    check_hint_box(dialog, texts, shown(texts["ready"]))

    order = tab_order()
    check(order == [(Atspi.Role.PUSH_BUTTON, texts["updateButton"]), (Atspi.Role.TEXT, texts["hintCaption"]),
                    (Atspi.Role.PUSH_BUTTON, texts["closeButton"])],
          "Tab order: Update, the hint box, Close", f"focus went {order}")
    check_focus_kept(ready)

    check(not inhibitors(), "no inhibitor before the update", f"inhibitors {inhibitors()}")

    # Update by keyboard, confirmed with Enter.
    press(reader, KEY_TAB, "tab")
    reader.wait_for(lambda e: is_focus(e) and e["name"] == texts["updateButton"], "Update focused",
                    start=len(reader.events) - 1)
    press(reader, KEY_SPACE, "space")
    confirm = check_box(texts, len(reader.events) - 1, texts["confirmCaption"], texts["warningIcon"],
                        texts["confirmText"])
    press(reader, KEY_RETURN, "return")

    # The progress bar: named by the window's title, its value read while the update runs.
    bar = reader.wait_for(lambda e: e["type"] == "object:state-changed:showing" and e["detail1"] == 1
                          and e.get("role") == Atspi.Role.PROGRESS_BAR, "progress bar shown", start=confirm)
    check(reader.events[bar]["name"] == texts["progressTitle"], "progress bar named by its window's title",
          f"name {reader.events[bar]['name']!r}")

    progress = reader.events[bar]["source"]
    values = []
    held = []

    def read_progress():
        for held_now in inhibitors():
            if held_now not in held:
                held.append(held_now)
        # Only well before the window goes: a question to an object that has just gone leaves
        # the library of this Debian release confused about the program's later events.
        if values and values[-1] >= 10:
            return
        try:
            values.append(progress.get_value_iface().get_current_value())
        except (GLib.Error, AttributeError):
            pass

    if outcome == "success":
        end = expect_announcement(texts, bar, shown(texts["updateSucceeded"]), "update succeeded",
                                  meanwhile=read_progress)
        check_no_inhibitor_left("after the update")
    else:
        failed = check_box(texts, bar, texts["updateFailedCaption"], texts["errorIcon"], meanwhile=read_progress)
        check_no_inhibitor_left("while the failure box is open")
        press(reader, KEY_RETURN, "return")
        end = expect_announcement(texts, failed, shown(texts["updateFailedHint"]), "update failed")
    check(held == [program_inhibitor(texts)], "the session held while the update ran, in the user's language",
          f"held {held}\n     expected [{program_inhibitor(texts)!r}]")
    check(any(0 < v < 100 for v in values), "progress read between 0 and 100 during the update", f"values {values}")
    check(values == sorted(values) and all(0 <= v <= 100 for v in values), "progress only goes forward",
          f"values {values}")
    check(not any(is_focus(e) and e.get("role") == Atspi.Role.NOTIFICATION for e in reader.events),
          "no announcement ever took the focus")

    if outcome == "success":
        # The unit is pulled out.
        reader.mark("unplug")
        program.send_signal(signal.SIGUSR1)
        removed = expect_announcement(texts, end + 1, shown(texts["unitRemoved"] + "\r\n\r\n" + texts["instructions"]),
                                      "unit pulled out")
        check_fields(dialog, texts, texts["demoUnitName"], ready=False)
        check_focus_kept(removed)
    else:
        # After a failure the window has let the unit go; it is pulled out all the same.
        send_signal(signal.SIGUSR1, "unplug")
    check_unit_in_use(dialog, texts)

    press(reader, KEY_ESCAPE, "escape")
    try:
        code = program.wait(timeout=WAIT_S)
    except subprocess.TimeoutExpired:
        code = None
    check(code == 0, "Escape ends the program with exit code 0", f"exit code {code}")


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    demo, texts_file, language, outcome = sys.argv[1:]
    with open(texts_file, encoding="utf-8") as f:
        texts = json.load(f)
    try:
        run(demo, texts, language, outcome)
    except SystemExit as ended:
        return ended.code
    return finish()


if __name__ == "__main__":
    sys.exit(main())
