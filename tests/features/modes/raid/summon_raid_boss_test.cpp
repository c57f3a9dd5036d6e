/*
 * Opens the boss-summoning screen on the fixture's player and checks what it derives from the
 * clear history and the raid master rows: the centred boss, the chosen level, the lock and the
 * rewards. Both inputs are set before the screen opens, since opening picks the boss and level; a
 * later change to a row shows after UpdateInfo. The engine is then stepped so the carousels come
 * to rest before anything is measured. A re-summon takes boss, level and health from an existing
 * raid instead.
 */
#include "features/modes/raid/summon_raid_boss.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "data/player/raid_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "platform/widgets/label.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

// The season's three bosses: Gorm (fire), Umbra (water) and Gnarlroot (earth), on five levels.
class SummonRaidBossScreen : public ScreenTest {
 protected:
  Handle<SummonRaidBoss> OpenSummon() {
    const Handle<SummonRaidBoss> screen =
        Open<SummonRaidBoss>("SummonRaidBoss", [this](auto summon) { summon->Open(user); });
    engine->StepFor(2);  // the carousels spring to their targets
    return screen;
  }
  // Flattens a reward list into one "type:value:extra" string per reward, joined by spaces, so a
  // single comparison covers kinds, amounts and order: 2000 gold with an extra of -1 reads
  // "Gold:2000:-1".
  static std::string Kinds(const List<Ref<GeneralReward>>& rewards) {
    return Text::Join(rewards.Select([](const auto& reward) {
      return Format("{0}:{1}:{2}", reward->RewardType, reward->RewardValue, reward->Extra);
    }),
                      " ");
  }
};

TEST_F(SummonRaidBossScreen, TheCentredBossIsChosenAtFullSizeAndItsNeighboursShrink) {
  const Handle<SummonRaidBoss> screen = OpenSummon();
  ASSERT_EQ(screen->elts.Count(), 3);
  const Handle<RaidBossElt> middle = screen->elts[1];  // with no level to open anywhere, the middle one
  EXPECT_EQ(screen->curBossElt, middle);
  EXPECT_FLOAT_EQ(middle->GetNode()->LocalScale().x, 1);
  // Indices 0 and 2 flank the centred 1. The bounds leave the exact side scale free between 0.5
  // and 0.9, so the carousel's falloff can be tuned without touching the test.
  for (const int side : {0, 2}) {
    const float scale = screen->elts[side]->GetNode()->LocalScale().x;
    EXPECT_LT(scale, 0.9f) << "a side boss stands back";
    EXPECT_GE(scale, 0.5f);
  }
  Shot("raid-summon-carousel");

  driver->Tap("SummonRaidBoss/bossCards");
  engine->StepFor(1);
  EXPECT_TRUE(Top<CardMenu>()) << "the heroes whose pieces the bosses drop";
}

// The level list shows the chosen level between its neighbours, each whole: none stands cut at the window's edge.
TEST_F(SummonRaidBossScreen, TheLevelListShowsWholeLevelsOnly) {
  for (const bool firstCleared : {false, true}) {
    SCOPED_TRACE(firstCleared);
    // The history decides where the list starts. With level 1 recorded as cleared the chosen level
    // becomes 2, which has a neighbour on both sides; with an empty history nothing is cleared
    // yet.
    user->RaidClearHistory = firstCleared ? Dict{{"801", List<Value>{1}}} : Dict{};
    const Handle<SummonRaidBoss> screen = OpenSummon();
    const Handle<Node> root = screen->GetNode();
    const Rect window = screen->scrollViewLevel->BoundsIn(root);
    int whole = 0;
    for (const Handle<RaidLevelElt>& level : screen->levelElts) {
      if (!level->IsActive()) continue;
      // Level and window are both measured in the root's space; bounds taken in different spaces
      // could not be intersected.
      const Rect at = level->GetNode()->Get<Widget>()->BoundsIn(root);
      const Rect seen = at.Intersection(window);
      // A level scrolled wholly out of the window is fine and is not counted; what must not happen
      // is a partial overlap.
      if (seen.IsEmpty()) continue;
      // The intersection is as tall as the level just when nothing is cut off vertically: a level
      // 60 high with 20 outside the window would give 40 and fail.
      EXPECT_EQ(seen.height, at.height) << "a level cut by the window's edge";
      ++whole;
    }
    // Without this count the loop would also pass on a list that shows no level at all.
    EXPECT_GE(whole, 2);
    if (firstCleared) Shot("raid-summon-levels");
    // Closed and settled so that the second pass opens a new screen that reads the changed
    // history.
    screen->Close();
    Settle();
  }
}

