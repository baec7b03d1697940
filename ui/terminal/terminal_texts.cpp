#include "ui/terminal/terminal_texts.h"

#include <cctype>
#include <cstdio>

#include "resources/catalogue.h"

namespace {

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
};
// clang-format on

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool equalsLowered(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return true;
}

}  // namespace

const char* terminalText(TerminalText id) {
    for (const Texts& text : texts) {
        if (text.id == id) return currentLanguage() == Language::German ? text.german : text.english;
    }
    return "";
}

bool isAffirmativeAnswer(std::string_view answer) {
    const std::string_view word = trimmed(answer);
    if (equalsLowered(word, "y") || equalsLowered(word, "yes")) return true;
    return currentLanguage() == Language::German && (equalsLowered(word, "j") || equalsLowered(word, "ja"));
}

std::string formatTerminalText(TerminalText id, std::uint32_t number) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, terminalText(id), static_cast<unsigned>(number));
    return buffer;
}

std::string formatTerminalText(TerminalText id, const std::string& text) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, terminalText(id), text.c_str());
    return buffer;
}
