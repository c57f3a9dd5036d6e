#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "core/bit_set.h"
#include "data/master/const_value.h"
#include "data/master/expedition_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_equipment.h"
#include "data/master/master_outpost.h"
#include "data/master/master_rune.h"
#include "data/player/user_info.h"
#include "data/player/user_title.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/players/bot_players.h"
#include "server/service_fixture.h"

namespace {

class ShippedContentTest : public ServiceTest {
 protected:
  ShippedContentTest() : ServiceTest(Paths::SourceDir() + "/content") {}
};

TEST_F(ShippedContentTest, ANewPlayerMeetsNoWarningAndCanBeDealtTheFirstBattle) {
  const Log::Capture log;
  const Ref<UserInfo> user = BootedUser();
  const auto dungeon = MasterTable::Instance().MasterOutpostDungeon[0];
  EXPECT_FALSE(user->BattleSetting[0]->IsEmptyStaffOrBook());
  EXPECT_GT(user->RuneInvenSize, 0);
  EXPECT_GE(user->CurStamina(), dungeon->Stamina);

  const Answer started = RunAsFunction([&](CloudCall& call) {
    BattlePlan plan{.mod = "Outpost"};
    plan.SetStages(dungeon->Stage, dungeon->HealthDelta, dungeon->AttackDelta);
    EXPECT_GT(StartBattle(call, plan)->User->maxHP, 0);
  });
  EXPECT_EQ(started.error, "");
  EXPECT_TRUE(log.entries.Empty());
}

// A timed expedition pays the chapter's base at its shortest and less than six times the base at its longest, so a
// longer one pays more in all but by the hour.
TEST_F(ShippedContentTest, ATimedExpeditionPaysMoreTheLongerItIsAwayButLessByTheHour) {
  const int base = ExpeditionRules::BaseStamina(*MasterTable::Instance().MasterOutpost[0], 0);
  ASSERT_GT(base, 0);
  const double shortest = ExpeditionRules::RewardRatio(base, base);
  const double longest = ExpeditionRules::RewardRatio(ExpeditionRules::kStaminaSteps * base, base);
  EXPECT_GT(shortest, 0);
  EXPECT_GT(longest, shortest);
  EXPECT_LT(longest, ExpeditionRules::kStaminaSteps * shortest);
}

// Every slot type has a piece of every tier, a composition keeps the type and goes one tier up, and whatever piece is
// spent on a piece of any type, the odds of its abilities add up to a whole.
TEST_F(ShippedContentTest, EquipmentComposesUpEveryTypeAndItsAbilityOddsAreWhole) {
  const auto& pieces = MasterTable::Instance().MasterEquipment;
  const int tiers = MasterTable::Const()->EquipmentTierColors.Count();
  for (int type = 0; type < 6; ++type) {
    for (int tier = 0; tier < tiers; ++tier) {
      EXPECT_TRUE(pieces.Any([&](const auto& row) { return row->EquipType == type && row->Tier == tier; }))
          << type << " " << tier;
      double whole = 0;
      for (const AdditionalAbilityOdds& odds : GetAdditionalAbilityOdds(type, tier)) whole += odds.chance;
      EXPECT_NEAR(whole, 1, 1e-5) << "type " << type << ", spent tier " << tier;
    }
  }
  for (const auto& row : pieces) {
    if (row->UpgradeTo < 0) continue;
    const auto next = FindByID(pieces, row->UpgradeTo);
    ASSERT_TRUE(next) << row->Name;
    EXPECT_EQ(next->EquipType, row->EquipType) << row->Name;
    EXPECT_EQ(next->Tier, row->Tier + 1) << row->Name;
  }
}

// The titles that a new player starts with are lasting ones that the title book lists, and they can be shown; the
// others cannot until they are earned.
TEST_F(ShippedContentTest, ANewPlayerHoldsAFewTitlesAndMayShowThemAndNoOther) {
  const auto& titles = MasterTable::Instance().MasterUserTitle;
  const List<int> held = Util::ConvertBitArray(BootedUser()->GainedTitleHistory);
  ASSERT_GE(held.Count(), 2);
  for (const int id : held) {
    const auto title = FindByID(titles, id);
    ASSERT_TRUE(title) << id;
    EXPECT_TRUE(title->Enabled && !title->Legacy && title->Duration <= 0) << id;
    ASSERT_EQ(Call("SetCurrentUserTitle", {{"ID", id}}).error, "");
    EXPECT_EQ(BootedUser()->CurrentTitle->MasterTitleID, id);
  }
  const auto unearned = titles.Find([&](const auto& title) { return title->Enabled && !held.Contains(title->ID); });
  ASSERT_TRUE(unearned);
  EXPECT_EQ(Call("SetCurrentUserTitle", {{"ID", unearned->ID}}).error, "TITLE_NOT_GAINED");
  ASSERT_EQ(Call("UnsetCurrentUserTitle").error, "");
  EXPECT_FALSE(BootedUser()->CurrentTitle);
}

// Runes of every tier below the top compose at every level the screen offers, into odds that add up to a whole; the
// first chapter leaves three runes of one tier to compose.
TEST_F(ShippedContentTest, RunesComposeFromEveryTierBelowTheTopAndTheFirstChapterGivesThree) {
  const auto& runes = MasterTable::Instance().MasterRune;
  int top = 0;
  for (const auto& rune : runes) {
    if (rune->Enabled) top = std::max(top, rune->Tier);
  }
  for (int tier = 0; tier < top; ++tier) {
    ASSERT_GT(RuneComposing::HighestLevel(tier), 0) << tier;
    for (int level = 1; level <= RuneComposing::HighestLevel(tier); ++level) {
      for (const double resultLevel : {1.0, 5.0, 20.0}) {
        double whole = 0;
        for (const auto& odds : RuneComposing::Candidates(RuneComposing::Row(tier, level), resultLevel)) {
          whole += odds.chance;
        }
        EXPECT_NEAR(whole, 1, 1e-9) << "tier " << tier << ", level " << level;
      }
    }
  }
  Map<int, int> byTier;
  const auto count = [&](const GeneralReward& reward) {
    if (reward.RewardType == "Rune") byTier.GetOrAdd(runes[reward.RewardValue]->Tier) += 1;
  };
  const auto chapter = MasterTable::Instance().MasterOutpost[0];
  for (const auto& reward : chapter->StarRewards) count(*reward);
  for (const int dungeon : chapter->Dungeons)
    count(*MasterTable::Instance().MasterOutpostDungeon[dungeon]->ThreeStarReward);
  EXPECT_GE(byTier.GetOr(0, 0), 3);
}

}  // namespace

