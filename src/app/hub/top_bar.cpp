#include "app/hub/top_bar.h"

#include <algorithm>
#include <cmath>

#include "app/hub/main_menu.h"

#include "app/hub/profile/user_profile_viewer.h"
#include "app/startup/settings/option_panel.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "platform/render/text/text_layout.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/user_stat_viewer.h"

namespace {

constexpr float kAway = 60;
constexpr float kCounterFrame = 50;  // a counter's symbol and margins, beside its amount
constexpr float kNarrowest = 100;    // of a counter in one line, at its full size of text
constexpr float kSlideSeconds = 0.33f;
constexpr float kSecondRowDelay = 0.1f;

// The extra row comes in after the main row has begun to leave, and leaves at once.
Tween SlideExtra(const Handle<Widget>& row, bool in) {
  const float delay = in ? kSecondRowDelay : 0;
  Tween::MoveY(row, in ? 0 : kAway, kSlideSeconds).Eased(Ease::InSine).Delay(delay);
  return Tween::Alpha(row, in ? 1 : 0, kSlideSeconds).Eased(Ease::InSine).Delay(delay);
}

}  // namespace

Vec2 PurseRow::Arrange(std::vector<Slot>& slots, std::optional<float> room_x, std::optional<float> room_y) {
  const auto count = static_cast<float>(slots.size());
  // Each counter's share of the room in one line and in the upper of two, where the room is known.
  columns = static_cast<int>(slots.size() + 1) / 2;
  const auto share = [&](float perLine) {
    return room_x ? std::floor((*room_x - (perLine - 1) * gap.x) / perLine) : fullSize.x;
  };
  const float oneLineShare = std::min(fullSize.x, share(count));
  const float twoLineShare = share(static_cast<float>(columns));

  // The width that each counter wants for its amount at either size of text, beside its symbol.
  std::vector<Vec2> wanted;  // in one line, in two
  float oneLine = (count - 1) * gap.x;
  for (const Slot& slot : slots) {
    Vec2 widths{oneLineShare, std::min(fullSize.x, twoLineShare)};
    if (const Handle<Label> amount = slot.node->GetInChildren<Label>()) {
      const std::vector<StyledChar> text = ParseMarkup(amount->GetText(), amount->markup);
      TextFormat format;
      format.weight = amount->weight;
      format.size = fullFontSize;
      widths.x = std::max(widths.x, std::ceil(LayOutText(text, format).width) + kCounterFrame);
      format.size = twoLineFontSize;
      widths.y = std::max(widths.y, std::ceil(LayOutText(text, format).width) + kCounterFrame);
    }
    wanted.push_back(widths);
    oneLine += widths.x;
  }

  const bool twoLines = room_x && (oneLineShare < kNarrowest || oneLine > *room_x);
  if (!twoLines) columns = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (const Handle<Label> amount = slots[i].node->GetInChildren<Label>()) {
      amount->fontSize = twoLines ? twoLineFontSize : fullFontSize;
    }
    // In two lines as wide as the amount wants, within the line's share.
    if (Widget* counter = Widget::On(*slots[i].node)) {
      counter->SetSize(twoLines ? Vec2{std::min(wanted[i].y, twoLineShare), twoLineHeight}
                                : Vec2{wanted[i].x, fullSize.y});
    }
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
  userProfileViewer->Apply(user);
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
  SlideMain(false);
  extraWidget->SetAlpha(0);
  extraWidget->GetNode()->SetLocalY(kAway);
  SlideExtra(extraWidget, true);
}

void MainMenuTopBar::HideTopBarExtra() {
  if (!extraWidget) return;
  CancelSlides();
  SlideExtra(extraWidget, false).OnComplete([row = extraWidget] { row->SetActive(false); });
  SlideMain(true);
}

// Both parts of the main row fade from where the row itself stands, so that a slide cut short goes on smoothly. It
// leaves eased and comes back, after the extra row has begun to go, at an even pace.
void MainMenuTopBar::SlideMain(bool in) {
  const float from = mainWidget->GetAlpha();
  for (const Handle<Widget>& row : {userInfoBarSlide, mainWidget}) {
    Tween move = Tween::MoveY(row, in ? 0 : kAway, kSlideSeconds);
    if (in) {
      move.Delay(kSecondRowDelay);
    } else {
      move.Eased(Ease::InSine);
    }
    row->SetAlpha(from);
    Tween::Alpha(row, in ? 1 : 0, kSlideSeconds).Eased(Ease::InSine).Delay(in ? kSecondRowDelay : 0);
  }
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

void MainMenuTopBar::OpenProfile() { userProfileViewer->slidePanel->Toggle(); }

bool MainMenuTopBar::CloseProfile() {
  if (!userProfileViewer->slidePanel->IsOpen() || userProfileViewer->ExistPopup()) return false;
  userProfileViewer->slidePanel->Close();
  return true;
}

// The settings, heard by the hub as every screen that the bar opens.
void MainMenuTopBar::ShowOption() {
  ClientUtil::LoadScene<OptionPanel>("OptionPopup", [player = user](auto panel) { panel->Init(player); }, father);
}

void MainMenuTopBar::ShowChargingStation(const std::string& chargingType) {
  MainMenu::Instance->OpenChargingStationFor(chargingType);
}

void MainMenuTopBar::OnPressCardExp() {
  std::string text = ClientUtil::GetLocalStr("TOOLTIP_TOTAL_CARDEXP") + "\n\n";
  bool first = true;
  for (const Ref<CardExpItemInfo>& item : MasterTable::Const()->CardExpItems) {
    const int64_t held = user->GetCurrency(item->Type);
    text += Format("{0}{1} x {2} [AAAAAA]({3})[-]", first ? "" : "\n", ClientUtil::GetLocalStr(item->Type), held,
                   held * item->Exp);
    first = false;
  }
  cardExpTooltip->SetDesc(text);
}
