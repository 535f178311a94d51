/*
 * Checks how settings kept in a JSON file are read and written, using real files in a temporary
 * folder. The fixture stacks a Settings on a SettingsFile whose path does not exist at first, so a
 * test can put raw text there and read it through the typed getters, or call the setters and
 * inspect the file, its mode and its neighbours. Two tables drive parameterized suites: texts with
 * the values they must read as, and refused writes that must leave the old file. The default path
 * is checked apart, from environment variables alone.
 */
#include "linux/SettingsFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "fake/FakeSecretStore.h"
#include "linux/FilePermissions.h"
#include "settings/Settings.h"
#include "support/FileContent.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace glucolamp {
namespace {

using test::fileContent;

void putFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the text is readable by the
    // time the function returns. Earlier content is truncated.
    std::ofstream(file, std::ios::binary) << text;
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // The mask drops the file type: 0100600 becomes 0600. A failed stat leaves info zeroed, giving
    // 0, which matches no mode expected here.
    return info.st_mode & 07777;
}

class SettingsFileTest : public ::testing::Test {
protected:
    // The order of these members matters: each initializer uses the ones above it, from temp
    // through folder and file to appSettings.
    test::TempFolder temp;
    std::filesystem::path folder = temp.path() / "config" / "glucolamp";
    std::filesystem::path file = folder / "settings.json";
    SettingsFile settings{file};
    fake::FakeSecretStore secrets;
    Settings appSettings{settings, secrets};  // the file as the application reads it
};

struct FileCase {
    const char* name;
    const char* text;  // nullptr: no file
    bool notify, showBadge, badgeLocked;
    const char* email;
    const char* url;
    friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsFileReads : public SettingsFileTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileReads, ThroughSettings) {
    const auto& c = GetParam();
    // A null text leaves even the folder missing, while "" creates an empty file, so the two cases
    // stay distinct.
    if (c.text) putFile(file, c.text);
    EXPECT_EQ(appSettings.notify(), c.notify);
    EXPECT_EQ(appSettings.showBadge(), c.showBadge);
    EXPECT_EQ(appSettings.badgeLocked(), c.badgeLocked);
    EXPECT_EQ(appSettings.email(), c.email);
    EXPECT_EQ(appSettings.url(), c.url);
}

const char* const kUrl = Settings::kDefaultUrl;
// A value of the wrong type counts as absent rather than being converted: "notify": "false" reads
// as true and "panelLocked": 1 as false, both defaults. An empty url is a proper string, so it
// does not fall back to kUrl.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileReads,
    ::testing::Values(
        FileCase{"FreshInstallation", nullptr, true, true, false, "", kUrl},
        FileCase{"EmptyObject", "{}", true, true, false, "", kUrl},
        FileCase{"NotifyAsString", R"({"notify": "false"})", true, true, false, "", kUrl},
        FileCase{"BadgeOff", R"({"panel": false})", true, false, false, "", kUrl},
        FileCase{"BadgeLockedAsNumber", R"({"panelLocked": 1})", true, true, false, "", kUrl},
        FileCase{
            "AllStored",
            R"({"notify": false, "panel": false, "panelLocked": true, "email": "я@пример.рф", "url": "https://x.org/"})",
            false, false, true, "я@пример.рф", "https://x.org/"},
        FileCase{"UrlEmptyStaysEmpty", R"({"url": ""})", true, true, false, "", ""},
        FileCase{"NotJson", "{\"panel\": false", true, true, false, "", kUrl},
        FileCase{"NotAnObject", "[false]", true, true, false, "", kUrl},
        FileCase{"EmptyFile", "", true, true, false, "", kUrl}),
    [](const auto& info) { return std::string(info.param.name); });

// The alarms' minutes as a user writes them: integers and fractions are numbers, a quoted
// number is not.
TEST_F(SettingsFileTest, MinutesAreJsonNumbers) {
    putFile(file, R"({"urgentRepeatMinutes": 2, "noDataAlertMinutes": 7.5})");
    EXPECT_EQ(appSettings.urgentRepeatMinutes(), 2);
    EXPECT_EQ(appSettings.noDataAlertMinutes(), 7.5);
    putFile(file, R"({"urgentRepeatMinutes": "2", "noDataAlertMinutes": null})");
    // The defaults 5 and 20 differ from the 2 and 7.5 read before, so values remembered from the
    // first text would fail here.
    EXPECT_EQ(appSettings.urgentRepeatMinutes(), 5);
    EXPECT_EQ(appSettings.noDataAlertMinutes(), 20);
}

