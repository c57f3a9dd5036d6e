#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/hub_fixture.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/outpost_list.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/world_map.h"
#include "battle/model/card_info.h"
#include "battle/view/results/skip_result.h"
#include "battle/view/results/three_card_picker.h"
#include "core/server_clock.h"
#include "data/master/master_achievement.h"
#include "data/master/master_attendance.h"
#include "data/master/master_quest.h"
#include "data/master/master_records.h"
#include "data/master/shop_banner.h"
#include "data/player/battle_setting.h"
#include "data/player/event_records.h"
#include "data/player/user_mail.h"
#include "features/meta/events/event_buttons.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/meta/social/feed/social_post.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "features/meta/social/social_menu.h"
#include "features/shop/banners.h"
#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/widgets/cards/card_viewer_base.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/menu_card_viewer.h"

TEST_F(HubTest, EventsBringTheirMarksTimersAndButtons) {
  const auto festival = AddEvent({{"Atb", "Gacha"}}, 12.5);
  AddEvent({{"Action", "ShowGacha"}, {"Param", Dict{{"ShowTimerRemainHours", 24}}}}, 30);
  AddEvent({{"Action", "CardCollectEvent"}, {"Param", Dict{{"CardIDs", List<int>{0}}, {"Rewards", List<int>{1}}}}}, 50);
  user->FirstPurchaseRewardState = 1;
  engine->StepFor(1.1f);
  hub->Send(EPopupMsg::NewUserInfoReceived);
  EXPECT_TRUE(hub->legendFest->IsActive() && hub->pickupGachaNoti->IsActive());
  EXPECT_FALSE(hub->legendFestTimer->IsActive() || hub->pickupGachaTimer->IsActive());
  EXPECT_TRUE(hub->cardCollectEventBtnNoti->IsActiveInScene() && hub->firstPurchaseRewardNoti->IsActiveInScene());

  festival->EndDate = InHours(11.9);
  engine->StepFor(1.1f);
  EXPECT_TRUE(hub->legendFestTimer->IsActive());
  Shot("hub-events");
  OpenScreen("GachaMenu");
  hub->ClosePopupsByName("GachaMenu");
  engine->StepFor(1.1f);
  EXPECT_FALSE(hub->pickupGachaNoti->IsActive());
}

TEST_F(HubTest, TheStaminaPostIsAskedAboutOnceInFiveMinutes) {
  offline.calls.Clear();
  user->StaminaPostId = "post";
  user->Stamina = 0;
  user->LastStaminaSpent = Util::GetServerTime();
  hub->UpdateNewFeedNoti();
  hub->UpdateNewFeedNoti();
  ASSERT_EQ(offline.calls.Count(), 1);
  offline.calls[0].finish({.reply = {{"Max", 30}, {"Cur", "30"}}});
  EXPECT_TRUE(hub->newsFeedNoti->IsActive());
}

// The feed's newest own request is dropped from its cache once more stamina came in than its senders show; an older
// request of the player's and a friend's stay.
TEST_F(HubTest, TheFeedForgetsTheOwnRequestThatFellBehind) {
  const auto post = [](const std::string& id, const std::string& author, const std::string& type, int senders) {
    const auto entry = New<SocialPostWrapper>();
    entry->node = New<SocialPost>();
    entry->node->objectId = id;
    entry->node->Type = type;
    entry->node->Author->objectId = author;
    for (int i = 0; i < senders; ++i) entry->node->AddLike(New<UserBase>());
    return entry;
  };
  const std::string me = user->objectId;
  NewsFeedMenu::news = List{post("friend's", "friend", "StaminaReq", 0), post("gift", me, "Gift", 0),
                            post("newest", me, "StaminaReq", 1), post("older", me, "StaminaReq", 0)};
  offline.calls.Clear();
  user->StaminaPostId = "newest";
  hub->CheckStaminaPostIsFull();
  ASSERT_EQ(offline.calls.Count(), 1);
  offline.calls[0].finish({.reply = {{"Max", 105}, {"Cur", 30}}});
  EXPECT_EQ(NewsFeedMenu::news->Select([](const auto& entry) { return entry->node->objectId; }),
            (List<std::string>{"friend's", "gift", "older"}));
  NewsFeedMenu::news.reset();
}

// The social buttons come in once the mailbox has answered, not when it is asked.
TEST_F(HubTest, TheSocialButtonsComeInWithTheMail) {
  hub->socialBtns->SetAlpha(0);
  offline.calls.Clear();
  hub->FetchUserMail();
  engine->StepFor(0.3f);
  EXPECT_EQ(hub->socialBtns->GetAlpha(), 0);
  ASSERT_EQ(offline.calls.Count(), 1);
  offline.calls[0].finish({.reply = {{"Mails", List<Value>()}}});
  engine->StepFor(0.3f);
  EXPECT_EQ(hub->socialBtns->GetAlpha(), 1);
}

