// The shipped data, played by the real rules.

#include "app/startup/application.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/monster_skill.h"
#include "data/master/master_rank.h"
#include "data/master/master_records.h"
#include "data/master/master_source.h"
#include "data/master/master_table.h"
#include "data/master/mine_rules.h"
#include "data/player/user_info.h"
#include "dev/campaign_trial.h"
#include "server/calls/wallet.h"
#include "testing.h"

namespace {

// Every test starts with the built-in texts and the shipped tables loaded and leaves the tables
// reset. The rows live in the one MasterTable instance, so whatever a test does to a row is shared
// by all that read it until the destructor runs.
class StarterGame : public testing::Test {
 protected:
  StarterGame() {
    LoadBuiltInTexts();
    MasterSource::Load().InstallInto(tables);
  }
  ~StarterGame() override { tables.Reset(); }

  // Puts a hero into the deck, with all skills learnt.
  static Ref<CardInfo> Recruit(UserInfo& player, int masterCardID) {
    const Ref<CardInfo> card = AddCard(player, masterCardID);
    card->SkillLevel1 = card->SkillLevel2 = card->SkillLevel3 = 1;
    // A reference into the player's first battle setting, so the assignment below changes the deck
    // itself. The player must already have one setting.
    BattleSetting& deck = *player.BattleSetting.First();
    // The deck has one place for each pair of attribute and job, laid out attribute by attribute:
    // atb 1 with job 2 is place JOB_COUNT + 2. A second hero of the same pair takes the place of
    // the first, and a hero of MYTH_TIER goes to MythCard instead.
    const int slot = static_cast<int>(card->atb) * JOB_COUNT + static_cast<int>(card->job);
    (card->tier() == MYTH_TIER ? deck.MythCard : deck.CardList[slot]) = card->ID;
    return card;
  }

  // Joins the skills named in the monster's own row with those of each group of its pattern. A
  // monster without a pattern returns early, so no pattern is read for it. A skill in two groups
  // is listed twice, which does no harm to callers that check one after another.
  static List<Ref<MonsterSkill>> SkillObjectsOf(const MasterMonster& monster) {
    List<Ref<MonsterSkill>> skills = monster.Skills.Select(MonsterSkill::Read);
    if (monster.Pattern.IsNone()) return skills;
    const auto pattern = MonsterPattern::Read(monster.Pattern);
    for (const auto& group : pattern->SkillGroups) skills.AddRange(group->Skills);
    return skills;
  }

  // A brace left in a text is a placeholder that was not filled, such as {0}, and an underscore
  // hints at a key shown in place of its text. An empty text fails as well.
  static void ExpectReadable(const std::string& text) {
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("{}_"), text.npos) << text;
  }

  // Its initializer runs before the constructor's body, so the body can already install into it.
  MasterTable& tables = MasterTable::Instance();
};

TEST_F(StarterGame, GoodPlayCarriesTheStartingDeckThroughAndBlindPlayDoesNot) {
  constexpr int kPlayers = 6;
  const List<DungeonResults> good = TryCampaign(BestCombinationBot, kPlayers);
  // The 6 here counts dungeons, not players: at most one loss over the first six dungeons
  // together. The next check wants some loss in the whole campaign, so that it is no walkover.
  EXPECT_LE(good.Take(6).Sum(&DungeonResults::losses), 1);
  EXPECT_GT(good.Sum(&DungeonResults::losses), 0);
  EXPECT_GE(good.Last().wins, kPlayers - 1);
  for (const DungeonResults& results : good) {
    // The cast keeps the fraction: 33 turns for 2 wins are 16.5 and too many. A dungeon without a
    // win divides by zero in floating point, which gives no number within 4 to 16 and so fails
    // here too.
    EXPECT_THAT(static_cast<double>(results.turns) / results.wins, testing::AllOf(testing::Ge(4), testing::Le(16)))
        << results.dungeon->GetName();
  }
  EXPECT_EQ(TryCampaign(BlindBot, kPlayers).Last().wins, 0);
}

TEST_F(StarterGame, ANewPlayerIsReadyForTwoChapters) {
  const auto player = MakeNewPlayer();
  // Outposts 0 and 1 are the two chapters, and the starting stamina must pay for one run of each
  // of their dungeons.
  const auto twoChapters = tables.MasterOutpostDungeon.Where([](const auto& row) { return row->OutpostID < 2; });
  EXPECT_GE(player->Stamina, twoChapters.Sum(&MasterOutpostDungeon::Stamina));
  EXPECT_EQ(player->GetRemainMasteryPoint(0), 0);

  const auto side = StartDungeon(player, *tables.MasterOutpostDungeon[0], 1)->User();
  EXPECT_LE(side->CurCost, side->TotalCost);
  EXPECT_TRUE(side->EquipInfos[0] && side->EquipInfos[1]);
}

