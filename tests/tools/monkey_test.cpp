#include "dev/monkey.h"

#include "testing.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(MonkeyWatchTest, TellsTextKeysFromTexts) {
  Localization::Clear();
  Localization::Set("HubStart", "Start");
  const struct {
    const char* shown;
    bool raw;
  } cases[] = {
      {"HUB_HOME", true},         // spelt like a key, with no text behind it
      {" QUIT_CONFIRM\n", true},  // padded
      {"HubStart", true},         // a key of the table
      {"Start", false},          {"HP", false}, {"VICTORY", false},  {"A_", false}, {"x_y", false},
      {"6,000", false},          {"", false},   {"HUB HOME", false},
  };
  for (const auto& each : cases) EXPECT_EQ(MonkeyWatch::IsRawTextKey(each.shown, {}), each.raw) << each.shown;
  // A key of the table that another key's text is spelt as: shown, it is that text.
  Localization::Set("Enchant", "Hero enchanted");
  Localization::Set("LABEL_ENCHANT", "Enchant");
  EXPECT_FALSE(MonkeyWatch::IsRawTextKey("Enchant", {"Enchant", "Start"}));
  EXPECT_TRUE(MonkeyWatch::IsRawTextKey("HubStart", {"Enchant", "Start"}));
  EXPECT_TRUE(MonkeyWatch::IsRawTextKey("LABEL_ENCHANT", {"Enchant", "Start"}));
  Localization::Clear();
}

// The game's own tables give their texts as a label shows them, line breaks too, and not their keys.
TEST(MonkeyWatchTest, TheTextsOfTheTablesAreWhatTheKeysStandFor) {
  const std::unordered_set<std::string> texts = MonkeyWatch::TextsOfTables(Paths::SourceDir() + "/content/text");
  EXPECT_TRUE(texts.contains("Enchant"));
  EXPECT_TRUE(texts.contains("Feed these runes to the hero?\n{0}"));
  EXPECT_FALSE(texts.contains("LABEL_ENCHANT"));
  EXPECT_FALSE(texts.contains("KEY")) << "the header";
}

TEST(MonkeyWatchTest, AFewLastingPiecesAreNoGrowthButRiseAfterRiseIs) {
  using Count = MonkeyWatch::LiveCount;
  const List<Count> settled = {{100, 90, 1}, {101, 90, 9}, {101, 96, 5}, {100, 90, 7}, {101, 96, 999}};
  EXPECT_TRUE(MonkeyWatch::GrowthAcrossVisits(settled, 2).Empty()) << "objects alone do not count";

  const List<Count> leaking = {{100, 90, 0}, {110, 100, 0}, {110, 100, 0}, {120, 110, 0}, {130, 120, 0}};
  EXPECT_TRUE(MonkeyWatch::GrowthAcrossVisits(leaking, 3).Empty());
  const List<std::string> growth = MonkeyWatch::GrowthAcrossVisits(leaking, 2);
  ASSERT_EQ(growth.Count(), 3);
  EXPECT_THAT(growth.Items(),
              ElementsAre(HasSubstr("visit 2 holds 110 nodes"), HasSubstr("visit 4"),
                          HasSubstr("visit 5 holds 130 nodes and 120 components, before at most 120 and 110")));
}

// The grown player's game that no longer counts a marked lesson as played names it; a game that came up with another
// player (a deleted account, another login: start-up cleared the last one's data) names none.
TEST(MonkeyWatchTest, OnlyTheGrownPlayersGameCanForgetTheLessonsOfItsGrowth) {
  const List<std::string> marked = {"Summon", "Deck", "Outpost"};
  const auto playedBut = [](std::string missing) {
    return [missing](const std::string& lesson) { return lesson != missing; };
  };
  const auto none = [](const std::string&) { return false; };
  EXPECT_THAT(MonkeyWatch::ForgottenLessons("p1", "p1", marked, playedBut("Deck")), ElementsAre("Deck"));
  EXPECT_THAT(MonkeyWatch::ForgottenLessons("p1", "p1", marked, none), ElementsAre("Summon", "Deck", "Outpost"));
  EXPECT_TRUE(MonkeyWatch::ForgottenLessons("p1", "p1", marked, playedBut("")).Empty());
  EXPECT_TRUE(MonkeyWatch::ForgottenLessons("p1", "p2", marked, none).Empty()) << "another player";
  EXPECT_TRUE(MonkeyWatch::ForgottenLessons("p1", "", marked, none).Empty()) << "no player yet";
}

TEST(MonkeyWatchTest, FindsTheExceptionsInAnotherProgramsLog) {
  // As this build prints them, so that the pattern and the reading cannot part.
  testing::internal::CaptureStderr();
  Log::Error("a login was refused");
  Log::Exception(IoError("the store is locked"));
  const std::string printed = testing::internal::GetCapturedStderr();
  const List<LogEntry> found = MonkeyWatch::ExceptionsInLog(printed);
  ASSERT_EQ(found.Count(), 1) << printed;
  EXPECT_THAT(found[0].message, HasSubstr("the store is locked"));

  const List<LogEntry> traced = MonkeyWatch::ExceptionsInLog(
      "10:00:01 critical: Error: no such row 7\n"
      "  at Store::Row\n"
      "  at Calls::Claim\n"
      "\n"
      "10:00:02 error: a stack line that is not: 10:00\n"
      "  of the error, not of the exception\n"
      "10:00:03 critical: Error: twice\n");
  ASSERT_EQ(traced.Count(), 2);
  EXPECT_EQ(traced[0].message, "Error: no such row 7");
  EXPECT_EQ(traced[0].stackTrace, "  at Store::Row\n  at Calls::Claim");
  EXPECT_EQ(traced[1].stackTrace, "");
}

}  // namespace
