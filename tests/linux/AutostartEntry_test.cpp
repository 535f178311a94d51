/*
 * Registers and unregisters a desktop entry in a temporary folder, checking both what
 * AutostartEntry answers and the file it leaves on disk. enable() and disable() give an error text
 * or nothing, and enabled() is asked after them to see what the file now says. The remaining tests
 * cover the static helpers that build the Exec value and the default path; one of them changes
 * PATH for the length of a single call.
 */
#include "linux/AutostartEntry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "linux/FilePermissions.h"
#include "support/FileContent.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace glucolamp {
namespace {

using ::testing::EndsWith;
using ::testing::Optional;

class AutostartEntryTest : public ::testing::Test {
protected:
    std::string content() const { return test::fileContent(file); }
    void put(const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(file) << text;
    }

    // The order of these members matters: each one below is built from those above it, and the
    // temporary folder is destroyed last.
    test::TempFolder temp;
    std::filesystem::path folder = temp.path() / "config" / "autostart";
    std::filesystem::path file = folder / "org.glucolamp.Glucolamp.desktop";
    // The second argument lands after Exec= as it stands; quoting a path is the work of
    // execLineFor().
    AutostartEntry entry{file, "/usr/bin/glucolamp"};
};

TEST_F(AutostartEntryTest, RegisterThenUnregister) {
    EXPECT_FALSE(entry.enabled());
    EXPECT_EQ(entry.enable(), std::nullopt);
    EXPECT_TRUE(entry.enabled());
    EXPECT_EQ(content(),
              "[Desktop Entry]\nType=Application\nName=Glucolamp\nExec=/usr/bin/glucolamp\n"
              "X-GNOME-Autostart-enabled=true\n");
    // The exact set of names also shows that writing the entry left no temporary file beside it.
    EXPECT_EQ(test::TempFolder::names(folder), std::set<std::string>{"org.glucolamp.Glucolamp.desktop"});

    EXPECT_EQ(entry.disable(), std::nullopt);
    EXPECT_FALSE(entry.enabled());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(entry.disable(), std::nullopt) << "no entry is not an error";
}

class AutostartHidden : public AutostartEntryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AutostartHidden, ReadsAsNotRegisteredAndRegisteringEnablesIt) {
    put(std::string("[Desktop Entry]\nType=Application\nExec=/usr/bin/glucolamp\n") + GetParam() + "\n");
    EXPECT_FALSE(entry.enabled());
    EXPECT_EQ(entry.enable(), std::nullopt);
    EXPECT_TRUE(entry.enabled());
}

// The last case has spaces around the equals sign, which the desktop entry format allows, so
// comparing whole lines would miss it.
INSTANTIATE_TEST_SUITE_P(Cases, AutostartHidden,
                         ::testing::Values("Hidden=true", "X-GNOME-Autostart-enabled=false",
                                           "X-GNOME-Autostart-enabled = false"));

TEST_F(AutostartEntryTest, AKeyInAnotherGroupDoesNotHideIt) {
    // Hidden=true belongs to the action's group here; a search that ignored group headers would
    // report the entry as switched off.
    put("[Desktop Entry]\nType=Application\nExec=/usr/bin/glucolamp\n[Desktop Action x]\nHidden=true\n");
    EXPECT_TRUE(entry.enabled());
}

TEST_F(AutostartEntryTest, AnUnwritableFolderGivesTheSystemsText) {
    // Mode 0500 lets the folder be listed and searched but not changed: no file can be created or
    // removed in it, while enabled() can still read one.
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0500);
    std::optional<std::string> error;
    {
        test::FilePermissionsApply obeyed;
        error = entry.enable();
    }
    EXPECT_THAT(error, Optional(EndsWith("Permission denied"))) << "GLib's description, the file's name in it";
    EXPECT_FALSE(entry.enabled());

    ::chmod(folder.c_str(), 0700);
    // An entry has to exist before its removal can be refused, so the folder is writable for this
    // one call.
    ASSERT_EQ(entry.enable(), std::nullopt);
    ::chmod(folder.c_str(), 0500);
    {
        test::FilePermissionsApply obeyed;
        error = entry.disable();
    }
    EXPECT_EQ(error, "Permission denied");
    EXPECT_TRUE(entry.enabled());
}