TEST_F(HubTest, ADeckChangedFromTheMapReachesTheTable) {
  const Handle<CardTextureBakery> bakery = MainCardTable::Instance->cardTextureBakery;
  ASSERT_FALSE(bakery->IsCaptureDue());
  List<int> cards = user->BattleSetting[0]->CardList;
  std::swap(cards[0], cards[1]);
  WorldMap::Instance->OnMessage(nullptr, EPopupMsg::CardListUpdated, {cards, -1});
  EXPECT_TRUE(bakery->IsCaptureDue());
}

// A deck card with a team mate of its job and element outside the deck: the table's face shows the figure that the
// card menu shows for it and the battle strikes with, its own and what the mate adds.
TEST_F(HubTest, TheTablesCardShowsTheTeamMatesShareAsItsMenuDoes) {
  const Handle<CardTextureBakery> bakery = MainCardTable::Instance->cardTextureBakery;
  const Ref<BattleSetting> deck = user->BattleSetting[0];
  const Ref<CardInfo> card = user->GetCardInfo(deck->CardList[0]);
  ASSERT_TRUE(card);
  const Ref<CardInfo> mate = CardInfo::CreateMockCardInfo(900001, card->MasterCardID, card->Level, card->Grade);
  mate->UpdateBasicInfo(0, false);
  user->allCards.Add(mate);
  card->Clear();
  card->UpdateBasicInfo(deck->GetCardTrSkillIdx(card->ID), false);
  const int own = card->attack();
  bakery->CaptureCard(card);
  // The card menu's own count of the same card.
  card->Clear();
  card->UpdateBasicInfo(deck->GetCardTrSkillIdx(card->ID), false);
  card->CalcTeamBonus(user);
  ASSERT_GT(card->attack(), own) << "the mate adds to the card";
  const Handle<CardViewerSimple> face = bakery->faces->GetAllInChildren<CardViewerSimple>().Find(
      [&](const Handle<CardViewerSimple>& viewer) { return viewer->ci == card && viewer->IsActive(); });
  ASSERT_TRUE(face && face->marks);
  EXPECT_EQ(face->marks->attack->GetText(), ToText(card->attack()));
  user->allCards.Remove(mate);
}

// A hero summoned into the collection brings a share to its family mates already in the deck: the table's face of
// such a mate, drawn before the summon, reads the new figure once the home opens, the one its card menu reads.
TEST_F(HubTest, ASummonedFamilyMateChangesTheTablesFaceOfTheDeckCard) {
  const Handle<CardTextureBakery> bakery = MainCardTable::Instance->cardTextureBakery;
  const Ref<BattleSetting> deck = user->BattleSetting[0];
  const Ref<CardInfo> card = user->GetCardInfo(deck->CardList[0]);
  ASSERT_TRUE(card);
  const auto face = [&] {
    const Handle<CardViewerSimple> viewer = bakery->faces->GetAllInChildren<CardViewerSimple>().Find(
        [&](const Handle<CardViewerSimple>& shown) { return shown->ci == card && shown->IsActive(); });
    return viewer && viewer->marks ? viewer->marks->attack->GetText() : std::string("no face");
  };
  bakery->CaptureCard(card);
  const std::string before = face();
  const Ref<CardInfo> mate = CardInfo::CreateMockCardInfo(900002, card->MasterCardID, card->Level, card->Grade);
  mate->UpdateBasicInfo(0, false);
  user->allCards.Add(mate);
  driver->Tap("homeBtn");
  engine->StepFor(2);
  const Ref<CardInfo> counted = CardInfo::CreateMockCardInfo(card->ID, card->MasterCardID, card->Level, card->Grade);
  counted->UpdateBasicInfo(deck->GetCardTrSkillIdx(card->ID), false);
  counted->CalcTeamBonus(user);  // as the card menu counts it
  EXPECT_NE(face(), before) << "the mate adds to the card";
  EXPECT_EQ(face(), ToText(counted->attack()));
  user->allCards.Remove(mate);
}

