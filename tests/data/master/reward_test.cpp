/*
 * Checks rewards from the moment a reply or a table names them to the text that a player reads.
 * The fixture installs a few format texts, two cards and a rune, and names are resolved through
 * those. Where several rewards are listed, they are merged by kind before the text is made, and
 * what counts as the same reward differs between kinds. The last tests cover which ranks a reward
 * band pays.
 */
#include "data/master/reward_text.h"
#include "record_test_helpers.h"

namespace {

class RewardTest : public MasterRecordTest {
 protected:
  // The line break in the text for Gold is deliberate: a list of rewards must show it as a space.
  // Card 0 is Ann and card 1 is Bo.
  RewardTest() {
    SetTexts({{"ItemCountFormat", "{0} x{1}"},
              {"LABEL_DATE", "{0}d"},
              {"CODE_HOUR", "{0}h"},
              {"CODE_RAID_BOSS_PIECE", "{0} piece"},
              {"Gold", "Gold\ncoins"}});
    InstallRows("MasterCard", R"([{"ID": 0, "Name": "Ann", "Tier": 9, "HeroPieceShareCardID": -1},
                                  {"ID": 1, "Name": "Bo", "Tier": 9, "HeroPieceShareCardID": -1}])");
    InstallRows("MasterRune", R"([{"Name": "Ember"}])");
  }

  // The elements of an initializer list are const and short-lived, so each reward is cloned into
  // an object that the list can keep.
  static List<Ref<GeneralReward>> Rewards(std::initializer_list<GeneralReward> rewards) {
    List<Ref<GeneralReward>> list;
    for (const GeneralReward& reward : rewards) list.Add(reward.Clone());
    return list;
  }
};

TEST_F(RewardTest, MergingAddsAmountsButNotRecords) {
  const auto rewards = Rewards({{"Gold", 100}, {"Rune", 5}, {"Gold", 50}, {"Rune", 5}});
  // Gold adds up to 150 at the place of its first entry. A rune's value says which rune it is, so
  // two runes with value 5 stay two entries and do not become one of 10.
  EXPECT_EQ(GeneralReward::GetMergedRewards(rewards).Select(&GeneralReward::RewardValue), (List<int>{150, 5, 5}));
  // Merging works on copies and leaves the input untouched.
  EXPECT_EQ(rewards[0]->RewardValue, 100);
  // A card without a count stands for one, so card 7 gives 1 + 3 = 4, and card 8 is not counted.
  EXPECT_EQ(GeneralReward::GetCardCount(Rewards({{"Card", 7}, {"Card", 7, 3}, {"Card", 8, 5}}), 7), 4);
}

TEST_F(RewardTest, AReplyNamesTheKindByItsLastOrdinaryKey) {
  // TrPiece comes after Cash and wins, with its text "500" read as a number. The matching ID key
  // becomes the extra value, Desc names no kind, and the event card piece goes to the array values
  // instead.
  const GeneralReward reward(
      Dict{{"Cash", 1}, {"TrPiece", "500"}, {"TrPieceID", 2}, {"Desc", "x"}, {"EventCardPieceID", 9}});
  EXPECT_EQ(ToJson(reward.ToDictionary()), R"({"RewardType":"TrPiece","RewardValue":500,"Extra":2})");
  EXPECT_EQ(reward.ArrayValues, List<int>{9});
}

// A reply's card comes as its fields: a bare number under a card's key is no card, and fails as any value of the
// wrong shape does.
TEST_F(RewardTest, AReplysCardIsNeverABareNumber) {
  for (const std::string key : {"Card", "NewCard", "UpdatedCard"})
    EXPECT_ANY_THROW(GeneralReward(Dict{{key, 1}})) << key;
}

TEST_F(RewardTest, NamesSpritesAndTooltipsByKind) {
  // The name may take in the extra value (token 2), a card's name (Bo) or the kind alone when the
  // card is unknown (77). A tooltip key can depend on the value, as for the random card of 3.
  const struct {
    GeneralReward reward;
    std::string name, sprite, tooltip;
  } cases[] = {
      {{"Stamina", 5}, "Stamina", "Stamina", "TOOLTIP_STAMINA"},
      {{"DungeonEventToken", 5, 2}, "DungeonEventToken2", "DungeonEventToken", "TOOLTIP_DUNGEONEVENTTOKEN2"},
      {{"CardPiece", 5, 1}, "Bo piece", "CardPiece", "TOOLTIP_CARDPIECE"},
      {{"HeroPiece", 5, 77}, "HeroPiece", "HeroPiece", "TOOLTIP_HEROPIECE"},
      {{"RandomCard", 3}, "RandomCard", "card_back", "TOOLTIP_RANDOMCARD3"},
      {{"SelectMythCard", 1, 1}, "SelectMythCard1", "SelectMythCard", "TOOLTIP_SELECTMYTHCARD_1"},
  };
  for (const auto& [reward, name, sprite, tooltip] : cases) {
    EXPECT_EQ(reward.GetName(), name);
    EXPECT_EQ(reward.GetSpriteName(), sprite);
    EXPECT_EQ(reward.GetTooltipKey(), tooltip);
  }
}