TEST_F(AutostartEntryTest, AnExecLineWithALineBreakIsRefused) {
    // Written as given, the break would end the Exec line and make Hidden=false a key of its own.
    // The refusal must come before the file is created.
    AutostartEntry injected(file, "/usr/bin/glucolamp\nHidden=false");
    EXPECT_EQ(injected.enable(), "Invalid argument");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(AutostartExecLine, QuotesAndEscapesTheProgramPath) {
    EXPECT_EQ(AutostartEntry::execLineFor("/usr/bin/glucolamp"), R"("/usr/bin/glucolamp")");
    EXPECT_EQ(AutostartEntry::execLineFor("/opt/My Apps/glucolamp"), R"("/opt/My Apps/glucolamp")");
    // Two layers of escaping: quoting puts a backslash before a quote, dollar, backtick or
    // backslash, and the desktop file's string format then doubles each backslash. So a quote gets
    // two backslashes in front, and one backslash becomes four. A percent sign is doubled, as a
    // single one would start a field code.
    EXPECT_EQ(AutostartEntry::execLineFor(R"(/o/"$`%\x)"), R"("/o/\\"\\$\\`%%\\\\x")");
}

// The program run from a build folder, and what a folder on PATH holds under its name.
struct RunningCase {
    const char* name;
    enum { Link, Copy, Nothing } onPath;
    bool byName;  // Exec names the program rather than giving its path
    friend void PrintTo(const RunningCase& c, std::ostream* os) { *os << c.name; }
};

class AutostartExecForRunning : public ::testing::TestWithParam<RunningCase> {};

TEST_P(AutostartExecForRunning, NamesTheProgramOnlyWhenPathFindsThisVeryFile) {
    test::TempFolder temp;
    const auto build = temp.path() / "my build";
    const auto bin = temp.path() / "bin";
    std::filesystem::create_directories(build);
    std::filesystem::create_directories(bin);
    const auto running = build / "glucolamp";
    std::ofstream(running) << "#!/bin/sh\n";
    ::chmod(running.c_str(), 0755);
    // The link resolves to the running file, so the bare name starts this very program. The copy
    // has the same bytes but is another file, which could later differ, so the full path is
    // expected.
    if (GetParam().onPath == RunningCase::Link) std::filesystem::create_symlink(running, bin / "glucolamp");
    if (GetParam().onPath == RunningCase::Copy) std::filesystem::copy_file(running, bin / "glucolamp");
    ::chmod((bin / "glucolamp").c_str(), 0755);

    // Copied into a string because setenv() may invalidate the pointer from getenv(). The test's
    // folder goes in front of the old value, so its glucolamp is found before an installed one.
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    const std::string exec = AutostartEntry::execLineForRunning(running);
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(exec, GetParam().byName ? "glucolamp" : "\"" + running.string() + "\"");
}

INSTANTIATE_TEST_SUITE_P(Cases, AutostartExecForRunning,
                         ::testing::Values(RunningCase{"InstalledAsALinkOnPath", RunningCase::Link, true},
                                           RunningCase{"AnotherCopyOnPath", RunningCase::Copy, false},
                                           RunningCase{"RunFromABuildFolder", RunningCase::Nothing, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutostartEntryTest, AnEntryOfAnOlderBuildIsRewrittenWhenSwitchedOn) {
    // Nothing of this text may survive: the old Exec path and Hidden=true go, and a Name appears,
    // so enable() replaces the entry instead of merging into it.
    put("[Desktop Entry]\nType=Application\nExec=\"/home/me/build/glucolamp\"\nHidden=true\n");
    AutostartEntry installed{file, "glucolamp"};
    EXPECT_EQ(installed.enable(), std::nullopt);
    EXPECT_EQ(content(),
              "[Desktop Entry]\nType=Application\nName=Glucolamp\nExec=glucolamp\nX-GNOME-Autostart-enabled=true\n");
}

TEST(AutostartPath, IsTheApplicationIdentifierUnderXdgConfigHome) {
    // Has to be set before defaultPath() is called, and holds until the test ends.
    test::ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/config");
    EXPECT_EQ(AutostartEntry::defaultPath(), "/elsewhere/config/autostart/org.glucolamp.Glucolamp.desktop");
}

}  // namespace
}  // namespace glucolamp
