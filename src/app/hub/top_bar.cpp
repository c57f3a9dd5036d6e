#include "app/hub/top_bar.h"

#include <algorithm>
#include <cmath>

#include "app/hub/main_menu.h"

#include "app/hub/profile/user_profile_viewer.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "platform/render/text/text_layout.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/user_stat_viewer.h"

namespace {

constexpr float kAway = 60;
constexpr float kCounterFrame = 50;  // a counter's symbol and margins, beside its amount
constexpr float kSlideSeconds = 0.33f;
constexpr float kSecondRowDelay = 0.1f;

Tween Slide(const Handle<Widget>& row, bool in) {
  const float delay = in ? kSecondRowDelay : 0;
  Tween::MoveY(row, in ? 0 : kAway, kSlideSeconds).Eased(Ease::InSine).Delay(delay);
  return Tween::Alpha(row, in ? 1 : 0, kSlideSeconds).Eased(Ease::InSine).Delay(delay);
}

}  // namespace

Vec2 PurseRow::Arrange(std::vector<Slot>& slots, std::optional<float> room_x, std::optional<float> room_y) {
  // The width that each counter wants for its amount written at either size of text, beside its symbol.
  std::vector<Vec2> wanted;  // at the full size, at the size of two lines
  float oneLine = static_cast<float>(slots.size() - 1) * gap.x;
  for (const Slot& slot : slots) {
    const Handle<Label> amount = slot.node->GetInChildren<Label>();
    Vec2 widths{fullSize.x, fullSize.x};
    if (amount) {
      const std::vector<StyledChar> text = ParseMarkup(amount->GetText(), amount->markup);
      TextFormat format;
      format.weight = amount->weight;
      for (float* width : {&widths.x, &widths.y}) {
        format.size = width == &widths.x ? fullFontSize : twoLineFontSize;
        *width = std::max(fullSize.x, std::ceil(LayOutText(text, format).width) + kCounterFrame);
      }
    }
    wanted.push_back(widths);
    oneLine += widths.x;
  }

  columns = 0;
  const bool twoLines = room_x && oneLine > *room_x;
  float share = 0;  // of the room, for each counter of a row of two lines
  if (twoLines) {
    columns = static_cast<int>(slots.size() + 1) / 2;
    share = std::floor((*room_x - static_cast<float>(columns - 1) * gap.x) / static_cast<float>(columns));
  }
  for (size_t i = 0; i < slots.size(); ++i) {
    if (const Handle<Label> amount = slots[i].node->GetInChildren<Label>()) {
      amount->fontSize = twoLines ? twoLineFontSize : fullFontSize;
    }
    Widget* counter = Widget::On(*slots[i].node);
    if (!counter) continue;
    // In two lines narrower than the full size where the line needs it, and wider where the amount does and the
    // share allows.
    counter->SetSize(twoLines ? Vec2{std::clamp(wanted[i].y, std::min(fullSize.x, share), share), twoLineHeight}
                              : Vec2{wanted[i].x, fullSize.y});
  }
  return Table::Arrange(slots, room_x, room_y);
}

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
