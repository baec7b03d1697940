// miralo60-probe --report: the system facts from the files and variables they come from, the
// udev rule found or not, and the whole report over the real hidraw backend against FUSE nodes
// (a unit, a unit another program holds, another maker's device, a node closed to this user),
// with the places it reads in a folder of the test's; then the real program once.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "link/device_table.h"
#include "link/hidraw/hidraw_transport.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/fuse_hidraw_node.h"
#include "tests/hidraw/other_program_claim.h"
#include "tools/probe/support_report.h"
#include "tools/probe/system_facts.h"
#include "update/history/history_file.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, gone with everything in it at the end.
class Scratch {
public:
    // mkdtemp fills in the X's of the buffer in place; if it fails, path_ stays empty, so path()
    // returns an empty path and the destructor removes nothing.
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "miralo-probe-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    // The error_code overload of remove_all keeps a failed removal from throwing out of the
    // destructor.
    ~Scratch() {
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }
    // Makes any parent folders first, so names such as "usr-lib/70-miralo60-updater.rules" work,
    // and truncates an existing file, so one name can be rewritten case after case; returns the
    // full path.
    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path file = path_ / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    fs::path path_;
};

// Sets an environment variable for a scope, and puts back what was there.
class ScopedVariable {
public:
    // The old value is copied into before_ ahead of setenv, which may overwrite what getenv
    // pointed at; had_ keeps an unset variable apart from one set to empty, so each is restored as
    // it was. A null value unsets the variable for the scope.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* before = getenv(name)) before_ = before;
        had_ = getenv(name) != nullptr;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (had_) {
            setenv(name_, before_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Kept as a pointer, so the name must outlive the object; every caller here passes a string
    // literal.
    const char* name_;
    std::string before_;
    bool had_ = false;
};

TEST(SystemFacts, TheDistributionIsThePrettyNameOfOsRelease) {
    Scratch scratch;
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"double quotes", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"single quotes", "PRETTY_NAME='Fedora Linux 40'\n", "Fedora Linux 40"},
        {"bare", "ID=alpine\nPRETTY_NAME=Alpine\n", "Alpine"},
        {"escaped quote", "PRETTY_NAME=\"A \\\"quoted\\\" name\"\n", "A \"quoted\" name"},
        {"CR LF", "PRETTY_NAME=\"Windows-made\"\r\n", "Windows-made"},
        {"no such field", "NAME=Debian\nPRETTY_NAME_X=1\n", "unknown"},
        {"empty value", "PRETTY_NAME=\"\"\n", "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(distributionName(scratch.write("os-release", c.text)), c.expected);
    }
    // A file that is not there gives the same "unknown" as a missing field or an empty value.
    EXPECT_EQ(distributionName(scratch.path() / "missing"), "unknown");
}

// The cases fix the order: a non-empty XDG_SESSION_TYPE is taken as given; empty or unset falls
// back to a non-empty WAYLAND_DISPLAY (wayland), then a non-empty DISPLAY (x11), else tty. For
// example ("", "wayland-1", unset) gives wayland and (unset, "", ":1") gives x11.
TEST(SystemFacts, TheSessionTypeComesFromItsVariableElseFromTheDisplays) {
    const struct {
        const char* xdg;
        const char* wayland;
        const char* display;
        std::string expected;
    } cases[] = {
        {"wayland", nullptr, ":0", "wayland"}, {"x11", "wayland-0", nullptr, "x11"},
        {"tty", nullptr, nullptr, "tty"},      {nullptr, "wayland-0", ":0", "wayland"},
        {"", "wayland-1", nullptr, "wayland"}, {nullptr, "", ":1", "x11"},
        {nullptr, nullptr, ":0", "x11"},       {"", "", "", "tty"},
        {nullptr, nullptr, nullptr, "tty"},
    };
    for (const auto& c : cases) {
        // Null pointers are printed as (unset) because streaming a null char pointer is undefined.
        EXPECT_EQ(sessionType(c.xdg, c.wayland, c.display), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.wayland ? c.wayland : "(unset)") << " "
            << (c.display ? c.display : "(unset)");
    }
}

TEST(SystemFacts, QtThatCannotBeLoadedIsNotInstalled) {
    EXPECT_EQ(qtRuntimeVersion("libmiralo-no-such-qt.so.6"), "not installed");
    // A library without qVersion is loaded but tells no version.
    EXPECT_EQ(qtRuntimeVersion("libc.so.6"), "unknown");
}

TEST(SystemFacts, TheUdevRuleIsFoundInEachFolderAndAMaskIsTold) {
    Scratch scratch;
    const fs::path packaged = scratch.path() / "usr-lib";
    const fs::path local = scratch.path() / "etc";
    fs::create_directories(packaged);
    fs::create_directories(local);
    EXPECT_TRUE(installedUdevRules({packaged, local}).empty());

    scratch.write("usr-lib/70-miralo60-updater.rules", "SUBSYSTEM==\"hidraw\"\n");
    // Only the rule's own name counts; other .rules files in the same folder are passed over.
    scratch.write("usr-lib/71-other.rules", "x\n");
    auto found = installedUdevRules({packaged, local});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, packaged / "70-miralo60-updater.rules");
    EXPECT_FALSE(found[0].masked);

