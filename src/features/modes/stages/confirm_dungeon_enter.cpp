#include "features/modes/stages/confirm_dungeon_enter.h"

#include "battle/model/card_info.h"
#include "features/cards/book/card_book.h"
#include "ui/framework/parts/combo_box.h"

#include "features/meta/full_screen_notice.h"
#include "features/runes/rune_screens.h"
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

// The player's own heroes, to grow before the battle; myth heroes are grown elsewhere and are left out.
void ConfirmDungeonEnter::OpenCardBook() {
  const Ref<IPopupMsgListener> opener = father;
  const Ref<UserInfo> player = user;
  Close();
  const bool lastFed = Preferences::GetInt(kSelectLastEnchantedCard, 1) != 0;
  ClientUtil::LoadScene<CardBook>(
      "CardBook",
      [player, opener, lastFed](Handle<CardBook> book) {
        // The top bar shows the enchanting materials once the book stands, and goes back as it closes.
        if (opener) {
          opener->OnMessage(nullptr, EPopupMsg::TopBarExtra,
                            {true, List<Value>{"FireGem", "WaterGem", "EarthGem", "SuperGem", "SuperElixir"}});
        }
        book->Init(
            player,
            [opener] {
              if (opener) opener->OnMessage(nullptr, EPopupMsg::TopBarExtra, {false});
            },
            true, lastFed);
        book->bottomMenu->SetActive(false);
        for (const auto& row : book->allItems) {
          if (row->ci && row->ci->tier() == 4) {  // the myth tier
            row->hide = true;
            row->GetNode()->SetActive(false);
          }
        }
        // A tier box left at the upper sub-tier of tier 3 steps down to its lower one; the myth entry goes.
        if (book->tier->GetSelectedIndex() == 4) book->tier->Init(3);
        if (const Handle<Node> myth = book->tier->grid->GetNode()->Find("신화")) myth->SetActive(false);
        book->UpdateCardVisible(true);
      },
      opener);
}

namespace {

// Over whatever opened the question, in the layer above the hub, when the rune bag is full. The question itself is
// closed by then, and a closed screen opens nothing: the menu speaks straight to the screen it would have passed to.
void OpenRuneManagement(const Ref<UserInfo>& user, const PopupListener& opener, RuneManageType type) {
  constexpr int kDefaultSkin = 4;
  ClientUtil::LoadScene<RuneManageMenu>(
      "RuneManageMenu",
      [user, type](Handle<RuneManageMenu> menu) {
        menu->Apply(user, type);
        menu->ApplyUISkin(kDefaultSkin);
        menu->SetSortingLayer("Top");
      },
      opener);
}

}  // namespace

void ConfirmDungeonEnter::OpenRuneComposeMenu() {
  const PopupListener opener = father;
  Close();
  OpenRuneManagement(user, opener, RuneManageType::Compose);
}

void ConfirmDungeonEnter::OpenRuneSellMenu() {
  const PopupListener opener = father;
  Close();
  OpenRuneManagement(user, opener, RuneManageType::Sell);
}

void ConfirmDungeonEnter::OpenRaidMenu() {
  Close();
  FullScreenNotice::OnLink({"OpenWorldMapToken", "Raid"}, user, this);
}
