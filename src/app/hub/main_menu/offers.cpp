/*
 * Decides which offers and events have a button in the hub's left column, and sets their badges,
 * captions and countdowns. UpdateLeftTopBtns is the full pass: it reads the player's state and the
 * master tables, switches the buttons on or off, places the column under the banners and lays it
 * out last. The timer methods are the lighter pass, which refreshes remaining times between full
 * ones; the card and dungeon events share CountDown, which also hides a button whose time is up.
 * The player has to be set before either pass runs.
 */
#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "battle/model/card_info.h"
#include "core/services/cdn.h"
#include "core/util.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/master_records.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/meta/events/event_buttons.h"
#include "features/shop/banners.h"
#include "features/shop/level_up_pack.h"
#include "platform/device/preferences.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kBannerHeight = 75;  // the banners' strip, above the column of events

// Used as the key both in the shop's table and in the player's purchase history, so the two must
// agree on it.
constexpr int kTripleMembershipItem = 22;

Ref<EnchantEvent> CardCollectEvent() {
  return GameManager::Instance()->GetCurrEvent().Find(
      [](const auto& event) { return event->Action == "CardCollectEvent"; });
}

// Its button stays for as long as its shop does.
Ref<MasterDungeonEvent> DungeonEvent() { return DungeonEventRules::EventWithPopupButton(Util::GetServerTime()); }

bool HasLevelUpPackNews(const UserInfo& user, int step) {
  const auto rewardsOf = [](int ofStep) {
    return MasterTable::Instance().MasterLvUPPackageReward.Where([&](const auto& row) { return row->Step == ofStep; });
  };
  const auto isWaiting = [&](const auto& row) {
    // A reward waits when its level is reached and its ID is not yet recorded as taken: at level
    // 20, an unrecorded row with Condition 15 counts and one with 25 does not.
    return row->Condition <= user.Level && !user.LevelUpPackRewardRecord.Contains(row->ID);
  };
  if (rewardsOf(step).Any(isWaiting)) return true;

  const int seenLevel = Preferences::GetInt("LAST_LEVELUP_PACK_OPEN");
  const List<int> levels = rewardsOf(step + 1).Select([](const auto& row) { return row->Condition; });
  // There is no news unless the player has gained a level since the pack was last opened. The
  // check for an empty list also protects the next line, as std::ranges::max needs at least one
  // element.
  if (seenLevel >= user.Level || levels.Empty()) return false;
  const int highest = std::ranges::max(levels.Items());
  return highest < seenLevel && user.Level >= highest;
}

void Dress(Component& owner, const Handle<Picture>& picture, const std::string& image, const Handle<Label>& caption,
           const std::string& textKey) {
  // An empty text key or image name leaves the button's present look alone.
  if (!textKey.empty()) caption->SetText(ClientUtil::GetLocalStr(textKey));
  if (image.empty()) return;
  owner.StartRoutine(ClientUtil::LoadTexture(ClientUtil::ReplaceCDN(image), [picture](const Ref<Texture>& texture) {
    // The texture arrives later, when the picture may be gone or the load may have failed; in
    // either case nothing is replaced.
    if (picture && texture) picture->SetTexture(texture);
  }));
}

void CountDown(const Handle<Picture>& button, const Handle<Label>& timer, std::optional<DateTime> end) {
  const DateTime now = Util::GetServerTime();
  // This can hide the button but never shows it, so a caller has to activate it beforehand. An end
  // equal to the present moment still counts as running.
  if (!end || *end < now) return button->SetActive(false);
  timer->SetText(ClientUtil::GetRemainTimeStr(*end - now, false, true));
}

}  // namespace

void MainMenu::UpdateLeftTopBtns() {
  const int purchases = user->FirstPurchaseRewardState;
  // State 1 shows the button together with its badge. Below 1 it shows only if CheckOpen allows
  // it, and from 2 on it is gone.
  firstPurchaseRewardBtn->SetActive(purchases == 1 || (purchases < 1 && user->CheckOpen("FirstPurchasePackBtn")));
  firstPurchaseRewardNoti->SetActive(purchases == 1);
  if (newUserPresentBtn) {
    const int day = user->NewUserPresentDay;
    // Days count from 1: with seven presents the button shows on days 1 to 7 and is hidden on days
    // 0 and 8.
    newUserPresentBtn->SetActive(day >= 1 && day <= user->GetNewUserPresentList().Count());
    if (newUserPresentNoti) newUserPresentNoti->SetActive(user->CheckNewUserPresent());
  }
  UpdateLevelUpPackButton();
  // Offered only while the item is enabled, the player holds no membership and has not bought this
  // one before, on top of a first purchase or an open unlock.
  tripleMemberBtn->SetActive((purchases >= 1 || user->CheckOpen("TripleMembershipPackBtn")) &&
                             MasterTable::Instance().OneTimeShop[kTripleMembershipItem]->Enabled &&
                             user->GetMembershipCount() == 0 &&
                             !user->OneTimeShopHistory.Contains(kTripleMembershipItem));
  UpdateCardCollectEventButton();
  UpdateEventDungeonEventButton();
  UpdateEventButtons();
  UpdateBanners();

  const DateTime now = Util::GetServerTime();
  // One benefit with draws left is enough for the button, such as 3 used out of 10.
  premiumBenefitBtn->SetActive(
      user->PremiumBenefit.Any([](const auto& one) { return one->UseCount < one->GachaCount; }));
  // The badge is stricter than the button: a single benefit whose next draw is still ahead keeps
  // it off.
  premiumBenefitNoti->SetActive(
      user->PremiumBenefit.All([&](const auto& one) { return one->NextGachaDate.ToServerTime() <= now; }));

  // Comes last, because the layout depends on which buttons the steps above left visible.
  FitEventColumn();
}