TEST_F(HubTest, OnlyARewardThatCrossesALevelIsCelebrated) {
  user->Level = 9;
  const int64_t ninth = user->GetMaxExp();
  user->Level = 10;
  user->CurrentExp = 3;
  hub->Send(EPopupMsg::OnRewardedUserExp, {3});
  engine->StepFrames(2);
  EXPECT_EQ(hub->GetPopupCount(), 0);
  hub->Send(EPopupMsg::OnRewardedUserExp, {3 + ninth + 1});
  engine->StepFor(3);
  EXPECT_TRUE(hub->CheckTopPopupName("UserLevelUpPopup"));
  EXPECT_EQ(user->Level, 10);
  Shot("hub-level");
}

TEST_F(HubTest, TheShortcutLeadsToTheStoryAndScrollsWhenItHoldsMore) {
  const Handle<WorldMapShortcut> shortcut = hub->worldMapShortcut;
  ASSERT_TRUE(shortcut);
  EXPECT_FALSE(shortcut->packmanShop->IsActive() || shortcut->tradeShop->IsActive() ||
               shortcut->dailyReward->IsActive());
  EXPECT_FALSE(shortcut->questScrollHelper->IsActive());
  driver->Tap("lastOutpost");
  engine->StepFor(1);
  // The tap ends where a tap on the chapter ends: in its menu.
  ASSERT_TRUE(hub->GetTop());
  EXPECT_EQ(hub->GetTop()->GetName(), "Outpost");
  hub->GetTop()->Close();
  engine->StepFor(1);

  // Four shortcuts stand at the bottom of the column; a fifth turns it to be read from the top, with the pointer.
  const List<Handle<Node>> entries = shortcut->grid->GetNode()->Children();
  ASSERT_GE(entries.Count(), 5);
  for (const int shown : {4, 5}) {
    for (int i = 0; i < entries.Count(); ++i) entries[i]->SetActive(i < shown);
    shortcut->UpdateScrollView();
    EXPECT_EQ(shortcut->questScrollHelper->IsActive(), shown == 5) << shown;
    EXPECT_EQ(shortcut->grid->anchors, Anchors::Parse(shown == 5 ? "top" : "bottom")) << shown;
  }
}

// A chapter's menu closed under the chapter list keeps the map's shortcuts away while the list stands; they come back
// with the map once the list closes.
TEST_F(HubTest, TheMapsShortcutsComeBackWithTheMapAfterAChapterOpenedFromTheList) {
  const Handle<WorldMapShortcut> shortcut = hub->worldMapShortcut;
  ASSERT_TRUE(shortcut);
  const auto slidOut = [&] { return shortcut->emmersiveRight->LocalPosition().x > 200; };  // beyond the right edge
  driver->Tap("OutpostList");
  engine->StepFor(2);
  const Handle<OutpostList> list = WorldMap::Instance->outpostList;
  ASSERT_TRUE(list && list->selectedItem);
  EXPECT_TRUE(slidOut());
  list->SelectItem(list->selectedItem);  // the chosen chapter again opens it
  engine->StepFor(1);
  ASSERT_TRUE(hub->CheckTopPopupName("Outpost"));
  hub->GetTop()->Close();
  engine->StepFor(1);
  EXPECT_TRUE(slidOut()) << "the list still stands";
  list->Close();
  engine->StepFor(1);
  EXPECT_FALSE(slidOut());
}

TEST_F(HubTest, ASkipCutOffBeforeItsEndIsShownAgainAtTheNextEntry) {
  const Ref<SkipInfo> skip = CutOffSkip();
  hub->OnEnterGame();
  engine->StepFor(2);
  EXPECT_FALSE(driver->IsVisible("multiplier")) << "no multiplier before the cards that make it";
  engine->StepFor(3);
  const auto result = hub->GetTop().As<SkipResult>();
  ASSERT_TRUE(result);
  const auto deck = skip->BattleSetting->CardList;
  EXPECT_EQ(result->threeCardPicker->list.Select([](const Handle<MenuCardViewer>& view) { return view->ci->ID; }),
            (List<int>{deck[2], deck[11], deck[20]}));
  EXPECT_TRUE(result->threeCardPicker->multiplier->Get<Label>()->GetText().starts_with("X "));
}

