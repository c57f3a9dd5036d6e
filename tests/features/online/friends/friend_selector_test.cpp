#include "features/online/friends/friend_selector.h"
#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "features/online/friends/friend_manager.h"
#include "features/online/friends/friend_popups.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

// Master cards 0 to 8 are fire, 9 to 17 water and 18 to 26 earth in the shipped content.
Ref<UserBase> Lender(const std::string& id, int masterCardID) {
  const auto player = New<UserBase>();
  player->objectId = id;
  player->Nickname = id + "#1234";
  player->LastMailFetch = Util::GetServerTime();
  const auto card = New<CardInfo>();
  card->objectId = "card-" + id;
  card->MasterCardID = masterCardID;
  card->UpdateBasicInfo(0, false);
  player->RepresentCard = card;
  return player;
}

class FriendSelectorTest : public ScreenTest {
 protected:
  FriendSelectorTest() {
    FriendManager::Instance().recommendInfos.Clear();
    FriendManager::Instance().EventFriend->Clear();
  }

  void Give(int friends, int others, int masterCardID = 0) {
    for (int index = 0; index < friends; ++index)
      user->FriendInfos.Add(Lender(Format("friend{0}", index), masterCardID));
    for (int index = 0; index < others; ++index) {
      FriendManager::Instance().recommendInfos.Add(Lender(Format("other{0}", index), masterCardID));
    }
  }

  Handle<FriendSelector> Picker() {
    const auto picker = Show<FriendSelector>(R"(<Use template="Friends/Selector"/>)");
    picker->Apply(user, nullptr, 0);
    Settle();
    return picker;
  }

  static List<std::string> Shown(const Handle<FriendSelector>& picker) {
    return picker->friendList->GetDataList<Ref<UserBase>>().Select([](const Ref<UserBase>& player) {
      return player ? player->objectId.substr(0, player->objectId.size() - 1) : "alone";
    });
  }
};

TEST_F(FriendSelectorTest, OwnFriendsTakeSevenPlacesAndRecommendedPlayersTheRest) {
  for (const auto& [friends, mine, others] : {std::tuple{10, 7, 5}, {3, 3, 9}}) {
    user->FriendInfos.Clear();
    FriendManager::Instance().recommendInfos.Clear();
    Give(friends, 10);
    const List<std::string> shown = Shown(Picker());
    EXPECT_EQ(shown.First(), "alone");
    EXPECT_EQ(shown.Count([](const std::string& id) { return id == "friend"; }), mine);
    EXPECT_EQ(shown.Count([](const std::string& id) { return id == "other"; }), others);
    EXPECT_EQ(shown[1], "other") << "recommended players come before friends";
  }
  Give(0, 2, 10);  // water cards are not shown under fire
  const auto picker = Picker();
  EXPECT_EQ(Shown(picker).Count([](const std::string& id) { return id == "other"; }), 9);
  picker->filter->OnWaterClicked();
  EXPECT_EQ(Shown(picker).Count([](const std::string& id) { return id == "other"; }), 2);
}

TEST_F(FriendSelectorTest, ARebuiltListForgetsTheChoiceSoTheStartNamesNoOneElse) {
  Give(2, 2);
  const auto picker = Picker();
  driver->Tap("helper#2");
  ASSERT_TRUE(picker->ChosenLender());
  hub->heard.Clear();
  picker->filter->OnRecycleClicked();
  EXPECT_FALSE(picker->ChosenLender());
  driver->Tap("helper#1");
  EXPECT_TRUE(picker->selectedFriend && picker->selectedFriend->IsPlayAlone());
  EXPECT_FALSE(picker->ChosenLender());
}

TEST_F(FriendSelectorTest, TheKnownHelpersShowWhileMoreAreAwaited) {
  Give(2, 0);
  const auto picker = Picker();
  EXPECT_EQ(Shown(picker), (List<std::string>{"alone", "friend", "friend"}));
  EXPECT_TRUE(picker->waitBox->IsActive());
  Shot("friend-picker-waiting");
  FriendManager::Instance().recommendInfos.Add(Lender("other0", 1));
  Settle();
  EXPECT_EQ(Shown(picker).Count([](const std::string& id) { return id == "other"; }), 1);
  EXPECT_FALSE(picker->waitBox->IsActive());
}

