#include "features/modes/mode_battle.h"
#include "testing.h"

namespace {

TEST(ModeBattleReplyText, AWholeNumberHasItsThousandsMarkedAndAnythingElseStandsAsItCame) {
  const Dict reply{
      {"BaseScore", 20523}, {"Score", "1234567"}, {"ScoreRatio", 1.5}, {"TurnScore", 0}, {"Name", "Vorrax"}};
  struct Case {
    const char* key;
    const char* shown;
  };
  for (const Case& c : {Case{"BaseScore", "20,523"}, Case{"Score", "1,234,567"}, Case{"ScoreRatio", "1.5"},
                        Case{"TurnScore", "0"}, Case{"Name", "Vorrax"}, Case{"Missing", "none"}}) {
    EXPECT_EQ(ModeBattle::ReplyText(reply, c.key, "none"), c.shown) << c.key;
  }
}

}  // namespace
