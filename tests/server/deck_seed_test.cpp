#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_user_level.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "server/calls/battle_road.h"
#include "server/calls/pvp_matches.h"
#include "server/players/player_records.h"
#include "server/players/player_store.h"
#include "server/service_fixture.h"

namespace {

constexpr int kFirstHero = 27;  // the heroes after the starters share their jobs and elements
constexpr int kFirstMyth = 54;
constexpr int kMasterCards = 57;

// The shipped content, whose team bonus and borrowed cards read the collection.
class DeckSeed : public ServiceTest {
 protected:
  DeckSeed() : ServiceTest(Paths::SourceDir() + "/content") {}

  // Every hero and myth card besides the starters, of all kinds of growth, and runes and equipment in the deck and out.
  void GrowCollection() {
    RunAsFunction([](CloudCall& call) {
      UserInfo& user = *call.user();
      const Ref<BattleSetting> deck = user.BattleSetting[0];
      for (int master = kFirstHero; master < kMasterCards; ++master) {
        const auto card = Clone(user.allCards[0]);
        card->ID = 100 + master;
        card->objectId = Format("card{0}", card->ID);
        card->MasterCardID = master;
        card->Level = 10 + master;
        card->Grade = master % 5;
        card->Plus = master % 3;
        card->IsTr = master % 4 == 0;
        card->TrLevel = master % 7;
        card->TrGrade = card->IsTr ? master % 5 : -1;
        card->UpdateBasicInfo();
        user.allCards.Add(card);
      }
      deck->MythCard = 100 + kFirstMyth;
      deck->CardTrSkillIdxList.Set(ToText(100 + kFirstHero), 1);  // a card out of the deck keeps its choice
      for (int i = 0; i < 3; ++i) {
        user.allRunes.Add(Util::RecordFrom<RuneInfo>(
            Dict{{"objectId", Format("rune{0}", i)}, {"MasterID", i}, {"Count", 2}, {"createdAt", user.createdAt}}));
        user.allEquipItems.Add(Util::RecordFrom<EquipmentInfo>(
            Dict{{"objectId", Format("gear{0}", i)}, {"MasterID", i}, {"Level", 3 + i}}));
      }
      deck->RuneSetting = {"rune1", "None", "rune2"};
      deck->EquippedItems[0] = "gear0";
      deck->EquippedItems[2] = "gear2";
    });
  }

