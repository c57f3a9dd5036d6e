/*
 * Checks what the program keeps on disk or asks of the system: preferences, credentials, the
 * install's id, folders, links, screen sleep and child processes. DeviceTest gives each test a
 * temporary install, and the stores follow whichever install is current, so a second Temporary
 * inside a test stands for another install with nothing kept yet.
 */
#include <sys/stat.h>

#include "base/scope_exit.h"
#include "platform/device/app_folders.h"
#include "platform/device/child_process.h"
#include "platform/device/desktop.h"
#include "platform/device/device_info.h"
#include "platform/device/preferences.h"
#include "platform/device/protected_store.h"
#include "platform/device/screen_sleep.h"
#include "platform/scene/engine.h"
#include "testing.h"

class DeviceTest : public testing::Test {
 protected:
  AppFolders::Temporary install;
  Log::Capture log;
};

TEST_F(DeviceTest, PreferencesKeepTheirKindsAcrossARestart) {
  {
    // The engine's scope stands for one run of the program; Reload after it makes the values come
    // from what was stored.
    const Engine engine;
    Preferences::SetInt("count", -3);
    // A whole float must not come back as an integer: GetInt on it below gives its default, 7.
    Preferences::SetFloat("whole", 1);
    Preferences::SetFloat("volume", 0.3f);
    Preferences::SetString("name", "용사\n\"1\"");
    // Neither the key nor the value is valid UTF-8, which JSON text has to be; the other entries
    // must survive beside them.
    Preferences::SetString("bytes\xff", "\xff");
    Preferences::SetInt("gone", 1);
    Preferences::DeleteKey("gone");
  }
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("count"), -3);
  EXPECT_EQ(Preferences::GetFloat("whole"), 1);
  EXPECT_EQ(Preferences::GetFloat("volume"), 0.3f);
  EXPECT_EQ(Preferences::GetString("name"), "용사\n\"1\"");
  EXPECT_EQ(Preferences::GetInt("whole", 7), 7);
  EXPECT_EQ(Preferences::GetString("count", "none"), "none");
  EXPECT_FALSE(Preferences::HasKey("gone"));

  const AppFolders::Temporary otherInstall;
  EXPECT_FALSE(Preferences::HasKey("count"));
}

TEST_F(DeviceTest, DamagedPreferencesStartAfresh) {
  // The closing brace is missing. The count before it reads well, yet the default 5 is expected
  // and not 1: a damaged file is dropped whole, with one log entry.
  File::WriteAtomic(AppFolders::Data() + "/preferences.json", "{\"count\": 1");
  EXPECT_EQ(Preferences::GetInt("count", 5), 5);
  EXPECT_EQ(log.entries.Count(), 1);
}

TEST_F(DeviceTest, CredentialsAreSealedAndPrivate) {
  ProtectedStore::Set("password", "hunter2hunter2");
  ProtectedStore::Set("email", "a@b.c");
  ProtectedStore::Delete("email");
  EXPECT_EQ(ProtectedStore::Get("password"), "hunter2hunter2");
  EXPECT_EQ(ProtectedStore::Get("email"), std::nullopt);

  for (const std::string& name : File::ListFiles(AppFolders::Data())) {
    const std::string path = AppFolders::Data() + "/" + name;
    struct stat facts;
    ASSERT_EQ(stat(path.c_str(), &facts), 0);
    // The mask keeps the bits of group and others: mode 0600 gives 0, while 0644 would give 044.
    EXPECT_EQ(facts.st_mode & 077, 0u) << name;
    EXPECT_FALSE(Text::Contains(File::Read(path), "password")) << name;
  }

  const std::string store = AppFolders::Data() + "/credentials.bin";
  std::string tampered = File::Read(store);
  // One changed bit in the last byte has to make the entry unreadable, not return altered text.
  tampered.back() ^= 1;
  File::WriteAtomic(store, tampered);
  EXPECT_EQ(ProtectedStore::Get("password"), std::nullopt);
}

