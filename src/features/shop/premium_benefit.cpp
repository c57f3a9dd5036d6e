/*
 * Shows the summons that a player's bundles still grant and spends them one at a time. Init fills
 * the tiles, stands those with something left in the places in the order of the user's records,
 * and starts the countdown that turns the button on. Gacha spends from the first record with a
 * summon left and remembers its bundle, by which OnSummoned then finds the record and tile to
 * refresh. Records and tiles are matched by bundle id.
 */
#include "features/shop/premium_benefit.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/optional_widgets.h"

namespace {

// Null when the player has no record of the bundle, so callers test the result.
Ref<PremiumBenefitInfo> RecordOf(const UserInfo& user, const std::string& bundle) {
  return user.PremiumBenefit.Find([&](const Ref<PremiumBenefitInfo>& info) { return info->BundleID == bundle; });
}

}  // namespace

// Held at zero: 3 uses of a count of 2 read as nothing left, not as -1.
int PremiumBenefitMenu::LeftOf(const PremiumBenefitInfo& info) { return std::max(info.GachaCount - info.UseCount, 0); }

void PremiumBenefitItem::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>&) {
  const Ref<PremiumBenefitInfo> info = RecordOf(*player, bundleID);
  if (!info || PremiumBenefitMenu::LeftOf(*info) <= 0) return SetActive(false);
  ShowLeft(PremiumBenefitMenu::LeftOf(*info));
}

void PremiumBenefitItem::ShowLeft(int left) { remainCount->SetText(FormatLocal("Label_Reamining_Purchase", left)); }

void PremiumBenefitMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  for (const Handle<PremiumBenefitItem>& item : items) item->Init(player, this);
  // Moves on only when a tile is placed, so a skipped record leaves no gap: with the second of
  // three used up, the third's tile takes the second place.
  int slot = 0;
  for (const Ref<PremiumBenefitInfo>& info : user->PremiumBenefit) {
    const Handle<PremiumBenefitItem> tile =
        items.Find([&](const Handle<PremiumBenefitItem>& item) { return item->bundleID == info->BundleID; });
    if (!tile || LeftOf(*info) <= 0 || slot >= itemPos.Count()) continue;
    tile->GetNode()->SetParent(itemPos[slot]->GetNode());
    ClientUtil::InitTransform(tile->GetNode());
    if (tile->maskPanel) tile->maskPanel->depth = itemPos[slot]->depth + 1;
    ++slot;
  }
  Request(New<CameraRequest>(CamPos::Gacha, 0.3f));
  Request(New<CameraBlurRequest>(true, 0.4f));
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

// Ready once the latest next summon of all the bundles has come.
Routine PremiumBenefitMenu::UpdateTimer() {
  ShowIfBound(noti, false);
  button->SetInteractable(false);
  timer->SetActive(true);
  // With nothing left there is no time to wait for: the button stays off and the timer is hidden.
  if (!user->PremiumBenefit.Any([](const Ref<PremiumBenefitInfo>& info) { return LeftOf(*info) > 0; })) {
    timer->SetActive(false);
    co_return;
  }
  DateTime next;
  for (const Ref<PremiumBenefitInfo>& info : user->PremiumBenefit) {
    next = std::max(next, info->NextGachaDate.ToServerTime());
  }
  while (true) {
    const DateTime now = Util::GetServerTime();
    if (now >= next) {
      ShowIfBound(noti, true);
      button->SetInteractable(true);
      timer->SetActive(false);
      co_return;
    }
    // Measured anew from the server's time on each pass, so late ticks do not add up.
    timer->SetText(ClientUtil::GetRemainTimeStr(next - now, false, false));
    co_await Seconds(1);
  }
}

void PremiumBenefitMenu::Gacha() {
  // With 0, 2 and 1 summons left, the second record pays until it is empty, then the third.
  const Ref<PremiumBenefitInfo> info =
      user->PremiumBenefit.Find([](const Ref<PremiumBenefitInfo>& one) { return LeftOf(*one) > 0; });
  if (!info) return;
  summonedBundle = info->BundleID;
  // A press of its own, which a repeat after a lost answer names again: the server answers it from the first.
  Summon(info->GachaInfo, GachaType::Single, false, "PremiumBenefitGacha", {{"BundleID", summonedBundle}});
}

// The bundle's tile shows what the summon left of it.
void PremiumBenefitMenu::OnSummoned(const Dict&) {
  // The reply is not read here: the count comes from the user's records, which must already hold
  // the summon's result.
  const Ref<PremiumBenefitInfo> now = RecordOf(*user, summonedBundle);
  const Handle<PremiumBenefitItem> tile =
      items.Find([&](const Handle<PremiumBenefitItem>& item) { return item->bundleID == summonedBundle; });
  if (now && tile) tile->ShowLeft(LeftOf(*now));
}

void PremiumBenefitMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string name = sender ? sender->GetName() : "";
  // The menu hides while the summon's result is open and comes back, with customClose cleared,
  // when it closes.
  if (name == "GachaGetView" && (msg == EPopupMsg::Opened || msg == EPopupMsg::Closed)) {
    const bool opened = msg == EPopupMsg::Opened;
    customClose = opened;
    GetNode()->SetActive(!opened);
  } else if (name == "CardBook" && (msg == EPopupMsg::Opened || msg == EPopupMsg::Closed)) {
    const bool closed = msg == EPopupMsg::Closed;
    GetNode()->SetActive(closed);
    SendToFather(EPopupMsg::ShowGachaBroadcaster, {closed});
  }
  ScenePopupController::OnMessage(sender, msg, param);
}