    // The copy in the second folder comes second in the list, after the packaged one, in the order
    // the folders were given.
    fs::create_symlink("/dev/null", local / "70-miralo60-updater.rules");
    found = installedUdevRules({packaged, local});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[1].masked) << "a link to /dev/null switches the rule off";
    // The link is removed first: writing through it would reach /dev/null and leave the link in
    // place, so the empty-file case would not be tested on its own.
    fs::remove(local / "70-miralo60-updater.rules");
    scratch.write("etc/70-miralo60-updater.rules", "");
    found = installedUdevRules({packaged, local});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[1].masked) << "so does an empty file";
}

// Four nodes over the real backend, as udev would list them: a free unit, a unit that another
// program holds, a mouse and a unit closed to this user.
class SupportReportOnFuseNodes : public ::testing::Test {
protected:
    void SetUp() override {
        // Each config gives the descriptor, the ids, the simulated unit answering behind the node
        // (none for the mouse) and an error for opening; the last node's EACCES shows in the
        // report as "open: no (Permission denied)".
        const FuseNodeConfig configs[] = {
            {unitReportDescriptor, {unitVendorId, tuneCubeProductId}, &unit_, 0},
            {unitReportDescriptor, {unitVendorId, tunepuckProductId}, &heldUnit_, 0},
            {mouseDescriptor(), {0x046D, 0xC077}, nullptr, 0},
            {unitReportDescriptor, {unitVendorId, tuneCubeProductId}, &closedUnit_, EACCES},
        };
        // Setup stops at the first node that cannot start and records why; backend_ then stays
        // null, so each test must skip on skipReason_ before calling report().
        for (const FuseNodeConfig& config : configs) {
            nodes_.push_back(std::make_unique<FuseHidrawNode>(config));
            std::string whyNot;
            if (!nodes_.back()->start(whyNot)) {
                skipReason_ = whyNot;
                return;
            }
        }
        // The listing tells the ids of the closed unit alone, as udev does for a node it knows.
        std::vector<HidrawExtraNode> listed;
        // The closed unit at index 3 is the only node given ids here; in the report it shows them
        // without in/out lengths, while the open nodes show both.
        for (std::size_t i = 0; i < nodes_.size(); ++i)
            listed.push_back(
                {nodes_[i]->path16(), i == 3 ? HidAttributes{unitVendorId, tuneCubeProductId} : HidAttributes{}});
        backend_ = std::make_unique<HidrawTransport>(5000, listed, HidrawListing::extraOnly);
        // Every source points into scratch_ or at a library that cannot load, so the report reads
        // nothing of the host but its kernel and session; the state folder is not made here, which
        // gives the "none" history line.
        sources_.osRelease = scratch_.write("os-release", "PRETTY_NAME=\"Test Linux 1\"\n");
        sources_.udevRuleFolders = {scratch_.path() / "usr-lib", scratch_.path() / "etc"};
        sources_.historyFile = scratch_.path() / "state" / "history.log";
        sources_.qtCoreLibrary = "libmiralo-no-such-qt.so.6";
    }

