#include "features/modes/stages/confirm_dungeon_enter.h"

#include "features/meta/full_screen_notice.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"

namespace {

constexpr Color kOn{1, 0.85f, 0, 1};

}  // namespace

void ConfirmDungeonEnter::Init(const std::string& checkType, const Ref<UserInfo>& player, Callback enter,
                               const std::string& skipLBKey) {
  user = player;
  onEnter = std::move(enter);
  const std::pair<const char*, Handle<Node>> groups[] = {
      {"Elixir", elixirGroup}, {"Rune", runeGroup}, {"SoulStone", soulStoneGroup}, {"DarkPiece", darkPieceGroup}};
  for (const auto& [kind, group] : groups) {
    if (group) group->SetActive(checkType == kind);
  }
  const bool selects = Preferences::GetInt(kSelectLastEnchantedCard, 1) != 0;
  selectLastEnchantedCard->SetActive(selects);
  selectLastEnchantedCardText->SetColor(selects ? kOn : Color{0.66f, 0.66f, 0.66f, 1});
  if (!skipLBKey.empty()) passLB->SetTextKey(skipLBKey);
}

void ConfirmDungeonEnter::EnterAnyway() {
  if (onEnter) onEnter();
  Close();
}

void ConfirmDungeonEnter::ToggleSelectLastEnchantedCard() {
  const bool selects = Preferences::GetInt(kSelectLastEnchantedCard, 1) == 0;
  Preferences::SetInt(kSelectLastEnchantedCard, selects ? 1 : 0);
  selectLastEnchantedCard->SetActive(selects);
  selectLastEnchantedCardText->SetColor(selects ? kOn : Color{0.75f, 0.75f, 0.75f, 1});
}

void ConfirmDungeonEnter::OpenCardBook() {
  Close();
  NotYet("the card book");
}

void ConfirmDungeonEnter::OpenRuneComposeMenu() {
  Close();
  NotYet("the rune menu");
}

void ConfirmDungeonEnter::OpenRuneSellMenu() {
  Close();
  NotYet("the rune menu");
}

void ConfirmDungeonEnter::OpenRaidMenu() {
  Close();
  FullScreenNotice::OnLink({"OpenWorldMapToken", "Raid"}, user, this);
}
