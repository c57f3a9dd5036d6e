/*
 * Tests how a battle in progress is saved, found again by its seed and cleared. A save has two
 * halves, a file under the cache's Battle folder and the "LastAction" preference, and it loads
 * only while they agree. The fixture supplies a dungeon battle that is already some moves in.
 */
#include "app/hub/game_manager.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "dev/bots.h"
#include "dev/campaign_trial.h"
#include "platform/device/preferences.h"
#include "ui/screen_fixture.h"

namespace {

class BattleProgressTest : public ScreenTest {
 protected:
  // The members below are initialised before this body runs, so the battle already exists. The
  // moves take it away from its origin, so that comparing digests can tell a resumed battle from a
  // fresh one.
  BattleProgressTest() {
    master->battleStatus->BattleSeedID = "seed1";
    for (int move = 0; move < 4; ++move) master->Action(BestCombinationBot(*master->battleStatus));
  }
  List<std::string> Files() { return File::ListFilesRecursive(AppFolders::Cache() + "/Battle"); }

  Ref<GameMaster> master = StartDungeon(user, *MasterTable::Instance().MasterOutpostDungeon[5], 7);
  Handle<GameManager> manager = GameManager::Instance();
};

TEST_F(BattleProgressTest, ASavedBattleResumesWhereItStoodUntilItIsCleared) {
  manager->SaveBattleProgress(*master);
  Preferences::Reload();  // as after a kill
  EXPECT_FALSE(manager->GetBattleLoadable(""));
  EXPECT_FALSE(manager->GetBattleLoadable("seed2"));

  const auto resumed = New<GameMaster>();
  resumed->battleOrigin = master->battleOrigin;
  resumed->battleStatus = Clone(master->battleOrigin);
  resumed->battleStatus->BattleSeedID = "seed1";
  EXPECT_FALSE(manager->LoadBattleProgress(*resumed, std::nullopt));
  ASSERT_TRUE(manager->LoadBattleProgress(*resumed, manager->GetBattleLoadable("seed1")));
  EXPECT_EQ(resumed->battleStatus->Digest(), master->battleStatus->Digest());

  // Saved anew, so that the clearing has something to remove whatever the load left behind.
  manager->SaveBattleProgress(*master);
  manager->ClearBattleProgress();
  EXPECT_FALSE(manager->GetBattleLoadable("seed1"));
  EXPECT_TRUE(Files().Empty());
}

TEST_F(BattleProgressTest, AnOutdatedOrDamagedFileIsNotLoadable) {
  manager->SaveBattleProgress(*master);
  const int hash = Preferences::GetInt("LastAction");
  Preferences::SetInt("LastAction", hash + 1);
  EXPECT_FALSE(manager->GetBattleLoadable("seed1"));
  // Put back first, so that the next refusal can come only from the damaged file.
  Preferences::SetInt("LastAction", hash);
  File::WriteAtomic(AppFolders::Cache() + "/Battle/" + Files()[0], "rubbish");
  EXPECT_FALSE(manager->GetBattleLoadable("seed1"));
  TakeErrors();
}

TEST_F(BattleProgressTest, NothingIsSavedForAnInformalBattleOrANameThatIsAPath) {
  master->InformalBattle = true;
  manager->SaveBattleProgress(*master);
  master->InformalBattle = false;
  // "a..b" has no separator and is refused all the same. The first count would also include an
  // error from the informal save above, so that one has to be skipped silently.
  for (const char* seed : {"../up", "a/b", "a\\b", "a..b"}) {
    master->battleStatus->BattleSeedID = seed;
    manager->SaveBattleProgress(*master);
    EXPECT_EQ(TakeErrors().Count(), 1) << seed;
  }
  EXPECT_FALSE(Preferences::HasKey("LastAction"));
  EXPECT_TRUE(Files().Empty());
}

}  // namespace