TEST_F(SummonRaidBossScreen, ALevelWhoseLevelBelowIsClearedIsLockedUntilItsOpeningRewardsShownAsIconsAreClaimed) {
  user->RaidClearHistory = Dict{{"801", List<Value>{1}}};
  const Handle<SummonRaidBoss> screen = OpenSummon();
  ASSERT_EQ(screen->curBossElt, screen->elts[1]) << "the boss with a level to open comes first";
  EXPECT_EQ(screen->curLevel, 2) << "the level after the highest cleared";
  EXPECT_TRUE(screen->lockRoot->IsActive());
  EXPECT_FALSE(screen->summonBtnRoot->IsActive());
  EXPECT_TRUE(screen->levelOpenRewardBtn->IsActive()) << "level 1 is cleared: its opening can be claimed";
  // Rows are indexed from zero, so level 2 is row 1.
  const Ref<MasterRaid> row = MasterTable::Instance().MasterRaid[1];
  const Ref<MasterMonster> umbra = screen->curBossElt->monsterInfo;
  // The card piece carries the boss's own DropCardPieceID as its extra, while the gem and the gold
  // have -1. These three rewards are also the three icons counted in the list below.
  EXPECT_EQ(Kinds(SummonRaidBoss::LevelOpenRewards(*row, *umbra)),
            Format("CardPiece:5:{0} WaterGem:5:-1 Gold:2000:-1", umbra->DropCardPieceID));
  EXPECT_EQ(screen->levelOpenRewardUIList->GetDataListCount(), 3);
  Shot("raid-summon-locked");

  EXPECT_FALSE(driver->IsVisible("SummonRaidBoss/summon"));
  // The button is hidden, so the method is called directly: SummonBoss has to refuse a locked
  // level itself, with a toast and without a call to the server.
  screen->SummonBoss();
  EXPECT_TRUE(offline->calls.Empty()) << "a locked level is not summoned";
  EXPECT_EQ(hub->heard.Last(), "RequireToastMsg SummonRaidBoss " + ClientUtil::GetLocalStr("TOAST_NOT_OPEN_BOSS"));
}

TEST_F(SummonRaidBossScreen, ALevelsTranscendencePiecesAndBossBuffsJoinTheRewardAndTheSkills) {
  const Ref<MasterRaid> row = MasterTable::Instance().MasterRaid[0];
  // Row 0 is level 1, the level chosen with nothing cleared. It is edited before the screen opens
  // so that the first display already includes the pieces and the buff.
  row->RewardTrPieceCount = {3, 1};
  row->BossBuffSkills = {ParseJson(R"({"Name": "MONSTER_SKILL_BATTLE_HARDENED",
      "Desc": "MONSTER_SKILL_BATTLE_HARDENED_DESC", "Cndt": {"Type": "MSC_MonsterEvent", "Event": "AfterAttack"},
      "Do": {"Type": "MSIncreaseAtk", "Ratio": 0.1, "Target": "Me"}})")};
  const Handle<SummonRaidBoss> screen = OpenSummon();
  const Ref<MasterMonster> boss = screen->curBossElt->monsterInfo;
  EXPECT_TRUE(screen->summonerRewardTrPieceRoot->IsActive());
  EXPECT_EQ(screen->summonerRewardTrPieceCnt->GetText(), "3") << "the summoner's share is the first";
  EXPECT_NE(screen->summonerRewardTooltip->TOOLTIP_STRING.find(
                Format("{0}x3\n", ClientUtil::GetLocalStr(Format("TrPiece_{0}", boss->DropCardPieceID)))),
            std::string::npos);
  EXPECT_TRUE(screen->skillCountExtra->IsActiveInScene());
  EXPECT_EQ(screen->skillCountExtra->GetText(), ClientUtil::GetLocalStr("MONSTER_SKILL_BATTLE_HARDENED"));
  Shot("raid-summon-buffs");

  // The screen stays open while its row changes, so UpdateInfo must also undo what it showed
  // before. A count of 0 hides the piece icon and drops its tooltip line, just as an empty buff
  // list turns the skill's name into "-".
  row->RewardTrPieceCount = {0};
  row->BossBuffSkills.Clear();
  screen->UpdateInfo();
  EXPECT_FALSE(screen->summonerRewardTrPieceRoot->IsActive());
  EXPECT_EQ(screen->summonerRewardTooltip->TOOLTIP_STRING.find("TrPiece"), std::string::npos);
  EXPECT_FALSE(screen->skillTooltipExtra->IsActive()) << "no buffs, nothing to list";
  EXPECT_EQ(screen->skillCountExtra->GetText(), "-");
  EXPECT_TRUE(screen->skillCountExtra->IsActiveInScene()) << "the \"-\" stays in sight";
}

TEST_F(SummonRaidBossScreen, ASummonAgainShowsTheRaidsOwnBossLevelAndRemainingHealth) {
  const Handle<SummonRaidBoss> screen = Open<SummonRaidBoss>("SummonRaidBoss", [this](auto summon) {
    // As the raid's page does it: the opening and the re-summon in one go, before the carousel has centred.
    summon->Open(user);
    auto raid = New<UserRaid>();
    // Boss 0 differs from the default centre, boss 1, so a centring left over from Open would be
    // noticed. It can be read here because Open has already filled elts.
    raid->MonsterID = summon->elts[0]->monsterInfo->ID;  // not the boss the opening would centre on
    raid->RaidLevel = 1;
    raid->MaxHP = 90000;
    raid->CurrentHP = 12345;
    summon->ShowReSummon(raid, nullptr);
  });
  // Gives a pending centring the time to move the choice; the checks after it prove that the
  // raid's boss and level hold once the carousel rests.
  engine->StepFor(2);
  EXPECT_EQ(screen->curBossElt, screen->elts[0]);
  EXPECT_EQ(screen->curLevel, 1);
  EXPECT_EQ(screen->hpText->GetText(), "12,345 / 90,000") << "the raid's remaining health, not a fresh boss's";
  EXPECT_FALSE(screen->summonBtn->IsActive());
  EXPECT_TRUE(screen->reSummonBtn->IsActive());
}

}  // namespace