TEST_F(SettingsFileTest, AnOutsideEditIsSeenAtTheNextRead) {
    appSettings.setShowBadge(false);
    EXPECT_FALSE(appSettings.showBadge());
    putFile(file, R"({"panel": true, "email": "outside@x.org"})");
    // True is also the default for a missing or broken file, so the email below is what proves
    // that the new text was parsed.
    EXPECT_TRUE(appSettings.showBadge());
    EXPECT_EQ(appSettings.email(), "outside@x.org");
}

TEST_F(SettingsFileTest, AWriteChangesOneKeyAndLeavesOnlyTheFile) {
    putFile(file, R"({"email": "kept@x.org", "future": [1, 2]})");
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(settings.setBoolean("notify", false));
    ASSERT_TRUE(settings.setString("url", "https://a.org"));

    const auto json = nlohmann::json::parse(fileContent(file));
    EXPECT_TRUE(json["notify"].is_boolean());
    EXPECT_EQ(json["notify"], false);
    EXPECT_EQ(json["url"], "https://a.org");
    EXPECT_EQ(json["email"], "kept@x.org");
    EXPECT_EQ(json["future"], nlohmann::json::array({1, 2}));
    // The file stood at 0644 before the writes, so the mode has to come from the write itself and
    // cannot be inherited from the old file.
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(test::TempFolder::names(folder), std::set<std::string>{"settings.json"});
}

TEST_F(SettingsFileTest, TheSameValueAgainLeavesTheFileUntouched) {
    putFile(file, R"({"email": "a@x.org", "notify": "false"})");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(settings.setString("email", "a@x.org"));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // A new file renamed over the old one would bring another inode, because both exist at the
    // moment of the rename.
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    // A text where a boolean belongs is not the same value: the write puts the boolean there.
    ASSERT_TRUE(settings.setBoolean("notify", false));
    EXPECT_EQ(nlohmann::json::parse(fileContent(file))["notify"], false);
    ASSERT_TRUE(settings.setString("email", "b@x.org"));
    EXPECT_EQ(settings.string("email"), "b@x.org");
}

TEST_F(SettingsFileTest, TheFirstWriteCreatesTheFoldersPrivate) {
    ASSERT_FALSE(std::filesystem::exists(folder.parent_path()));
    ASSERT_TRUE(settings.setString("email", "a@b.c"));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder.parent_path()), 0700u);
    EXPECT_EQ(settings.string("email"), "a@b.c");
}

TEST_F(SettingsFileTest, ACorruptFileIsKeptAsideAndReadsAsDefaults) {
    // Both texts say "panel": false, yet showBadge must give its default, true. The second is
    // well-formed JSON, so its depth alone must make the whole file count as corrupt.
    const std::string cases[] = {
        "{\"panel\": false,, oops",
        // Written back, a hundred thousand levels overflowed the stack.
        R"({"panel": false, "deep": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
    };
    for (const auto& corrupt : cases) {
        SCOPED_TRACE(corrupt.substr(0, 40));
        // Without this the copy set aside in the first round would still be there, and the second
        // would find three names instead of two.
        std::filesystem::remove_all(folder);
        putFile(file, corrupt);
        EXPECT_TRUE(appSettings.showBadge());
        EXPECT_EQ(test::TempFolder::names(folder).size(), 1u) << "a read moves nothing";

        ASSERT_TRUE(settings.setBoolean("notify", false));
        EXPECT_EQ(nlohmann::json::parse(fileContent(file)), nlohmann::json({{"notify", false}}));
        const auto names = test::TempFolder::names(folder);
        ASSERT_EQ(names.size(), 2u);
        // The set is sorted and "settings.json" is a prefix of the other name, so the copy set
        // aside comes second.
        const std::string aside = *std::next(names.begin());
        EXPECT_EQ(aside.rfind("settings.json.corrupt-", 0), 0u) << aside;
        EXPECT_EQ(fileContent(folder / aside), corrupt);
    }
}

