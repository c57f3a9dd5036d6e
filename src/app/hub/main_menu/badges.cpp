#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "core/util.h"
#include "data/client/game_server_client.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/shop/banners.h"
#include "features/shop/card_skin_set_page.h"
#include "features/shop/shop_pages.h"
#include "features/shop/step_up_shop.h"
#include "features/shop/time_limit_shop.h"
#include "features/shop/trade_shop.h"
#include "platform/scene/tweener.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/screen.h"

namespace {

constexpr double kStaminaPostSeconds = 300;
constexpr int kStaminaPerSender = 15;  // what one friend's answer adds to a request
constexpr Color kFadedMail{1, 1, 1, 0.5f};

template <class Gacha>
bool HasFreeDraw(const List<Ref<Gacha>>& gachas, const Ref<UserInfo>& user) {
  const Ref<Gacha> timed = gachas.Find([](const Ref<Gacha>& gacha) { return gacha->CurrencyType1 == "Time"; });
  return timed && timed->GetRemainFreeGachaCount(user) > 0;
}

bool HasAnyFreeDraw(const Ref<UserInfo>& user) {
  const MasterTable& tables = MasterTable::Instance();
  const DateTime now = Util::GetServerTime();
  return user->GetRemainCardFreeGachaCount() > 0 ||
         (user->CheckOpen("MythCardGacha") && user->GetRemainMythFreeGachaCount() > 0) ||
         (user->CheckOpen("Equipment") && HasFreeDraw(tables.EquipGacha, user)) ||
         (user->CheckOpen("Rune") && HasFreeDraw(tables.RuneGacha, user)) ||
         user->SelectionGachaList.Any([&](const auto& gacha) { return gacha->EndDate >= now; });
}

int UnclaimedMails(const UserInfo& user) {
  return user.mails.Count([](const Ref<UserMail>& mail) { return !mail->Claimed; });
}

void ShowTimer(const Handle<Label>& timer, TimeSpan remaining, bool shorten, double fromHours) {
  timer->SetText(ClientUtil::GetRemainTimeStr(remaining, false, shorten));
  timer->SetActive(remaining.TotalHours() <= fromHours);
}

}  // namespace

void MainMenu::UpdateByTime() {
  UpdateEventButtonTimers();
  if (banner) banner->UpdateByTime();
  PlaceEventColumn();  // a banner that came or went moves the column
  const DateTime now = Util::GetServerTime();
  const List<Ref<EnchantEvent>>& events = GameManager::Instance()->GetCurrEvent();

  auto festivals = events.Where([](const auto& event) { return event->Atb == "Gacha"; });
  festivals.SortByDescending([](const auto& event) { return event->Param2; });
  legendFest->SetActive(!festivals.Empty());
  if (!festivals.Empty()) ShowTimer(legendFestTimer, festivals[0]->GetRealEndDate(now).ToServerTime() - now, false, 12);

  auto pickups = events.Where([](const auto& event) { return event->Action == "ShowGacha"; });
  pickups.SortBy([](const auto& event) { return event->EndDate; });
  pickupGachaNoti->SetActive(!pickups.Empty() && !pickupGachaNotiClicked);
  if (!pickupGachaNoti->IsActive()) return;
  const EnchantEvent& pickup = *pickups[0];
  ShowTimer(pickupGachaTimer, pickup.EndDate.ToServerTime() - now, true,
            pickup.Param.GetOr("ShowTimerRemainHours", 72).To<int>());
  pickupGachaNotiLabel->SetText(
      ClientUtil::GetLocalStr(pickup.Param.GetOr("NotiDesc", "NOTI_PICKUP_GACHA").ToString()));
}

// The shop's button shows one badge, the first that holds of: a new set of looks, something free or fresh to take, an
// offer of the week or the month. A token shop's new stock is badged inside the shop only.
void MainMenu::UpdateShopNoti() {
  const Handle<Node> shown = [this]() -> Handle<Node> {
    if (ShopPage_CardSkinSet::IsShowNoti()) return newShopNoti;
    if (ShopPage_Trade::IsShowNoti(user) || ShopPage_Daily::IsShowNoti(user) || ShopPage_Event::IsShowNoti(user) ||
        ShopPage_StepUp::IsShowNoti(user)) {
      return freeItemNoti;
    }
    if (ShopPage_Weekly::IsShowNoti(user) || ShopPage_Monthly::IsShowNoti(user)) return shopNoti;
    return {};
  }();
  for (const Handle<Node>& badge : {newShopNoti, freeItemNoti, shopNoti}) {
    if (badge) badge->SetActive(badge == shown);
  }
}

