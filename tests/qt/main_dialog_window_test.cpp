// The main dialog on Qt as the user meets it: start, arrival, removal, the boxes of the first
// evaluation, the permission status, German texts and the logo.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "dialog_fixture.h"
#include "link/unit_connection.h"
#include "resources/dialog_template.h"
#include "resources/resource_data.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/logo_geometry.h"

namespace {

// With no unit, the three version fields read 0.0.0.
const int versionFields[] = {control::unitVersionField, control::bootloaderVersionField, control::escVersionField};
// The three labels and their version fields: all disabled while no unit is shown, all enabled for
// a ready unit.
const int sixControls[] = {control::unitLabel,        control::bootloaderLabel,        control::escLabel,
                           control::unitVersionField, control::bootloaderVersionField, control::escVersionField};

}  // namespace

TEST_F(DialogTest, StartsWithoutUnitAsAFixedDialog) {
    // No unit was added, so the dialog starts in its no-unit state.
    startDialog();
    // The expected title includes the trailing space, so the comparison is exact.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ZELMARIN MIRALO 60 Firmware Updater 2.0 "));
    EXPECT_EQ(text(control::hintBox), statusWithInstructions(msg::noUnit));
    // The shown hint text breaks its lines with '\n' only, never with '\r'.
    EXPECT_TRUE(shownText(control::hintBox).contains(QLatin1Char('\n')));
    EXPECT_FALSE(shownText(control::hintBox).contains(QLatin1Char('\r')));
    for (int id : versionFields) EXPECT_EQ(text(id), u"0.0.0") << id;
    for (int id : sixControls) EXPECT_FALSE(control(id)->isEnabled()) << id;
    EXPECT_EQ(text(control::unitLabel), message(msg::unitLabel));
    EXPECT_EQ(text(control::bootloaderLabel), message(msg::bootloaderLabel));
    EXPECT_EQ(text(control::escLabel), message(msg::escLabel));
    EXPECT_FALSE(control(control::updateButton)->isEnabled());

    // Close is the default button and holds the focus at start, so Enter presses it.
    auto* close = qobject_cast<QPushButton*>(control(control::closeButton));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isDefault());
    EXPECT_EQ(dialog->focusWidget(), close);

    auto* hint = qobject_cast<QPlainTextEdit*>(control(control::hintBox));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isReadOnly());
    EXPECT_EQ(hint->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The read-only hint box still takes Tab focus, so its text can be reached and scrolled from
    // the keyboard.
    EXPECT_TRUE(hint->focusPolicy() & Qt::TabFocus);

    // Fixed at the template's 300 x 228 units, grown as a whole where its texts need more room
    // in this font; no minimise or maximise.
    const DialogBaseUnits base = dialog->baseUnits();
    EXPECT_GT(base.x, 0);
    EXPECT_GT(base.y, 0);
    // A layout scale of at least dialogScaleUnit means the dialog only ever grows from the
    // template size, never shrinks.
    const int scale = dialog->layoutScale();
    EXPECT_GE(scale, dialogScaleUnit);
    // The expected size is the template's 300 x 228 dialog units, turned into pixels with this
    // font's base units and the layout scale.
    EXPECT_EQ(dialog->size(), QSize(scaledDialogPixelsX(300, base.x, scale), scaledDialogPixelsY(228, base.y, scale)));
    // Equal minimum and maximum sizes make the window fixed in size.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The hint box sits at the template's 15, 89, 271 x 101 dialog units, scaled the same way as
    // the whole dialog.
    EXPECT_EQ(control(control::hintBox)->geometry(), dialogUnitsToPixels(15, 89, 271, 101, base, scale));
    // Starting the dialog also starts the device notifications.
    EXPECT_TRUE(notifications.running);
}