// A lesson that starts while the diary is open, or while a screen that the diary opened is, waits for both to close
// before it shows anything.
TEST_F(HubTest, ALessonWaitsForTheDiaryAndTheScreensItOpened) {
  MasterTable::Instance().TutorialStep.Clear();
  const auto step = New<TutorialStep>();
  step->Enabled = true;
  step->GroupID = 1;
  step->Tag = "Later";
  step->Func = "WaitTouch";
  MasterTable::Instance().TutorialStep.Add(step);
  const Handle<SlidePanelMenu> diary = hub->diaryMenu;
  diary->slider->Open();
  engine->StepFor(0.6f);
  const auto screen = Scenes::LoadText("<Scene name='Trail'><UIRoot component='ScenePopupController'/></Scene>")
                          ->Find<ScenePopupController>();
  screen->Open(diary);
  diary->slider->Close();
  engine->StepFor(0.6f);
  ASSERT_FALSE(diary->slider->IsOpen());
  ASSERT_TRUE(diary->ExistPopup());

  TutorialSystem::Instance->StartTutorial("Later");
  engine->StepFor(1);
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << "the diary's screen is open";
  screen->ReqClose();
  engine->StepFor(1);
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Later"));
  TutorialSystem::Instance->StopTutorial();
  MasterTable::Instance().TutorialStep.Clear();
}

// A quest's toast waits while the hub waits: none comes up over its wait box, and the toast comes once it is gone.
TEST_F(HubTest, TheDiarysToastsWaitBehindTheWaitBox) {
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  ASSERT_TRUE(diary && diary->toast);
  const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest.First();
  ASSERT_TRUE(quest);
  hub->WaitBoxOn();
  diary->toast->ShowQuestToast(quest, 0, 1);
  engine->StepFor(1);
  EXPECT_FALSE(diary->toast->IsShowing());
  EXPECT_EQ(diary->toast->QueuedCount(), 1);
  hub->WaitBoxOff();
  engine->StepFor(1);
  EXPECT_TRUE(diary->toast->IsShowing());
}

// A quest's progress toast waits while the wait box or the battle's cover shows, and comes up once they are gone.
TEST_F(HubTest, ProgressToastsWaitBehindTheWaitBoxAndTheBattlesCover) {
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  ASSERT_TRUE(diary && diary->toast);
  const Handle<DiaryToast> toast = diary->toast;
  const auto quest = New<MasterQuest>();
  quest->ID = 7;
  quest->Repeat = 5;
  const auto held = [&](const std::function<void()>& cover, const std::function<void()>& lift, const char* what) {
    cover();
    toast->ShowQuestToast(quest, 1, 2);
    engine->StepFor(1);
    EXPECT_FALSE(toast->IsShowing()) << what;
    EXPECT_EQ(toast->QueuedCount(), 1) << what;
    lift();
    engine->StepFor(0.5f);
    EXPECT_TRUE(toast->IsShowing()) << what;
    engine->StepFor(4);
    EXPECT_FALSE(toast->IsShowing()) << what;
  };
  held([&] { hub->WaitBoxOn(); }, [&] { hub->WaitBoxOff(); }, "the wait box");
  held([&] { hub->Send(EPopupMsg::ShowBattleLoading, {true}); },
       [&] { hub->Send(EPopupMsg::ShowBattleLoading, {false}); }, "the battle's cover");
}

// A quest's toast comes up over a hero's screen too, as its quest row with the row's claim button, which a touch
// reaches.
TEST_F(HubTest, AQuestsToastStandsOverAHerosScreenWithItsClaimButton) {
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  ASSERT_TRUE(diary && diary->toast);
  const Handle<DiaryToast> toast = diary->toast;
  const auto quest = New<MasterQuest>();
  quest->ID = 7;
  quest->Repeat = 5;
  const Handle<ScenePopupController> hero = OpenScreen("CardMenu", false);
  toast->ShowQuestToast(quest, 1, 5);
  engine->StepFor(0.5f);
  ASSERT_TRUE(toast->IsShowing()) << "a hero's screen holds no toast back";
  const Handle<Button> claim = toast->quest->rewardBtn;
  ASSERT_TRUE(claim);
  EXPECT_TRUE(claim->IsActiveInScene());
  const std::optional<Vec2> point = frontEnd->PointOf(*claim->GetNode());
  ASSERT_TRUE(point);
  const Handle<Node> hit = Input::HitTest(*point);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->IsInside(claim)) << hit->Name();
  Shot("quest-toast");
  hero->Close();
}