// The summon button likewise: a free draw, a full myth counter, a new summon, a legend ticket.
void MainMenu::UpdateGachaNoti() {
  const bool free = HasAnyFreeDraw(user);
  const bool myth = !free && !disableMythSummonNoti && IsMythCounterFull();
  const bool fresh = !free && !myth && GachaMenu::IsShowNoti();
  freeGachaNoti->SetActive(free);
  mythSummonNoti->SetActive(myth);
  if (newGachaNoti) newGachaNoti->SetActive(fresh);
  gachaNoti->SetActive(!free && !myth && !fresh && user->LegendTicket >= 1);
}

bool MainMenu::IsMythCounterFull() const { return user->MythGachaCounter >= MasterTable::Const()->MaxMythGachaCounter; }

void MainMenu::UpdateBackBtn() {
  showBackBtn = GetPopups().Any([](const Handle<IPopup>& popup) { return !popup->HaveOwnClose(); }) ||
                static_cast<bool>(BareDrawerOut());
  backBtn->SetActive(showBackBtn);
  PlaceBackBtn();
}

void MainMenu::SetBackBtnUILayer(bool shown) {
  backBtnLayerAsked = shown;
  PlaceBackBtn();
}

// The screen in front when it is a full page whose top bar takes the hub's back button at its left end (its layout's
// `backBar`) and that leaves its closing to the hub.
Handle<ScenePopupController> MainMenu::BackBarPageOnTop() {
  const List<Handle<IPopup>> screens = GetPopups();
  if (screens.Empty()) return {};
  const Handle<ScenePopupController> top = screens.Last().As<ScenePopupController>();
  if (!top || top->sceneClosed || top->HaveOwnClose() || !top->GetNode()->IsActive()) return {};
  return top->GetNode()->FindDeep("backBar") ? top : Handle<ScenePopupController>();
}

// The screen that an open screen of the hub's list stands in: itself, or for a panel of a screen's own scene (a
// `PopupController`) that screen.
static Handle<ScenePopupController> ScreenOf(const Handle<IPopup>& popup) {
  if (const Handle<PopupController> panel = popup.As<PopupController>()) {
    return panel->GetInParents<ScenePopupController>();
  }
  return popup.As<ScenePopupController>();
}

// The screen in front when it is a full page without a bar of its own (its layout's `bareBack`) that leaves its
// closing to the hub: the hub's back button stands over it in its own place. A panel of the page's own scene open in
// front (a `PopupController`, such as the myth hero's enchant panel) keeps the button there: the button then puts
// the panel away, as the back key does.
Handle<ScenePopupController> MainMenu::BarePageOnTop() {
  const List<Handle<IPopup>> screens = GetPopups();
  if (screens.Empty()) return {};
  const Handle<ScenePopupController> top = ScreenOf(screens.Last());
  if (!top || top->sceneClosed || top->HaveOwnClose() || !top->GetNode()->IsActive()) return {};
  return top->GetNode()->FindDeep("bareBack") ? top : Handle<ScenePopupController>();
}

// The screen in front when it is a box in the middle of a dimmed screen (the `Dialog` layout) that leaves its closing
// to the hub: its dim lies over the frame and takes every tap there, so the button must stand over the box to close it.
// A panel of the box's own scene open in front keeps the button there too, and the button puts the panel away first.
Handle<ScenePopupController> MainMenu::DimmedBoxOnTop() {
  const List<Handle<IPopup>> screens = GetPopups();
  if (screens.Empty()) return {};
  const Handle<ScenePopupController> top = ScreenOf(screens.Last());
  if (!top || top->sceneClosed || top->HaveOwnClose() || !top->GetNode()->IsActive()) return {};
  // The dim lies beside the box or beside a node that holds the box (one that moves the box as a whole).
  const Handle<Node> box = top->GetNode()->FindDeep("dialog");
  for (Handle<Node> holder = box ? box->Parent() : Handle<Node>(); holder; holder = holder->Parent()) {
    if (holder->Find("dim")) return top;
    if (holder == top->GetNode()) break;
  }
  return {};
}

// The side drawer that is out, with no screen of its own open over it, whose layout gives it no close: it covers the
// frame's button, and the back key alone would put it away, so the button stands over it.
Handle<SlidePanelMenu> MainMenu::BareDrawerOut() const {
  for (const Handle<SlidePanelMenu>& menu : SideMenus()) {
    if (menu->hubBackOver && menu->slider && menu->slider->IsOpen() && !menu->ExistPopup()) return menu;
  }
  return {};
}