TEST_F(StarterGame, LookingForAMoveLeavesTheBattleAlone) {
  const auto engine = StartDungeon(MakeNewPlayer(), *tables.MasterOutpostDungeon[0], 1);
  // The bot is handed the live battle, not a copy made here. Equal digests before and after show
  // that trying out moves left no trace in it, and the move it returns is dropped on purpose.
  const uint64_t before = engine->battleStatus->Digest();
  BestCombinationBot(*engine->battleStatus);
  EXPECT_EQ(engine->battleStatus->Digest(), before);
}

// A skill whose words are all known can still have a timing or a target under which it never acts.
TEST_F(StarterGame, EveryBattleSkillActsAndReadsWell) {
  const auto dungeon = tables.MasterOutpostDungeon.Last();
  for (const auto& hero : tables.MasterCard) {
    if (!hero->isEnabled) continue;  // a place of the table that no hero takes, or a figure of the house's
    // A new player for each hero, so that no hero recruited earlier is left in the deck.
    const auto player = MakeNewPlayer();
    const int ownedID = Recruit(*player, hero->ID)->ID;
    for (const auto& row : hero->GetSkills()) {
      SCOPED_TRACE(hero->Name + " " + row->Name);
      const auto engine = StartDungeon(player, *dungeon, 1);
      const auto state = engine->battleStatus;
      // In battle a card has an ID of its own; CardInfoID leads back to the card that the player
      // owns.
      const auto card = state->User->cardinfos.Find([&](const auto& one) { return one->CardInfoID == ownedID; });
      ExpectReadable(row->GetDesc(1));
      ExpectReadable(engine->GetDummySkill(card->ID, row->ID)->GetDesc(state));
      // The texts of all skills have been checked by now. Those that wait for a condition, have no
      // timing or act before the battle starts are not put to the attack below.
      if (row->ActivateCondition != "None" || row->ActivateTiming == "None") continue;
      if (row->ActivateTiming == "BeforeBattleStart") continue;

      // The hero is taken from where it lies before it is put on the field, so that it is not in
      // two places at once.
      engine->RemoveCard(card->ID);
      state->field[0] = card->ID;
      engine->Action(New<UserAction>("OnMyTurn"));  // refills the place that it left
      // ASSERT leaves the whole test, so after a refused attack no further hero is tried.
      ASSERT_TRUE(engine->Action(New<UserAction>("Attack", 0)));
      EXPECT_TRUE(engine->GetActivatedSkills().Contains(row->ID));
    }
  }
}

TEST_F(StarterGame, EveryMonsterSkillFiresSomewhereInTheCampaignTheRankEventOrTheMines) {
  List<std::string> fired;
  List<Ref<GameMaster>> battles;
  for (const auto& dungeon : tables.MasterOutpostDungeon) battles.Add(StartDungeon(MakeNewPlayer(), *dungeon, 1));
  battles.Add(StartRankBattle(MakeNewPlayer(), *tables.MasterRank.First(), 1));
  for (const auto& mine : tables.MasterMine) battles.Add(StartMineBattle(MakeNewPlayer(), *mine, 1));
  for (const auto& engine : battles) {
    // Set after the start, so that blind play lives long enough for the monsters to use their
    // skills. Who wins is not checked.
    engine->User()->currentHP = engine->User()->maxHP = 1'000'000;
    PlayOut(*engine, BlindBot);
    for (const auto& stage : engine->battleStatus->DungeonInfo->Stages) {
      for (const auto& monster : stage->Monsters) {
        // The first history holds IDs of table rows, the second holds skill objects. Both are
        // turned into names, the one thing they can be compared by below.
        for (const int id : monster->SkillActivateHistory) fired.Add(tables.MasterMonsterSkill[id]->Name);
        for (const auto& skill : monster->MonsterSkillActivateHistory) fired.Add(skill->Name);
      }
    }
  }
  for (const auto& row : tables.MasterMonsterSkill) {
    // Rows whose Condition is "None" need not fire from the table. The skills that a monster
    // carries have no such exemption in the loop after this one.
    EXPECT_TRUE(row->Condition == "None" || fired.Contains(row->Name)) << row->Name;
  }
  for (const auto& monster : tables.MasterMonster) {
    for (const auto& skill : SkillObjectsOf(*monster)) EXPECT_TRUE(fired.Contains(skill->Name)) << skill->Name;
  }
}