TEST_F(DialogTest, EscFieldsAreRedWhileEnabledAndGreyWhenDisabled) {
    addReadyUnit();
    startDialog();
    for (int id : {control::escLabel, control::escVersionField}) {
        const QPalette palette = control(id)->palette();
        // The ESC label and field are red only in the active palette; the disabled colour differs,
        // so greyed-out fields do not stay red.
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0)) << id;
        EXPECT_NE(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(255, 0, 0)) << id;
        // Only the text colour changes; no background of their own is painted.
        EXPECT_FALSE(control(id)->autoFillBackground()) << id;
    }
    // The unit label keeps the dialog's normal text colour, so only the ESC controls are red.
    EXPECT_EQ(control(control::unitLabel)->palette().color(QPalette::Active, QPalette::WindowText),
              dialog->palette().color(QPalette::Active, QPalette::WindowText));

    // On screen: red text in the ESC fields while a unit is shown, none once they are greyed.
    const auto reddishPixels = [this](int id) {
        const QImage image = control(id)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100) ++count;
            }
        return count;
    };
    EXPECT_GT(reddishPixels(control::escVersionField), 0);
    // The unit version field shows no such pixels, so the red count is not produced by the theme
    // itself.
    EXPECT_EQ(reddishPixels(control::unitVersionField), 0);
    // Removing the unit greys the fields, and the red must vanish from the screen too.
    unplugUnit();
    EXPECT_EQ(reddishPixels(control::escVersionField), 0);
}

TEST_F(DialogTest, ArrivalOfAReadyUnitEnablesUpdate) {
    SimUnitConfig config;
    // The test expects these versions to appear as 1.5 for the ESC and 2.3 for the unit.
    config.escFirmwareVersion = 0x0105;
    config.unitFirmwareVersion = 0x01020300;
    addReadyUnit(config);
    // The unit is unplugged before the start, so the dialog begins without it and sees the arrival
    // live.
    sim.unplug(unitPath);
    startDialog();
    ASSERT_FALSE(control(control::updateButton)->isEnabled());

    // Plugging the unit in delivers an arrival notification to the running dialog.
    plugUnit();
    EXPECT_EQ(text(control::hintBox), message(msg::ready));
    EXPECT_TRUE(control(control::updateButton)->isEnabled());
    EXPECT_EQ(text(control::unitLabel), u"TUNE-CUBE");
    EXPECT_EQ(text(control::unitVersionField), u"2.3");
    EXPECT_EQ(text(control::escVersionField), u"1.5");
    for (int id : sixControls) EXPECT_TRUE(control(id)->isEnabled()) << id;

    unplugUnit();
    EXPECT_EQ(text(control::hintBox), statusWithInstructions(msg::unitRemoved));
    EXPECT_FALSE(control(control::updateButton)->isEnabled());
    for (int id : versionFields) EXPECT_EQ(text(id), u"0.0.0") << id;
    // After removal, the label keeps the last unit's name while the version fields go back to
    // 0.0.0.
    EXPECT_EQ(text(control::unitLabel), u"TUNE-CUBE");
    // No handle to the unit may stay open once it is gone.
    EXPECT_EQ(sim.openHandleCount(), 0u);
}

TEST_F(DialogTest, IncompatibleEscBoxComesBeforeTheWindow) {
    SimUnitConfig config;
    // An ESC type code that the dialog treats as incompatible.
    config.escTypeCode = 0x12345678;
    addReadyUnit(config);
    startDialog();

    // Exactly one message box is shown, and it appears while the dialog is not yet visible.
    ASSERT_EQ(boxes.seen.size(), 1u);
    const SeenBox& box = boxes.seen[0];
    EXPECT_EQ(box.caption, message(msg::incompatibleCaption));
    char16_t expected[messageBufferSize];
    // The expected box text is the catalogue's text with the model name formatted in, the same way
    // the dialog builds it.
    formatMessageText(expected, messageBufferSize, message(msg::incompatibleText).c_str(), u"MIRALO 60");
    EXPECT_EQ(box.text, std::u16string(expected));
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_FALSE(box.dialogVisible);

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(text(control::hintBox), statusWithInstructions(msg::incompatibleEsc));
    EXPECT_FALSE(control(control::updateButton)->isEnabled());
    // The unit is closed again once it has been found incompatible.
    EXPECT_EQ(sim.openHandleCount(), 0u);
}