void MainMenu::PlaceBackBtn() {
  // The layer carries the button over the last screen that asked for it; a pop-up opened over that screen, as its
  // rewards, stands over the button too, so that the button neither covers it nor closes it from under its text.
  // Over a page under the bar the button stands at the bar's left end, where the bar's profile gives way to the
  // purse that the page asks for. Over a box in front that leaves its closing to the hub it stands on the layer too.
  const Handle<Panel> layer = backBtnUILayer ? backBtnUILayer->Get<Panel>() : Handle<Panel>();
  Handle<ScenePopupController> asker;
  for (const Handle<IPopup>& screen : showBackBtnUILayerScenes) {
    const Handle<ScenePopupController> open = screen.As<ScenePopupController>();
    if (open && !open->sceneClosed) asker = open;
  }
  if (!backBtnLayerAsked) asker = {};
  if (const Handle<ScenePopupController> bare = BarePageOnTop()) asker = bare;
  const Handle<ScenePopupController> page = BackBarPageOnTop();
  const Handle<ScenePopupController> box = page ? Handle<ScenePopupController>() : DimmedBoxOnTop();
  const Handle<ScenePopupController> over = page ? page : box ? box : asker;
  const Handle<SlidePanelMenu> drawer = BareDrawerOut();
  // The layer takes its place over its screen while that screen is in front. A pop-up opened over the screen has
  // taken its own place over the layer, so the layer keeps the place it has: placed again over the screen as it
  // stands then, with a part of it hidden for a moment, it would drop, and the pop-up with it, under that part of the
  // screen once it shows again.
  const List<Handle<IPopup>> screens = GetPopups();
  const bool inFront = over && !screens.Empty() && ScreenOf(screens.Last()) == over;
  if (!over) {
    ScenePopupController::PushBack(layer);
  } else if (inFront || over != backBtnLayerOver) {
    ScenePopupController::PullInFrontOf(layer, over);
  }
  backBtnLayerOver = over;
  backBtnTopSeen = screens.Empty() ? Handle<IPopup>() : screens.Last();
  const Handle<ScenePopupController> top = backBtnTopSeen.As<ScenePopupController>();
  backBtnTopShown = top && top->GetNode()->IsActive();
  const Handle<Widget> button = backBtn->Get<Widget>();
  backBtnDrawerSeen = drawer;
  const bool onLayer = box || asker || drawer;
  backBtnUILayer->SetActive(page || onLayer);
  backBtnDisc->SetActive(!page && onLayer);
  backBtn->SetParent(page ? backBtnBarHolder : onLayer ? backBtnLayerHolder : backBtnFrameHolder, Keep::LocalPose);
  button->anchors = page ? Anchors::Parse("left 12") : backBtnFrameAnchors;
  backBtnBox = box;
  FitBackBtnToBox();
}

// Over a box the button keeps its own place where the box ends above it. A taller box would lie under it there, with
// its words and buttons, so the button stands in the room below the box, and where the box leaves too little room
// there, as low as it may stand, over no more of the box than its lower edge.
void MainMenu::FitBackBtnToBox() {
  if (!backBtnBox || backBtnBox->sceneClosed) return;
  const Handle<Node> panel = backBtnBox->GetNode()->FindDeep("dialog");
  const Handle<Widget> box = panel ? panel->Get<Widget>() : Handle<Widget>();
  const Handle<Widget> room = backBtnLayerHolder->Get<Widget>();
  const Handle<Widget> button = backBtn->Get<Widget>();
  if (!box || !room) return;
  constexpr float kGap = 4;
  Anchors place = backBtnFrameAnchors;
  const float below = box->BoundsIn(room).Bottom() - room->LocalRect().Bottom();
  const float height = button->Height();
  if (place.bottom.absolute + height + kGap > below) place.bottom.absolute = std::max(kGap, (below - height) / 2);
  if (!(button->anchors == place)) button->anchors = place;
}

// A wait box is one of the hub's screens too: while a call waits, the home button and the shop bar give way to it.
void MainMenu::UpdateHomeBtn() { homeBtn->SetActive(GetPopups().Empty()); }

void MainMenu::UpdateShopUI() {
  const List<Handle<IPopup>> screens = GetPopups();
  shopUI->SetActive(screens.Empty() || screens.Last()->GetName() == "MyHome");
  if (!shopUI->IsActive()) return;
  const bool atHome = IsHomeOpen();
  mapChosen->SetActive(!atHome);
  Tween::CancelAll(bottomBtnRoot);
  Tween::MoveY(bottomBtnRoot, atHome ? bottomBtnLift : 0, 0.3f).Delay(atHome ? 0.25f : 0).Eased(Ease::OutSine);
}