TEST_F(SettingsFileTest, ATextThatIsNotUtf8IsRefusedAndChangesNothing) {
    ASSERT_TRUE(settings.setString("email", "a@b.c"));
    EXPECT_FALSE(settings.setString("email", "\xff\xfe"));
    EXPECT_EQ(settings.string("email"), "a@b.c");
}

// Each write changes one key and must keep the rest, so two overlapping writes could each start
// from the same content and one key would vanish. Four threads with 20 distinct keys each must
// leave 80.
TEST_F(SettingsFileTest, WritersOnSeveralThreadsLoseNothing) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([this, t] {
            for (int i = 0; i < 20; ++i) settings.setString("k" + std::to_string(t) + "_" + std::to_string(i), "v");
        });
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(nlohmann::json::parse(fileContent(file)).size(), 80u);
    EXPECT_EQ(test::TempFolder::names(folder).size(), 1u);
}

// Ways the system refuses a write; each runs the write while the refusal holds.
struct Refusal {
    const char* name;
    // Must call write while the refusal holds and lift it before returning, since the test reads
    // the folder afterwards.
    std::function<void(const std::filesystem::path& folder, const std::function<void()>& write)> during;
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }
};

class SettingsFileRefused : public SettingsFileTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SettingsFileRefused, TheWriteFailsAndTheOldFileStays) {
    ASSERT_TRUE(settings.setString("email", "old@x.org"));
    const std::string before = fileContent(file);
    // Starts as true so that a refusal that never calls write fails the test too.
    bool written = true;
    GetParam().during(folder, [&] { written = settings.setString("email", std::string(4096, 'n') + "@x.org"); });
    EXPECT_FALSE(written);
    EXPECT_EQ(fileContent(file), before);
    EXPECT_EQ(appSettings.email(), "old@x.org");
    EXPECT_EQ(test::TempFolder::names(folder), std::set<std::string>{"settings.json"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileRefused,
    ::testing::Values(Refusal{"ReadOnlyFolder",
                              [](const std::filesystem::path& folder, const std::function<void()>& write) {
                                  ::chmod(folder.c_str(), 0500);
                                  {
                                      // The inner block ends this object's life before the
                                      // folder's mode is given back.
                                      test::FilePermissionsApply obeyed;
                                      write();
                                  }
                                  ::chmod(folder.c_str(), 0700);
                              }},
                      // A file-size limit fails the write as a full disk does, also for root.
                      Refusal{"DiskFull",
                              [](const std::filesystem::path&, const std::function<void()>& write) {
                                  rlimit saved{};
                                  ::getrlimit(RLIMIT_FSIZE, &saved);
                                  // Passing the limit raises SIGXFSZ, which by default kills the
                                  // process; ignored, it lets the write fail with an error
                                  // instead.
                                  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
                                  rlimit small = saved;
                                  // Only the soft limit drops, so the saved one can be restored
                                  // without privileges. The new address alone has 4102 bytes, well
                                  // past 1024.
                                  small.rlim_cur = 1024;
                                  ::setrlimit(RLIMIT_FSIZE, &small);
                                  write();
                                  ::setrlimit(RLIMIT_FSIZE, &saved);
                                  ::signal(SIGXFSZ, previous);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFilePath, FollowsXdgConfigHome) {
    test::ScopedEnv home("HOME", "/home/someone");
    test::ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/config");
    EXPECT_EQ(SettingsFile::defaultPath(), "/elsewhere/config/glucolamp/settings.json");
    // A relative value is ignored as if unset, and the path falls back to .config under HOME.
    config.set("relative/config");
    EXPECT_EQ(SettingsFile::defaultPath(), "/home/someone/.config/glucolamp/settings.json");
    config.set(std::nullopt);
    EXPECT_EQ(SettingsFile::defaultPath(), "/home/someone/.config/glucolamp/settings.json");
}

}  // namespace
}  // namespace glucolamp