TEST_F(RewardTest, AListMergesIntoOneText) {
  const auto textOf = [](std::initializer_list<GeneralReward> rewards) {
    return ClientUtil::GetRewardsInfoStr(Rewards(rewards));
  };
  // The two kinds between the gold entries are left out of the text, and the gold merges across
  // them.
  EXPECT_EQ(textOf({{"Gold", 100}, {"None", 1}, {"RewardInfoBox", 1}, {"Gold", 50}}), "Gold coins x150");
  // Cards merge by ID and keep the order of first appearance. A single one shows no count.
  EXPECT_EQ(textOf({{"Card", 1}, {"Card", 0}, {"Card", 1}, {"Rune", 0}}), "Bo x2, Ann, Ember (LABEL_RUNE)");
  // The extra value is a length in hours. 24 and 48 for the same event read as 2 days, so they are
  // not summed to 3, and 5 hours is too short for days.
  EXPECT_EQ(textOf({{"CustomEvent", 1, 24}, {"CustomEvent", 1, 48}, {"CustomEvent", 2, 5}}),
            "CustomEvent1 (2d), CustomEvent2 (5h)");
  // Here the extra value is the count, 5 + 1 = 6, while the value tells which kind of card.
  EXPECT_EQ(textOf({{"RandomCard", 3, 5}, {"RandomCard", 3, 1}}), "CARD_TIRE_3 x6");
  // Tokens are the other way round: the extra value tells which token, and the value is the count.
  EXPECT_EQ(textOf({{"EventToken", 4, 1}, {"EventToken", 6, 2}}), "EventToken1 x4, EventToken2 x6");
}

TEST_F(RewardTest, EveryCountOfDaysReadsAsTheDaysText) {
  const auto textOf = [](int hours) { return ClientUtil::GetRewardsInfoStr(Rewards({{"CustomEvent", 1, hours}})); };
  EXPECT_EQ(textOf(24), "CustomEvent1 (1d)");
  // Changing the text between calls shows that the format is read afresh and not kept from the
  // first use.
  SetTexts({{"LABEL_DATE", "{0} days"}});
  EXPECT_EQ(textOf(24), "CustomEvent1 (1 days)");
  EXPECT_EQ(textOf(48), "CustomEvent1 (2 days)");
}

TEST_F(RewardTest, PiecesOfDifferentCardsStayApart) {
  // Bo's pieces add up to 2 + 3 = 5 across Ann's entry, which keeps its own line.
  const auto pieces = Rewards({{"CardPiece", 2, 1}, {"CardPiece", 7, 0}, {"CardPiece", 3, 1}});
  EXPECT_EQ(ClientUtil::GetRewardsInfoStr(pieces, true),
            "CardPiece([FFFFFFFF]Bo[-]) x5\nCardPiece([FFFFFFFF]Ann[-]) x7");
}

TEST_F(RewardTest, GuildSkillToast) {
  // The Name entry is no reward and leaves no line in the text.
  EXPECT_EQ(ClientUtil::GetGuildSkillRewardText({{{"Name", "x"}, {"Cash", 3}}, {{"Stamina", 1}}}),
            "[LABEL_GUILD_BUFF]\n+Cash x3\n+Stamina x1");
}

TEST_F(RewardTest, RankBandsPayByRankOrByShare) {
  // A bound of -1 is unset. A lower share is exclusive and an upper one inclusive: out of 100
  // ranks, 0.1 to 0.3 pays 11 to 30 but not 10 or 31. An upper share of 1 sets no end, so even
  // rank 500 is paid. A fixed rank and a share can be combined, as in the last band, which pays 11
  // to 50.
  const struct {
    int minRank, maxRank;
    double minRatio, maxRatio;
    List<int> paid, unpaid;  // ranks out of 100
  } bands[] = {
      {1, 3, -1, -1, {1, 3}, {0, 4}},
      {-1, -1, 0.1, 0.3, {11, 30}, {10, 31}},
      {-1, -1, 0.5, 1, {51, 500}, {50}},
      {11, -1, -1, 0.5, {11, 50}, {10, 51}},
  };
  for (const auto& band : bands) {
    MasterRankRewardData row;
    std::tie(row.MinRank, row.MaxRank, row.MinRankRatio, row.MaxRankRatio) =
        std::tie(band.minRank, band.maxRank, band.minRatio, band.maxRatio);
    for (const int rank : band.paid) EXPECT_TRUE(row.PaysRank(rank, 100)) << rank;
    for (const int rank : band.unpaid) EXPECT_FALSE(row.PaysRank(rank, 100)) << rank;
  }
  SetTexts({{"CODE_RANK", "Rank {0}"}, {"LABEL_WHTHIN", "Top {0:0%}"}});
  EXPECT_EQ(RankBandText(4, 10, -1), "Rank 4 ~ 10");
  // The percent format multiplies by 100, so 0.3 reads as 30%.
  EXPECT_EQ(RankBandText(0, -1, 0.3), "Top 30%");
}

TEST_F(RewardTest, ARankGetsTheLastBracketItReaches) {
  const auto season = ReadRow<MasterRank>(R"({"RewardInfo": [{"Rank": 1}, {"Rank": 2}, {"Rank": 4}, {"Rank": 11}]})");
  // Rank 3 lies between brackets 2 and 4 and gets 2, and rank 10 still gets 4. Rank 0, below them
  // all, falls back to the first, and 500 gets the last.
  for (const auto& [rank, bracket] : Map<int, int>{{0, 1}, {3, 2}, {10, 4}, {11, 11}, {500, 11}}) {
    EXPECT_EQ(season->GetRewardInfo(rank)->Rank, bracket);
  }
  // A season without brackets gives null, so callers have to check the result.
  EXPECT_FALSE(MasterRank().GetRewardInfo(1));
}

}  // namespace
