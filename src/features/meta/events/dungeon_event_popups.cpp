/*
 * Runs two pop-ups of a dungeon event: a tabbed one with summary, quest and shop pages, and one at
 * a world map character that leads to the event's map and shop. Both read progress from the
 * player's event record, where null counts as nothing cleared and no tokens, and both refresh on
 * UserInfoUpdated. The tabbed one fills only the page on show and picks its first tab by the
 * notices, so these must be set before a tab is chosen. The character's pop-up hides while its map
 * or shop is open and comes back, refreshed, when that closes.
 */
#include "features/meta/events/dungeon_event_popups.h"

#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/world_map.h"
#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/master/dungeon_event_popup_info.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/event_shop_item.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/meta/events/dungeon_event_map.h"
#include "features/meta/events/dungeon_event_shop.h"
#include "features/meta/events/event_quests.h"
#include "features/meta/full_screen_notice.h"
#include "platform/render/texture.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/ui_infos.h"

namespace {

// These numbers have to match the Idx of the tab buttons, since OnTabSelected compares the two.
constexpr int kSummaryPage = 0;
constexpr int kQuestPage = 1;
constexpr int kShopPage = 2;

Ref<DungeonEventInfo> RecordOf(const MasterDungeonEvent& event, const Ref<UserInfo>& user) {
  return event.GetEventInfo(user);
}

}  // namespace

// ---- The summary page ----

bool DungeonEventSummaryPage::HasDungeonsLeft(const Ref<UserInfo>& user, const MasterDungeonEvent& event) {
  const Ref<DungeonEventInfo> record = RecordOf(event, user);
  // Compares counts, not IDs: with five dungeons, four cleared gives true and five gives false.
  // This holds as long as the history has each of the event's dungeons at most once.
  return event.IsEnterable(user) && (!record || record->ClearHistory.Count() < event.Dungeons.Count());
}

void DungeonEventSummaryPage::Apply(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event) {
  userInfo = user;
  eventInfo = event;
  const DungeonEventPopupInfo& popup = *event->DungeonPopupInfo;
  dungeonInfoLabel->SetText(GetLocalStr(popup.PopInfo));
  shopDescLabel->SetText(GetLocalStr(popup.ShopDesc));
  tokenDescLabel->SetText(GetLocalStr(popup.TokenDesc));
  descLabel->SetText(GetLocalStr(popup.PopDesc));

  const bool showReward = HasDungeonsLeft(user, *event);
  firstClearItem->SetActive(showReward);
  if (showReward) {
    const Ref<DungeonEventInfo> record = RecordOf(*event, user);
    // Finds the first dungeon in list order that is not cleared: with 7, 8, 9 listed and 7
    // cleared, the place is 1 and the reward is that of 8. FindIndex gives a negative place when
    // there is none, which std::max turns into the first entry.
    const int place = event->Dungeons.FindIndex([&](int id) { return !record || !record->ClearHistory.Contains(id); });
    const int next = event->Dungeons[std::max(place, 0)];
    const Ref<MasterDungeonEventDungeon> dungeon = MasterTable::Instance().MasterDungeonEventDungeon.GetOr(next);
    if (dungeon && dungeon->FirstClearReward) firstClearItem->SetBox(dungeon->FirstClearReward);
    // Showing the box above was provisional; a dungeon missing from the table or without a
    // first-clear reward hides it again.
    firstClearItem->SetActive(dungeon && dungeon->FirstClearReward);
  }
  const bool enterable = event->IsEnterable(user);
  unlockDesc->SetActive(!enterable);
  unlockDesc->SetText(FormatLocal("CODE_REQ_CHAPTER_SINGLE_LINE", event->ReqMinChapter));
  enterEventDungeonBtn->SetInteractable(enterable);
}

void DungeonEventSummaryPage::GoToDungeon() {
  // Apply shuts the button on the same condition, but the player's state is tested again at the
  // tap, and a refusal tells which chapter is needed.
  if (!eventInfo->IsEnterable(userInfo)) {
    return listener->Send(EPopupMsg::RequireToastMsg, {FormatLocal("CODE_REQ_CHAPTER", eventInfo->ReqMinChapter)});
  }
  FullScreenNotice::OnLink(eventInfo->DungeonPopupInfo->OpenDungeonLink, userInfo, listener);
}

