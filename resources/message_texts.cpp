// Every text of the message catalogue, English and German. Line breaks are "\r\n"; doubled
// blanks and the missing blank in 40011 are part of the texts as shown.
#include <algorithm>

#include "resources/message_table.h"

// The web site appears in the incompatible-ESC message: English gives the host name, German the
// full address.
#define MAKER_WEBSITE_HOST u"www.zelmarin.example"
// Adjacent string literals are joined at compile time, so the prefix and the host become one
// literal and the host is spelled only once; changing MAKER_WEBSITE_HOST changes the exported
// arrays and both texts of message 40034 together.
#define MAKER_WEBSITE_ADDRESS u"https://" MAKER_WEBSITE_HOST

// The array takes its size from the literal, terminator included, and is reached from other files
// through the extern declaration in message_table.h; its characters are the same ones the English
// text of message 40034 contains.
const char16_t makerWebsiteHost[] = MAKER_WEBSITE_HOST;
// The full address, which the German text of message 40034 contains; built by the same macro, so
// it cannot drift from the host.
const char16_t makerWebsiteAddress[] = MAKER_WEBSITE_ADDRESS;

namespace {

// Kept as a named array because the host macro has to be spliced into the middle of the text; the
// table entry for 40034 points here instead of holding the literal. The text contains one %s
// placeholder for the ESC type, so whoever formats it must supply one argument for it.
const char16_t incompatibleEscEnglish[] =
    u"With this updater you can only update the firmware of ZELMARIN ESCs with the type '%s'. Other models are not "
    u"supported. Please check ZELMARIN website (" MAKER_WEBSITE_HOST u") to see if there is an updater for your ESC.";
// The German counterpart to the English text: it names the full address instead of the bare host
// and has the same single %s placeholder, so both languages can be formatted with the same
// argument.
const char16_t incompatibleEscGerman[] =
    u"Mit diesem Updater läßt sich ausschließlich die Firmware von ZELMARIN Reglern des Typs '%s' aktualisieren. "
    u"Andere Modelle werden nicht unterstützt. Schauen Sie gegebenenfalls auf der ZELMARIN Website "
    u"unter " MAKER_WEBSITE_ADDRESS u" nach, ob ein Firmware-Update für Ihren Regler bereit liegt";

// 40003-40007, 40031 and 60001-60008 are carried but never shown.
// clang-format off
const MessageText messages[] = {
    {40000,
     u"A programming unit was found and is ready to update. To update to new ESC firmware, please click on the 'Update'-Button.\r\n"
     u"\r\n"
     u"!!!  NOTE: Do not disconnect Programming Unit from Computer until update is complete. If disconnected before complete Programming Unit or ESC may no longer function  !!!",
     u"Programmiereinheit mit angeschlossenem Regler am USB Bus erkannt und bereit zum Update. Auf 'Update' klicken, um die neue Firmware nun in den Flash-Speicher des Reglers zu übertragen.\r\n"
     u"\r\n"
     u"!!! Bitte achten Sie darauf, dass die Verbindung PC<=>Programmiereinheit während des gesamten Update-Vorgangs nicht unterbrochen wird. Andernfalls kann es zu einer fehlerhaften Firmware kommen, wodurch Schäden am Gerät nicht ausgeschlossen sind !!!"},
    {40001,
     u"1.)\r\n"
     u"Disconnect the ZELMARIN ESC from the receiver (Master and Slave Port) and connect the Master Port with the female connector of the TuneCUBE/TUNEPUCK. NOTE: a BEC or male to male cable required. \r\n"
     u"The STRATOVEX needs instead a program-cable.\r\n"
     u"\r\n"
     u" 2.)\r\n"
     u"Connect the ZELMARIN ESC to an appropriate battery. As soon as the connection is established the LEDs of the ZELMARIN ESC and the TuneCUBE starts flashing.\r\n"
     u"\r\n"
     u" 3.)\r\n"
     u" Now connect the TuneCUBE/TUNEPUCK with the supplied USB cable to your PC. If you use a TUNEPUCK, please push the button once.\r\n"
     u"\r\n"
     u" 4.)\r\n"
     u" If the programming unit and the ESC were found and ready to update, you can click on the 'Update'-Button to update the firmware.",
     u"1.)\r\n"
     u"Trennen Sie den ZELMARIN Regler vom Empfänger (Master- u. Slave-Port) und verbinden Sie die Buchse des BEC-Kabels der TuneCUBE/TUNEPUCK mit dem Master-Port des Reglers. BEC-Kabel erforderlich. \r\n"
     u"Der STRATOVEX benötigt stattdessen ein Programmier-Kabel!\r\n"
     u"\r\n"
     u"2.)\r\n"
     u"Verbinden Sie den ZELMARIN Regler mit einem geeigneten Akku. Sobald die Spannungsversorgung hergestellt ist blinken die LEDs des Reglers und der TuneCUBE. Bei der TUNEPUCK blinkt nichts.\r\n"
     u"\r\n"
     u"3.)\r\n"
     u"Verbinden Sie anschließend die TuneCUBE/TUNEPUCK mit dem mitgelieferten USB-Kabel mit Ihrem Windows™PC. Bei der TUNEPUCK müssen Sie nun einmal den Taster betätigen.\r\n"
     u"\r\n"
     u"4.)\r\n"
     u"Wenn Programmiereinheit und Regler vom PC gefunden wurden und bereit zum Update sind, kann das Firmware-Update über den Button 'Update' gestartet werden."},
    {40002,
     u"Update failed!",
     u"Update fehlgeschlagen!"},
    {40003,
     u"System-Lock-Bit could not be set.",
     u"System-Lock-Bit konnte nicht gesetzt werden."},
    {40004,
     u"System-Lock-Bit could not be reset.",
     u"System-Lock-Bit konnte nicht zurückgesetzt werden."},
    {40005,
     u"Setting of write protection from ESC flash memory failed.",
     u"Setzen des Schreibschutzes für den Flash-Speicher des Reglers fehlgeschlagen."},
    {40006,
     u"Could not unlock Write Protection to the ESC flash memory.",
     u"Der Schreibschutz des Flash-Speichers des Reglers konnte nicht aufgehoben werden."},
    {40007,
     u"Purge of old firmware failed.",
     u"Löschen der alten Firmware fehlgeschlagen."},
    {40008,
     u"Address for new firmware couldn't be set. Update cancelled.",
     u"Die Speicheradresse, an welche die neue Firmware geschrieben wird, konnte nicht gesetzt werden. Das Update wird abgebrochen"},
    {40009,
     u"Error when writing last firmware data block. Update cancelled.",
     u"Fehler beim Schreiben des letzten Firmware Datenblocks. Das Update wird abgebrochen."},
    {40011,
     u"Failed to register Windows Device Manager. New devices on USB port cannot be detected.The program is closed.",
     u"Fehler beim Registrieren des Windows Geräte-Meldungshandlers. Neue Geräte am USB Port können nicht erkannt werden. Das Programm wird geschlossen."},
    {40012,
     u"Error in the application.",
     u"Fehler in der Anwendung"},
    {40015,
     u"A programming unit was found on the USB Port which is in the wrong mode. To update the ESC do the following:",
     u"Es wurde eine Programmiereinheit am USB Port des PCs gefunden, die sich jedoch im falschen Modus befindet. Gehen Sie folgendermaßen vor, um ein Update der Regler Software durchzuführen:"},
    {40016,
     u"No updatable ESC connected. Follow the steps below to update ESC software:",
     u"Es wurde eine Programmiereinheit gefunden, an der jedoch kein updatefähiger Regler angeschlossen wurde. Gehen Sie folgendermaßen vor, um ein Update der Regler Software durchzuführen:"},
    {40017,
     u"No programming unit was found on the USB Port. To update the ESC do the following:",
     u"Es wurde keine Programmiereinheit mit angeschlossenem updatefähigem Regler am USB Port des PCs gefunden. Gehen Sie folgendermaßen vor, um ein Update der Regler Software durchzuführen:"},
    {40020,
     u"The USB Connection between programming unit and PC was lost. To update the ESC do the following:",
     u"Die USB Verbindung zwischen Programmiereinheit und PC wurde getrennt. Gehen Sie folgendermaßen vor, um ein Update der Regler Software durchzuführen:"},
    {40022,
     u"Update is interrupted, programming unit is not detected. Please verify connection between computer and programming unit.",
     u"Das Update wird abgebrochen, da die Programmiereinheit für das System nicht mehr verfügbar ist. Bitte vergewissern Sie sich, dass die Verbindung PC<=>Programmiereinheit nicht unterbrochen wurde"},
    {40023,
     u"The firmware version is older or the same as the installed firmware version.  If you continue you will be permanently deleting the current Firmware?",
     u"Die Firmware die Sie auf dem Regler installieren möchten, ist älter oder gleich alt wie die bereits auf dem Regler vorhandene Version. Sind Sie sicher, dass Sie die ältere Firmware dennoch installieren und die vorhandene unwiderruflich löschen möchten?"},
    {40025,
     u"Newer firmware found.",
     u"Neuere Firmware gefunden"},
    {40026,
     u"System-Lock of programming unit couldn't be set. Update process cancelled.",
     u"System-Lock der Programmiereinheit konnte nicht gesetzt werden. Das Update wird abgebrochen."},
    {40027,
     u"Writing to Flash memory of ESC was not possible. Data writing cancelled.",
     u"Schreibzugriff auf den Flash-Speicher des Reglers nicht möglich. Das Update wird abgebrochen."},
    {40028,
     u"Error deleting old firmware. New data can't be written. Update cancelled.",
     u"Fehler beim Löschen der alten Firmware. Neue Daten können nicht geschrieben werden. Das Update wird abgebrochen."},
    {40029,
     u"Firmware update in progress, please wait...",
     u"Firmware wird geschrieben, bitte warten..."},
    {40030,
     u"Update failed. Please try again. If the error still appears, please contact the ZELMARIN Service",
     u"Der Updatevorgang wurd auf Grund eines Fehlers abgebrochen. Bitte versuchen Sie es erneut. Falls der Fehler weiterhin aufgetreten sollte, kontaktieren Sie bitte den ZELMARIN Service"},
    {40031,
     u"Error occurred when writing the new firmware. Please verify connection between programming unit and ESC. Restart the update process again, if error still appears, please contact the ZELMARIN Service",
     u"Beim Schreiben der neuen Firmware ist ein Fehler aufgetreten. Bitte überprüfen Sie die Verbindung zwischen Programmiereinheit und Regler. Starten Sie den Updatevorgang erneut. Falls der Fehler weiterhin auftritt, kontaktieren Sie bitte den ZELMARIN Service"},
    {40032,
     u"The update of the ESC was successful!",
     u"Das Update der Regler-Software wurde erfolgreich durchgeführt! Bitte trennen Sie jetzt sowohl den Regler vom angeschlossenen Akku und der Programmiereinheit ab, als auch die Programmiereinheit vom USB Port des PCs"},
    {40033,
     u"ESC incompatible",
     u"Regler inkompatibel"},
    {40034, incompatibleEscEnglish, incompatibleEscGerman},
    {40035,
     u"The connected ESC is not compatible with this updater. Connect compatible ESC and follow steps below to update ESC Software:",
     u"Der an der Programmiereinheit angeschlossene Regler ist nicht kompatibel mit diesem Updater. Schließen Sie einen geeigneten Regler an und gehen folgendermaßen vor, um ein Update der Regler Software durchzuführen:"},
    {40036,
     u"The system shows following errorcode: 0x%08x-0x%08x",
     u"Das System meldet Fehlercode 0x%08x-0x%08x"},
    {40037,
     u"important note",
     u"Wichtiger Hinweis"},
    {40038,
     u"IMPORTANT: Don't interrupt update process! As long as the LEDs at the programming unit / ESC are flashing, the update is working! You will informed, if the update finished!",
     u"WICHTIG: Den Updatevorgang NICHT unterbrechen! Solang die LEDs an Regler bzw. Programmiereinheit noch blinken, werden Daten übertragen!"},
    {40039,
     u"programming unit",
     u"Programmiereinheit"},
    {40040,
     u"ESC-bootloader",
     u"Regler-Bootloader"},
    {40041,
     u"ESC",
     u"Regler"},
    {40042,
     u"The firmware image inside this program is damaged. Update cancelled.",
     u"Das Firmware-Abbild in diesem Programm ist beschädigt. Das Update wird abgebrochen."},
    {40043,
     u"A programming unit was found on the USB Port, but this user may not open it. Install the udev rule that comes with this updater, then unplug the programming unit and plug it in again. To update the ESC do the following:",
     u"Am USB Port wurde eine Programmiereinheit gefunden, die dieser Benutzer nicht öffnen darf. Installieren Sie die udev-Regel, die diesem Updater beiliegt, und stecken Sie die Programmiereinheit danach aus und wieder ein. Gehen Sie folgendermaßen vor, um ein Update der Regler Software durchzuführen:"},
    {40044,
     u"The programming unit is in use by another program. This window continues as soon as that program has finished or is closed.",
     u"Die Programmiereinheit wird gerade von einem anderen Programm verwendet. Dieses Fenster fährt fort, sobald das andere Programm fertig ist oder beendet wurde."},
    {40045,
     u"The firmware of the ESC is being updated. Interrupting the update can leave the ESC unusable.",
     u"Die Firmware des Reglers wird gerade aktualisiert. Eine Unterbrechung kann den Regler unbrauchbar machen."},
    {60001,
     u"A programming unit was found and is ready to update. To start programming unit update, click on the 'Update'-Button.\r\n"
     u"\r\n"
     u"!!!  NOTE: Do not disconnect Programming Unit from Computer until update is complete. If disconnected before complete Programming Unit or ESC may no longer function  !!!",
     u"Programmiereinheit am USB Bus erkannt und bereit zum Update. Auf 'Update' klicken, um das Update der Programmiereinheit zu starten.\r\n"
     u"\r\n"
     u"!!! Bitte achten Sie darauf, dass die Verbindung PC<=>Programmiereinheit während des gesamten Update-Vorgangs nicht unterbrochen wird. Andernfalls kann es zu einer fehlerhaften Firmware kommen, wodurch Schäden am Gerät nicht ausgeschlossen sind !!!"},
    {60002,
     u"1) While pushing button on the Programming Unit, plug USB cable into PC.\r\n"
     u"\r\n"
     u"2) Continue to depress the button until the red LED next to button starts to flash, release button. \r\n"
     u"\r\n"
     u"3) The LED’s on Programming unit should now be flashing Red and Green, indicating the Programming Unit is now in Bootloader mode. \r\n"
     u"\r\n"
     u"4) At this time the Updater Program should have found the Programming Unit and the “Update” button should now be active. Now click “Update” to update the firmware.",
     u"1) Halten Sie den Taster der Programmiereinheit gedrückt und stecken Sie dabei das USB-Kabel am PC ein.\r\n"
     u"\r\n"
     u"2) Halten Sie den Taster weiter gedrückt, bis die rote LED neben dem Taster zu blinken beginnt, und lassen Sie ihn dann los. \r\n"
     u"\r\n"
     u"3) Die LEDs der Programmiereinheit sollten nun rot und grün blinken: die Programmiereinheit befindet sich jetzt im Bootloader-Modus. \r\n"
     u"\r\n"
     u"4) Das Updater-Programm sollte die Programmiereinheit nun gefunden haben und der Button „Update“ sollte aktiv sein. Klicken Sie jetzt auf „Update“, um die Firmware zu aktualisieren."},
    {60003,
     u"A programming unit was found on the USB Port which is in the wrong mode. To update the programming unit do the following:",
     u"Es wurde eine Programmiereinheit am USB Port des PCs gefunden, die sich jedoch im falschen Modus befindet. Gehen Sie folgendermaßen vor, um ein Update der Programmiereinheit durchzuführen:"},
    {60004,
     u"No programming unit was found on the USB Port. To update the programming unit do the following:",
     u"Es wurde keine Programmiereinheit am USB Port des PCs gefunden. Gehen Sie folgendermaßen vor, um ein Update der Programmiereinheit durchzuführen:"},
    {60005,
     u"The USB Connection between programming unit and PC was lost. To update the programming unit do the following:",
     u"Die USB Verbindung zwischen Programmiereinheit und PC wurde getrennt. Gehen Sie folgendermaßen vor, um ein Update der Programmiereinheit durchzuführen:"},
    {60006,
     u"The firmware version is older or the same as the installed firmware version. If you continue you will be permanently deleting the current Firmware?",
     u"Die Firmware die Sie auf der Programmiereinheit installieren möchten, ist älter oder gleich alt wie die bereits vorhandene Version. Sind Sie sicher, dass Sie die vorhandene Firmware unwiderruflich löschen möchten?"},
    {60007,
     u"The update of the programming unit was successful!",
     u"Das Update der Programmiereinheit wurde erfolgreich durchgeführt!"},
    {60008,
     u"Writing to Flash memory of programming unit was not possible. Data writing cancelled.",
     u"Schreibzugriff auf den Flash-Speicher der Programmiereinheit nicht möglich. Das Update wird abgebrochen."},
};
// clang-format on

}  // namespace