    // A keyboard-like descriptor: report 1 of 8 bytes each way.
    static std::vector<std::uint8_t> mouseDescriptor() {
        return {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
                0x08, 0x95, 0x07, 0x09, 0x01, 0x81, 0x02, 0x95, 0x07, 0x09, 0x01, 0x91, 0x02, 0xC0};
    }

    std::string path(std::size_t i) const { return nodes_[i]->path(); }

    // EXPECT rather than ASSERT, so a nonzero return is reported and the text still comes back for
    // comparing.
    std::string report() {
        std::ostringstream out;
        EXPECT_EQ(printSupportReport(*backend_, sources_, out), 0);
        return out.str();
    }

    // The units answer behind nodes 0, 1 and 3; declared before nodes_, they are destroyed after
    // it, so no node is left pointing at a gone unit.
    SimulatedUnit unit_;
    SimulatedUnit heldUnit_;
    SimulatedUnit closedUnit_;
    std::vector<std::unique_ptr<FuseHidrawNode>> nodes_;
    std::unique_ptr<HidrawTransport> backend_;
    Scratch scratch_;
    SupportReportSources sources_;
    std::string skipReason_;
};

TEST_F(SupportReportOnFuseNodes, TellsEverySectionAndSendsNothing) {
    if (!skipReason_.empty()) GTEST_SKIP() << "FUSE node unavailable: " << skipReason_;
    // Holding node 1 from outside makes the report mark it in-use and name it in the summary line.
    OtherProgramClaim otherProgram(path(1));
    ASSERT_TRUE(otherProgram.holds());
    ASSERT_TRUE(appendHistoryLine(sources_.historyFile, "time=2026-12-13T05:00:01Z program=miralo60-flash removed=no"));
    ASSERT_TRUE(
        appendHistoryLine(sources_.historyFile, "time=2026-12-13T05:00:02Z program=miralo60-updater removed=no"));
    // A non-empty XDG_SESSION_TYPE decides the session line whatever the host's display variables
    // are.
    const ScopedVariable session("XDG_SESSION_TYPE", "wayland");

    // The closed unit shows only the ids it was listed with, and a reason in place of lengths.
    const std::string interfaces =
        "HID interfaces:\n  " + path(0) + " 2F5A:0002 in=60 out=60 open: yes\n  " + path(1) +
        " 2F5A:0001 in=60 out=60 open: yes in-use: held by another program\n  " + path(2) +
        " 046D:C077 in=8 out=8 open: yes\n  " + path(3) +
        " 2F5A:0002 open: no (Permission denied)\nunit in use by another program: " + path(1) + "\n";
    // kernelName() is called here too, so the expected head follows whatever kernel the host runs.
    const std::string head = "program: miralo60-probe 2.0\nfirmware image: 2.0, 23552 bytes, SHA-256 " +
                             std::string(MIRALO_RECORDED_FIRMWARE_SHA256) +
                             "\ndistribution: Test Linux 1\nkernel: " + kernelName() +
                             "\nQt: not installed\nsession: wayland\n";
    const std::string history = "update history (" + sources_.historyFile.string() +
                                "):\n  time=2026-12-13T05:00:01Z program=miralo60-flash removed=no\n"
                                "  time=2026-12-13T05:00:02Z program=miralo60-updater removed=no\n";
    const struct {
        const char* name;
        const char* packagedRule;  // null: none in that folder
        const char* localRule;
        std::string ruleLine;
    } cases[] = {
        {"without the rule", nullptr, nullptr,
         "udev rule: not installed (looked in " + sources_.udevRuleFolders[0].string() + ", " +
             sources_.udevRuleFolders[1].string() + ")\n"},
        {"with the package's rule", "KERNEL==\"hidraw*\"\n", nullptr,
         "udev rule: " + (sources_.udevRuleFolders[0] / udevRuleName).string() + "\n"},
        {"masked by the administrator", "KERNEL==\"hidraw*\"\n", "",
         "udev rule: " + (sources_.udevRuleFolders[0] / udevRuleName).string() + ", " +
             (sources_.udevRuleFolders[1] / udevRuleName).string() + " (masked)\n"},
    };
    // The cases only add files and never remove them, so their order matters: the case without the
    // rule must run first, and the masked case keeps the packaged rule beside the empty local one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.packagedRule != nullptr) scratch_.write(std::string("usr-lib/") + udevRuleName, c.packagedRule);
        if (c.localRule != nullptr) scratch_.write(std::string("etc/") + udevRuleName, c.localRule);
        EXPECT_EQ(report(), head + c.ruleLine + interfaces + history);
    }
    for (const auto& node : nodes_) EXPECT_TRUE(node->writtenReports().empty());
    EXPECT_TRUE(otherProgram.holds());
    // Every claim the report took is let go.
    otherProgram.release();
    // A fresh claim on node 0 holds only if the report let its own go.
    OtherProgramClaim afterwards(path(0));
    EXPECT_TRUE(afterwards.holds());
}