TEST_F(FriendSelectorTest, ATakenFriendRestsForTheCoolDown) {
  Give(1, 0);
  const auto picker = Picker();
  driver->Tap("helper#2");
  ASSERT_TRUE(picker->ChosenLender()) << "a tap on the card chooses its row";
  picker->OnBattleStart();
  EXPECT_TRUE(user->dicLastFriendUsedTime.Contains("friend0"));
  picker->filter->FetchFriends();
  Settle();
  const auto rows = picker->friendList->GetAllItems<UIListItemFriendCard>();
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_TRUE(rows[1]->fv->blocker->IsActive());
  EXPECT_EQ(FriendViewer::RemainingText(TimeSpan::FromHours(25) + TimeSpan::FromMinutes(3)), "Resting: 01:03:00");
  driver->Tap("helper#2");
  EXPECT_EQ(hub->toasts.Last(), "You cannot help yourself.");
}

// A row that showed a resting friend and is filled again with a lender who is not resting keeps none of the rest's
// words: the label stands outside the cover.
TEST_F(FriendSelectorTest, ARowReusedForALenderNotRestingShowsNoRestLeft) {
  Give(1, 0);                                                          // a fire hero, resting
  FriendManager::Instance().recommendInfos.Add(Lender("other0", 10));  // a water hero, free
  user->dicLastFriendUsedTime.Set("friend0", Util::GetServerTime());
  const auto picker = Picker();
  const auto rows = picker->friendList->GetAllItems<UIListItemFriendCard>();
  ASSERT_EQ(rows.Count(), 2);
  ASSERT_EQ(rows[1]->fv->fi->objectId, "friend0");
  ASSERT_TRUE(rows[1]->fv->blocker->IsActive());
  ASSERT_TRUE(rows[1]->fv->friendUseTimeSpan->GetText().starts_with("Resting: ")) << "the fixture shows the rest";

  picker->filter->OnWaterClicked();
  Settle();
  const auto again = picker->friendList->GetAllItems<UIListItemFriendCard>();
  ASSERT_EQ(again.Count(), 2);
  ASSERT_EQ(again[1], rows[1]) << "the same row, filled again";
  EXPECT_EQ(again[1]->fv->fi->objectId, "other0");
  EXPECT_FALSE(again[1]->fv->blocker->IsActive());
  EXPECT_EQ(again[1]->fv->friendUseTimeSpan->GetText(), "");
}

// The rest's words go with the cover: the time label stands over the card, outside the cover.
TEST_F(FriendSelectorTest, AFriendWhoseRestEndsWhileThePickerIsOpenIsUncoveredWithoutTheLastTime) {
  const DateTime now = DateTime::ParseUtc("2027-03-04T12:00:00Z");
  Util::SetServerTime(now);
  Give(1, 0);
  user->dicLastFriendUsedTime.Set(
      "friend0", now - TimeSpan::FromHours(MasterTable::Const()->FriendUseCooltime) + TimeSpan::FromSeconds(2));
  const auto picker = Picker();
  const auto row = picker->friendList->GetAllItems<UIListItemFriendCard>()[1]->fv;
  ASSERT_TRUE(row->blocker->IsActive());
  EXPECT_TRUE(row->friendUseTimeSpan->GetText().starts_with("Resting: 00:00:0"));
  Util::SetServerTime(now + TimeSpan::FromSeconds(3));
  engine->StepFor(1.5f);
  EXPECT_FALSE(row->blocker->IsActive());
  EXPECT_FALSE(user->dicLastFriendUsedTime.Contains("friend0"));
  EXPECT_EQ(row->friendUseTimeSpan->GetText(), "") << "as an uncovered friend's row reads";
}