namespace {

TEST_F(ShippedContentTest, TheShopsDailyGiftComesOnceADayAndItsOffersSellForGold) {
  SignUpPlayer("ada");
  RunAsFunction([](CloudCall& call) {
    call.user()->Gold = 30000;
    Charge(call, "Stamina", call.user()->CurStamina());
  });
  EXPECT_EQ(Call("ReqFreeDailyShopItem", {{"ShopItemID", 0}}).error, "");
  EXPECT_EQ(Call("ReqFreeDailyShopItem", {{"ShopItemID", 0}}).error, "SHOP_ITEM_SOLD_OUT");
  EXPECT_EQ(Call("BuyShopItemWithCurrency", {{"ShopName", "DailyShop"}, {"ShopItemID", 1}}).error, "");
  EXPECT_EQ(Call("BuyShopItemWithCurrency", {{"ShopName", "WeeklyShop"}, {"ShopItemID", 0}}).error, "");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->Gold, 7000);
  EXPECT_EQ(user->CurStamina(), 90);
}

TEST_F(ShippedContentTest, TheChargingStationSellsGoldAndRefillsStaminaForWhatIsMissing) {
  SignUpPlayer("ada");
  RunAsFunction([](CloudCall& call) {
    call.user()->Cash = 1000;
    call.user()->Gold = 0;
    Charge(call, "Stamina", call.user()->CurStamina() - 10);
  });
  const int missing = BootedUser()->CurMaxStamina() - 10;
  EXPECT_EQ(Call("ChargeProduct", {{"ChargeProductID", 0}, {"ChargeCount", 2}}).error, "");
  EXPECT_EQ(Call("ChargeProduct", {{"ChargeProductID", 3}}).error, "");
  EXPECT_EQ(Call("ChargeProduct", {{"ChargeProductID", 3}}).error, "STAMINA_FULL");
  EXPECT_EQ(Call("RechargeStaminaAd").error, "STAMINA_FULL");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->Gold, 10000);
  EXPECT_EQ(user->Cash, 1000 - 40 - 2 * missing);
  EXPECT_EQ(user->CurStamina(), user->CurMaxStamina());
}

}  // namespace

// The local server's own players climb the abyss crack and walk the corridor, so that a player alone sees rankings
// with a field, and the battles that the seasons deal them can be won.
TEST_F(ShippedContentTest, BotsClimbTheAbyssCrackAndWalkTheCorridorIntoTheirRankings) {
  BotPlayers bots(*service, 3);
  while (bots.Step()) continue;
  BootedUser();
  const Answer abyss = Call("GetAbyssCrackRankInfo");
  ASSERT_EQ(abyss.status, 200) << abyss.error;
  EXPECT_EQ(abyss.result["TopRankUserInfos"].AsList().Count(), 3);
  EXPECT_GT(abyss.result["TopRankUserInfos"][0]["HighestScore"].To<int>(), 0) << "the first floor is won";
  const Answer corridor = Call("GetCorridorDungeonRankInfo");
  ASSERT_EQ(corridor.status, 200) << corridor.error;
  EXPECT_EQ(corridor.result["TopRankUserInfos"].AsList().Count(), 3);
}