void DungeonEventSummaryPage::GoToOutpost() {
  FullScreenNotice::OnLink({"OpenWorldMapToken", "Outpost"}, userInfo, listener);
}

void DungeonEventSummaryPage::GoToGachaShop() { FullScreenNotice::OnLink({"GoToGacha"}, userInfo, listener); }

// ---- The event's pop-up ----

void DungeonEventInfoPopup::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<Object>(this))});
}

void DungeonEventInfoPopup::Init(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event) {
  userInfo = user;
  eventInfo = event;
  // Has to come before the choice of the first tab, because it switches the notices that the
  // choice reads.
  UserInfoUpdated();
  // The first page with a notice wins, in the order summary, quests, shop; without any notice the
  // summary opens.
  const int first = mainNoti->IsActive()    ? kSummaryPage
                    : questNoti->IsActive() ? kQuestPage
                    : shopNoti->IsActive()  ? kShopPage
                                            : kSummaryPage;
  OnTabSelected(first);

  const DungeonEventPopupInfo& popup = *event->DungeonPopupInfo;
  title->SetText(GetLocalStr(popup.PopTitle));
  if (titleBG && !Util::IsNullOrEmptyOrNone(popup.PopImg)) ShowTitleArt(popup.PopImg);
  subTitle->SetText(GetLocalStr(popup.PopSubTitle));
  subTitle->SetActive(!popup.PopSubTitle.empty());
  // The summary and shop notices are plain on and off marks with fixed text, while the number on
  // the quest notice is a real count set by UserInfoUpdated.
  mainNotiNum->SetText("1");
  shopNotiNum->SetText("");
  if (showCardBtn && !popup.ShowCardBtnColor.empty()) {
    // The colour is stored without its leading "#". A text that does not parse leaves the button
    // in its own colour.
    if (const std::optional<Color> color = Color::TryParse("#" + popup.ShowCardBtnColor)) showCardBtn->SetColor(*color);
  }
  tokenImg->SetSprite(event->GetTokenNameKey());
  if (tokenTooltip) tokenTooltip->TOOLTIP_STRING = event->GetTokenTooltipKey();
  // Emptied first so that a second Init does not list the heroes twice. Other kinds of product are
  // passed over, and ShowShopCards does nothing if no card remains.
  cardInfos.Clear();
  for (const Ref<EventShopItemBase>& item : event->Shop) {
    if (item->ProductType == "Card") cardInfos.Add(CardInfo::CreateMockCardInfo(-1, item->ProductValue));
  }
  CreateChars();
  ClientUtil::ApplyUIInfos(this, event->UIInfos);
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

// The event's own title art keeps the band's height and its own proportions, its width rounded down.
void DungeonEventInfoPopup::ShowTitleArt(const std::string& image) {
  ClientUtil::LoadTexture(image, titleBG);
  const Ref<Texture>& art = titleBG->GetTexture();
  // Without a texture the band keeps its layout, and a height of zero is turned away because it is
  // the divisor below.
  if (!art || art->Height() <= 0) return;
  // The layout is brought up to date before the height is read, and the height is read before the
  // anchors change, since the band's size may depend on the anchors being replaced.
  titleBG->UpdateLayout();
  const float height = titleBG->Height();
  titleBG->anchors = Anchors::Parse("center");
  titleBG->fit = ImageFit::Stretch;
  // For art of 600 by 200 and a band 90.5 high, the width is 3 times 90.5, or 271.5, rounded down
  // to 271.
  titleBG->SetSize({std::floor(art->Width() / art->Height() * height), height});
}

void DungeonEventInfoPopup::CreateChars() {
  if (charRoot && charPanel)
    CreateSceneCharacters(eventInfo->DungeonPopupInfo->CharInfos, charRoot, charPanel, createdChars);
}

// The heroes that the shop sells, grown out of the button over the pop-up.
void DungeonEventInfoPopup::ShowShopCards() {
  // A shop that sells no hero has nothing to show: the card menu on no card stands with empty boxes and buttons.
  if (cardInfos.Empty()) return;
  // The callback gets its own copies, as the card menu arrives later; if the pop-up has gone by
  // then, the menu is left unopened.
  const Ref<UserInfo> player = userInfo;
  const List<Ref<CardInfo>> cards = cardInfos;
  const Handle<Sprite> from = showCardBtn;
  const Handle<DungeonEventInfoPopup> self = this;
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [self, player, cards, from](Handle<CardMenu> menu) {
        if (!self) return;
        self->Send(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<Object>(menu.Lock()))});
        // Layer, sort order and depth are taken from this pop-up and raised above its highest
        // values before the menu opens, so that it is drawn over everything here.
        menu->GetNode()->SetLayerWithChildren(self->GetNode()->Layer());
        menu->SetSort(self->maxSortOrder + 50);
        menu->SetDepth(self->maxDepth + 1);
        menu->Open(player, cards, from, std::make_shared<Dict>(), {}, 0.01f);
      },
      this);
}