// Only a friend's hero rests: a recommended player taken leaves the list, notes no rest, and is offered uncovered
// when the recommendations bring them again.
TEST_F(FriendSelectorTest, ARecommendedPlayerTakenNeitherRestsNorStaysListed) {
  Give(0, 1);
  const auto picker = Picker();
  driver->Tap("helper#2");
  ASSERT_TRUE(picker->ChosenLender());
  ASSERT_EQ(picker->ChosenLender()->objectId, "other0");
  picker->OnBattleStart();
  EXPECT_FALSE(user->dicLastFriendUsedTime.Contains("other0"));
  EXPECT_EQ(picker->friendList->GetAllItems<UIListItemFriendCard>().Count(), 1) << "the play-alone row alone";

  user->dicLastFriendUsedTime.Set("other0", Util::GetServerTime().AddHours(-1));  // an older note of the server's
  FriendManager::Instance().recommendInfos.Add(Lender("other0", 0));
  picker->filter->FetchFriends();
  Settle();
  const auto rows = picker->friendList->GetAllItems<UIListItemFriendCard>();
  const auto again = rows.Find([](const auto& row) { return row->fv->fi && row->fv->fi->objectId == "other0"; });
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->fv->blocker->IsActive());
}

// The heroes that an event lends lead the list under every element and close it once used. The filter reads the
// friend manager's own list, so a reply that comes while the picker is open shows at the next rebuild, and a filter
// that finds the content closed empties it for the manager too.
TEST_F(FriendSelectorTest, EventHeroesLeadEveryElementFromTheManagersOwnList) {
  const auto lent = [](const char* id) {
    return Dict{{"objectId", id}, {"MasterCardID", 12}, {"EventTitle", "EVENT_FRIEND_TITLE"}};
  };
  user->Level = 10;  // the event opens at level 5
  FriendManager& manager = FriendManager::Instance();
  manager.ApplyReply({{"EventFriends", List<Value>{lent("lentA")}}});
  Give(1, 1);
  const auto picker = Picker();
  EXPECT_EQ(Shown(picker), (List<std::string>{"alone", "lent", "other", "friend"}));
  picker->filter->OnEarthClicked();
  EXPECT_EQ(Shown(picker), (List<std::string>{"alone", "lent"}));

  manager.ApplyReply({{"EventFriends", List<Value>{lent("lentB"), lent("lentC")}}});
  user->dicLastFriendUsedTime.Set("lentB", Util::GetServerTime());
  picker->filter->OnRecycleClicked();
  const auto ids = [&] {
    return picker->filter->GetFriendList().Select([](const Ref<UserBase>& player) { return player->objectId; });
  };
  EXPECT_EQ(ids(), (List<std::string>{"lentC", "lentB"}));
  const auto rows = picker->friendList->GetAllItems<UIListItemFriendCard>();
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_TRUE(rows[2]->fv->blocker->IsActive()) << "the hero used lately rests at the end";
  EXPECT_EQ(rows[2]->fv->Cooltime, MasterTable::Const()->FriendCardEventUseCoolTime);

  user->Level = 1;
  picker->filter->FetchFriends();
  EXPECT_TRUE(ids().Empty());
  EXPECT_FALSE(manager.IsEvent("lentC"));
}

TEST_F(FriendSelectorTest, ASmallCardShowsItsElementLevelAndGrade) {
  const auto view = Show<SmallCardViewer>(R"(<Widget component="SmallCardViewer"><Node id="forOldVersion"/>
      <Label id="cardLevel"/><Picture id="repCardImg"/><Picture id="repShadow"/><Sprite id="cardImgBg"/>
      <Sprite id="boxList"/></Widget>)");
  const Ref<CardInfo> card = Lender("x", 0)->RepresentCard;
  view->Apply(card);
  EXPECT_EQ(view->cardImgBg->SpriteName(), "CardInner_Fire");
  EXPECT_FALSE(view->forOldVersion->IsActive());
  card->atb = CardAttribute::Wild;
  view->Apply(card);
  EXPECT_EQ(view->cardImgBg->SpriteName(), "CardInner_White");
  EXPECT_EQ(view->boxList[0]->SpriteName(), Format("grade_{0}", card->GetMasterCard()->Tier + 4));
}

}  // namespace