// The span's length is deduced from the array, so an entry added to the table is picked up without
// any count to update. Readers get the entries in the table's own order, which messageText relies
// on being ascending by id.
std::span<const MessageText> messageTable() { return messages; }

// Finds the entry by binary search, so the table must stay sorted by id in strictly ascending
// order with each id at most once; an entry put out of order can make a present id look absent.
// For example, id 40002 is found and yields "Update failed!" or "Update fehlgeschlagen!", while
// 40010, which has no entry, yields nullptr.
const char16_t* messageText(MessageId id, Language language) {
    // The end pointer serves both as the upper bound of the search and as the marker for an id
    // beyond every entry.
    const auto* end = std::end(messages);
    // lower_bound returns the first entry whose id is not less than the key, that is, the matching
    // entry if there is one, otherwise its next larger neighbour. For 40010 it stops at 40011, and
    // for 60009 it reaches end.
    const auto* found =
        std::lower_bound(std::begin(messages), end, id, [](const MessageText& m, MessageId key) { return m.id < key; });
    // Both checks are needed: end covers ids above the last entry, such as 60009, and the id
    // comparison covers gaps inside the range, such as 40010, where the search lands on 40011.
    // Either case returns nullptr, and loadMessage then writes an empty string.
    if (found == end || found->id != id) return nullptr;
    // Only Language::German selects the German text; any other value yields English, which matches
    // the English fallback of the locale choice.
    return language == Language::German ? found->german : found->english;
}
