#include "features/modes/arena/arena_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/stage_info.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/view/results/reward_popup.h"
#include "data/master/dungeon_name.h"
#include "data/master/general_reward.h"
#include "data/master/master_arena.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "platform/render/screen.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/results/reward_bar.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

class ArenaResultScreen : public ScreenTest {
 protected:
  // The result as a reply presents it, for a run that took `taken`, without the battle that would send the end call.
  Handle<ArenaResult> Present(const std::string& replyJson, const List<Ref<DroppedItem>>& taken = {}) {
    const Handle<ArenaResult> screen = Open<ArenaResult>("ArenaResult");
    screen->master = New<GameMaster>();
    screen->master->battleStatus = state;
    state->DungeonInfo->Stages = {New<StageInfo>(), New<StageInfo>()};  // a run of two stages, in its first
    state->DungeonInfo->currentStage = 0;
    state->takenItems = taken;
    screen->user = user;
    screen->userNameExpBar->Init(user, screen);
    screen->StartRoutine(screen->OnBattleEndComplete(ParseJson(replyJson).AsMap()));
    return screen;
  }
  List<std::string> Heard(std::string_view prefix) const {
    return hub->heard.Where([&](const std::string& line) { return line.starts_with(prefix); });
  }
  Ref<BattleSnapShot> state = New<BattleSnapShot>();
};

// The quest items of the run are counted once the rewards are shown, and the player's news goes up last.
TEST_F(ArenaResultScreen, TheRunsQuestItemsAreCountedAndThePlayerRefreshedAtTheEnd) {
  const auto quest = [&](const char* type, int value) {
    return New<DroppedItem>(state, New<GeneralReward>(type, value, 3), true);
  };
  const Handle<ArenaResult> screen = Present(R"({"Win": false, "Rewards": [], "DroppedRewards": []})",
                                             {quest("RandomCard", 4), quest("RandomCard", 4), quest("Gold", 9)});
  engine->StepFor(8);
  EXPECT_TRUE(screen->rewardTableGrid->GetNode()->IsActiveInScene()) << "the rewards' panel of a run without any";
  Shot("arena-result-nothing");
  EXPECT_EQ(Heard("AddQuestCount"), (List<std::string>{"AddQuestCount ArenaResult TakeQuestItem RandomCard4 2",
                                                       "AddQuestCount ArenaResult TakeQuestItem Gold 9"}));
  ASSERT_TRUE(screen->btnGoMenu->IsActive());
  const int updated =
      hub->heard.FindIndex([](const std::string& line) { return line.starts_with("NewUserInfoReceived ArenaResult"); });
  ASSERT_NE(updated, -1);
  ASSERT_EQ(hub->heardParams[updated].Count(), 1);
  EXPECT_EQ(hub->heardParams[updated][0].As<Ref<UserInfo>>(), user) << "the player's record goes up with it";
  int lastFastForward = -1;
  for (int i = 0; i < hub->heard.Count(); ++i) {
    if (hub->heard[i].starts_with("FFMode")) lastFastForward = i;
  }
  EXPECT_GT(updated, lastFastForward) << "after the presentation";
}

// The rewards are the reply's as the reward record reads them: enchant scrolls of one grade come as one row, last.
TEST_F(ArenaResultScreen, ScrollsOfAGradeAreDealtAsOneRowAfterTheOthers) {
  const Handle<ArenaResult> screen =
      Present(R"({"Win": true, "Rewards": [{"EquipEnchantScroll1": 1}, {"Gold": 30}, {"EquipEnchantScroll1": 2}]})");
  engine->StepFor(10);
  ASSERT_TRUE(screen->btnGoMenu->IsActive());
  List<std::string> values;
  for (const Handle<RewardBar>& row : screen->rewardTableGrid->GetNode()->GetAllInChildren<RewardBar>()) {
    if (row->IsActive() && row != screen->arenaRewardInfo && row != screen->arenaDroppedRewardInfo) {
      values.Add(row->rewardValue->GetText());
    }
  }
  EXPECT_EQ(values, (List<std::string>{"30", "3"}));
}

// A legend ticket won is shown at the end, once a hero won meanwhile has been looked at.
TEST_F(ArenaResultScreen, TheLegendTicketWaitsForAHeroShownOverTheResult) {
  const Handle<ArenaResult> screen = Present(R"({"Win": true, "Rewards": [{"LegendArenaTicket": 1}]})");
  screen->OnGetCardPopup = true;
  engine->StepFor(8);
  EXPECT_FALSE(Top<RewardPopUp>()) << "not over the hero";
  screen->OnGetCardPopup = false;
  engine->StepFor(1);
  EXPECT_TRUE(Top<RewardPopUp>());
}