// A ranked helper shows the badge of their place instead of the title and its divider; a row without a badge keeps
// its title.
TEST_F(FriendSelectorTest, ARankedHelperShowsItsPlaceInsteadOfItsTitle) {
  const auto viewer = Show<FriendViewer>(R"(<Use template="Friends/Viewer"/>)");
  ASSERT_TRUE(viewer->rank);
  EXPECT_FALSE(viewer->rank->GetNode()->IsActive()) << "hidden until a list ranks its helpers";
  viewer->userTitle->SetActive(true);
  viewer->splitLine->SetActive(true);
  viewer->SetRank(5);
  EXPECT_TRUE(viewer->rank->GetNode()->IsActive());
  EXPECT_EQ(viewer->rank->rankNumber, 5);
  EXPECT_FALSE(viewer->userTitle->GetNode()->IsActive());
  EXPECT_FALSE(viewer->splitLine->IsActive());

  viewer->rank = {};
  viewer->userTitle->SetActive(true);
  viewer->SetRank(2);
  EXPECT_TRUE(viewer->userTitle->GetNode()->IsActive()) << "without a badge nothing changes";
}

// The reuse window asks the real server, whose refusal the player reads: here for a helper who never rested.
TEST_F(FriendSelectorTest, TheReuseWindowTellsTheServersRefusal) {
  Connect();
  const auto window = Show<FriendReuseWindow>(R"(<Widget component="FriendReuseWindow"><Label id="text"/></Widget>)");
  window->Show("nobody", "Bramblethorn");
  EXPECT_EQ(window->text->GetText(), ClientUtil::GetLocalStr("WAIT_TO_USE_BOX_TEXT", false, "Bramblethorn"));
  window->OnReuseAdFin();
  WaitFor([&] { return !hub->toasts.Empty(); });
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("FRIEND_NOT_IN_COOLTIME"));
  EXPECT_TRUE(window->IsActive()) << "the window stays for another try";
}

// After a battle with a helper the box asks, under the card, whether to send a friend request to the captain who lent
// it, naming the captain apart from the card, whose own level its face shows.
TEST_F(FriendSelectorTest, TheFriendBoxAsksToBefriendTheCaptainNamedApartFromTheCard) {
  const Ref<UserBase> lender = Lender("delphine", 0);
  lender->Level = 3;
  lender->RepresentCard->SetLevel(5);
  user->dicLastFriendUsedTime.Set(lender->objectId, Util::GetServerTime());  // just lent
  const auto box = Open<AskFriendBox>("AskFriendBox", [&](Handle<AskFriendBox> opened) { opened->Init(user, lender); });
  Settle();
  EXPECT_EQ(box->friendName->GetText(), "Send Lv 3 delphine a friend request?") << "the box asks what Yes does";
  const Handle<Widget> page = box->Get<Widget>();
  const Rect card = box->friendViewer->Get<Widget>()->BoundsIn(page);
  const Rect name = box->friendName->Get<Widget>()->BoundsIn(page);
  EXPECT_LT(name.Top(), card.Bottom()) << "the captain's name stands below the card";
  // Another player's hero does not rest after it lent: the card stands uncovered.
  EXPECT_FALSE(box->friendViewer->blocker->IsActive());
  Shot("ask-friend-box");
  // The longest name a captain may take still leaves the question clear of the card and of the answers.
  const Ref<UserBase> longName = Lender("Wilhelmina Ros", 1);
  longName->Level = 60;
  box->Init(user, longName);
  Settle();
  EXPECT_EQ(box->friendName->GetText(), "Send Lv 60 Wilhelmina Ros a friend request?");
  const Rect question = box->friendName->Get<Widget>()->BoundsIn(page);
  EXPECT_LT(question.Top(), box->friendViewer->Get<Widget>()->BoundsIn(page).Bottom());
  for (const char* answer : {"yes", "no"})
    EXPECT_FALSE(question.Overlaps(box->GetNode()->FindDeep(answer)->Get<Widget>()->BoundsIn(page))) << answer;
  Shot("ask-friend-box-long-name");
}