void MainMenu::UpdateOptionNoti() {
  // An account is at risk until it has a link that can restore it.
  const GameServerClient& client = GameServerClient::Instance();
  const List<std::string> links = client.initialized() ? client.GetLinkedAuthList() : List<std::string>();
  optionNoti->SetActive(links.All([](const std::string& link) { return link == "twitter"; }));
}

void MainMenu::UpdateUserInfoNoti() { userInfoNoti->SetActive(NotiData::IsUserTitleNoti(user)); }

void MainMenu::UpdateNewFeedNoti() {
  if (user->StaminaPostId.empty()) {
    newsFeedNoti->SetActive(user->NextStaminaAvailable < Util::GetServerTime() && !user->FriendInfos.Empty());
    staminaPostIsFull = false;
    NewsFeedMenu::staminaPostIsFull = false;
    return;
  }
  newsFeedNoti->SetActive(staminaPostIsFull && user->CurStamina() < user->CurMaxStamina());
  if (!staminaPostIsFull) CheckStaminaPostIsFull();
}

void MainMenu::CheckStaminaPostIsFull() {
  const double now = FrameClock::UnscaledNow();
  if (lastCheckStaminaPostIsFull && *lastCheckStaminaPostIsFull + kStaminaPostSeconds > now) return;
  lastCheckStaminaPostIsFull = now;
  const auto onReply = [this](const CloudResult& result) {
    if (result.failed) return;
    const auto number = [&](const char* key) {
      return Text::TryParseInt(result.reply.GetOr(key).ToString()).value_or(0);
    };
    staminaPostIsFull = number("Max") > 0 && number("Cur") >= number("Max");
    NewsFeedMenu::staminaPostIsFull = staminaPostIsFull;
    newsFeedNoti->SetActive(staminaPostIsFull && user->CurStamina() < user->CurMaxStamina());
    // The feed's copy of the player's own request is stale once more has been sent than it shows.
    if (NewsFeedMenu::news) {
      const int own = NewsFeedMenu::news->FindIndex([&](const Ref<SocialPostWrapper>& entry) {
        return entry->node && entry->node->Type == "StaminaReq" && entry->node->Author &&
               entry->node->Author->objectId == user->objectId;
      });
      if (own >= 0 && (*NewsFeedMenu::news)[own]->node->GetLikeUsers().Count() * kStaminaPerSender < number("Cur")) {
        NewsFeedMenu::news->RemoveRange(own, 1);
      }
    }
  };
  user->CallCloudFunction("GetStaminaPostProgress", {{"StaminaPostId", user->StaminaPostId}}, BindWeak(onReply));
}

void MainMenu::UpdateMailNoti() {
  mailNoti->SetActive(NotiData::IsMailNoti(user));
  UpdateMailButtonColor();
  tweenNewMail->GetNode()->SetLocalEuler({0, 0, 0});
  tweenNewMail->SetEnabled(mailNoti->IsActive());
  mailNotiNum->SetText(std::to_string(std::min(UnclaimedMails(*user), 99)));
}

void MainMenu::UpdateMailButtonColor() {
  const bool waiting = UnclaimedMails(*user) > 0;
  tweenMailBtn->to = waiting ? tweenMailBtn->from : kFadedMail;
  mailBtnBack->SetColor(waiting || showSocialBtns ? tweenMailBtn->from : kFadedMail);
}

void MainMenu::UpdateLeftSideButtons() {
  // The rows of the side menus' buttons.
  const bool shown = emersiveModeCount < 1 && !hideLeftSlideButton;
  for (const Handle<SlidePanelMenu>& menu : SideMenus()) menu->menuBtn->GetNode()->Parent()->SetActive(shown);
  // The top group slides up by less than the height of the buttons under its bar (the map's shortcuts and the
  // events' column reach lower down): they leave the sight with it.
  sideButtons->SetActive(emersiveModeCount < 1);
}

void MainMenu::UpdateLeftSideButtonSimpleMode() {
  const bool simple = !leftPanelSimpleModeScenes.Empty();
  Tween::Move(leftSlidePanelRoot, {simple ? -22.0f : 0, 0, 0}, 0.2f);
  // A screen that wants the room of the left edge (the deck editor's line-up, a hero's card menu) has it: the events'
  // buttons and banners wait until it closes.
  eventButtonArea->SetActive(!simple);
  for (const Handle<SlidePanelMenu>& menu : SideMenus()) menu->SetMenuMode(simple);
}
