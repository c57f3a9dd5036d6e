/*
 * Plays several app starts against one content server and checks which localization files each
 * start fetches and which texts result. Start sets the built-in version and table anew, while the
 * cache of downloaded files lasts from one start to the next within a test.
 */
#include "core/services/localization_loader.h"

#include "core/services/services_fixture.h"
#include "platform/device/preferences.h"

class LocalizationLoaderTest : public ServicesTest {
 protected:
  ~LocalizationLoaderTest() override { Localization::Clear(); }

  void Publish(const std::string& file, const std::string& content) {
    cdn.Serve("/LocalizationLive1/" + file, content);
  }

  // A start of the app. Gives the files that it fetched besides the version list.
  std::string Start(const std::string& builtInVersion) {
    Restart();
    File::WriteAtomic(assets.Path() + "/LocalizationVersion.txt", builtInVersion);
    Localization::LoadCsv("KEY,English\nOLD,built in", Localization::Load::Replace);
    Load<LocalizationLoader>("<LocalizationLoader/>");
    bool done = false;
    LocalizationLoader::LoadFromCacheOrDownload([&] { done = true; }, "Live1");
    EXPECT_TRUE(engine->StepUntil([&] { return done; }));
    List<std::string> paths = cdn.TakePaths();
    // The version list is requested first, even when it turns out to be missing, so the first path
    // is dropped.
    paths.RemoveAt(0);
    return Text::Replace(Text::Join(paths, " "), "/LocalizationLive1/", "");
  }
};

TEST_F(LocalizationLoaderTest, LoadsWhatIsNewerBackToTheNewestFullFileAndOnlyOnce) {
  Publish("PatchVersion.txt", "1\r\n 2_F \r\n\r\n3\r\n4\r\n");
  Publish("2_F.csv", "KEY,English\nA,two\nB,two");
  Publish("3.csv", "KEY,English\nB,three");
  Publish("4.csv", "KEY,English\nC,four");
  const auto texts = [] { return Text::Join(List<std::string>{"OLD", "A", "B", "C"}.Select(Localization::Get), " "); };

  EXPECT_EQ(Start("4"), "");
  EXPECT_EQ(Start("3"), "4.csv");
  EXPECT_EQ(texts(), "built in A B four");
  // Version 2_F is full, so 1 is not needed, and 4 is cached from the start before. The full file
  // replaces the table: OLD has no text left and gives its own key, while 3 overrides B.
  EXPECT_EQ(Start(""), "2_F.csv 3.csv");
  EXPECT_EQ(texts(), "OLD two three four");
  EXPECT_EQ(Start(""), "");
  EXPECT_EQ(texts(), "OLD two three four");
}

// A file that cannot be fetched is tried again at the next start; one that came is kept as it came, a table or not.
TEST_F(LocalizationLoaderTest, UnreachableFilesAreTriedAgainAndWhatCameIsKept) {
  EXPECT_EQ(Start(""), "");
  EXPECT_EQ(TakeErrors(), "Can not load version file: HTTP 404");

  // The mark is a literal of its own because the digit 1 after it would be read as part of the hex
  // escape.
  Publish("PatchVersion.txt", std::string("\xEF\xBB\xBF") + "1\n2\n3");  // with a byte order mark
  Publish("2.csv", "<html>");
  Publish("3.csv", "KEY,English\nA,three");
  // A cache entry that does not decode counts as absent, so 3.csv is fetched below.
  Preferences::SetString("LocalizationCache_3", "not base64!");
  EXPECT_EQ(Start(""), "1.csv 2.csv 3.csv");
  EXPECT_EQ(Localization::Get("A"), "three");
  EXPECT_EQ(Localization::Get("OLD"), "built in") << "what forms no table changes nothing";
  EXPECT_EQ(TakeErrors(), "Can not load csv file: HTTP 404");
  EXPECT_EQ(Start(""), "1.csv");
  EXPECT_EQ(Localization::Get("A"), "three");
  // 1.csv failed again, and its error would fail the test if left in the log.
  TakeErrors();
}
