#include "features/meta/events/dungeon_event_result.h"

#include "battle/engine/battle_bots.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/results/three_card_picker.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"

namespace {

// The fair's first dungeon as the local server starts it, on the battle screen.
class DungeonEventResultTest : public GameViewTest {
 protected:
  DungeonEventResultTest()
      : GameViewTest([this] {
          Connect();
          const Dict params{{"DungeonID", MasterTable::Instance().MasterDungeonEvent[0]->Dungeons[0]},
                            {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                            {"BattleSettingIndex", 0}};
          std::optional<Dict> seed;
          user->CallCloudFunction("DungeonEventDungeonStart", params, [&](const CloudResult& result) {
            if (result.failed) throw Error("DungeonEventDungeonStart: " + result.error);
            seed = result.reply.GetOr("BattleSeed").AsMap();
          });
          WaitFor([&] { return seed.has_value(); });
          return ModeBattle::MakeEngine(*seed);
        }) {}
};

// Without places chosen for the pick, the picker deals no cards and offers no claim of its own: the win's free empty
// claim goes out by itself after the pause, or the win would never be reported and the screen would have no way on.
TEST_F(DungeonEventResultTest, AWinWithNoCardsToPickIsClaimedByItselfAndLeadsOn) {
  for (int moves = 0; moves < 200 && !master->battleStatus->IsOver; ++moves) {
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    Act(move->Action, move->Param1, move->Param2);
  }
  ASSERT_TRUE(master->battleStatus->Clear) << "a newcomer wins the fair's first dungeon";
  user->PreDefinedThreeCards.Clear();
  WaitFor([&] {
    if (const auto popup = Top<RewardPopUp>()) popup->Close();
    const Handle<DungeonEventDungeonResult> result = Top<DungeonEventDungeonResult>();
    return result && result->btnRetry->IsActive();
  });
  const Handle<DungeonEventDungeonResult> result = Top<DungeonEventDungeonResult>();
  EXPECT_FALSE(result->threeCardPicker->claimBtn->IsActive()) << "no cards, no claim of the picker's";
  EXPECT_FALSE(result->btnClaim->IsActive());
  EXPECT_TRUE(MasterTable::Instance().MasterDungeonEvent[0]->GetEventInfo(user)->ClearHistory.Contains(
      master->battleOrigin->GetIntModID()))
      << "the server took the win";
}

}  // namespace