TEST_F(DialogTest, UnitClosedToThisUserIsToldAsSuch) {
    // Ids are listed, but opening the unit fails with access denied.
    sim.listsIds = true;  // as hidraw lists them
    SimInterface& unit = addReadyUnit();
    unit.openFails = true;
    unit.openError = simError::accessDenied;
    startDialog();
    // An empty message would make the status comparison below pass on an empty catalogue entry.
    ASSERT_FALSE(message(msg::unitNotPermitted).empty());
    EXPECT_EQ(text(control::hintBox), statusWithInstructions(msg::unitNotPermitted));
    EXPECT_FALSE(control(control::updateButton)->isEnabled());
}

TEST_F(DialogTest, GermanTextsFromTheTemplateAndTheCatalogue) {
    // Switches the language before the start, so both the template's texts and the catalogue's
    // messages come out in German.
    useLanguage(Language::German);
    startDialog();
    EXPECT_EQ(shownText(control::closeButton), QStringLiteral("Beenden"));
    EXPECT_EQ(shownText(control::updateButton), QStringLiteral("Update"));
    EXPECT_EQ(qobject_cast<QGroupBox*>(control(control::versionGroupBox))->title(),
              QStringLiteral("Installierte Firmware Versionen"));
    EXPECT_EQ(shownText(control::hintCaption), QStringLiteral("Hinweisfenster:"));
    EXPECT_EQ(shownText(control::unitLabel), QStringLiteral("Programmiereinheit"));
    EXPECT_EQ(shownText(control::bootloaderLabel), QStringLiteral("Regler-Bootloader"));
    EXPECT_EQ(shownText(control::escLabel), QStringLiteral("Regler"));
    EXPECT_EQ(text(control::hintBox), statusWithInstructions(msg::noUnit));
    const std::u16string german = message(msg::noUnit);
    // Switching back to English must change the no-unit message, which proves the German catalogue
    // was really in use.
    useLanguage(Language::English);
    EXPECT_NE(german, message(msg::noUnit));
    // The title is the same in both languages.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ZELMARIN MIRALO 60 Firmware Updater 2.0 "));
}

TEST_F(DialogTest, LogoIsDrawnRightOfTheGroupBoxWithoutItsGreen) {
    addReadyUnit();
    startDialog();
    const QImage grab = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(grab.isNull());
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            // The key green of the logo bitmap must appear nowhere in the whole rendered dialog.
            ASSERT_NE(grab.pixel(x, y) & 0xFFFFFF, 0x00FF00u) << "pure green at " << x << "," << y;
        }
    }

    // The logo is really there: its area holds colours other than the dialog's background.
    const ResourceBytes bitmap = logoBitmapResource();
    // Loads the same BMP resource the dialog draws, to learn the logo's size.
    const QImage logo = QImage::fromData(bitmap.data, static_cast<int>(bitmap.length), "BMP");
    ASSERT_FALSE(logo.isNull());
    QWidget* box = control(control::versionGroupBox);
    const QRect frame = dialog->frameGeometry();
    const QRect boxRect(box->mapToGlobal(QPoint(0, 0)), box->size());
    // Qt's right() and bottom() are inclusive, so adding 1 gives the exclusive edges that
    // computeLogoPlacement takes.
    const LogoPlacement place = computeLogoPlacement(
        logo.width(), logo.height(), {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
        {boxRect.left(), boxRect.top(), boxRect.right() + 1, boxRect.bottom() + 1}, 0, 0);
    ASSERT_GT(place.width, 0);
    ASSERT_GT(place.height, 0);
    const QRgb background = dialog->palette().color(QPalette::Window).rgb();
    int logoPixels = 0;
    for (int y = place.y; y < place.y + place.height; ++y)
        for (int x = place.x; x < place.x + place.width; ++x)
            if ((grab.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++logoPixels;
    // More than a tenth of the logo area must differ from the window background; a logo left
    // undrawn would fail this.
    EXPECT_GT(logoPixels, place.width * place.height / 10);
}