// A hero that the run changed is shown as it was, then under the snow as it is now, and stays beside the rewards that
// follow, clear of every row at every size.
TEST_F(ArenaResultScreen, AChangedHeroIsShownBeforeAndAfterAndStaysClearOfTheRewards) {
  const int kind = user->allCards[0]->MasterCardID;
  const Handle<ArenaResult> screen = Present(Format(
      R"({{"Win": true, "Rewards": [{{"Gold": 30}}, {{"Cash": 5}}, {{"FriendPoint": 10}}],
          "UpdatedCardsOld": [{{"MasterCardID": {0}, "Level": 2}}], "UpdatedCards": [{{"MasterCardID": {0}, "Level": 7}}]}})",
      kind));
  List<std::pair<int, bool>> seen;  // the level shown, and whether it snows
  for (int step = 0; step < 200 && !screen->btnGoMenu->IsActive(); ++step) {
    engine->StepFor(0.05f);
    const Handle<MenuCardViewer> viewer = screen->changedCardViewer;
    if (!viewer->GetNode()->IsActive() || !viewer->ci) continue;
    const std::pair<int, bool> now{viewer->ci->Level, screen->snowEffect->IsActive()};
    if (seen.Empty() || seen.Last() != now) {
      seen.Add(now);
      EXPECT_EQ(screen->rewardTableGrid->GetNode()->ChildCount(), 2) << "no reward row before the change";
    }
    if (now.first == 7 && seen.Count() == 3) Shot("arena-result-card-change");
    EXPECT_EQ(viewer->ci->MasterCardID, kind);
  }
  EXPECT_EQ(seen, (List<std::pair<int, bool>>{{2, false}, {2, true}, {7, true}}));
  ASSERT_TRUE(screen->btnGoMenu->IsActive());
  ASSERT_TRUE(screen->changedCardViewer->GetNode()->IsActive()) << "the changed hero stays";
  Shot("arena-result-card-and-rewards");

  const List<Handle<Node>> rows = screen->rewardTableGrid->ArrangedChildren();
  ASSERT_EQ(rows.Count(), 3);
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFrames(3);
    const Rect card = SeenPlace(*frontEnd, screen->changedCardViewer->GetNode());
    ASSERT_FALSE(card.IsEmpty()) << size.x << "x" << size.y;
    const Rect first = SeenPlace(*frontEnd, rows[0]);
    EXPECT_FALSE(first.IsEmpty()) << "the first row is in sight at " << size.x << "x" << size.y;
    for (int i = 0; i < rows.Count(); ++i) {
      EXPECT_FALSE(card.Overlaps(SeenPlace(*frontEnd, rows[i]))) << i << " at " << size.x << "x" << size.y;
    }
  }
  Screen::SetSize(540, 960);
}

// A run is named on its result as its battle named it, also a legend run whose number an arena shares; a run whose
// row is gone shows no name.
TEST_F(ArenaResultScreen, TheRunIsNamedAsItsBattleNamedIt) {
  struct Case {
    const char* mod;
    int id;
    std::string name;
  };
  const MasterTable& tables = MasterTable::Instance();
  ASSERT_NE(tables.MasterArena[0]->GetName(), tables.MasterLegendArena[0]->GetName());
  for (const Case& c : {Case{"Arena", 0, GetDungeonName("Arena", "0", "", -1)},
                        Case{"LegendArena", 0, GetDungeonName("LegendArena", "0", "", -1)}, Case{"LegendArena", 99, ""},
                        Case{"Arena", 99, ""}}) {
    const Handle<ArenaResult> screen = Open<ArenaResult>("ArenaResult");
    const auto engine = New<GameMaster>();
    engine->battleStatus = New<BattleSnapShot>();
    engine->battleStatus->Mod = c.mod;
    engine->battleStatus->ModID = ToText(c.id);
    engine->battleStatus->DungeonInfo->Stages = {New<StageInfo>()};
    engine->battleStatus->User = New<BattleUser>();
    screen->Init(engine, user);
    EXPECT_EQ(screen->chapterName->GetText(), c.name) << c.mod << " " << c.id;
    EXPECT_EQ(offline->calls.Last().function, std::string(c.mod) + "End");
    screen->Close();
    Settle();
  }
}