// A toast comes down over whatever page is open, where no page's rows or presses stand: over the requests page it
// leaves the first request and its Accept in sight, and a touch anywhere on it but on its own button reaches what
// lies beneath, the hub's back button too.
TEST_F(HubTest, AToastLeavesThePagesRowsInSightAndPassesTouchesToWhatItCovers) {
  const auto request = New<UserMail>();
  request->objectId = "request-1";
  request->Type = "FriendRequest";
  request->From = user;
  request->createdAt = Util::GetServerTime();
  user->mails = {request};
  Handle<SocialMenu> social;
  ClientUtil::LoadScene<SocialMenu>(
      "SocialMenu",
      [&](Handle<SocialMenu> screen) {
        social = screen;
        screen->Init(user, 2, hub);
      },
      hub);
  engine->StepFor(1);
  ASSERT_TRUE(social);
  driver->Tap("requests");
  engine->StepFor(1);
  const Handle<MailBoxMenu> mail = social->GetPage<MailBoxMenu>();
  const List<Handle<UIListItemFriendRequest>> rows = mail->friendMailList->GetAllItems<UIListItemFriendRequest>();
  ASSERT_FALSE(rows.Empty());

  const Handle<DiaryToast> toast = hub->diaryMenu.As<DiaryMenu>()->toast;
  const Ref<MasterQuest> quest =
      MasterTable::Instance().MasterQuest.Find([](const Ref<MasterQuest>& each) { return each->Repeat >= 2; });
  ASSERT_TRUE(quest);
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    const std::string at = Format("{0}x{1}", width, height);
    Screen::SetSize(width, height);
    toast->ShowQuestToast(quest, quest->Repeat - 1, quest->Repeat);
    engine->StepFor(0.5f);
    ASSERT_TRUE(toast->IsShowing()) << at;
    const List<SeenWidget> seen = frontEnd->VisibleWidgets();
    const auto placeOf = [&](const Handle<Node>& root) {
      std::optional<Rect> all;
      for (const SeenWidget& each : seen)
        if (each.node && each.node->IsInside(root)) all = all ? all->Union(each.place) : each.place;
      return all.value_or(Rect{});
    };
    const Rect strip = placeOf(toast->quest->GetNode());
    ASSERT_GT(strip.width, 0) << at;
    EXPECT_FALSE(strip.Overlaps(placeOf(rows[0]->GetNode()))) << "over the first request at " << at;
    EXPECT_FALSE(strip.Overlaps(placeOf(rows[0]->acptBtn->GetNode()))) << "over its Accept at " << at;
    const Rect ownButton = placeOf(toast->quest->rewardBtn->GetNode());
    for (const SeenWidget& each : seen) {
      const Handle<Node> node = each.node;
      if (!node || node->IsInside(toast->GetNode()) || !node->Get<Button>() || !each.place.Overlaps(strip)) continue;
      const Vec2 point = each.place.Intersection(strip).Center();
      if (ownButton.Contains(point)) continue;
      const Handle<Node> hit = frontEnd->HitTest(point);
      EXPECT_FALSE(hit && hit->IsInside(toast->GetNode()))
          << "the toast takes a touch on " << node->Name() << " at " << at;
    }
    const Rect back = placeOf(hub->backBtn);
    ASSERT_TRUE(back.Overlaps(strip)) << "the hub's back button stands under the toast at " << at;
    const Handle<Node> hit = frontEnd->HitTest(back.Intersection(strip).Center());
    EXPECT_TRUE(hit && hit->IsInside(hub->backBtn)) << (hit ? hit->Name() : "nothing") << " at " << at;
    if (width == 540 && height == 960) Shot("toast-over-requests");
    engine->StepFor(3.5f);
    ASSERT_FALSE(toast->IsShowing()) << at;
  }
  Screen::SetSize(540, 960);
  user->mails.Clear();
}

// An errand's toast lights its claim only once the errand has reached its count: on the way there a tap claims
// nothing, and the same errand's next toast, merged into the one on screen as it finishes, lights it.
TEST_F(HubTest, AToastsClaimIsLitOnlyForAFinishedQuest) {
  const Handle<DiaryToast> toast = hub->diaryMenu.As<DiaryMenu>()->toast;
  const Ref<MasterQuest> quest =
      MasterTable::Instance().MasterQuest.Find([](const Ref<MasterQuest>& each) { return each->Repeat >= 3; });
  ASSERT_TRUE(quest);
  toast->ShowQuestToast(quest, 1, quest->Repeat - 1);
  engine->StepFor(1.5f);
  ASSERT_TRUE(toast->IsShowing());
  const Handle<Button> claim = toast->quest->rewardBtn;
  EXPECT_FALSE(claim->IsInteractable()) << "an errand under way has nothing to take";
  Shot("quest-toast-under-way");
  offline.calls.Clear();
  driver->Tap("toast/rewardBtn");
  EXPECT_FALSE(offline.calls.Any([](const auto& call) { return call.function == "ClaimQuestReward"; }));
  toast->ShowQuestToast(quest, quest->Repeat - 1, quest->Repeat);
  engine->StepFor(0.3f);
  ASSERT_TRUE(toast->IsShowing());
  EXPECT_TRUE(claim->IsInteractable()) << "the finished errand's toast offers its reward";
}

