/*
 * The terminal program's own texts, each in English and German, with the language chosen at every
 * lookup by currentLanguage, so that a change of language shows in the next text asked for. The
 * formatting helpers fill printf-style placeholders in these texts: one number, or one or two
 * strings. isAffirmativeAnswer reads the answer to a [y/N] question with the same language rule.
 * The helpers trimmed and equalsLowered exist only to serve that answer check.
 */
#include "ui/terminal/terminal_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "resources/catalogue.h"

namespace {

// One row of the table: an id with its English and German text. Both texts use the same
// placeholders in the same order, since one argument list fills either language. Lookup stops at
// the first row with a matching id.
struct Texts {
    TerminalText id;
    const char* english;
    const char* german;
};

// clang-format off
const Texts texts[] = {
    {TerminalText::startQuestion, "Start the update? [y/N] ", "Update starten? [j/N] "},
    {TerminalText::yesNoSuffix, " [y/N] ", " [j/N] "},
    {TerminalText::confirmedByYes, "Confirmed by --yes.", "Mit --yes bestätigt."},
    {TerminalText::confirmedByForce, "Confirmed by --force.", "Mit --force bestätigt."},
    {TerminalText::noTerminalToAsk,
     "Nothing was sent: there is no terminal to confirm the update on. Run it with --yes to update without asking.",
     "Es wurde nichts gesendet: Es gibt kein Terminal, auf dem das Update bestätigt werden kann. Mit --yes läuft es ohne Rückfrage."},
    {TerminalText::reflashNeedsForce,
     "Nothing was sent: the ESC already holds this firmware or a newer one. Without a terminal, writing it anyway needs --yes --force.",
     "Es wurde nichts gesendet: Der Regler hat bereits diese oder eine neuere Firmware. Ohne Terminal braucht das Überschreiben --yes --force."},
    {TerminalText::declined, "Nothing was sent.", "Es wurde nichts gesendet."},
    {TerminalText::cancelled, "Cancelled. Nothing was sent.", "Abgebrochen. Es wurde nichts gesendet."},
    {TerminalText::mustNotInterrupt,
     "The update must not be interrupted. It will finish in about %u s.",
     "Das Update darf nicht unterbrochen werden. Es ist in etwa %u s fertig."},
    {TerminalText::waiting,
     "Waiting for a programming unit with a ready ESC. Ctrl-C ends.",
     "Warte auf eine Programmiereinheit mit bereitem Regler. Strg-C beendet."},
    {TerminalText::unitInUse,
     "The programming unit at %s is in use by another program. Nothing was sent to it.",
     "Die Programmiereinheit an %s wird gerade von einem anderen Programm verwendet. Es wurde nichts an sie gesendet."},
    {TerminalText::waitingForClaim,
     "Waiting until the other program lets go of it. Ctrl-C ends.",
     "Warte, bis das andere Programm sie freigibt. Strg-C beendet."},
    {TerminalText::cannotFollowDevices,
     "Programming units plugged in cannot be followed here (no udev monitor), so --wait is not possible.",
     "Eingesteckte Programmiereinheiten lassen sich hier nicht verfolgen (kein udev-Monitor), daher ist --wait nicht möglich."},
    {TerminalText::sessionNotHeld,
     "Shutdown and sleep are not held off during this update (%s).",
     "Herunterfahren und Ruhezustand werden während dieses Updates nicht aufgehalten (%s)."},
    {TerminalText::blocks, "blocks", "Blöcke"},
    {TerminalText::timeLeft, "%s left", "noch %s"},
    {TerminalText::ready,
     "A programming unit with an updatable ESC was found and is ready to update. Do not disconnect it from the computer until the update is complete.",
     "Programmiereinheit mit angeschlossenem Regler erkannt und bereit zum Update. Trennen Sie sie nicht vom PC, bis das Update abgeschlossen ist."},
    {TerminalText::lastStepRunAgain,
     "4.)\nThen run miralo60-flash again: once it finds the programming unit with a ready ESC, it updates the firmware. With --wait it waits for them by itself.",
     "4.)\nStarten Sie dann miralo60-flash erneut: Sobald es die Programmiereinheit mit bereitem Regler findet, aktualisiert es die Firmware. Mit --wait wartet es von selbst darauf."},
    {TerminalText::lastStepWaiting,
     "4.)\nmiralo60-flash is waiting: as soon as it finds the programming unit with a ready ESC, it goes on with the update.",
     "4.)\nmiralo60-flash wartet: Sobald es die Programmiereinheit mit bereitem Regler findet, fährt es mit dem Update fort."},
    {TerminalText::nodeMissing, "%s does not exist.", "%s existiert nicht."},
    {TerminalText::nodeNotUnit, "%s is not a programming unit (%s).", "%s ist keine Programmiereinheit (%s)."},
    {TerminalText::nodeNotPermitted,
     "This user may not open %s (%s). The udev rule gives the programming unit to the group plugdev: sudo adduser $USER plugdev, then log in again.",
     "Dieser Benutzer darf %s nicht öffnen (%s). Die udev-Regel gibt die Programmiereinheit der Gruppe plugdev: sudo adduser $USER plugdev, danach neu anmelden."},
    {TerminalText::nodeNotOpened, "%s cannot be opened (%s).", "%s lässt sich nicht öffnen (%s)."},
    {TerminalText::severalUnits,
     "More than one programming unit is plugged in. Choose one with --device PATH:",
     "Es ist mehr als eine Programmiereinheit eingesteckt. Wählen Sie eine mit --device PFAD:"},
    {TerminalText::unitStateReady, "ready", "bereit"},
    {TerminalText::unitStateNoEsc, "no ESC", "kein Regler"},
    {TerminalText::unitStateWrongMode, "wrong mode", "falscher Modus"},
    {TerminalText::unitStateIncompatibleEsc, "incompatible ESC", "Regler inkompatibel"},
    {TerminalText::unitStateNoAnswer, "no answer", "keine Antwort"},
    {TerminalText::unitStateInUse, "in use", "wird verwendet"},
    {TerminalText::unitStateNotPermitted, "not permitted to this user", "für diesen Benutzer gesperrt"},
    {TerminalText::unitStateNotOpened, "cannot be opened", "lässt sich nicht öffnen"},
    {TerminalText::historyEmpty, "No update has been recorded in %s yet.", "In %s wurde noch kein Update aufgezeichnet."},
    {TerminalText::historyNowhere,
     "There is no place for the update history here: no home folder is known.",
     "Hier gibt es keinen Ort für den Update-Verlauf: Es ist kein Home-Verzeichnis bekannt."},
    {TerminalText::benchNeedsYes,
     "Nothing was sent: several units are updated at once only with --yes.",
     "Es wurde nichts gesendet: Mehrere Einheiten werden nur mit --yes gleichzeitig aktualisiert."},
    {TerminalText::benchNoUnit, "not plugged in", "nicht eingesteckt"},
    {TerminalText::benchWaiting,
     "Waiting for programming units with a ready ESC. Ctrl-C ends.",
     "Warte auf Programmiereinheiten mit bereitem Regler. Strg-C beendet."},
    {TerminalText::benchSending, "updating", "Update läuft"},
    {TerminalText::benchDone, "done", "fertig"},
    {TerminalText::benchWorkerLost,
     "The update ended without a result: the process that ran it ended (%s). The ESC may hold no firmware now. Run the update again.",
     "Das Update endete ohne Ergebnis: Der Prozess, der es ausführte, endete (%s). Der Regler hat jetzt möglicherweise keine Firmware. Führen Sie das Update erneut aus."},
    {TerminalText::benchWorkerNotStarted,
     "The update could not be started (%s). Nothing was sent.",
     "Das Update konnte nicht gestartet werden (%s). Es wurde nichts gesendet."},
    {TerminalText::benchResultUpdated, "updated", "aktualisiert"},
    {TerminalText::benchResultFailed, "FAILED", "FEHLGESCHLAGEN"},
    {TerminalText::benchResultLeftAlone, "left alone", "ausgelassen"},
    {TerminalText::benchResultCancelled, "cancelled", "abgebrochen"},
    {TerminalText::benchTableHeading,
     "Port|Serial|ESC before|Result|Step|Codes|Time",
     "Port|Seriennr.|Regler vorher|Ergebnis|Schritt|Codes|Dauer"},
};
// clang-format on

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // Spaces, tabs and line ends are stripped from both ends, and an answer that is only
    // whitespace becomes empty.
    return text;
}

