#include "battle/engine/battle_bots.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/stage_info.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "features/modes/story/story_menu.h"
#include "platform/scene/clock.h"
#include "platform/widgets/widget.h"
#include "ui/framework/boxes/noti_popup_view.h"

namespace {

Ref<InGamePopupBox> StoryPage(const Ref<BattleSnapShot>& dealt, const std::string& key) {
  const auto page = New<IGPB_Story>();
  page->ID = dealt->GetNextID();
  page->data = New<StoryPopupData>();
  page->data->Story = key;
  return page;
}

// The first campaign battle told as a tale: a page before it and one after its last stage, and monsters that fall to
// the first blow, so that the last page comes soon.
class StoryPagesTest : public GameViewTest {
 protected:
  StoryPagesTest()
      : GameViewTest(7, 5, [](const Ref<BattleSnapShot>& dealt) {
          dealt->DungeonInfo->StartPopupBox.Add(StoryPage(dealt, "STORY_TALE_DARK_LAMP_START"));
          dealt->DungeonInfo->Stages.Last()->EndPopupBox.Add(StoryPage(dealt, "STORY_TALE_BEACON_END"));
          for (const Ref<StageInfo>& stage : dealt->DungeonInfo->Stages) {
            for (const Ref<MonsterInfo>& monster : stage->Monsters) monster->CurrentHP = 1;
          }
        }) {}

  // The view of the page that the engine waits on.
  Handle<StoryDescPopup> OpenPage() {
    const Ref<InGamePopupBox> box = master->battleStatus->currentPopupBox;
    if (!box || !box.Is<IGPB_Story>()) return nullptr;
    const Handle<InGamePopupView> shown = view->childPopups.GetOr(box->ID);
    return shown ? shown->GetNode()->Get<StoryDescPopup>() : nullptr;
  }

  float Cover(const Handle<StoryDescPopup>& page) { return page->blocker->Get<Widget>()->GetAlpha(); }
  void Frames(int count) {
    for (int frame = 0; frame < count; ++frame) engine->StepFor(FrameClock::kFixedStep);
  }
};

TEST_F(StoryPagesTest, APageClosesAtOnceWhileTheBattleRunsAndFadesOutAfterItsEnd) {
  // The page before the battle: the battle goes on at the tap, so the page goes with it.
  const Handle<StoryDescPopup> before = OpenPage();
  ASSERT_TRUE(before) << "the battle opens on its first page";
  EXPECT_NEAR(Cover(before), before->blocker->alpha, 0.01f) << "the cover has faded in";
  Shot("story-page");
  before->OnClose();
  Frames(1);
  EXPECT_FALSE(before) << "closed and gone while the battle runs";
  ASSERT_TRUE(PlayOut());

  for (int turn = 0; turn < 60 && !OpenPage() && !master->battleStatus->IsOver; ++turn) {
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    ASSERT_TRUE(move);
    Act(move->Action, move->Param1, move->Param2);
  }
  const Handle<StoryDescPopup> after = OpenPage();
  ASSERT_TRUE(after) << "the last stage ends on its page";

  // The page after it: its answer ends the battle, and the page stays while its cover fades.
  after->OnClose();
  const int actions = master->battleStatus->userActions.Count();
  Frames(2);
  ASSERT_TRUE(master->battleStatus->IsOver);
  EXPECT_FALSE(view->childPopups.Values().Contains(after)) << "the battle screen has let it go and plays on";
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->IsOpen());
  const float fading = Cover(after);
  EXPECT_LT(fading, after->blocker->alpha);
  EXPECT_GT(fading, 0);
  after->OnClose();
  EXPECT_EQ(master->battleStatus->userActions.Count(), actions) << "a tap on a fading page says nothing";

  Frames(static_cast<int>(after->blocker->time / FrameClock::kFixedStep) + 2);
  EXPECT_FALSE(after) << "closed and gone once the cover has faded";
  EXPECT_TRUE(PlayOut());
}

}  // namespace