// The column of events stands below the banners' strip, and rises into its place within a second of the last banner's
// going.
TEST_F(HubTest, TheEventColumnRisesWhenTheLastBannerGoes) {
  ASSERT_TRUE(hub->banner->bannerList->IsActive()) << "a new player's hub has a banner";
  EXPECT_LT(hub->leftTopBtnGrid->anchors.top.absolute, 0);
  for (const Ref<ShopBanner>& row : MasterTable::Instance().ShopBanner) {
    if (row) row->Enabled = false;
  }
  engine->StepFor(1.1f);
  EXPECT_FALSE(hub->banner->bannerList->IsActive());
  EXPECT_EQ(hub->leftTopBtnGrid->anchors.top.absolute, 0);
  Shot("hub-no-banner");
}

// Each attendance event keeps the button it was given, whatever its place in the list; one that is over keeps its
// button as it stood and is applied no more, and a button stays for the run once made.
TEST_F(HubTest, AnAttendanceKeepsItsOwnButton) {
  const auto attendance = [&](int masterId) {
    const auto info = New<EventAttendanceInfo>();
    info->MasterID = masterId;
    info->AttendanceCnt = 1;
    info->EndDate = InHours(48);
    return info;
  };
  const Ref<EventAttendanceInfo> first = attendance(0), second = attendance(1);
  const auto shown = [&] {
    return hub->activatedAttendceButtons.Select(
        [](const auto& button) { return button->IsShowing() ? button->eventAttendanceData->MasterID : -1; });
  };
  user->CurEventAttendanceList = {first, second};
  hub->UpdateLeftTopBtns();
  ASSERT_EQ(shown(), (List<int>{0, 1}));
  user->CurEventAttendanceList = {second, first};
  hub->UpdateLeftTopBtns();
  EXPECT_EQ(shown(), (List<int>{0, 1})) << "a button does not change its event with the list's order";
  for (int day = 0; day < first->GetMasterEvent()->Rewards.Count(); ++day) first->RewardedDays.Add(day);
  hub->UpdateLeftTopBtns();
  EXPECT_EQ(shown(), (List<int>{0, 1})) << "the first is over: its button stays as it was, applied no more";
  const Ref<EventAttendanceInfo> over = attendance(2);
  over->EndDate = InHours(-1);
  user->CurEventAttendanceList = {first, second, over};
  hub->UpdateLeftTopBtns();
  EXPECT_EQ(shown(), (List<int>{0, 1, -1})) << "one over before it had a button gets one, applied once";
  user->CurEventAttendanceList.Clear();
  hub->UpdateLeftTopBtns();
  EXPECT_EQ(hub->activatedAttendceButtons.Count(), 3);
}

// An attendance whose master row names its own button icon shows it on its button, in place of the column's calendar.
TEST_F(HubTest, AnAttendanceButtonShowsTheIconItsEventNames) {
  const auto info = New<EventAttendanceInfo>();
  info->MasterID = 1;
  info->AttendanceCnt = 1;
  info->EndDate = InHours(48);
  const Ref<MasterEventAttendance> master = info->GetMasterEvent();
  ASSERT_TRUE(master);
  const std::string kept = std::exchange(master->ButtonIcon, "icon_gift");
  user->CurEventAttendanceList = {info};
  hub->UpdateLeftTopBtns();
  master->ButtonIcon = kept;
  ASSERT_EQ(hub->activatedAttendceButtons.Count(), 1);
  const Handle<EventAttendceButtonInfo> button = hub->activatedAttendceButtons[0];
  ASSERT_TRUE(button->IsShowing() && button->buttonSprite);
  EXPECT_EQ(button->buttonSprite->SpriteName(), "icon_gift");
  EXPECT_TRUE(button->buttonSprite->IsActiveInScene()) << "the icon the button shows";
  EXPECT_EQ(button->buttonSprite->GetNode()->Parent(), button->GetNode());
}

// A finished quest's toast over the map: its claim, tapped, claims that quest, and the server's rewards come in their
// pop-up though the diary itself stays shut.
TEST_F(HubTest, AToastsClaimOverTheMapClaimsItsQuestAndShowsItsRewards) {
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  const Handle<DiaryToast> toast = diary->toast;
  const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest.First();
  toast->ShowQuestToast(quest, quest->Repeat - 1, quest->Repeat);
  engine->StepFor(1);
  ASSERT_TRUE(toast->IsShowing());
  offline.calls.Clear();
  driver->Tap("toast/rewardBtn");
  const int claim = offline.calls.FindIndex([](const auto& call) { return call.function == "ClaimQuestReward"; });
  ASSERT_GE(claim, 0) << "the claim reached no server";
  EXPECT_EQ(offline.calls[claim].parameters["ID"].To<int>(), quest->ID);
  const CloudCallback answer = offline.calls[claim].finish;
  answer({.reply = {{"Rewards", List<Value>{Dict{{"RewardType", "Gold"}, {"RewardValue", 1000}}}}}});
  engine->StepFor(1);
  EXPECT_TRUE(hub->IsPopupOpen("RewardPopup")) << "the rewards taken are shown";
}