// As many buttons a column as the area is high, and one more; the columns beyond the area's width are scrolled to. The
// hub fits it again whenever the area's height changes with the window's.
void MainMenu::FitEventColumn() {
  // Remembered so that OnFrame can tell when the area's height has changed and a new fit is due.
  eventColumnFittedHeight = eventButtonArea->Height();
  // A height of 450 with cells of 100 gives 4 + 1 = 5 buttons, the last of them partly cut off.
  leftTopBtnGrid->maxPerLine = FloorToInt(eventColumnFittedHeight / leftTopBtnGrid->cellHeight) + 1;
  leftTopBtnGrid->Reposition();
}

// Only a retired pack whose rewards the player has yet to take has a button.
void MainMenu::UpdateLevelUpPackButton() {
  const int step = user->GetOldLevelUpPackStep();
  const Ref<MasterLevelUpPackShopItem> retired = MasterTable::Instance().LevelUpPackShop.Find(
      [&](const auto& pack) { return !pack->Enabled && pack->Step == step; });
  levelupPackHeader->GetNode()->SetActive(retired &&
                                          (user->FirstPurchaseRewardState > 0 || user->CheckOpen("LevelupPackBtn")));
  // Without a retired pack the hidden header keeps what it last showed.
  if (retired) levelupPackHeader->Apply(retired);
  levelUpPackNoti->SetActive(HasLevelUpPackNews(*user, step));
}

void MainMenu::UpdateCardCollectEventButton() {
  const Ref<EnchantEvent> event = CardCollectEvent();
  if (!event) return cardCollectEventBtnImg->SetActive(false);

  const auto info = user->CardCollectEventInfos.Find([&](const auto& one) { return one->EventID == event->ID; });
  // A player without a record for this event counts as having taken no rewards.
  const int rewarded = info ? info->RewardedSteps.Count() : 0;
  const auto wanted = event->Param["CardIDs"].To<List<int>>();
  const int owned =
      user->allCards.Count([&](const Ref<CardInfo>& card) { return wanted.Contains(card->MasterCardID); });
  // With five rewards, three wanted cards owned and two rewards taken, the button shows with its
  // badge. Taking the third reward clears the badge, and taking the fifth removes the button.
  cardCollectEventBtnImg->SetActive(!info || rewarded < event->Param["Rewards"].AsList().Count());
  cardCollectEventBtnNoti->SetActive(rewarded < owned);
  Dress(*this, cardCollectEventBtnImg, event->Param.GetOr("ButtonImg").ToString(), cardCollectEventBtnText,
        event->Param.GetOr("ButtonText").ToString());
  // Runs after the button has been switched on, since the countdown may have to hide it again.
  UpdateCardCollectEventTimer();
}

void MainMenu::UpdateCardCollectEventTimer() {
  std::optional<DateTime> end;
  if (const Ref<EnchantEvent> event = CardCollectEvent()) end = event->GetRealEndDate(Util::GetServerTime());
  CountDown(cardCollectEventBtnImg, cardCollectEventTimer, end);
}

void MainMenu::UpdateEventDungeonEventButton() {
  const Ref<MasterDungeonEvent> event = DungeonEvent();
  eventDungeonEventBtnImg->SetActive(static_cast<bool>(event));
  if (!event) return;

  const DungeonEventPopupInfo& popup = *event->DungeonPopupInfo;
  const Ref<DungeonEventInfo> info = event->GetEventInfo(user);
  // An event with five dungeons can be played until the fifth is cleared; having no record means
  // none is cleared yet.
  const bool canPlay = event->IsEnterable(user) && (!info || info->ClearHistory.Count() < event->Dungeons.Count());
  // For this popup only a quest reward lights the badge; playable dungeons and items left to buy
  // don't count.
  const bool questsOnly = popup.PopupName == "CardCollectDungeonEventPopup";
  eventDungeonEventBtnNoti->SetActive(popup.ExistRewardableQuest(user) ||
                                      (!questsOnly && (canPlay || event->RemainBuyableItem(user))));
  Dress(*this, eventDungeonEventBtnImg, popup.ButtonImg, eventDungeonEventBtnText, popup.ButtonText);
  UpdateEventDungeonEventTimer();
}

