/*
 * Checks the questions that screens put to the player's data: stamina, prices, deck limits,
 * campaign progress, open passes, quests, notices and refusal texts. Most tests follow one
 * pattern: Tune sets constants, AddRow or InstallRows provides table rows, Fill changes the
 * player, and a query is compared with a value worked out by hand. Several change the same player
 * step by step, so later expectations build on earlier fields. The clock stands at the fixture's
 * Wednesday noon until a test moves it.
 */
#include "data/player/deck_notices.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "player_fixture.h"

namespace {

using QueriesTest = PlayerTest;

TEST_F(QueriesTest, TheProfile) {
  // The part from the last "#" on is colored; earlier ones belong to the name, and a name without
  // any is left as it is.
  EXPECT_EQ(UserBase::GetFullname("A#B#C", "FF0000"), "A#B[FF0000]#C[-]");
  EXPECT_EQ(UserBase::GetFullname("Ann", "FF0000"), "Ann");
  Tune("'FameDecRatio': 0.5");
  user->Fame = 1000;
  // Three days away halve the fame three times: 1000, 500, 250, 125.
  user->LastLoginDate = now.AddDays(-3);
  EXPECT_EQ(user->GetCurFame(), 125);
  user->GoldMemberDate = user->SummonMemberDate = now.AddSeconds(1);
  // A membership that ends at this very moment is over, so two of the three are active.
  user->DiamondMemberDate = now;
  EXPECT_EQ(user->GetMembershipBonusIcon("plain"), "button_icon_13");
}

// The row of a level is the one whose ID is one below it, whatever its own Level field says.
TEST_F(QueriesTest, StaminaRechargesUpToTheHighestLevelsCap) {
  InstallRows(
      "MasterUserLevel",
      JsonText("[{'ID': 1, 'Level': 1, 'Stamina': 50, 'TotalCost': 40}, {'ID': 0, 'Level': 2, 'Stamina': 10}]"));
  Tune("'StaminaRechargeTime': 300");
  Fill(user, "'Level': 1");
  EXPECT_EQ(user->GetMaxStamina(), 10);
  // No row belongs to level 150, so the highest one serves, with its cap of 50 and its cost of 40.
  Fill(user, "'Level': 150, 'Stamina': 30");
  EXPECT_EQ(user->GetTotalCost(), 40);
  // 1000 seconds make three whole steps of 300. A last spending in the future neither adds nor
  // takes away, and a span too long for a 32-bit count of seconds still ends at the cap.
  for (const auto& [secondsAgo, expected] : Map<double, int>{{1000, 33}, {-900, 30}, {6e10, 50}}) {
    user->LastStaminaSpent = now.AddSeconds(-secondsAgo);
    EXPECT_EQ(user->GetCurrency("Stamina"), expected);
  }
  // Recharging stops at the cap but does not cut down what the player already holds above it.
  user->Stamina = 60;
  EXPECT_EQ(user->CurStamina(), 60);
}

TEST_F(QueriesTest, DeckRules) {
  Tune("'BaseOverStatRatio': 1, 'DecOverStatRatio': 2, 'GuildSkillCount': 2");
  // The deck is a tenth over its limit, and each part over counts double: 1 - 2 * 0.1 = 0.8. At
  // three times the limit the formula falls below zero and is held there.
  EXPECT_DOUBLE_EQ(UserInfo::GetOverCostStatRatio(55, 50), 0.8);
  EXPECT_EQ(UserInfo::GetOverCostStatRatio(150, 50), 0);
  deck->GuildSkills = {4};
  // The list is filled up to the two places there are, with -1 for an empty one.
  EXPECT_EQ(user->GetGuildSkills(0), (List<int>{4, -1}));
  // A second copy of master card 13, which the player already owns as card 14.
  AddOwnedCard(13)->ID = 70;
  for (const Ref<CardInfo>& card : user->allCards) card->UpdateBasicInfo();
  EXPECT_EQ(user->GetCardsByIndex(13, deck->CardList).Select(&CardInfo::ID), (List<int>{14, 70}));
  EXPECT_EQ(user->GetCardsByIndex(13, {14}).Select(&CardInfo::ID), List<int>{70});
  // A card listed twice costs once but adds its stats twice; a free place adds nothing.
  deck->CardList = {1, 1, -1};
  EXPECT_EQ(user->CalcCurrentCost(deck->CardList), 1);
  // Attack, health and recovery of one card are 100, 50 and 10, here counted twice.
  EXPECT_EQ(user->CalcTotalStats(deck), (List<int>{200, 100, 20}));
}

TEST_F(QueriesTest, NegativeIdsAreOutOfRange) {
  Fill(user, "'GuildSkillLevels': [3], 'AchievementProgress': [3], 'CurQuests': [{'MasterQuestID': -1}]");
  // Each list has an entry at 0, so a result of 3 would mean that a negative ID had slipped
  // through to it.
  EXPECT_EQ(user->GetGuildSkillLevel(-1), 0);
  EXPECT_EQ(user->GetAchieveProgress(-1), 0);
  EXPECT_EQ(user->RewardableQuestCountInDiary(), 0);
  const auto first = AddRow(Tables().MasterOutpostDungeon);
  // An invalid ID gives the first dungeon here, not an empty result.
  EXPECT_EQ(user->CurInvasionInfo->GetDungeon(-1), first);
}

TEST_F(QueriesTest, EnchantingStopsAtWhatRunsOutFirst) {
  Tune("'EnchantEquipPrice': [100, 200, 300, 400], 'EnchantEquipScroll': [1, 1, 1, 1]");
  // Equipment of type 2 is paid for with the scrolls numbered 2.
  AddRow(Tables().MasterEquipment, "'MaxLevel': 5, 'EquipType': 2");
  const auto piece = Fill(New<EquipmentInfo>(), "'Level': 2");
  // From level 2 the next steps cost 200 and 300, together exactly the 500 at hand.
  EXPECT_EQ(piece->GetUpgradableLevel(Fill(user, "'Gold': 500, 'EquipEnchantScroll2': 9")), 2);
  // Gold and scrolls now suffice for more, but from level 2 to the maximum of 5 there are just
  // three steps.
  EXPECT_EQ(piece->GetUpgradableLevel(Fill(user, "'Gold': 9999")), 3);
  // The gold of the line before is still there, so the single scroll sets the limit.
  EXPECT_EQ(piece->GetUpgradableLevel(Fill(user, "'EquipEnchantScroll2': 1")), 1);
}

TEST_F(QueriesTest, TheCampaignGoesNoFurtherThanTheEasierDifficulty) {
  for (int chapter = 0; chapter < 3; ++chapter) {
    AddRow(Tables().MasterOutpost,
           Format("'ChapterNumber': {0}, 'Dungeons': [{1}, {2}]", chapter + 1, chapter * 2, chapter * 2 + 1));
    for (int i = 0; i < 2; ++i) AddRow(Tables().MasterOutpostDungeon, Format("'OutpostID': {0}", chapter));
  }
  // Without any record the player stands at the first dungeon.
  EXPECT_EQ(user->GetLastOutpostDungeon(0), 0);
  // The -1 marks a dungeon not yet cleared. On the normal difficulty three are done, so the player
  // has come to dungeon 3, and chapter 1 is the one with both of its dungeons cleared.
  Fill(user->ModClearRecord, "'Outpost': [0, 0, 0, -1], 'HardOutpost1': [0, 0], 'HardOutpost2': [0, 0, 0, 0, 0, 0]");
  user->ModStarRecord->Outpost = {1, 3, 1};
  EXPECT_EQ(user->GetLastOutpostDungeon(0), 3);
  // All six are cleared at this difficulty and none follows, so the last one remains the answer.
  EXPECT_EQ(user->GetLastOutpostDungeon(2), 5);
  EXPECT_EQ(user->GetLastOutpostID(1, false), 1);
  EXPECT_EQ(user->GetLastOutpostID(1, true), 0);
  EXPECT_EQ(user->GetLastClearOutpostChapterNumber(), 1);
  EXPECT_EQ(user->GetClearChapterCount(), 3);

  // The one-day window repeats every 7 days. From 3 January to 6 March there are 63 days, nine
  // whole periods, so it is open now and the quest and the chapter decide.
  const auto condition = AddRow(Tables().OpenCondition,
                                "'GameMod': 'Raid', 'ChapterNumber': 1, 'ReqQuests': [2], 'RepeatPeriodDay': 7,"
                                "'OpenTime': '2024-01-03T00:00:00Z', 'CloseTime': '2024-01-04T00:00:00Z'");
  // A mode without a row in the table has no condition to meet.
  EXPECT_TRUE(user->CheckOpen("Unlisted"));
  EXPECT_FALSE(user->CheckOpen("Raid"));
  user->FinishedQuestHistory = Util::MakeBitArray({2});
  EXPECT_TRUE(user->CheckOpen("Raid"));
  // Chapter 2 has been cleared by half, which is not enough, although quest and window still fit.
  EXPECT_FALSE(user->CheckOpen(Fill(condition, "'ChapterNumber': 2")));
}

TEST_F(QueriesTest, ARefusalNamesWhatIsShortAndNoSize) {
  // The server's refusal carries a code but no amount, so the gold text with its number cannot be
  // used and the general one names the currency instead. The guild's text has no place to fill and
  // is shown as it is.
  SetTexts({{"SHORTAGE_HELD", "short of {0}"},
            {"SHORTAGE_GOLD", "{0:#,##0} gold short"},
            {"SHORTAGE_GUILDMONEY", "The guild's purse is too light."},
            {"Gold", "gold"},
            {"EquipEnchantScroll3", "violet scrolls"},
            {"CardExp2", "blue potions"},
            {"Stamina", "stamina"},
            {"NOT_OWNED", "Not yours."}});
  Tune("'CardExpItems': [{'Type': 'CardExp2', 'Exp': 100}]");
  for (const auto& [error, shown] :
       Map<std::string, std::string>{{"SHORTAGE_GOLD", "short of gold"},
                                     {"SHORTAGE_EQUIPENCHANTSCROLL3", "short of violet scrolls"},
                                     {"SHORTAGE_CARDEXP2", "short of blue potions"},
                                     {"SHORTAGE_STAMINA", "short of stamina"},
                                     {"SHORTAGE_GUILDMONEY", "The guild's purse is too light."},
                                     {"NOT_OWNED", "Not yours."}})
    EXPECT_EQ(RefusalText({.reply = {{"ErrNo", error}}}), shown) << error;
  // Such a call has no reply with an ErrNo; its code is in the error field and is looked up in the
  // same way.
  EXPECT_EQ(RefusalText({.failed = true, .error = "NOT_OWNED"}), "Not yours.") << "a call that failed on its way";
}

TEST_F(QueriesTest, Paying) {
  SetTexts({{"SHORTAGE_CASH", "{0} short"},
            {"WANT_CHARGING", "Buy?"},
            {"SHORTAGE_LEGENDTICKET", "{0} legend passes short"},
            {"SHORTAGE_EVENTTOKEN", "{0} more {1}"},
            {"EventToken", "snowflakes"}});
  Fill(user, "'Cash': 10, 'LegendTicket': 4");
  // Time is no currency the player holds, so no amount of it is refused.
  EXPECT_TRUE(user->OnUsing("Time", 99));
  // The exact balance is enough. The call just asks and takes nothing: the next one still finds 10
  // and reports 60 - 10 = 50 short.
  EXPECT_TRUE(user->OnUsing("Cash", 10));
  EXPECT_FALSE(user->OnUsing("Cash", 60));
  EXPECT_EQ(device.shown, "ask: 50 short\nBuy?");
  EXPECT_FALSE(user->OnUsing("LegendTicket", 5));
  EXPECT_EQ(device.shown, "ok: 1 legend passes short") << "a currency that cannot be charged: one button";
  EXPECT_FALSE(user->OnUsing("EventToken", 3));
  EXPECT_EQ(device.shown, "ok: 3 more snowflakes") << "a text of its own that names the currency";

  const auto draw = Fill(New<CardGachaShop>(),
                         "'CurrencyType10': 'Cash', 'CurrencyAmount10': 3000, 'CurrencyType1': 'Time', 'DayLimit': 3,"
                         "'ReplaceableCurrency': 'LegendTicket', 'ReplaceAmount': 300");
  // Each ticket replaces 300 Cash, and the 4 at hand are used first: 3000 - 4 * 300 = 1800 remain
  // to be paid.
  EXPECT_EQ(Describe(user->GetGachaPrice(draw, GachaType::Multi)), "1800 Cash, 4 LegendTicket");
  // Eleven hours before noon is still the same day, so the one draw counts against the limit of 3.
  // Thirteen hours before is the previous day, and the limit is whole again.
  EXPECT_EQ(user->GetRemainFreeGachaCount(draw, now.AddHours(-11), 1), 2);
  EXPECT_EQ(user->GetRemainFreeGachaCount(draw, now.AddHours(-13), 1), 3);

  Tune("'ResurrectionGoldRatio': 0.5");
  AddRow(Tables().MasterOutpostDungeon, "'Gold': 101, 'Stamina': 4");
  AddRow(Tables().MasterHardOutpost, "'HardLevel': 1, 'AddStamina': 9");
  EXPECT_EQ(user->GetContinuePrice("Gold", "Outpost", 0, 1), 151);
}

TEST_F(QueriesTest, TheGuildBattleWeek) {
  const auto guild = Fill(New<GuildInfo>(), "'Season': 1, 'SubSeason': 2, 'BattleTimeID': 4");
  // The guild has a battle time of 4, but it does not count until the season table has a row for
  // its season.
  EXPECT_EQ(guild->GetBattleTimeID(), -1);
  // Four weeks from Monday to Monday, one for each sub-season; 6 March lies in the second.
  AddRow(Tables().MasterGuildBattleSeason,
         "'Season': 1, 'BeginDate': '2024-02-26T00:00:00Z', 'EndDate': '2024-03-25T00:00:00Z'");
  EXPECT_EQ(guild->GetBattleTimeID(), 4);
  EXPECT_EQ(guild->GetGuildBattleState(), EGuildBattleState::Request);
  SetServerNow(DateTime(2024, 3, 8));
  EXPECT_EQ(guild->GetGuildBattleState(), EGuildBattleState::WaitNext);
  // The match carries the guild's season and sub-season and is still running on the 8th, which
  // turns waiting into battle.
  Fill(guild, "'MatchRecord': {'Season': 1, 'SubSeason': 2, 'EndDate': '2024-03-09T00:00:00Z'}");
  EXPECT_EQ(guild->GetGuildBattleState(), EGuildBattleState::Battle);
  // A winner settles the state at once, even before the match's end date.
  guild->MatchRecord->WinnerGuild = "us";
  EXPECT_EQ(guild->GetGuildBattleState(), EGuildBattleState::Result);
  // The season has been over since 25 March, and the last of its four weeks is the one that ended
  // last.
  SetServerNow(DateTime(2024, 4, 3));
  EXPECT_EQ(GuildInfo::GetLastEndGuildBattleSeasonInfo()->SubSeason, 4);
}

TEST_F(QueriesTest, PassesCountTheRewardsNotYetTaken) {
  // Takes the pass away and keeps it, so that it can be put back for the rest of the test.
  const Ref<SeasonPassInfo> season = std::exchange(user->CurSeasonPass, nullptr);
  EXPECT_EQ(user->GetFinishedSeasonPassQuestCnt(), 0) << "a player without a pass has no pass quest to claim";
  user->CurSeasonPass = season;
  Fill(user->CurSeasonPass, "'SeasonPassStep': 4, 'RewardedSteps': [0, 1, 2], 'BuyDiaPass': true");
  EXPECT_EQ(user->CurSeasonPass->GetRemainRewardCnt(), 7);
  AddRow(Tables().MasterRaidPass, "'BossID': [5]");
  AddRow(Tables().MasterRaidPassReward, "'BossID': 5, 'Score': 1000, 'RepeatScore': 500");
  const auto pass = Fill(user->CurRaidPassInfo, "'MasterPassID': 0, 'PassPoints': {'5': 2300}, 'RewardedHistory': [0]");
  // The 2300 points are 1300 beyond the score: the first round and two more of 500 make 3, and one
  // has been rewarded already. Boss 6 is not part of this pass and yields nothing.
  EXPECT_EQ(pass->GetOverStepRewardCnt(user), 2);
  EXPECT_EQ(pass->GetOverStepRewardCnt(user, 6), 0);
  // Points at the reward's own score are no step beyond it; one point more earns a first round and a second.
  for (auto [points, due] : {std::pair{999, 0}, {1000, 0}, {1001, 1}, {1499, 1}, {1500, 2}}) {
    Fill(pass, Format("'PassPoints': {{'5': {0}}}, 'RewardedHistory': []", points));
    EXPECT_EQ(pass->GetOverStepRewardCnt(user), due) << "at " << points << " points";
  }
  // The server pays whole rounds: past 2^24 points a single-precision count would promise one it refuses.
  Tables().MasterRaidPassReward.First()->RepeatScore = 1;
  // There are 16778217 - 1000 = 16777217 points beyond the score, which is 2^24 + 1 and cannot be
  // held exactly in single precision. With the first round the count is 16777218.
  Fill(pass, "'PassPoints': {'5': 16778217}, 'RewardedHistory': []");
  EXPECT_EQ(pass->GetOverStepRewardCnt(user), 16777218);
}

TEST_F(QueriesTest, DayQuestsOpenOneDayAfterAnother) {
  AddRow(Tables().MasterDayProgressEvent);
  for (const char* fields :
       {"'Type': 'Day1', 'CheckType': 'Win', 'Repeat': 1, 'Score': 10",
        "'Type': 'Day3', 'CheckType': 'Win', 'Repeat': 2", "'Type': 'Total', 'CheckType': 'AccScore', 'Repeat': 10"}) {
    AddRow(Tables().MasterDayProgressQuest, fields);
  }
  const auto event = Fill(user->MythQuest, "'StartDate': '2024-03-05T00:00:00Z', 'Progress': {'Win': 2}");
  // It is the second day: the Day1 quest is finished, the Day3 quest has enough wins but is not
  // open yet, and no score has been gathered for the total.
  EXPECT_EQ(event->GetFinishedQuestCount(), 1);
  EXPECT_EQ(event->GetFinishedQuestCount(3), 0);
  // Taking the first reward removes that quest from the count but brings its 10 points, which
  // finish the total. With the third day begun, the Day3 quest joins it.
  event->RewardedHistory = Util::MakeBitArray({0});
  SetServerNow(DateTime(2024, 3, 7));
  EXPECT_EQ(event->GetFinishedQuestCount(), 2);
}

TEST_F(QueriesTest, AFreeExpeditionStopsGatheringAtItsLimit) {
  Tune("'FreeExpeditionData': {'MaxRewardMinutes': 1440}");
  AddRow(Tables().MasterFreeExpeditionReward,
         "'Items': [{'ItemType': 'Gold', 'ItemAmount': 600}, {'ItemType': 'Rune'}]");
  const auto expedition = New<FreeExpeditionInfo>();
  expedition->StartTime = now.AddHours(-30);
  for (const char* minutes : {"60", "1440", "1441"}) {
    expedition->RewardsByTime.Set(minutes, Json("[{'RewardType': 'Gold', 'RewardValue': 1}]"));
  }
  // Of the 30 hours 24 count, at 600 Gold an hour: 14400. The rewards at 60 and 1440 minutes merge
  // into 2 Gold, the one at 1441 lies past the limit, and the rune has no amount. Asking twice
  // must not add anything up.
  for (int time = 0; time < 2; ++time) EXPECT_EQ(Describe(expedition->GetAcquirableRewards()), "14400 Gold, 2 Gold");
}

TEST_F(QueriesTest, TheCorridorBalancesWildCardsOnCopiesAndEndsItsPatternWithABoss) {
  const int wild = AddOwnedCard(AddMasterCard("'Job': 'Wild', 'Element': 'Wild'")->ID)->ID;
  const int mage = AddOwnedCard(AddMasterCard("'Job': 'Magic', 'Element': 'Fire'")->ID)->ID;
  AddRow(Tables().MasterCorridor,
         "'TargetCards': [0, 3], 'TargetCardStartLevel': 20, 'StagePattern': [2, 3], 'BossEff': 'fire'");
  const auto corridor = user->CurCorridorDungeonInfo;
  // The ID 999 belongs to no card and is skipped, which leaves two target cards and two additional
  // ones.
  corridor->AdditionalCards = {wild, 999, mage};
  const List<Ref<CardInfo>> cards = corridor->GetDeckList(user, true);
  // The wild card comes third and is given a job that none of the other three has.
  EXPECT_EQ(cards.Select(&CardInfo::job), (List<Job>{Job::Knight, Job::Shaman, Job::Warrior, Job::Sorcerer}));
  EXPECT_EQ(cards[2]->atb, CardAttribute::Water);
  // The deck has stats of its own, so changes made for the corridor do not reach the player's
  // cards.
  EXPECT_NE(cards[0]->cardStat, user->allCards[0]->cardStat);
  // The two target cards count at the starting level of 20 each, and the additional cards bring
  // the remaining 2.
  EXPECT_EQ(corridor->GetTotalLevel(user), 42);

  AddRow(Tables().MasterCorridorMonster, "'MasterID': 0");
  AddRow(Tables().MasterCorridorMonster, "'MasterID': 1, 'Distance': 50");
  AddRow(Tables().MasterCorridorMonster, "'MasterID': 2, 'IsBoss': true");
  AddRow(Tables().MasterCorridorMonsterSkill);
  // The number of monsters is checked from below only; what matters is that neither the distant
  // one nor the boss is among them.
  EXPECT_THAT(corridor->GetLastStageMonsterList(2).Select(&MonsterInfo::MasterMonsterID).Items(),
              testing::AllOf(testing::Each(0), testing::SizeIs(testing::Ge(2))));
  // The pattern ends here with a single monster, the boss, which wears the corridor's effect.
  EXPECT_EQ(corridor->GetLastStageMonsterList(3).Select(&MonsterInfo::AuraEffect), List<std::string>{"fire"});
}

TEST_F(QueriesTest, RedDots) {
  AddRow(Tables().MasterAchievement, "'Repeat': 3");
  AddRow(Tables().MasterAchievement, "'Repeat': 3");
  AddRow(Tables().MasterAchievement, "'Repeat': 0");
  // The first achievement is finished and unclaimed, the second has been claimed, and the third,
  // which asks for 0, has no progress and does not count.
  Fill(user, "'AchievementProgress': [3, 3], 'RewardedAchievement': [1], 'allEquipItems': [{'objectId': 'ring'}]");
  EXPECT_EQ(NotiData::GetAchievementNotiCount(user), 1);

  AddRow(Tables().MasterEquipment, "'EquipType': 5");
  // The slot for this type holds something else, so the ring could take its place; once the ring
  // itself is there, nothing is left to equip.
  deck->EquippedItems[5] = "other";
  EXPECT_TRUE(NotiData::ExistEquippableEquip(user, 0));
  deck->EquippedItems[5] = "ring";
  EXPECT_FALSE(NotiData::ExistEquippableEquip(user, 0));
}

TEST_F(QueriesTest, ADeckNoticeNamesBlankWhatTheRecordNoLongerHolds) {
  SetTexts({{"LABEL_DECK_PRESET_WITH_NAME", "Deck {0}: {1}"}, {"LABEL_TR_OFF_WILD_CARD1", "{0} left:\n{1}"}});
  deck->CardDeckName = "Embers";
  const Ref<CardInfo> card = user->allCards[0];
  InvalidIndexCardInfo misplaced;
  misplaced.ID = card->ID;
  misplaced.DeckList = {0, 5};  // the second deck is not in the player's record
  // Decks are numbered from 1 for the player, so the places 0 and 5 become 1 and 6.
  EXPECT_EQ(DeckNotice(*user, misplaced), card->GetName() + " left:\nDeck 1: Embers\nDeck 6: ");
  misplaced.ID = 99999;  // nor is this card
  EXPECT_EQ(DeckNotice(*user, misplaced), " left:\nDeck 1: Embers\nDeck 6: ");
}

}  // namespace