// A reply that offers friend gifts asks three times, each question once the last is answered, a yes among them. A yes
// asks the server for the gift of the reply's chapter and shows what came of it.
TEST_F(ArenaResultScreen, FriendGiftsAreAskedThreeTimesAndAYesIsAnsweredByTheServer) {
  Connect();
  const Handle<ArenaResult> screen =
      Present(R"({"Win": true, "Rewards": [], "FriendGiftFunc": "SendFriendGift", "ChapterID": 12})");
  engine->StepFor(6);
  ASSERT_TRUE(screen->btnGoMenu->IsActive());
  for (int i = 1; i <= 3; ++i) {
    driver->WaitUntil([&] { return bool(Top<YesNoPopupBox>()); }, Format("question {0}", i));
    const Handle<YesNoPopupBox> box = Top<YesNoPopupBox>();
    EXPECT_EQ(box->desc->GetText(), ClientUtil::GetLocalStr(Format("FRIEND_GIFT_POPUP_TITLE_{0}", i)));
    i == 2 ? box->OnYesClicked() : box->OnNoClicked();
    Settle();
  }
  // This player's server made no offer: its refusal is what the player reads.
  driver->WaitUntil([&] { return bool(Top<OkPopupBox>()); }, "the server's answer");
  EXPECT_EQ(Top<OkPopupBox>()->label->GetText(), ClientUtil::GetLocalStr("FRIEND_GIFT_NOT_OFFERED"));
  Top<OkPopupBox>()->Close();
  Settle();
  engine->StepFor(3);
  EXPECT_FALSE(Top<YesNoPopupBox>()) << "no fourth question";
  EXPECT_FALSE(Top<OkPopupBox>()) << "one answer";
}

// The way on comes half a second after the end of the presentation, without waiting for the questions that follow,
// and once they are answered one tap on the map leaves.
TEST_F(ArenaResultScreen, TheWayOnComesBeforeTheGiftQuestionAndLeavesAtTheFirstTap) {
  const Handle<ArenaResult> screen =
      Present(R"({"Win": true, "Rewards": [], "FriendGiftFunc": "SendFriendGift", "ChapterID": 12})");
  for (float waited = 0; !screen->btnGoMenu->IsActive() && waited < 10; waited += 0.05f) engine->StepFor(0.05f);
  ASSERT_TRUE(screen->btnGoMenu->IsActive());
  EXPECT_FALSE(Top<YesNoPopupBox>()) << "the question comes 1.8 s after the presentation, the way on after 0.5 s";
  for (int i = 1; i <= 3; ++i) {
    driver->WaitUntil([&] { return bool(Top<YesNoPopupBox>()); }, Format("question {0}", i));
    if (i == 1) Shot("arena-result-gift-question");
    Top<YesNoPopupBox>()->OnNoClicked();
    Settle();
  }
  driver->Tap("btnMenu");
  Settle();
  EXPECT_EQ(Heard("GoToWorldMap").Count(), 1);
  EXPECT_TRUE(!screen || screen->sceneClosed) << "the first tap on the map leaves the result";
}

}  // namespace

namespace {

// What a run took besides its stages' rewards comes back as the server pays any reward, {"Stamina": 3}: its row names
// the stage it fell at and shows what it is and how much, as the stage's own row beside it does.
TEST_F(ArenaResultScreen, ATakenRewardThatNoStageGivesIsNamedByItsStageWithItsPictureAndAmount) {
  const auto took = [&](const char* type, int value) {
    return New<DroppedItem>(state, New<GeneralReward>(type, value), false);
  };
  state->DungeonInfo->Stages = {New<StageInfo>(), New<StageInfo>()};
  const Handle<ArenaResult> screen = Present(
      R"({"Win": false, "Rewards": [{"Name": "ArenaReward", "Gold": 150}], "DroppedRewards": [{"Stamina": 3}]})",
      {took("Gold", 150), took("Stamina", 3)});
  engine->StepFor(10);
  ASSERT_TRUE(screen->btnGoMenu->IsActive());
  List<std::string> rows;
  for (const Handle<Node>& node : screen->rewardTableGrid->ArrangedChildren()) {
    const Handle<RewardBar> row = node->Get<RewardBar>();
    const bool pictured = row->rewardIcon && row->rewardIcon->IsActiveInScene();
    rows.Add(row->rewardName->GetText() + " " + row->rewardValue->GetText() + (pictured ? " pictured" : ""));
  }
  EXPECT_EQ(rows, (List<std::string>{"Stage 1 150 pictured", "Stage 1 3 pictured"}));
  Shot("arena-result-taken-beside-the-stages");
}

}  // namespace