// The column of events makes room for the banners while they show.
void MainMenu::UpdateBanners() {
  if (!banner) return;
  banner->Apply(user);
  PlaceEventColumn();
}

void MainMenu::PlaceEventColumn() {
  // Sets an absolute offset instead of adding to the old one, so repeated calls don't push the
  // column further down.
  if (banner) leftTopBtnGrid->anchors.top.absolute = banner->bannerList->IsActive() ? -kBannerHeight : 0;
}

void MainMenu::UpdateEventDungeonEventTimer() {
  std::optional<DateTime> end;
  if (const Ref<MasterDungeonEvent> event = DungeonEvent()) {
    // The countdown first runs to the end of the event, then starts over towards the end of its
    // extra shop, so the button outlasts the dungeons themselves.
    end = event->EndDate.ToServerTime() >= Util::GetServerTime() ? event->EndDate : event->ExtraShopDate;
  }
  CountDown(eventDungeonEventBtnImg, eventDungeonEventTimer, end);
}

void MainMenu::OpenEventDungeonEventPopup() {
  const Ref<MasterDungeonEvent> event = DungeonEvent();
  // The event may have ended since the button was last updated; a press then only removes the
  // button.
  if (!event) return eventDungeonEventBtnImg->SetActive(false);
  const std::string& name = event->DungeonPopupInfo->PopupName;
  OpenByName(name == "CardCollectDungeonEventPopup" ? name : "DungeonEventInfoPopup", "Init", {user, event});
}

// The buttons of the board-dice, package, day-progress, gacha, pass and attendance events. An attendance event has a
// button of its own, copied from the template, for the rest of the run.
void MainMenu::UpdateEventButtons() {
  zuduZoredeEvent->Apply(user, user->CurZuduZoredeEvent);
  conditionalPack->Apply(user, user->CurConditionalPackages);
  jumpingQuest->Apply(user, user->JumpingQuest);
  // Without an event there is nothing to ask for a count, so 0 is passed along with the empty
  // reference.
  eventGacha->Apply(user->EventGacha, user->EventGacha ? user->EventGacha->GetRemainCount(user) : 0);
  seasonPass->Apply(user->CurSeasonPass, user->CurSeasonPassQuests);
  // Only the template is hidden here. Copies are made from it while it is inactive, which is why
  // each new one is activated below.
  eventAttendance->GetNode()->SetActive(false);
  // One callback belongs to the class and serves the attendance buttons together, so it is set
  // before they are applied.
  EventAttendceButtonInfo::open = [this](const Ref<EventAttendanceInfo>& attendance) {
    OpenEventAttendance(attendance);
  };
  for (const Ref<EventAttendanceInfo>& attendance : user->CurEventAttendanceList) {
    // Matched by MasterID, so repeated passes reuse an event's button instead of adding another
    // copy.
    Handle<EventAttendceButtonInfo> button = activatedAttendceButtons.Find([&](const auto& one) {
      return one->eventAttendanceData && one->eventAttendanceData->MasterID == attendance->MasterID;
    });
    // One that has ended keeps its button as it stands; it is applied no more.
    if (button && !attendance->IsActive()) continue;
    if (!button) {
      button = Instantiate(eventAttendance, leftTopBtnGrid->GetNode());
      button->GetNode()->SetActive(true);
      activatedAttendceButtons.Add(button);
    }
    button->Apply(attendance);
  }
}

void MainMenu::UpdateEventButtonTimers() {
  const DateTime now = Util::GetServerTime();
  // Whether the button shows stands in for a check of the event itself, whose data is read
  // straight away. Hidden buttons are skipped throughout this method.
  if (eventGacha->IsShowing()) eventGacha->UpdateTimer(user->EventGacha->EndDate.ToServerTime());
  for (const Handle<EventAttendceButtonInfo>& button : activatedAttendceButtons) {
    if (button->IsShowing()) button->UpdateTimer_EventAttendance();
  }
  if (conditionalPack->IsShowing()) {
    // Several packages share one button, which counts down to the first end among them; if there
    // is none, the present time stands in and no time remains.
    conditionalPack->UpdateTimer(
        ConditionalPackageButtonInfo::FirstEnd(user, user->CurConditionalPackages).value_or(now));
  }
  if (zuduZoredeEvent->IsShowing()) zuduZoredeEvent->UpdateTimer(user->CurZuduZoredeEvent->RealEndDate);
}
