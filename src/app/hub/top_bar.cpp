#include "app/hub/top_bar.h"

#include "app/hub/main_menu.h"

#include "app/hub/profile/user_profile_viewer.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "platform/scene/tween.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/user_stat_viewer.h"

namespace {

constexpr float kAway = 60;
constexpr float kSlideSeconds = 0.33f;
constexpr float kSecondRowDelay = 0.1f;

Tween Slide(const Handle<Widget>& row, bool in) {
  const float delay = in ? kSecondRowDelay : 0;
  Tween::MoveY(row, in ? 0 : kAway, kSlideSeconds).Eased(Ease::InSine).Delay(delay);
  return Tween::Alpha(row, in ? 1 : 0, kSlideSeconds).Eased(Ease::InSine).Delay(delay);
}

}  // namespace

void MainMenuTopBar::OnCreate() {
  userStatViewer->SetActive(false);
  if (extraWidget) extraWidget->SetActive(false);
}

void MainMenuTopBar::Apply(const Ref<UserInfo>& player, const Handle<ScenePopupController>& hub) {
  user = player;
  father = hub;
  main->Apply(user);
  extra->Apply(user);
  profileViewer->Apply(user);
  for (const Handle<Node>& item : extraGrid->GetNode()->Children()) {
    ItemBox::SetCounterTooltip(item->Get<TooltipBtn>(), item->Name());
  }
  extraGrid->RepositionLater();
}

void MainMenuTopBar::SetCurPickupSummonTicket(const std::string& ticketName) {
  for (const Handle<AccountInfoViewer>& row : {main, extra}) {
    row->CurPickupSummonTicket = ticketName;
    row->UpdatePickupSummonTicket();
  }
  extraGrid->RepositionLater();
}

void MainMenuTopBar::CancelSlides() {
  for (const Handle<Widget>& row : {userInfoBarSlide, mainWidget, extraWidget}) Tween::CancelAll(row);
}

void MainMenuTopBar::ShowTopBarExtra(const std::optional<List<std::string>>& items) {
  if (!extraWidget) return;
  extraWidget->SetActive(true);
  extraWidget->UpdateLayout();  // or its anchors would put it in place on its first frame
  SetTopBarExtra(items.value_or(defaultExtraBarItems));
  CancelSlides();
  Slide(userInfoBarSlide, false);
  Slide(mainWidget, false);
  extraWidget->SetAlpha(0);
  extraWidget->GetNode()->SetLocalY(kAway);
  Slide(extraWidget, true);
}

void MainMenuTopBar::HideTopBarExtra() {
  if (!extraWidget) return;
  CancelSlides();
  Slide(extraWidget, false).OnComplete([row = extraWidget] { row->SetActive(false); });
  Slide(userInfoBarSlide, true);
  Slide(mainWidget, true);
}

void MainMenuTopBar::SetTopBarExtra(const List<std::string>& items) {
  if (!extraWidget) return;
  for (const Handle<Node>& slot : extraGrid->GetNode()->Children()) slot->SetActive(false);
  for (const std::string& item : items) {
    if (const Handle<Node> slot = extraGrid->GetNode()->Find(item)) {
      slot->SetActive(true);
      slot->MoveToLast();
    }
  }
  extraGrid->Reposition();
}

void MainMenuTopBar::OpenProfile() { profileViewer->slidePanel->Toggle(); }

bool MainMenuTopBar::CloseProfile() {
  if (!profileViewer->slidePanel->IsOpen() || profileViewer->ExistPopup()) return false;
  profileViewer->slidePanel->Close();
  return true;
}

void MainMenuTopBar::ShowChargingStation(const std::string& chargingType) {
  MainMenu::Instance->OpenChargingStationFor(chargingType);
}

void MainMenuTopBar::OnPressCardExp() {
  const List<std::string> lines = MasterTable::Const()->CardExpItems.Select([&](const Ref<CardExpItemInfo>& item) {
    const int64_t held = user->GetCurrency(item->Type);
    return Format("{0} x {1} [AAAAAA]({2})[-]", ClientUtil::GetLocalStr(item->Type), held, held * item->Exp);
  });
  cardExpTooltip->SetDesc(ClientUtil::GetLocalStr("TOOLTIP_TOTAL_CARDEXP") + "\n\n" + Text::Join(lines, "\n"));
}
