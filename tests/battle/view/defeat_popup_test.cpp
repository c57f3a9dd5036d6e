/*
 * Runs the pop-up that follows a defeat: its prices, the choice between an advert and its skip,
 * and what the battle hears when the player continues or leaves. The pop-up reads the user, the
 * rules and the battle's state, so a test changes those and either calls Init again or lets time
 * pass. What it does is read back from its buttons and labels and from the lines the hub, the
 * board and the services record. The online fixture adds a connection for the calls that report a
 * defeat.
 */
#include "battle/model/dungeon_info.h"
#include "battle/view/popup_fixture.h"
#include "core/server_clock.h"
#include "data/master/enchant_event.h"
#include "data/master/master_fixture.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

namespace {

class DefeatPopupTest : public PopupTest {
 protected:
  DefeatPopupTest() {
    // The rules and the board must share one user, otherwise a change made by a test would reach
    // only one of them.
    rules.user = board->user = user;
    view = OpenBox<DefeatPopup>(New<IGPB_DefeatPopup>());
  }

  // Switches on the first count of three memberships in a fixed order: diamond, gold, chain login.
  // A date 30 days after the server's time is running, and one in the year 2000 has long ended.
  void Members(int count) {
    const DateTime later = Util::GetServerTime().AddDays(30);
    user->DiamondMemberDate = count > 0 ? later : DateTime(2000, 1, 1);
    user->GoldMemberDate = count > 1 ? later : DateTime(2000, 1, 1);
    user->ChainLoginBoostDate = count > 2 ? later : DateTime(2000, 1, 1);
  }
  void Reopen() { view->Init(user, master, board.As<BattleBoard>()); }
  // Returns what the hub heard since the last call and empties the list, so each call sees only
  // new lines. The opening and closing of boxes and the wait box are left out as noise.
  std::string Said() {
    const std::string said = Text::Join(hub->heard.Where([](const std::string& line) {
      return !line.starts_with("Opened") && !line.starts_with("Closed") && !line.starts_with("WaitBox");
    }),
                                        ", ");
    hub->heard.Clear();
    return said;
  }

  TestRulesHost rules;
  Handle<DefeatPopup> view;
};

TEST_F(DefeatPopupTest, OpensWithEveryWayOnButTheStop) {
  EXPECT_TRUE(view->cashBtn->IsActive());
  EXPECT_TRUE(view->homeBtn->IsActive());
  EXPECT_TRUE(view->retryBtn->IsActive());
  EXPECT_FALSE(view->stopBtn->IsActive());
  EXPECT_EQ(view->cashPrice->GetText(), "1");
  EXPECT_EQ(view->goldPrice->GetText(),
            Format("{0}", user->GetContinuePrice("Gold", state->Mod, state->GetIntModID(), state->HardLevel)));
  EXPECT_EQ(view->gameMod, state->Mod);
  Shot("defeat-popup");
  driver->Back();
  EXPECT_TRUE(view->IsOpen()) << "only the battle closes it";
}

TEST_F(DefeatPopupTest, ThePriceFollowsAnEventWithinASecond) {
  // After four paid continues the price is 5, and a running event holds it at 1. The two differ,
  // so the label shows which rule was used.
  user->CashContinueTime = 4;
  rules.runningEvents.Add(New<EnchantEvent>());
  rules.runningEvents[0]->Action = "FixContinuePrice";
  // Slightly over a second, so that one refresh of the price is sure to fall within it.
  engine->StepFor(1.05f);
  EXPECT_EQ(view->cashPrice->GetText(), "1");
  EXPECT_TRUE(view->fixCashPrice->IsActive());
  Shot("defeat-popup-fixed-price");
  rules.runningEvents.Clear();
  engine->StepFor(1.05f);
  EXPECT_EQ(view->cashPrice->GetText(), "5");
  EXPECT_FALSE(view->fixCashPrice->IsActive());
  EXPECT_FALSE(view->stopBtn->IsActive());
}

TEST_F(DefeatPopupTest, MembershipsDecideBetweenTheAdvertAndItsSkip) {
  struct Case {
    int memberships, freeUsed;
    bool skip, hint, usable;
    std::string icon;
  };
  // Two memberships are enough to replace the advert by its skip, and the third changes only the
  // icon. Whether the buttons can be pressed depends on the free continue alone: once it is used,
  // both are off.
  for (const Case& c :
       {Case{0, 0, false, true, true, "button_icon_13"}, Case{1, 1, false, false, false, "button_icon_13"},
        Case{2, 0, true, false, true, "button_icon_13"}, Case{3, 1, true, false, false, "button_icon_25"}}) {
    Members(c.memberships);
    user->FreeContinueTime = c.freeUsed;
    // The memberships are put on the user from outside, and Init makes the pop-up read them again.
    Reopen();
    const std::string which = Format("{0} memberships, {1} free used", c.memberships, c.freeUsed);
    EXPECT_EQ(view->adSkipBtn->IsActive(), c.skip) << which;
    EXPECT_EQ(view->adBtn->IsActive(), !c.skip) << which;
    EXPECT_EQ(view->doubleMembership->IsActive(), c.hint) << which;
    EXPECT_EQ(view->adBtn->IsInteractable(), c.usable) << which;
    EXPECT_EQ(view->adSkipBtn->IsInteractable(), c.usable) << which;
    EXPECT_EQ(view->membershipIcon1->SpriteName(), c.icon) << which;
    if (c.freeUsed > 0) {
      // Drops whatever the reopening caused, so the check below sees only what the press does.
      Said();
      view->OnResurrectionDoubleMember();  // no call, which would fail here without a server
      EXPECT_EQ(Said(), "") << which;
    }
  }
}

TEST_F(DefeatPopupTest, AContinueAnswersTheBoxAndTheEngineClosesIt) {
  Dict reply{{"ErrNo", "0"}, {"HPRatio", 30}};
  view->OnResurrection(true, reply);
  // The 30 from the reply's HPRatio is passed on in the answer, together with the id of the box
  // that was shown.
  EXPECT_EQ(Heard(), Format("Resurrect 30 {0} 0", shown->ID));
  EXPECT_FALSE(view->IsOpen());
  const Ref<GameMessage> answer = Answer();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->Find(MessageType::ClosePopup));
  EXPECT_FALSE(state->currentPopupBox);
}