// Brings the notices, the token count and the page on show up to date in one go. It reads
// eventInfo and userInfo, so both must be set before it runs.
void DungeonEventInfoPopup::UserInfoUpdated() {
  const Ref<DungeonEventInfo> record = RecordOf(*eventInfo, userInfo);
  mainNoti->SetActive(DungeonEventSummaryPage::HasDungeonsLeft(userInfo, *eventInfo));
  const int quests = eventInfo->DungeonPopupInfo->RewardableQuestCnt(userInfo);
  questNoti->SetActive(quests > 0);
  questNotiNum->SetText(std::to_string(quests));
  shopNoti->SetActive(eventInfo->RemainBuyableItem(userInfo));
  tokenCnt->SetText(std::to_string(record ? record->Token : 0));
  UpdatePage();
}

void DungeonEventInfoPopup::OnTabSelected(int index) {
  // Tapping the current tab again does nothing. A change of data does not come through here but
  // through UserInfoUpdated, which refreshes the page without a change of tab.
  if (index == curIdx) return;
  curIdx = index;
  for (const Handle<ToggleBtnBase>& button : tabBtns) button->OnClicked(button->Idx == index);
  summaryPage->SetActive(index == kSummaryPage);
  // The quest and shop pages may be absent from the layout, so they are tested here and again
  // where they are filled; the summary page is required.
  if (questPage) questPage->SetActive(index == kQuestPage);
  if (shopPage) shopPage->SetActive(index == kShopPage);
  UpdatePage();
}

// Only the chosen page is filled. The others may be out of date while hidden, which does no harm
// because choosing a tab fills its page again.
void DungeonEventInfoPopup::UpdatePage() {
  if (curIdx == kSummaryPage) UpdateMainPage();
  if (curIdx == kQuestPage) UpdateQuestPage();
  if (curIdx == kShopPage) UpdateShopPage();
}

void DungeonEventInfoPopup::UpdateMainPage() { summaryPage->Apply(userInfo, eventInfo); }

void DungeonEventInfoPopup::UpdateQuestPage() {
  if (questPage) questPage->Get<DungeonEventQuestPage>()->Apply(userInfo, eventInfo);
}

void DungeonEventInfoPopup::UpdateShopPage() {
  if (shopPage) shopPage->Get<DungeonEventShopPage>()->Apply(userInfo, eventInfo);
}

// After the end, the time left is the shop's.
Routine DungeonEventInfoPopup::UpdateTimer() {
  // An empty value means there is no time left to show, neither the event's nor the shop's; the
  // loop then ends and the pop-up closes itself.
  while (const std::optional<TimeSpan> left = DungeonEventRules::TimeLeftShown(*eventInfo, Util::GetServerTime())) {
    timer->SetText(ClientUtil::GetRemainTimeStr(*left, false, false));
    co_await RealSeconds(1);
  }
  Close();
}

void DungeonEventInfoPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    // "using enum" brings in an enumerator with the method's name, which hides the method inside
    // this switch, so the call needs "this->".
    case UserInfoUpdated: this->UserInfoUpdated(); break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

// ---- The character's pop-up ----