// The colossus outlasts every deck, and the score is the damage of ten turns. A new player who plays well lives to
// see them out and scores more than one who attacks with whatever comes; one who does nothing falls.
TEST_F(StarterGame, TheRankEventRewardsGoodPlayWithAHigherScore) {
  const Ref<MasterRank> event = tables.MasterRank.First();
  for (int seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    // The three battles share a seed, so that the bots differ and not the luck.
    const auto good = StartRankBattle(MakeNewPlayer(), *event, seed);
    const auto blind = StartRankBattle(MakeNewPlayer(), *event, seed);
    const auto idle = StartRankBattle(MakeNewPlayer(), *event, seed);
    PlayOut(*good, BestCombinationBot);
    PlayOut(*blind, BlindBot);
    PlayOut(*idle, DiscardBot);
    EXPECT_TRUE(good->IsUserAlive());
    EXPECT_EQ(good->battleStatus->turn, event->TurnLimit);
    // Better by more than a tenth: against a blind score of 1,000 good play needs over 1,100.
    EXPECT_GT(good->battleStatus->Score, blind->battleStatus->Score * 1.1);
    EXPECT_GT(blind->battleStatus->Score, 0);
    EXPECT_FALSE(idle->IsUserAlive());
    EXPECT_EQ(idle->battleStatus->Score, 0);
  }
}

// In the mines a new player who plays well breaks a layer or more before the gas wins, yet never the whole stone, and
// no fewer than one who attacks with whatever comes; one who does nothing falls with nothing taken.
TEST_F(StarterGame, AMineGivesGoodPlaySomeLayersAndLeavesTheRestForContinues) {
  constexpr int kSeeds = 6;
  for (const auto& mine : tables.MasterMine) {
    SCOPED_TRACE(mine->GetName());
    const int layers = MineRules::Layers(mine->ID).Count();
    const auto layersBroken = [&](Bot bot, int seed) {
      const auto engine = StartMineBattle(MakeNewPlayer(), *mine, seed);
      // The cap of 400 moves stops a battle that would never end. Leaving the loop by the cap, or
      // by a battle that is over with the player alive, fails the next check.
      for (int move = 0; move < 400 && engine->IsUserAlive() && !engine->battleStatus->IsOver; ++move) {
        engine->Action(bot(*engine->battleStatus));
      }
      EXPECT_FALSE(engine->IsUserAlive()) << "the gas wins in the end";
      const int broken = engine->battleStatus->takenItems.Count();
      EXPECT_LT(broken, layers) << "the last layers are for those who continue";
      return broken;
    };
    int good = 0;
    int blind = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      good += layersBroken(BestCombinationBot, seed);
      blind += layersBroken(BlindBot, seed);
      EXPECT_EQ(layersBroken(DiscardBot, seed), 0);
    }
    // This is a sum over the six seeds: one seed may break no layer if another breaks two.
    EXPECT_GE(good, kSeeds);
    EXPECT_GE(good, blind);
  }
}

TEST_F(StarterGame, MonstersAndItemsDescribeThemselves) {
  for (const auto& monster : tables.MasterMonster) {
    // A monster without skills is passed over, as an empty description would count as unreadable.
    if (!monster->Skill.Empty()) ExpectReadable(monster->GetAllSkillDesc());
    for (const auto& skill : SkillObjectsOf(*monster)) ExpectReadable(skill->GetDesc());
  }
  for (const auto& row : tables.MasterRune) ExpectReadable(row->GetTooltip());
  for (const auto& row : tables.MasterRuneCombination) ExpectReadable(row->GetTooltip());
  for (const auto& row : tables.MasterEquipment) ExpectReadable(row->GetTooltip());
  for (const auto& row : tables.MasterMastery) ExpectReadable(row->GetName() + row->GetDesc());
  for (const auto& row : tables.MasterOutpostBuff) ExpectReadable(row->GetDesc());
  for (const auto& row : tables.MasterAttendance) ExpectReadable(row->Reward->GetName());
}

TEST_F(StarterGame, VeteransWinEveryDungeonOnTheHardLevels) {
  // One player serves all the battles below. Enabled heroes are recruited in table order, so the
  // last of each attribute and job is the one that fights.
  const auto player = MakeNewPlayer();
  player->Level = MasterTable::Const()->MaxUserLevel;
  for (const auto& hero : tables.MasterCard) {
    if (hero->isEnabled) Recruit(*player, hero->ID)->SetLevel(hero->GetMaxLv(0));
  }
  for (const auto& hard : tables.MasterHardOutpost) {
    for (const auto& dungeon : tables.MasterOutpostDungeon) {
      EXPECT_TRUE(PlayOut(*StartDungeon(player, *dungeon, 1, hard->HardLevel), BestCombinationBot)) << dungeon->Name;
    }
  }
}

}  // namespace