  // The seed of a start, and the same seed with the whole collection in it.
  std::pair<Dict, Dict> StartSeeds(bool borrows) {
    Dict seed, whole;
    const Answer started = RunAsFunction([&](CloudCall& call) {
      BattlePlan plan{.mod = "Outpost", .modID = 0};
      plan.SetStages({{0}}, 1, 1);
      if (borrows) {
        const auto lent = Clone(call.user()->allCards[3]);
        lent->Level = 99;
        plan.seedFields.Set("AdditionalCards", List<Value>{PlayerRecords::ShortForm(*lent)});
      }
      StartBattle(call, plan);
      seed = call.reply["BattleSeed"].AsMap();
      Dict player = PlayerRecords::BattleProfile(*call.user());
      player.Set("LastBattleSeed", seed["userInfo"]["LastBattleSeed"]);  // the start has since kept its own
      whole = seed;
      whole.Set("userInfo", player);
    });
    EXPECT_EQ(started.error, "");
    return {seed, BackendProtocol::Read(BackendProtocol::Write(whole)).AsMap()};
  }
};

// The start's seed carries the deck alone, and the battle built from it is the battle of the whole collection: also
// after cards of the collection grew, went and came, and with a borrowed card that the best cards' levels cap. Without
// what the cards left out add, the battle would differ.
TEST_F(DeckSeed, BuildsTheBattleOfTheWholeCollection) {
  GrowCollection();
  for (int round = 0; round < 3; ++round) {
    if (round > 0) {
      RunAsFunction([round](CloudCall& call) {
        UserInfo& user = *call.user();
        user.allCards.Last()->Level += 20;
        user.allCards[30]->Plus += round;
        user.allCards.RemoveAt(40);
        const auto card = Clone(user.allCards[35]);
        card->ID = 300 + round;
        card->objectId = Format("card{0}", card->ID);
        user.allCards.Add(card);
      });
    }
    for (const bool borrows : {false, true}) {
      const auto [seed, whole] = StartSeeds(borrows);
      const Dict& player = seed["userInfo"].AsMap();
      // The deck's cards and its myth card, and with a borrowed card the best five of the rest.
      EXPECT_EQ(player["allCards"].AsList().Count(), DECK_SLOT_COUNT + 1 + (borrows ? 5 : 0)) << round;
      EXPECT_EQ(player["allRunes"].AsList().Count(), 2) << round;
      const List<std::string> worn = BootedUser()->BattleSetting[0]->EquippedItems;
      EXPECT_EQ(player["allEquipItems"].AsList().Count(),
                worn.Count([](const std::string& id) { return !id.empty(); }));

      const Ref<BattleSnapShot> fromDeck = MakeStandardEngine(seed)->battleOrigin;
      EXPECT_EQ(MakeStandardEngine(whole)->battleOrigin->FirstDifference(fromDeck), "") << round << borrows;
      Dict bare = seed;
      bare["userInfo"].AsMap().Set("LeftOutTeamMates", List<Value>());
      EXPECT_NE(MakeStandardEngine(bare)->battleOrigin->FirstDifference(fromDeck), "") << round << borrows;
    }
  }
}

// Where checks are off, as players run the server, the totals of the cards left out follow the saves that look only at
// the named cards: each seed is the one made afresh from the whole collection, for a deck that chooses a transcendence
// skill out of it and for a mode that bans a kind of card, also once a card changed its kind and the cards moved.
TEST_F(DeckSeed, TheCardsLeftOutFollowTheSavesOfNamedChanges) {
  GrowCollection();
  const bool checked = StoredPlayer::ChecksUnnamed();
  const ScopeExit restore([checked] { StoredPlayer::CheckUnnamed(checked); });
  StoredPlayer::CheckUnnamed(false);
  const auto change = [](int round) {
    return [round](CloudCall& call) {
      call.StoredIfOwn(call.user())->NamesChangesOf("allCards");
      UserInfo& user = *call.user();
      const Ref<CardInfo> grown = user.allCards[30], turned = user.allCards[33 + round];
      grown->Level += 5;
      grown->Plus += 1;
      turned->MasterCardID = kFirstHero + (turned->MasterCardID + 7 - kFirstHero) % (kFirstMyth - kFirstHero);
      for (const Ref<CardInfo>& card : {grown, turned}) call.ChangedInPlace(*card);
      if (round == 2) std::swap(user.allCards[40], user.allCards[41]);
      user.BattleSetting[0]->CardTrSkillIdxList.Set(ToText(100 + kFirstHero + round), round % 2);
    };
  };
  std::string before;
  for (int round = 0; round < 4; ++round) {
    if (round > 0) ASSERT_EQ(RunAsFunction(change(round)).status, 200);
    RunAsFunction([&](CloudCall& call) {
      const Ref<StoredPlayer> stored = call.StoredIfOwn(call.user());
      const UserInfo& user = *call.user();
      for (const List<int>& banned : {List<int>(), List<int>{user.allCards[31]->MasterCardID, kFirstHero + 2}}) {
        const DeckSeedRules rules{.bannedCards = banned};
        const Dict kept = stored->deckPlayer.Of(user, *user.BattleSetting[0], rules, stored->SavedDigests("allCards"));
        // As text: the values of lists and maps compare by identity.
        EXPECT_EQ(ToJson(kept), ToJson(DeckPlayer().Of(user, *user.BattleSetting[0], rules)))
            << round << banned.Count();
        if (banned.Empty()) {
          const std::string leftOut = ToJson(kept["LeftOutTeamMates"]);
          EXPECT_NE(leftOut, before) << round;  // each round's changes reach the totals
          before = leftOut;
        }
      }
    });
  }
}

// The deck's cost is worked out on its own cards: a start over it is refused in a grown collection as in a new
// player's, a start within it is not, and the check leaves the whole collection to the player.
TEST_F(DeckSeed, ADeckIsCostedOnItsOwnCardsWhateverTheCollection) {
  const auto start = [](CloudCall& call) {
    BattlePlan plan{.mod = "Outpost", .modID = 0};
    plan.SetStages({{0}}, 1, 1);
    StartBattle(call, plan);
  };
  for (const bool grown : {false, true}) {
    if (grown) GrowCollection();
    const int owned = BootedUser()->allCards.Count();
    const Ref<MasterUserLevel> row = MasterTable::Instance().MasterUserLevel.Find(
        [&](const Ref<MasterUserLevel>& level) { return level->Level == BootedUser()->Level; });
    const int allowance = row->TotalCost;
    for (const auto& [totalCost, refused] : {std::pair{allowance, false}, std::pair{1, true}}) {
      row->TotalCost = totalCost;
      int ownedAfterCheck = 0;
      const Answer started = RunAsFunction([&](CloudCall& call) {
        const ScopeExit count([&] { ownedAfterCheck = call.user()->allCards.Count(); });
        start(call);
      });
      EXPECT_EQ(started.error, refused ? "WARNING_COST_EXCEEDED" : "") << grown << totalCost;
      EXPECT_EQ(ownedAfterCheck, owned) << grown << totalCost;
    }
    row->TotalCost = allowance;
  }
}

// A duel's seed carries the duels' own rule on the team bonus, which their pages count by: its engine deals the deck as
// the page counts it, and the seed's totals (the loading screen's) agree, in a collection whose heroes share their jobs
// and elements, where the bonus is there to count.
TEST_F(DeckSeed, ADuelDealsTheDeckAsTheDuelsPagesCountIt) {
  GrowCollection();
  RunAsFunction([](CloudCall& call) {
    const Ref<BattleSetting> deck = call.user()->BattleSetting[0];
    deck->RuneSetting = {"None", "None", "None"};
    deck->EquippedItems = List<std::string>::Filled(deck->EquippedItems.Count());
    deck->MythCard = -1;
  });
  RunAsFunction([](CloudCall& call) {
    const bool duelsBonus = MasterTable::Const()->PvpUseTeamBonus;
    const Dict seed = PvPMatches::MakeSeed(call, 0);
    EXPECT_EQ(seed.GetOr("UseTeamBonus").To<bool>(), duelsBonus);
    const Ref<GameMaster> engine = MakeStandardEngine(seed);
    const int dealt = ToInt32(engine->battleOrigin->User->cardinfos.Sum(&CardInfoInBattle::AtkOrigin));
    const auto counted = [&](bool teamBonus) {
      const Ref<UserInfo> user = Clone(call.user());
      const Ref<BattleSetting> preset = user->BattleSetting[0];
      for (const Ref<CardInfo>& card : user->allCards) {
        card->ResetStat();
        card->SetReviseType(CardInfo::StatReviseType::Normal);
        card->UpdateBasicInfo(preset->GetCardTrSkillIdx(card->ID));
      }
      preset->CalcTotalUserStat(user, {.useTeamBonus = teamBonus});
      return preset->totalUserStat->atk;
    };
    EXPECT_NE(counted(true), counted(false)) << "the collection gives the deck a team bonus";
    EXPECT_EQ(dealt, counted(duelsBonus));
    // As the loading screen shows the seed: its cards at even growth, counted by the seed's own flag.
    const auto seedTotal = [&](bool teamBonus) {
      const Ref<BattleSeed> copy = Util::RecordFrom<BattleSeed>(seed);
      copy->UseTeamBonus = teamBonus;
      for (const Ref<CardInfo>& card : copy->userInfo->allCards) {
        card->SetReviseType(CardInfo::StatReviseType::Normal);
        card->Clear();
        card->UpdateBasicInfo(copy->battleSetting->GetCardTrSkillIdx(card->ID), false);
      }
      copy->battleSetting->CalcTotalUserStat(copy);
      return copy->battleSetting->totalUserStat->atk;
    };
    EXPECT_EQ(seedTotal(duelsBonus), dealt) << "the loading screen's count";
    EXPECT_NE(seedTotal(true), seedTotal(false));
  });
}

Ref<GameMaster> OwnEngine(const Dict& seed) { return MakeStandardEngine(seed); }

// A battle that evens out the growth of every card, or a mode's engine that does not say it reads the deck alone, gets
// the whole collection.
TEST_F(DeckSeed, ModesThatReadMoreGetTheWholeCollection) {
  GrowCollection();
  const int owned = BootedUser()->allCards.Count();
  const struct {
    const char* field;
    EngineMaker engine;
    bool readsDeckOnly;
    bool whole;
  } cases[] = {{"UseStandardStat", MakeStandardEngine, false, true},
               {"UseReviseStat", OwnEngine, true, true},
               {"", OwnEngine, false, true},
               {"", OwnEngine, true, false}};
  for (const auto& [field, engine, readsDeckOnly, whole] : cases) {
    RunAsFunction([&](CloudCall& call) {
      BattlePlan plan{.mod = "Outpost", .modID = 0, .makeEngine = engine, .readsDeckOnly = readsDeckOnly};
      plan.SetStages({{0}}, 1, 1);
      if (*field) plan.seedFields.Set(field, false);
      StartBattle(call, plan);
      const Dict& player = call.reply["BattleSeed"]["userInfo"].AsMap();
      EXPECT_EQ(player["allCards"].AsList().Count() == owned, whole) << field << readsDeckOnly;
      EXPECT_EQ(player.Contains("LeftOutTeamMates"), !whole) << field << readsDeckOnly;
    });
  }
}

}  // namespace

