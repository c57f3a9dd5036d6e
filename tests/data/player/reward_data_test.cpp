/*
 * Checks how a reward reply is turned into a record. Apply takes the keys it knows out of the
 * caller's reply, replaces what the record held, and announces the cards that gained experience
 * through RadioStation. A reply of the wrong shape changes neither the record nor the reply, and a
 * reply without stars leaves the earlier ones standing. Merging scrolls is separate and works on a
 * plain list of rewards.
 */
#include "data/player/reward_data.h"

#include "base/scope_exit.h"
#include "core/radio_station.h"
#include "player_fixture.h"

namespace {

using RewardDataTest = PlayerTest;

std::string Entries(const List<Value>& entries) { return Text::Join(entries.Select(&Value::ToString), " "); }

TEST_F(RewardDataTest, ApplyTakesTheKeysItKnowsAndLeavesTheRestForTheCaller) {
  List<int> announced;
  const RadioStation::Fm listener = [&](const Ref<CardInfo>& ci_) { announced.Add(ci_->ID); };
  RadioStation::OnCardStatUpdated.Subscribe(this, listener);
  // A failed ASSERT leaves the test early, and the listener writes to the local list announced, so
  // the unsubscription is tied to the end of the scope.
  const ScopeExit unsubscribe([this] { RadioStation::OnCardStatUpdated.Unsubscribe(this); });
  Dict reply = Json(
                   "{'ErrNo': '0', 'CardExp': 120, 'CardExpMultiplier': '1.5', 'OldStar': 1, 'Star': '3',"
                   " 'TotalStar': 10.0, 'MaxTotalStar': 30, 'GameUser': {'Gold': 5}, 'CardExpCombination': [1, 'a'],"
                   " 'ExpUserCard': [{'ID': 3, 'MasterCardID': 2, 'Level': 4}, null],"
                   " 'MulliganCard': [{'ID': 5}, {'ID': 999}], 'LevelUpCard': [3, '7'], 'Surprise': 1,"
                   " 'DroppedRewards': [{'Gold': 5}, {'Rune': 2}]}")
                   .AsMap();
  const auto r = New<RewardData>();
  r->Apply(reply, user);

  EXPECT_EQ(reply.Keys(), (List<std::string>{"ErrNo", "GameUser", "Surprise"}));
  EXPECT_EQ(r->CardExp, 120);
  EXPECT_FLOAT_EQ(r->cardExpMultiplier, 1.5f);
  // 10 in total now, less the 3 - 1 = 2 stars gained by this reply.
  EXPECT_EQ(r->StartingTotalStar(), 8);
  EXPECT_TRUE(r->GainedChapterStars());
  EXPECT_EQ(r->resultCombinations.AsList().Count(), 2);
  // The null entry becomes a card with NOT_OWNED_ID and is announced too.
  EXPECT_EQ(r->expCards.Select(&CardInfo::ID), (List<int>{3, CardInfo::NOT_OWNED_ID}));
  EXPECT_EQ(r->expCards[0]->Level, 4);
  EXPECT_EQ(announced, (List<int>{3, CardInfo::NOT_OWNED_ID}));
  // The pick deals the player's own cards: a change to them shows through.
  ASSERT_EQ(r->mulliganCards.Count(), 1);
  EXPECT_EQ(r->mulliganCards[0].Get(), user->GetCardInfo(5).Get());
  EXPECT_EQ(r->levelUpCardList, (List<int>{3, 7}));
  ASSERT_EQ(r->droppedRewards.Count(), 2);
  EXPECT_EQ(r->droppedRewards[0]->Tag, "DroppedRewards");
  EXPECT_EQ(r->droppedRewards[0]->Entry.Keys(), (List<std::string>{"Gold"}));
  EXPECT_EQ(r->droppedRewards[1]->Entry.Keys(), (List<std::string>{"Rune"}));
}

TEST_F(RewardDataTest, AnEmptyReplyResetsAllButTheStars) {
  const auto r = New<RewardData>();
  Dict first =
      Json("{'CardExp': 5, 'CardExpMultiplier': 2, 'Star': 2, 'Rewards': [{'Gold': 1}], 'LevelUpCard': [1]}").AsMap();
  r->Apply(first, user);
  Dict empty;
  r->Apply(empty, user);
  EXPECT_EQ(r->CardExp, 0);
  // A multiplier's neutral value is 1, so the reset does not go to 0.
  EXPECT_EQ(r->cardExpMultiplier, 1);
  EXPECT_EQ(r->Star, 2);
  EXPECT_TRUE(r->extraRewards.Empty());
  EXPECT_TRUE(r->levelUpCardList.Empty());
  EXPECT_EQ(New<RewardData>()->Star, 0);
}

TEST_F(RewardDataTest, EnchantScrollsMergeByGradeAfterAllOtherRewards) {
  const auto merge = [](std::string_view rewards) {
    return Entries(RewardData::MergeEnchantScrolls(Json(rewards).AsList()));
  };
  // 3 and the text 4 add up to 7 in one entry; the Name does not carry over.
  EXPECT_EQ(merge("[{'Gold': 100}, {'EquipEnchantScroll2': 3}, {'EquipEnchantScroll2': '4', 'Name': 'X'}]"),
            R"({"Gold":100} {"EquipEnchantScroll2":7})");
  // The first grade that an entry holds counts, and lower grades come first.
  EXPECT_EQ(merge("[{'EquipEnchantScroll4': 1}, {'EquipEnchantScroll3': 9, 'EquipEnchantScroll1': 2},"
                  " {'EquipEnchantScroll0': 5}, {'Rune': 1}, {'EquipEnchantScroll5': 0}]"),
            R"({"Rune":1} {"EquipEnchantScroll0":5} {"EquipEnchantScroll1":2} {"EquipEnchantScroll4":1})");
}

TEST_F(RewardDataTest, AReplyOfTheWrongShapeThrowsAndLeavesTheRecordEmpty) {
  const auto r = New<RewardData>();
  Dict reply = Json("{'CardExp': 5, 'Rewards': {'Gold': 1}}").AsMap();
  // Rewards must be a list. CardExp could be read, yet it is neither stored nor taken out of the
  // reply.
  EXPECT_ANY_THROW(r->Apply(reply, user));
  EXPECT_EQ(r->CardExp, 0);
  EXPECT_TRUE(reply.Contains("CardExp"));
}

}  // namespace