void DungeonEventPopup::Init(int dungeonEventId) {
  info = MasterTable::Instance().MasterDungeonEvent[dungeonEventId];
  title->SetText(info->GetName());
  desc->SetText(info->GetDesc());
  tokenImg->SetSprite(info->GetTokenNameKey());
  if (tokenTooltip) tokenTooltip->TOOLTIP_STRING = info->GetTokenTooltipKey();
  // Reads the user that the pop-up already holds, so the user must be set before this Init is
  // called.
  UpdateUserInfo(user);
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void DungeonEventPopup::OnEnable() {
  // The pop-up can be shown before Init has given it an event. Later, coming back from the map or
  // shop passes through here and starts the timer again.
  if (!info) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void DungeonEventPopup::UpdateUserInfo(const Ref<UserInfo>& player) {
  const DateTime now = Util::GetServerTime();
  const Ref<DungeonEventInfo> record = RecordOf(*info, player);
  // Lit when at least one dungeon's date has come and it is not cleared yet; the order of clearing
  // is not looked at. With the first cleared and the second opening tomorrow, the notice stays off
  // until an update after that date.
  dungeonNoti->SetActive(info->Dungeons.Any([&](int id) {
    const Ref<MasterDungeonEventDungeon> dungeon = MasterTable::Instance().MasterDungeonEventDungeon.GetOr(id);
    return dungeon && dungeon->OpenDate.ToServerTime() <= now && !(record && record->ClearHistory.Contains(id));
  }));
  dungeonNotiNum->SetText("1");
  tokenCount->SetText(std::to_string(record ? record->Token : 0));
}

Routine DungeonEventPopup::UpdateTimer() {
  while (true) {
    const TimeSpan left = info->EndDate.ToServerTime() - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
    // The text is written before this test, so the last one shown is for no time left. Unlike the
    // tabbed pop-up, this one then stays open.
    if (left.ticks <= 0) co_return;
    co_await Seconds(1);
  }
}

void DungeonEventPopup::ShowEventDungeon() {
  ClientUtil::LoadScene<DungeonEventDungeonMenu>(
      "DungeonEventDungeonList",
      [event = info, player = user](Handle<DungeonEventDungeonMenu> map) { map->Init(event, player); }, this);
}

void DungeonEventPopup::ShowEventShop() {
  ClientUtil::LoadScene<DungeonEventShop>(
      "DungeonEventShop", [event = info, player = user](Handle<DungeonEventShop> shop) { shop->Init(event, player); },
      this);
}

// Adds the map's general offset to the character's own, each counting as 0 when its owner is
// absent: 2 and 0.5 give 2.5.
float DungeonEventPopup::FramedCameraY() const {
  const Handle<WorldMap> map = WorldMap::Instance;
  return (map ? map->camOffsetYForQuest : 0) + (npc ? npc->addCamOffsetY : 0);
}

// The camera's height over the character, lowered by `drop` from where it frames them.
void DungeonEventPopup::FrameCamera(float drop, float seconds) {
  const Handle<WorldMap> map = WorldMap::Instance;
  if (!map || !map->camOffset || !npc) return;
  Tween::CancelAll(map->camOffset);
  // The drop is added to the framed height, so 0 returns to the frame and a negative value gives a
  // lower y. A move still running is cancelled first, because opening and closing the shop quickly
  // would set two against each other.
  Tween::MoveY(map->camOffset, FramedCameraY() + drop, seconds).Eased(Ease::OutQuad);
}

void DungeonEventPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  NpcFuncPopup::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  const bool child = senderName == "DungeonEventShop" || senderName == "DungeonEventDungeonList";
  switch (msg) {
    using enum EPopupMsg;
    case Opened:
      if (!child) break;
      SetActive(false);
      if (senderName == "DungeonEventShop") FrameCamera(kShopCameraDrop, 0.3f);
      // Hidden here because the map was opened through the Init that leaves the character alone.
      // The shop keeps the character in view and only moves the camera.
      if (senderName == "DungeonEventDungeonList" && npc) npc->SetActive(false);
      break;
    case Closed:
      // Once this pop-up is closing itself, a child's end must not show it again.
      if (!child || sceneClosed) break;
      SetActive(true);
      if (senderName == "DungeonEventShop") FrameCamera(0, 0.2f);
      if (senderName == "DungeonEventDungeonList" && npc) npc->SetActive(true);
      // The child may have changed the clear history or the tokens, so the notice and count are
      // read again on return.
      UpdateUserInfo(user);
      break;
    case UserInfoUpdated: UpdateUserInfo(user); break;
    default: break;
  }
}
