#include "battle/engine/gm_pvp.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/bit_set.h"
#include "data/master/const_value.h"
#include "data/master/expedition_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_guild.h"
#include "data/master/master_outpost.h"
#include "data/master/master_pvp.h"
#include "data/master/master_rune.h"
#include "data/player/user_info.h"
#include "data/player/user_title.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/game_service.h"
#include "server/players/bot_players.h"
#include "server/rooms/room_tickets.h"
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

// A duel's monster gains levels as it comes back and as it crowds in: every level makes it stronger, and it comes
// whole. Factors under 1 once left a levelled monster at 1 health of its full bar, with the attack it had before.
TEST_F(ShippedContentTest, ADuelsMonstersGrowWithEveryLevelAndComeWhole) {
  Ref<BattleSnapShot> battle;
  RunAsFunction([&](CloudCall& call) {
    const auto dungeon = MasterTable::Instance().MasterOutpostDungeon[0];
    BattlePlan plan{.mod = "Outpost"};
    plan.SetStages(dungeon->Stage, dungeon->HealthDelta, dungeon->AttackDelta);
    battle = StartBattle(call, plan);
  });
  ASSERT_TRUE(battle);
  const Ref<GMPvP> duel = New<GMPvP>(battle);
  const Ref<GMPvP> guildBattle = New<GMGuildPvP>(battle);
  const MasterTable& tables = MasterTable::Instance();
  for (const auto& [engine, waves] :
       {std::pair{duel, &tables.MasterInhibitor}, std::pair{guildBattle, &tables.MasterGBInhibitor}}) {
    engine->Init(1, true, 0);
    ASSERT_FALSE(waves->Empty());
    for (const auto& wave : *waves) {
      for (const int id : wave->Monsters) {
        SCOPED_TRACE(Format("monster {0}", id));
        const auto monster = New<MonsterInfo>();
        monster->Generate(battle, id, 1, 1);
        const int64_t health = monster->health, attack = monster->attack;
        monster->PvpLevelUp(*engine, 2);
        EXPECT_EQ(monster->CurrentHP, monster->health);
        EXPECT_GT(monster->attack, attack);
        EXPECT_GE(monster->health, health);
        if (!monster->HasSkill(SkillType::MaxHP)) EXPECT_GT(monster->health, health);
      }
    }
  }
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

// The summon club's offer promises more free summons a day: the hero summon's daily free draw comes once more to a
// member, and only to a member.
TEST_F(ShippedContentTest, TheSummonClubAddsADailyFreeHeroSummon) {
  constexpr int kDailySummon = 10;
  const Dict free{{"GachaShopID", kDailySummon}, {"GachaType", "Single"}};
  SignUpPlayer("ada");
  EXPECT_EQ(Call("BuyGacha", free).error, "");
  EXPECT_EQ(Call("BuyGacha", free).error, "NOT_ENOUGH_FREE_GACHA");
  SignUpPlayer("bea");
  RunAsFunction([](CloudCall& call) { call.user()->SummonMemberDate = call.now.AddDays(30); });
  EXPECT_EQ(Call("BuyGacha", free).error, "");
  EXPECT_EQ(Call("BuyGacha", free).error, "") << "the club's own summon of the day";
  EXPECT_EQ(Call("BuyGacha", free).error, "NOT_ENOUGH_FREE_GACHA");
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

// The server's own players make a guild world of their own: every tenth founds a guild, the others join the smallest
// that has room or ask one that reviews who joins, and each member checks in and donates for the day. The player's
// reviewing guild hears their asks; a bot's guild takes its askers in.
TEST_F(ShippedContentTest, TheBotsFoundJoinAskCheckInAndDonateThroughTheGuildsCalls) {
  const Ref<ConstValue> rules = MasterTable::Const();
  const std::string me = BootedUser()->objectId;
  const Ref<StoredPlayer> stored = service->players.Load(me);
  stored->user->Level = rules->CreateGuildReqLv;
  stored->user->Gold = rules->CreateGuildGold;
  stored->Save(service->database);
  const auto part = [](int type) {
    return MasterTable::Instance()
        .MasterGuildMark.Find([&](const Ref<MasterGuildMark>& row) { return row->Default && row->Type == type; })
        ->ID;
  };
  const Answer founded =
      Call("CreateGuild", {{"GuildName", "Lanterns"}, {"Bg", part(0)}, {"Frame", part(1)}, {"Icon", part(2)}});
  ASSERT_EQ(founded.status, 200) << founded.error;
  const std::string lanterns = founded.result["GuildInfo"]["objectId"].ToString();
  ASSERT_EQ(Call("ChangeReviewJoin", {{"GuildID", lanterns}, {"ReviewJoin", true}}).status, 200);

  BotPlayers bots(*service, 12);
  while (bots.Step()) continue;

  const Answer listed = Call("GetTopGuildRankFame");
  ASSERT_EQ(listed.status, 200) << listed.error;
  List<std::string> names;
  int members = 0;
  int asking = 0;
  for (const Value& guild : listed.result["guilds"].AsList()) {
    names.Add(guild["Name"].ToString());
    for (const Value& member : guild["Members"].AsList()) (member["TempUser"].To<bool>() ? asking : members) += 1;
  }
  EXPECT_TRUE(names.Contains("Oakenshield") && names.Contains("Silver Ferns")) << Text::Join(names, ", ");
  EXPECT_EQ(members + asking, 13) << "every bot is in a guild or asks one, and the player leads Lanterns";
  const Value mine = Call("FetchMyGuildInfo").result["GuildInfo"];
  const List<Value> inLanterns = mine["Members"].AsList();
  EXPECT_EQ(inLanterns.Count([](const Value& member) { return member["TempUser"].To<bool>(); }), asking)
      << "only the player's guild keeps asks waiting: the bots' masters take theirs in";
  EXPECT_GT(asking, 0);

  const Answer oaken = Call("SearchGuildsByName", {{"Search", "Oakenshield"}});
  const Value bots0 = oaken.result["guilds"][0];
  EXPECT_GT(bots0["Money"].To<int>(), 0) << "check-ins and donations fill the guild's funds";
}

// A house guild's fighters wear cards of their own on the guild battle's map, by their side: cards no player can own.
TEST_F(ShippedContentTest, TheHouseGuildsFightersWearCardsThatNoPlayerCanOwn) {
  for (const int id : {610, 614}) {
    const Ref<MasterCard> card = FindByID(MasterTable::Instance().MasterCard, id);
    ASSERT_TRUE(card) << id;
    EXPECT_FALSE(card->Img.empty()) << id;
    EXPECT_FALSE(card->Gachable || card->Collectable || card->TRable) << id;
  }
}

// A bot says its guild line once a server day, and takes its seat in its guild's room at every start: the guild's
// room shows the same members online after a start on the same day as before it.
TEST_F(ShippedContentTest, ABotInAGuildTakesItsRoomSeatAtEveryStartAndSpeaksOnceADay) {
  RoomTickets tickets;
  options.roomTickets = &tickets;
  options.roomAddress = "127.0.0.1:9";
  List<std::string> seated;
  List<std::string> lines;
  options.houseGuildChat = [&](const std::string& player, const std::string& guild, const std::string&,
                               const std::string& line) {
    seated.Add(player + "@" + guild);
    if (!line.empty()) lines.Add(line);
  };
  Restart();
  BotPlayers first(*service, 3);
  while (first.Step()) continue;
  ASSERT_EQ(seated.Count(), 3) << "each bot is a member of the guild the first founded";
  EXPECT_EQ(lines.Count(), 3);
  const List<std::string> before = seated;

  seated.Clear();
  Restart();
  BotPlayers again(*service, 3);
  while (again.Step()) continue;
  EXPECT_EQ(seated, before) << "the same members sit in the same guild's room";
  EXPECT_EQ(lines.Count(), 3) << "the same day: no line said again";
}
