// The settings file failing under the App: unreadable, corrupt, on a full or read-only disk.
// The launch and the menu read what can be read (the defaults otherwise), the switches change
// only what could be written, and once the fault is gone the file holds everything it held;
// a corrupt file is kept aside byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "linux/FilePermissions.h"
#include "linux/SettingsFile.h"
#include "linux/SpawnedProcess.h"
#include "settings/Settings.h"
#include "support/FileContent.h"
#include "support/RunAgain.h"
#include "support/TempFolder.h"

namespace glucolamp {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMountsMarker = "GLUCOLAMP_FAULTS_OWN_MOUNTS";
const std::string kStored =
    R"({"notify": false, "panel": false, "panelLocked": true, "email": "kept@x.org", "url": "https://kept.example"})";

using test::fileContent;

// What the user sees of the settings: the badge after launch and the menu's checkmarks.
struct Seen {
    bool badgeShown, notify, badgeRow, lockRow;
    bool operator==(const Seen&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
        return os << "{badge " << s.badgeShown << ", notify " << s.notify << ", badge row " << s.badgeRow
                  << ", lock row " << s.lockRow << "}";
    }
};
constexpr Seen kDefaults{true, true, true, false};
constexpr Seen kStoredSeen{false, false, false, true};

class SettingsFaults;

struct DiskCase {
    const char* name;
    bool ownMounts;  // needs a file system of its own, in a mount namespace of its own
    std::function<void(SettingsFaults&)> arrange, lift;
    Seen seen;       // at launch and, the writes refused, after the switches too
    bool keptAside;  // a corrupt file: set aside by the first write, which then succeeds
    friend void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsFaults : public ::testing::TestWithParam<DiskCase> {
public:
    void SetUp() override {
        if (GetParam().ownMounts && !test::isRunAgain(kMountsMarker)) {
            if (SpawnedProcess().run({"/usr/bin/unshare", {"-m", "/bin/true"}, ""}) == std::nullopt || !canMount())
                GTEST_SKIP() << "no mount namespace of our own here";
            EXPECT_TRUE(test::runThisTestAgain({"/usr/bin/unshare", "-m"}, kMountsMarker))
                << "the run in a mount namespace of its own failed";
            ranElsewhere = true;
            return;
        }
        if (GetParam().ownMounts) {
            fs::create_directories(disk);
            ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=0700"), 0) << strerror(errno);
        }
        fs::create_directories(folder);
        std::ofstream(file, std::ios::binary) << kStored;
    }
    void TearDown() override {
        if (!ranElsewhere && GetParam().ownMounts) ::umount2(disk.c_str(), MNT_DETACH);
    }

    // Whether this process may mount at all (unshare -m can succeed where mount cannot).
    static bool canMount() {
        return SpawnedProcess().run(
                   {"/usr/bin/unshare", {"-m", "/bin/sh", "-c", "mount -t tmpfs none /mnt && echo ok"}, ""}) == "ok\n";
    }

    // The launch, the menu, each switch, the menu again: what the user saw each time.
    std::pair<Seen, Seen> useTheApp() {
        test::FilePermissionsApply obeyed;  // for the permission cases; the App runs on this thread
        auto app = App::create(fake.platform);
        app->start();
        fake.settle();
        const Seen atLaunch = seen(*app);
        for (Command c : {Command::ToggleNotify, Command::ToggleBadge, Command::ToggleLock}) app->perform(c);
        return {atLaunch, seen(*app)};
    }

    Seen seen(App& app) {
        app.rebuildMenu();
        Seen s{fake.badgeWindow.visible, false, false, false};
        for (const auto& item : fake.menu.items) {
            if (item.command == Command::ToggleNotify) s.notify = item.checked;
            if (item.command == Command::ToggleBadge) s.badgeRow = item.checked;
            if (item.command == Command::ToggleLock) s.lockRow = item.checked;
        }
        return s;
    }

    test::TempFolder temp;
    fs::path disk = temp.path() / "config";
    fs::path folder = disk / "glucolamp";
    fs::path file = folder / "settings.json";
    fs::path filler = disk / "filler";
    SettingsFile settings{file};
    fake::FakePlatform fake{fake::RealBackends{.settingsStore = &settings}};
    bool ranElsewhere = false;
};

TEST_P(SettingsFaults, ReadWhatCanBeReadAndLoseNothing) {
    if (ranElsewhere) return;
    const auto& c = GetParam();
    c.arrange(*this);
    const auto [atLaunch, afterSwitches] = useTheApp();
    c.lift(*this);

    EXPECT_EQ(atLaunch, c.seen);
    if (c.keptAside) {
        EXPECT_EQ(afterSwitches, (Seen{false, false, false, true})) << "every switch written once set aside";
        const auto names = test::TempFolder::names(folder);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(fileContent(folder / *std::next(names.begin())), "{\"panel\": false,, oops");
    } else {
        EXPECT_EQ(afterSwitches, atLaunch) << "a switch the store refused shows as it was";
        EXPECT_EQ(fileContent(file), kStored) << "nothing lost";
        EXPECT_EQ(test::TempFolder::names(folder), std::set<std::string>{"settings.json"}) << "no file left behind";
    }
}

void noChange(SettingsFaults&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFaults,
    ::testing::Values(
        DiskCase{"Unreadable", false, [](SettingsFaults& f) { ::chmod(f.file.c_str(), 0); },
                 [](SettingsFaults& f) { ::chmod(f.file.c_str(), 0600); }, kDefaults, false},
        DiskCase{"Corrupt", false,
                 [](SettingsFaults& f) { std::ofstream(f.file, std::ios::binary) << "{\"panel\": false,, oops"; },
                 noChange, kDefaults, true},
        DiskCase{"ReadOnlyFolder", false, [](SettingsFaults& f) { ::chmod(f.folder.c_str(), 0500); },
                 [](SettingsFaults& f) { ::chmod(f.folder.c_str(), 0700); }, kStoredSeen, false},
        DiskCase{"FullDisk", true,
                 [](SettingsFaults& f) {
                     const int fd = ::open(f.filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                     const std::string block(4096, 'f');
                     while (::write(fd, block.data(), block.size()) > 0) {
                     }
                     EXPECT_EQ(errno, ENOSPC);
                     ::close(fd);
                 },
                 [](SettingsFaults& f) { fs::remove(f.filler); }, kStoredSeen, false},
        DiskCase{"ReadOnlyDisk", true,
                 [](SettingsFaults& f) {
                     ASSERT_EQ(::mount("tmpfs", f.disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0)
                         << strerror(errno);
                 },
                 [](SettingsFaults& f) { ::mount("tmpfs", f.disk.c_str(), "tmpfs", MS_REMOUNT, nullptr); }, kStoredSeen,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glucolamp
