#include "server/rooms/kept_matches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The rooms' file, and a way for the test to make its writes fail for a while: a row in `refused` turns every write
// of a record down, as a full disk or a broken file would.
class KeptMatchesTest : public ::testing::Test {
 protected:
  KeptMatchesTest() : path(folder.Path() + "/rooms.sqlite"), matches(std::make_unique<KeptMatches>(path)), side(path) {
    side.Run("CREATE TABLE refused (why TEXT)");
    side.Run(
        "CREATE TRIGGER no_records BEFORE INSERT ON live_matches WHEN EXISTS (SELECT 1 FROM refused) BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END");
  }

  std::string RecordOf(const std::string& roomId) {
    const auto row = side.QueryOne("SELECT record FROM live_matches WHERE room_id = ?", roomId);
    return row ? (*row)["record"].AsText() : "";
  }

  File::TemporaryFolder folder;
  std::string path;
  std::unique_ptr<KeptMatches> matches;
  Database side;
};

// A record is written once the store takes it again, also when nothing is kept after it: the last move of a match is
// not lost because its first try failed.
TEST_F(KeptMatchesTest, AKeepThatFailsIsTriedAgainUntilItIsWritten) {
  side.Run("INSERT INTO refused VALUES ('a broken disk')");
  std::atomic<bool> told = false;
  matches->Keep("room1", R"({"actions":[1]})", R"({"seeds":1})", [&] { told = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a few tries, each turned down
  EXPECT_EQ(RecordOf("room1"), "");
  EXPECT_TRUE(side.Query("SELECT 1 FROM live_match_seeds").Empty()) << "the seeds go with their first record";
  EXPECT_FALSE(told) << "a room that waits for the write is not told before it is written";
  side.Run("DELETE FROM refused");
  matches->Flush();
  EXPECT_EQ(RecordOf("room1"), R"({"actions":[1]})");
  EXPECT_TRUE(told);
  const List<std::pair<std::string, std::string>> all = matches->All();
  ASSERT_EQ(all.Count(), 1);
  EXPECT_EQ(all[0].second, R"({"seeds":"{\"seeds\":1}","actions":[1]})") << "the seeds' text at the record's front";
}

// Works are written in the order they came: the latest record of a match, then its end, whose verdict stays until it
// is recorded, and a stop in between keeps what was written for the next start.
TEST_F(KeptMatchesTest, AMatchsEndForgetsItsRecordAndKeepsItsVerdictUntilItIsRecorded) {
  bool told = false;
  for (int i = 1; i <= 20; ++i) matches->Keep("room1", "{\"actions\":" + std::to_string(i) + "}", i == 1 ? "{}" : "");
  matches->Keep("room2", R"({"actions":[]})", "{}");
  matches->Conclude("room1", R"({"winner":"ann"})", [&] { told = true; });
  matches->Flush();
  EXPECT_TRUE(told);
  EXPECT_EQ(RecordOf("room1"), "");
  EXPECT_EQ(RecordOf("room2"), R"({"actions":[]})");
  EXPECT_TRUE(side.Query("SELECT 1 FROM live_match_seeds WHERE room_id = 'room1'").Empty());

  matches.reset();  // the server stops
  matches = std::make_unique<KeptMatches>(path);
  const auto verdicts = matches->Verdicts();
  ASSERT_EQ(verdicts.Count(), 1);
  EXPECT_EQ(verdicts[0], (std::pair<std::string, std::string>{"room1", R"({"winner":"ann"})"}));
  EXPECT_EQ(matches->All().Count(), 1);
  matches->Recorded("room1");
  matches->Flush();
  EXPECT_TRUE(matches->Verdicts().Empty());
}

}  // namespace
