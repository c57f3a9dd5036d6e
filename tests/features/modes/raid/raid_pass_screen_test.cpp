#include "core/server_clock.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_table.h"
#include "data/player/pass_records.h"
#include "data/player/user_info.h"
#include "features/modes/raid/raid_pass.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// The long night's pass: boss 800's reward 6 pays again every 50 points past its 100, here only for an upgraded
// pass, which this player has not bought.
class RaidPassScreen : public ScreenTest {
 protected:
  RaidPassScreen() {
    MasterTable& tables = MasterTable::Instance();
    tables.MasterRaidPass[0]->EndDate.date = Util::GetServerTime().AddDays(7);
    repeating = tables.MasterRaidPassReward.Find([](const auto& row) { return row && row->ID == 6; });
    repeating->IsPaidReward = true;
    user->CurRaidPassInfo = New<RaidPassInfo>();
    user->CurRaidPassInfo->MasterPassID = 0;
  }

  Handle<RaidPassRewardSlot> SlotOf(const Handle<RaidPassMenu>& menu, int rewardID) {
    for (const Handle<UIListItem_RaidPassReward>& row : menu->rows) {
      for (const Handle<RaidPassRewardSlot>& slot : row->rewards) {
        if (slot->passReward && slot->passReward->ID == rewardID && slot->IsActiveInScene()) return slot;
      }
    }
    return {};
  }

  Ref<MasterRaidPassReward> repeating;
};

// A repeating reward offers its claim exactly while rounds of points past its score are due, locked or not: the lock
// shows beside it, and the server decides. At its score itself the claim is the claim-all's.
TEST_F(RaidPassScreen, ARepeatingRewardOffersItsClaimWhileRoundsAreDueEvenUnderItsLock) {
  for (const auto& [points, claim] : {std::pair{100, false}, {199, true}, {200, true}}) {
    user->CurRaidPassInfo->PassPoints = Dict{{"800", points}};
    const Handle<RaidPassMenu> menu = Open<RaidPassMenu>("RaidPassPopup", [this](auto pass) { pass->Init(user); });
    const Handle<RaidPassRewardSlot> slot = SlotOf(menu, repeating->ID);
    ASSERT_TRUE(slot) << points;
    EXPECT_TRUE(slot->lockMark->IsActive()) << points;
    EXPECT_EQ(slot->claimBtn->IsActive(), claim) << points;
    if (claim) {
      const Handle<Node> root = menu->GetNode();
      const Rect lock = slot->lockMark->Get<Widget>()->BoundsIn(root);
      EXPECT_FALSE(lock.Overlaps(slot->claimBtn->GetNode()->Get<Widget>()->BoundsIn(root)))
          << "the lock over the claim, " << points;
      EXPECT_TRUE(slot->GetNode()->Get<Widget>()->BoundsIn(root).Grown(1, 1).Contains(lock.Center())) << points;
      Shot(Format("raid-pass-locked-claim-{0}", points));
    }
    EXPECT_EQ(slot->overStep->IsActive(), claim) << points;
    if (claim) EXPECT_EQ(slot->overStepNum->GetText(), points == 200 ? "3" : "2");
    menu->Close();
    Settle();
  }
}

}  // namespace