TEST_F(DefeatPopupTest, OnlyAMissingMembershipChangesAFailedContinue) {
  Members(2);
  Reopen();
  Shot("defeat-popup-member");
  // Any other error leaves the buttons as they are and shows no toast.
  Dict other{{"ErrNo", "NOT_ENOUGH_CASH"}};
  view->OnResurrection(false, other);
  EXPECT_TRUE(view->adSkipBtn->IsActive());
  EXPECT_TRUE(hub->toasts.Empty());
  // The server's answer outweighs the dates, which still show two memberships here: the skip gives
  // way to the advert. The pop-up stays open, and no answer goes to the battle.
  Dict missing{{"ErrNo", "NOT_DOUBLE_MEMBERSHIP"}};
  view->OnResurrection(false, missing);
  EXPECT_FALSE(view->adSkipBtn->IsActive());
  EXPECT_TRUE(view->adBtn->IsActive());
  EXPECT_EQ(hub->toasts, List<std::string>{"That needs two memberships."});
  EXPECT_TRUE(view->IsOpen());
  EXPECT_EQ(Heard(), "");
}

class DefeatPopupOnlineTest : public DefeatPopupTest {
 protected:
  DefeatPopupOnlineTest() {
    Connect();
    // The user is handed on again after connecting, and Init follows so that the pop-up works with
    // the same one.
    rules.user = board->user = user;
    Reopen();
  }
};

TEST_F(DefeatPopupOnlineTest, LeavingReportsTheDefeatWhateverTheAnswer) {
  for (const bool map : {true, false}) {
    Said();
    // A stage of -1 goes with the way to the map, and stage 2 with the retry.
    state->DungeonInfo->currentStage = map ? -1 : 2;
    Freeze();
    map ? view->GoHome() : view->Retry();
    EXPECT_EQ(Said(), "ShowBattleLoading DefeatPopup True");
    // Waits until a line with "False" tells that the loading screen is gone, but at most 300 *
    // 0.05 = 15 s, so a missing answer fails the check below and does not hang the test.
    for (int i = 0;
         i < 300 && !hub->heard.Any([](const std::string& l) { return l.find("False") != std::string::npos; }); ++i) {
      engine->StepFor(0.05f);
    }
    // The way to the map names no sender; a retry is the pop-up's own.
    EXPECT_EQ(Said(), Format("{0}, ShowBattleLoading DefeatPopup False", map ? "GoToWorldMap -" : "Retry DefeatPopup"));
    // The events are not cleared between the two rounds, so the count grows: one after going home,
    // two after the retry.
    EXPECT_EQ(services.events.Count([](const std::string& e) { return e == "clear battle"; }), map ? 1 : 2);
    TakeErrors();
  }
  // Stopping takes another way than the two above: the battle hears "defeated" directly.
  view->OnStop();
  EXPECT_EQ(Heard(), "defeated");
}

}  // namespace