TEST_F(SupportReportOnFuseNodes, WithoutHistoryOrPlaceForOne) {
    if (!skipReason_.empty()) GTEST_SKIP() << "FUSE node unavailable: " << skipReason_;
    // No claim is taken on node 1 here, so the summary says no, and the history file was never
    // written, so the section says none.
    std::string text = report();
    EXPECT_NE(text.find("\nunit in use by another program: no\nupdate history (" + sources_.historyFile.string() +
                        "): none\n"),
              std::string::npos)
        << text;
    // An empty history path stands for no known place, which the report words as no home folder.
    sources_.historyFile.clear();
    text = report();
    EXPECT_NE(text.find("\nupdate history: no place known (no home folder)\n"), std::string::npos) << text;
}

TEST(ProbeProgram, ReportRunsAndEndsWith0) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path().empty());
    // The program's history is looked for under XDG_STATE_HOME, so pointing it at scratch puts a
    // known line at the end of the report; popen's child inherits the variable.
    const ScopedVariable state("XDG_STATE_HOME", scratch.path().c_str());
    const std::string line = "time=2026-12-13T05:00:03Z program=miralo60-flash result=ok removed=no";
    ASSERT_TRUE(appendHistoryLine(scratch.path() / "miralo60-updater" / "history.log", line));

    FILE* program = popen((std::string(MIRALO_PROBE_PROGRAM) + " --report").c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, program)) > 0;) text.append(buffer, got);
    // pclose waits for the program and returns its wait status, which is why WIFEXITED and
    // WEXITSTATUS follow.
    const int status = pclose(program);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // rfind starting at position 0 can only match at the very start, so this is a prefix check on
    // the exact head.
    EXPECT_EQ(text.rfind("program: miralo60-probe 2.0\nfirmware image: 2.0, 23552 bytes, SHA-256 " +
                             std::string(MIRALO_RECORDED_FIRMWARE_SHA256) + "\ndistribution: ",
                         0),
              0u)
        << text;
    // These values vary by host, so only the section names are looked for.
    for (const char* section : {"\nkernel: ", "\nQt: ", "\nsession: ", "\nudev rule: ", "\nHID interfaces:\n",
                                "\nunit in use by another program: "})
        EXPECT_NE(text.find(section), std::string::npos) << section << " missing from\n" << text;
    const std::string history =
        "\nupdate history (" + (scratch.path() / "miralo60-updater" / "history.log").string() + "):\n  " + line + "\n";
    // A suffix check, since the history section is printed last. std::min keeps the start from
    // wrapping below zero when the output is shorter than the expected history, so the compare
    // fails instead of substr throwing.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), history.size())), history) << text;
}

}  // namespace