// An errand's toast and a feat's, at rest, lie whole on the screen at each size, with the side tabs in either form:
// the small form moves the side menus, and the strip with them, 22 units to the left.
TEST_F(HubTest, TheDiarysToastsRestWholeOnTheScreen) {
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  ASSERT_TRUE(diary && diary->toast);
  const Handle<DiaryToast> toast = diary->toast;
  const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest.First();
  const Ref<MasterAchievement> feat = MasterTable::Instance().MasterAchievement.First();
  ASSERT_TRUE(quest && feat);
  const Ref<IPopup> screen = hub.Lock();
  for (const bool small : {false, true}) {
    hub->OnMessage(screen, EPopupMsg::SetLeftSideButtonSimpleMode, {small});
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      Screen::SetSize(width, height);
      engine->StepFor(1);
      const std::string where = Format("{0}x{1}{2}", width, height, small ? " beside the small side tabs" : "");
      for (const bool ofFeat : {false, true}) {
        if (ofFeat) {
          toast->ShowAchieveToast(feat, 0, 1);
        } else {
          toast->ShowQuestToast(quest, 0, 1);
        }
        engine->StepFor(1);
        ASSERT_TRUE(toast->IsShowing()) << where;
        const Handle<Node> shown = ofFeat ? toast->achieve->GetNode() : toast->quest->GetNode();
        int pieces = 0;
        for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
          if (!seen.node->IsInside(shown)) continue;
          ++pieces;
          const std::string what = seen.node->Name() + (ofFeat ? " of the feat's toast at " : " of the errand's at ");
          EXPECT_GE(seen.place.Left(), 0) << what << where;
          EXPECT_LE(seen.place.Right(), width) << what << where;
        }
        EXPECT_GT(pieces, 2) << where;
        engine->StepFor(4);
      }
    }
  }
  hub->OnMessage(screen, EPopupMsg::SetLeftSideButtonSimpleMode, {false});
  Screen::SetSize(540, 960);
}

// An errand's toast comes up with the count before the change and rolls on to the new one while it stands: a
// picture taken as it slides in reads one short.
TEST_F(HubTest, AnErrandsToastRollsFromTheCountBeforeToTheNewOne) {
  const Handle<DiaryToast> toast = hub->diaryMenu.As<DiaryMenu>()->toast;
  const auto quest = New<MasterQuest>();
  quest->ID = 7;
  quest->Repeat = 20;
  toast->ShowQuestToast(quest, 4, 5);
  engine->StepFor(0.3f);
  ASSERT_TRUE(toast->IsShowing());
  EXPECT_EQ(toast->quest->progress->GetText(), "4 / 20") << "as it slides in";
  engine->StepFor(1);
  EXPECT_EQ(toast->quest->progress->GetText(), "5 / 20") << "a second later";
  EXPECT_TRUE(toast->IsShowing());
}

// The event summon's and an attendance's numbers are read on their dots: the summon counts its pulls by tens, so seven
// left show a 0 on the dot; an attendance counts its rewards left, uncapped.
TEST_F(HubTest, TheEventSummonAndAnAttendanceShowTheirNumbersOnTheirDots) {
  const auto gacha = New<UserEventGacha>();
  gacha->Enabled = true;
  gacha->GachaCount = {2000};
  gacha->EndDate = InHours(48);
  const auto shown = [](const EventButtonInfo& button) {
    return button.noti->IsActiveInScene() && button.notiNum->IsActiveInScene() ? button.notiNum->GetText() : "";
  };
  for (const auto& [left, number] : {std::pair{7, "0"}, std::pair{1200, "99"}}) {
    hub->eventGacha->Apply(gacha, left);
    engine->StepFrames(2);
    EXPECT_EQ(shown(*hub->eventGacha), number) << left << " pulls left";
  }

  const auto attendance = New<EventAttendanceInfo>();
  attendance->MasterID = 0;
  attendance->AttendanceCnt = 3;
  attendance->EndDate = InHours(48);
  user->CurEventAttendanceList = {attendance};
  hub->UpdateLeftTopBtns();
  engine->StepFrames(2);
  ASSERT_EQ(hub->activatedAttendceButtons.Count(), 1);
  EXPECT_EQ(shown(*hub->activatedAttendceButtons[0]), std::to_string(attendance->RemainRewardCount()));
  EXPECT_GT(attendance->RemainRewardCount(), 0);
  // The two alone in the column, to be looked at.
  hub->eventGacha->Apply(gacha, 7);
  for (const Handle<Node>& button : hub->leftTopBtnGrid->GetNode()->Children()) {
    button->SetActive(button == hub->eventGacha->GetNode() || button == hub->activatedAttendceButtons[0]->GetNode());
  }
  hub->leftTopBtnGrid->Reposition();
  Shot("hub-event-numbers");
}