// The lab's page counts the deck at the standard growth that the lab's battle gives every card of the collection, the
// team mates left out of the deck too: in a grown collection whose heroes share the starters' jobs and elements, the
// heart on the page is the health that the battle starts with.
TEST_F(DeckSeed, TheLabsPageCountsTheTeamBonusAtTheGrowthItsBattleGivesTheCollection) {
  GrowCollection();
  int page = 0, withoutTeamBonus = 0;
  RunAsFunction([&](CloudCall& call) {
    // As the lab's page lends its copy of the player's cards the standard growth.
    const Ref<UserInfo> user = Clone(call.user());
    const Ref<BattleSetting> deck = user->BattleSetting[0];
    for (const Ref<CardInfo>& card : user->allCards) {
      card->ResetStat();
      card->SetReviseType(CardInfo::StatReviseType::Standard);
      card->UpdateBasicInfo(deck->GetCardTrSkillIdx(card->ID));
    }
    deck->CalcTotalUserStat(user);
    page = deck->totalUserStat->hth;
    deck->CalcTotalUserStat(user, {.useTeamBonus = false});
    withoutTeamBonus = deck->totalUserStat->hth;
  });
  const Answer started =
      Call("MastersLabStart", {{"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}});
  ASSERT_EQ(started.status, 200) << started.error;
  const auto seed = Util::RecordFrom<BattleSeed>(started.result["BattleSeed"].AsMap());
  EXPECT_EQ(page, GameMaster::GenerateBattleStatus(seed)->User->maxHP) << "the page's heart against the battle's bar";
  EXPECT_NE(page, withoutTeamBonus) << "the collection gives the deck a team bonus";
}