// `lower` must already be lower case, since only `text` is lowered. Sizes are compared first, so
// "ye" never matches "yes". The cast to unsigned char keeps tolower defined for bytes above 127.
bool equalsLowered(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return true;
}

}  // namespace

// A linear search of the table. The pointers lead to string literals, so they stay valid for the
// whole run. An id without a row gives the empty string, which the formatting helpers then format
// as empty.
const char* terminalText(TerminalText id) {
    for (const Texts& text : texts) {
        if (text.id == id) return currentLanguage() == Language::German ? text.german : text.english;
    }
    return "";
}

// Whitespace around the answer and its case do not matter: "  Yes\n" is accepted. Anything else,
// the empty answer included, is a no, which matches the capital N in the prompt.
bool isAffirmativeAnswer(std::string_view answer) {
    const std::string_view word = trimmed(answer);
    if (equalsLowered(word, "y") || equalsLowered(word, "yes")) return true;
    // "j" and "ja" count only while German is the language, while "y" and "yes" count in both
    // languages.
    return currentLanguage() == Language::German && (equalsLowered(word, "j") || equalsLowered(word, "ja"));
}

// For texts with one %u, such as mustNotInterrupt: 40 gives "... finish in about 40 s."
std::string formatTerminalText(TerminalText id, std::uint32_t number) {
    char buffer[512];
    // The uint32_t is passed as unsigned so that it matches %u in the variadic call.
    std::snprintf(buffer, sizeof buffer, terminalText(id), static_cast<unsigned>(number));
    return buffer;
}

// The empty second string is passed but never read by a text with a single %s, because printf
// ignores surplus arguments.
std::string formatTerminalText(TerminalText id, const std::string& text) {
    return formatTerminalText(id, text, std::string());
}

std::string formatTerminalText(TerminalText id, const std::string& first, const std::string& second) {
    // Paths may be long: sized for what is filled in, not cut.
    std::string buffer(std::strlen(terminalText(id)) + first.size() + second.size() + 1, '\0');
    const int length = std::snprintf(buffer.data(), buffer.size(), terminalText(id), first.c_str(), second.c_str());
    // The string is cut back to the written length, 27 in that example, and becomes empty when
    // snprintf reports an error.
    buffer.resize(length > 0 ? std::min(static_cast<std::size_t>(length), buffer.size() - 1) : 0);
    return buffer;
}