// A progress toast that is up when a chapter's clear is celebrated leaves the chapter's name out from under it, at each
// size.
TEST_F(HubTest, AToastLeavesTheChapterClearBannerInSight) {
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  ASSERT_TRUE(diary && diary->toast);
  const List<int> won = List<int>::Filled(6, 3);
  user->ModStarRecord->Outpost = won;
  user->ModClearRecord->Outpost = won;
  driver->Tap("OutpostList");
  engine->StepFor(4);
  WorldMap::Instance->OnMessage(nullptr, EPopupMsg::ChapterCleared, {1});
  const auto bannerUp = [&] {
    const List<SeenWidget> seen = frontEnd->VisibleWidgets();
    return seen.Any([](const SeenWidget& widget) { return widget.node->Name() == "dungeonName"; });
  };
  for (int step = 0; step < 40 && !bannerUp(); ++step) engine->StepFor(0.25f);
  ASSERT_TRUE(bannerUp());
  const auto quest = New<MasterQuest>();
  quest->ID = 7;
  quest->Repeat = 5;
  diary->toast->ShowQuestToast(quest, 1, 2);
  engine->StepFor(0.8f);
  ASSERT_TRUE(diary->toast->IsShowing());
  for (const auto [width, height] : {std::pair{540, 960}, {768, 1024}, {540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    Rect toast, name;
    const List<SeenWidget> seen = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : seen.Items()) {
      const std::string path = widget.node->Path();
      if (path.find("UnlockWorldMapToken") != std::string::npos && widget.node->Name() == "dungeonName") {
        name = widget.place;
      } else if (widget.node->IsInside(diary->toast->GetNode()) && toast.IsEmpty()) {
        toast = widget.place;
      }
    }
    ASSERT_FALSE(toast.IsEmpty() || name.IsEmpty()) << width << "x" << height;
    EXPECT_FALSE(toast.Overlaps(name)) << "the chapter's name at " << width << "x" << height;
  }
  Shot("chapter-clear-toast");
}

// A progress toast that comes down over a chapter's skip result leaves the result's chapter name, its win banner and
// the player's name and experience in sight, at each size.
TEST_F(HubTest, AToastLeavesTheSkipResultsHeadInSight) {
  CutOffSkip();
  hub->OnEnterGame();
  engine->StepFor(5);
  ASSERT_TRUE(hub->GetTop().As<SkipResult>());
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  const auto quest = New<MasterQuest>();
  quest->ID = 7;
  quest->Repeat = 5;
  diary->toast->ShowQuestToast(quest, 1, 2);
  engine->StepFor(0.8f);
  ASSERT_TRUE(diary->toast->IsShowing());
  for (const auto [width, height] : {std::pair{540, 960}, {768, 1024}, {540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const List<SeenWidget> seen = frontEnd->VisibleWidgets();
    const auto placeOf = [&](const std::function<bool(const SeenWidget&)>& which) {
      for (const SeenWidget& widget : seen.Items()) {
        if (which(widget)) return widget.place;
      }
      return Rect{};
    };
    const Rect toast = placeOf([&](const SeenWidget& widget) { return widget.node == diary->toast->GetNode(); });
    ASSERT_FALSE(toast.IsEmpty()) << width << "x" << height;
    for (const std::string head : {"chapterName", "winLose", "userNameExpBar"}) {
      const Rect part = placeOf([&](const SeenWidget& widget) {
        if (head == "winLose" && widget.text.empty()) return false;  // the banner's words, not its glow
        for (Handle<Node> up = widget.node; up; up = up->Parent()) {
          if (up->Name() == head) return true;
        }
        return false;
      });
      ASSERT_FALSE(part.IsEmpty()) << head;
      EXPECT_FALSE(toast.Overlaps(part)) << head << " at " << width << "x" << height;
    }
  }
  Shot("skip-toast");
}
