// Every text of the main dialog shows whole in the font the window really uses: the dialog run
// as a desktop would run it, with each of the fonts desktops bring as their sans-serif (chosen
// through fontconfig, as distributions choose it), at 96 and 120 dpi, in both languages, and
// read back from its controls by dialog_text_fit_probe.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct FitRun {
    const char* family;
    const char* dpi;  // "96", "120" (Qt's scaling to 1.25 device pixels), "120-unscaled"
    const char* language;
};

std::string nameOf(const FitRun& run) { return std::string(run.family) + " at " + run.dpi + " dpi, " + run.language; }
void PrintTo(const FitRun& run, std::ostream* out) { *out << nameOf(run); }

// What the window's screen says: logical dpi and device pixels per pixel.
std::string screenOf(const FitRun& run) {
    if (std::string(run.dpi) == "96") return "96 1";
    // Qt scales a 120 dpi screen to 1.25 device pixels a pixel, unless told not to.
    return std::string(run.dpi) == "120" ? "96 1.25" : "120 1";
}

class DialogTextFitTest : public ::testing::TestWithParam<FitRun> {
protected:
    QTemporaryDir folder;

    QString write(const QString& name, const QString& content) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8());
        return path;
    }

    QStringList runProbe(const FitRun& run) {
        const QString fonts = write(
            QStringLiteral("fonts.conf"),
            QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig>\n  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                           "  <match target=\"pattern\">\n"
                           "    <test qual=\"any\" name=\"family\"><string>sans-serif</string></test>\n"
                           "    <edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>%1</string></edit>\n"
                           "  </match>\n</fontconfig>\n")
                .arg(QString::fromLatin1(run.family)));
        const bool unscaled = std::string(run.dpi) == "120-unscaled";
        const int dpi = std::string(run.dpi) == "96" ? 96 : 120;
        const QString screens = write(QStringLiteral("screens.json"),
                                      QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                                                     "\"width\": 1024, \"height\": 768, \"logicalDpi\": %1, "
                                                     "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                                          .arg(dpi));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens);
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), fonts);
        environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(run.language));
        if (unscaled) environment.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(MIRALO_DIALOG_TEXT_FIT_PROBE), {});
        EXPECT_TRUE(probe.waitForFinished(30000)) << nameOf(run);
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_P(DialogTextFitTest, EveryTextFitsItsControlInTheFontInUse) {
    const FitRun run = GetParam();
    const QStringList lines = runProbe(run);
    int texts = 0;
    for (const QString& line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("font")) {
            EXPECT_EQ(line.section(QLatin1Char(' '), 1).section(QLatin1Char('|'), 0, 0).toStdString(), run.family)
                << "a fallback font, not the one asked for: " << line.toStdString();
        } else if (words[0] == QLatin1String("dpi")) {
            EXPECT_EQ(line.section(QLatin1Char(' '), 1).toStdString(), screenOf(run)) << nameOf(run);
        } else if (words[0] == QLatin1String("scale")) {
            EXPECT_GE(words[1].toInt(), 64) << nameOf(run);
        } else if (words[0] == QLatin1String("dialog")) {
            // With a frame and title bar around it, the dialog still fits a 1024 x 768 screen.
            EXPECT_LE(words[1].toInt(), 1024 - 20) << nameOf(run);
            EXPECT_LE(words[2].toInt(), 768 - 60) << nameOf(run);
        } else if (words[0] == QLatin1String("text")) {
            ++texts;
            const int needed = words[2].toInt();
            const int given = words[3].toInt();
            EXPECT_LE(needed, given) << nameOf(run) << ": control " << words[1].toStdString() << " cuts \""
                                     << line.section(QLatin1Char(' '), 4).toStdString() << "\"";
        } else {
            ADD_FAILURE() << nameOf(run) << ": " << line.toStdString();
        }
    }
    // Three labels with the unit names, the caption, the box, two buttons, three fields.
    EXPECT_GE(texts, 14) << nameOf(run);
}

std::vector<FitRun> fitRuns() {
    std::vector<FitRun> runs;
    for (const char* family : {"Noto Sans", "DejaVu Sans", "Cantarell"}) {
        for (const char* dpi : {"96", "120", "120-unscaled"}) {
            for (const char* language : {"en", "de"}) runs.push_back({family, dpi, language});
        }
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, DialogTextFitTest, ::testing::ValuesIn(fitRuns()),
                         [](const ::testing::TestParamInfo<FitRun>& info) {
                             std::string name = nameOf(info.param);
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