TEST_F(DeviceTest, EachInstallHasOneId) {
  const std::string id = Device::UniqueId();
  EXPECT_THAT(id, testing::MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(Device::UniqueId(), id);
  const AppFolders::Temporary otherInstall;
  EXPECT_NE(Device::UniqueId(), id);
}

TEST_F(DeviceTest, PicturesGoWhereTheDesktopKeepsThem) {
  const File::TemporaryFolder home;
  // The returned guard puts the old value back, or unsets a variable that was not set. It must be
  // held in a named local, or the change is undone at once.
  const auto setHome = [](const char* variable, const std::string& value) {
    const char* old = std::getenv(variable);
    setenv(variable, value.c_str(), 1);
    return ScopeExit([variable, old = std::string(old ? old : ""), had = old != nullptr] {
      had ? setenv(variable, old.c_str(), 1) : unsetenv(variable);
    });
  };
  const auto restoreHome = setHome("HOME", home.Path());
  const auto restoreConfig = setHome("XDG_CONFIG_HOME", home.Path() + "/settings");
  const std::string root = AppFolders::Root();
  // With an empty root the pictures go to the desktop's own folder; with a root set, as at the
  // end, they stay beneath it.
  AppFolders::SetRoot("");
  const ScopeExit restoreRoot([root] { AppFolders::SetRoot(root); });

  EXPECT_EQ(AppFolders::Pictures(), home.Path() + "/Pictures/Vorendal");
  File::MakeFolder(home.Path() + "/settings");
  // The entry wanted is indented, follows a comment and another folder's entry, and has $HOME to
  // be filled in.
  File::WriteAtomic(home.Path() + "/settings/user-dirs.dirs",
                    "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n  XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(AppFolders::Pictures(), home.Path() + "/Bilder/Vorendal");
  EXPECT_TRUE(File::Exists(home.Path() + "/Bilder/Vorendal"));

  AppFolders::SetRoot(home.Path() + "/install");
  EXPECT_EQ(AppFolders::Pictures(), home.Path() + "/install/pictures");
}

TEST_F(DeviceTest, OnlyWebAndMailLinksAreOpened) {
  List<std::string> opened;
  Links::SetOpener([&](const std::string& url) { opened.Add(url); });
  // The scheme counts whatever its case, so MAILTO passes, while a bare "http" without a colon
  // does not.
  for (const char* url : {"https://a.example", "file:///bin/sh", "--help", "http", "", "MAILTO:a@b.c"})
    Links::Open(url);
  // The opener holds a reference to the local list, so it is taken out before the list goes.
  Links::SetOpener({});
  EXPECT_EQ(opened, (List<std::string>{"https://a.example", "MAILTO:a@b.c"}));
}

TEST(ScreenSleepTest, TheScreenMaySleepOnlyAfterTheTimeOutWithoutInput) {
  // Times are passed in by hand, in seconds. Started at 100 with a time-out of 60, the screen may
  // sleep from 160; input at 170 moves that to 230.
  ScreenSleep::Guard guard(100);
  EXPECT_TRUE(guard.MaySleep(100)) << "without a time-out the system decides";
  ScreenSleep::SetTimeout(60);
  EXPECT_FALSE(guard.MaySleep(159.9)) << "the time runs from the start";
  EXPECT_TRUE(guard.MaySleep(160));
  guard.Input(170);
  EXPECT_FALSE(guard.MaySleep(229));
  EXPECT_TRUE(guard.MaySleep(230.5));
  // The time-out is shared by the whole process, so it is cleared for the tests that follow.
  ScreenSleep::SetTimeout(std::nullopt);
}

TEST(ChildProcessTest, ItsStandardErrorCanGoToTheEndOfAFile) {
  const File::TemporaryFolder folder;
  const std::string log = folder.Path() + "/errors.log";
  File::WriteAtomic(log, "before\n");
  for (const char* word : {"first", "second"}) {
    // The shell takes the argument after its command text as $0, so the word reaches standard
    // error. That echo runs before "done" is printed, so once "done" is read the log already has
    // its line.
    ChildProcess child("/bin/sh", {"-c", "echo $0 >&2; echo done", word}, log);
    EXPECT_EQ(child.ReadLine(10), "done") << "its output stays a pipe";
  }
  EXPECT_EQ(File::Read(log), "before\nfirst\nsecond\n");
}
