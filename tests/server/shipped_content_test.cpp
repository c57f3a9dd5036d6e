#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "data/master/master_outpost.h"
#include "server/calls/battle_road.h"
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

}  // namespace
