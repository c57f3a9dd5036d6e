/*
 * Lists the heroes that a card gacha can give and filters them by tier, element and job. Init
 * fetches the chance rows, restores the saved filters and has the rows built; after that
 * UpdateCardVisible only switches existing rows on and off, working on the allItems that
 * UpdateCardList collected. A row passes its press and release to the menu through its listener,
 * and Close saves the filters.
 */
#include "features/gacha/gacha_card_list.h"

#include "battle/model/card_info.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/gacha_table.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "platform/device/preferences.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kTierKey = "GachaCardListMenuTier";
constexpr const char* kElementKey = "GachaCardListMenuElement";
constexpr const char* kJobKey = "GachaCardListMenuJob";
constexpr int kWildJobFilter = 9;  // the job entry that also shows the wild heroes

int ElementOf(const MasterCard& card) {
  // A text that names no element counts as None instead of failing; JobOf treats jobs alike.
  return static_cast<int>(TryParseEnum<CardAttribute>(card.Element).value_or(CardAttribute::None));
}
int JobOf(const MasterCard& card) { return static_cast<int>(TryParseEnum<Job>(card.Job).value_or(Job::None)); }

}  // namespace

void GachaCardListMenu::Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& gacha, Callback closed) {
  user = player;
  gachaInfo = gacha;
  onClose = std::move(closed);
  // Filled before ShowAllCards, which reads it to tell which tiers are open.
  targetChanceList = Tables().GachaChance.Where([&](const auto& row) { return row->Type == gachaInfo->ChanceType; });
  tier->Init(Preferences::GetInt(kTierKey, ComboBox::kAll));
  element->Init(Preferences::GetInt(kElementKey, ComboBox::kAll));
  job->Init(Preferences::GetInt(kJobKey, ComboBox::kAll));
  ShowAllCards();
  UpdateCardVisible();
}

int GachaCardListMenu::CalcOrder(const MasterCard& card) {
  // Sort decides first, then tier, element and job, as long as tier and element stay within 0 to 9
  // and job within 0 to 99. Sort 2, tier 3, element 1 and job 4 give 20000 + 3000 + 100 + 4 =
  // 23104.
  return card.Sort * 10000 + card.Tier * 1000 + ElementOf(card) * 100 + JobOf(card);
}

void GachaCardListMenu::ShowAllCards() {
  // Heroes that running events add to this summon count as drawable; an event of another summon adds nothing here,
  // as the server draws.
  List<int> added;
  for (const Ref<EnchantEvent>& event : EnchantEvent::GetAddToGachaEvent(gachaInfo)) {
    if (event->Param.Contains("MasterCardID")) added.Add(event->Param.GetOr("MasterCardID").To<int>());
  }
  const auto tierOpen = [&](int cardTier) {
    // One row with a chance above 0 opens a tier. In a tier without such a row even the heroes
    // added by events stay out.
    return targetChanceList.Any([&](const auto& row) { return row->Tier == cardTier && row->Chance > 0; });
  };
  List<Ref<MasterCard>> listed = Tables().MasterCard.Where([&](const Ref<MasterCard>& card) {
    return card && card->isEnabled && (card->Gachable || added.Contains(card->ID)) && tierOpen(card->Tier);
  });
  // Pickup heroes skip the enabled, gachable and tier tests above. The Contains test keeps one
  // that passed them from being listed twice, and an ID without a master row is dropped.
  for (const int id : gachaInfo->PickupCardIDs) {
    const Ref<MasterCard> picked = FindByID(Tables().MasterCard, id);
    if (picked && !listed.Contains(picked)) listed.Add(picked);
  }
  List<Ref<CardInfo>> cards = listed.Select([](const Ref<MasterCard>& card) {
    const Ref<CardInfo> mock = CardInfo::CreateMockCardInfo(-1, card->ID, -1, -1, true, false, 0, -1, true);
    mock->UpdateBasicInfo(0, false);
    return mock;
  });
  cards.Sort([](const Ref<CardInfo>& a, const Ref<CardInfo>& b) {
    return CalcOrder(*a->GetMasterCard()) < CalcOrder(*b->GetMasterCard());
  });
  UpdateCardList(cards);
}

void GachaCardListMenu::UpdateCardList(const List<Ref<CardInfo>>& cards) {
  // Rows that a filter switched off are switched on again, so that a refill starts with all of
  // them visible.
  for (const Handle<UIListItemBase>& row : cardList->GetCreated()) row->GetNode()->SetActive(true);
  cardList->Apply(cards, {}, this);
  allItems = cardList->GetAllItems<UIListItemCardViewer>();
}

void GachaCardListMenu::UpdateCardVisible() {
  const int t = tier->GetSelectedIndex();
  const int e = element->GetSelectedIndex();
  const int j = job->GetSelectedIndex();
  bool any = false;
  for (const Handle<UIListItemCardViewer>& row : allItems) {
    const MasterCard& card = *row->data->GetMasterCard();
    bool shown = false;
    if (t != ComboBox::kAll && t != card.Tier) {
      shown = false;
    } else if (e != ComboBox::kAll && e != ElementOf(card)) {
      shown = false;
    } else {
      // With the job filter at 9 a wild hero shows whatever its own job is, but it must already
      // have passed the tier and element filters.
      shown = j == ComboBox::kAll || j == JobOf(card) || (j == kWildJobFilter && card.IsWildCard());
    }
    row->GetNode()->SetActive(shown);
    any = any || shown;
  }
  // The grid is laid out after the switching, so that it works from the rows' new states.
  cardList->RePositionGrid();
  cardList->UpdateVisible();
  if (scrollView) scrollView->ResetPosition();
  if (empty) empty->SetActive(!any);
}

void GachaCardListMenu::ShowCardInfo(const Handle<UIListItemCardViewer>& row) {
  Send(EPopupMsg::ShowCardInfoBox, {row->data, Value(row->GetNode()->WorldPosition())});
}

void UIListItemGachaListCard::OnPress() {
  if (const auto menu = listener.As<GachaCardListMenu>()) menu->ShowCardInfo(this);
}

void UIListItemGachaListCard::OnRelease() {
  if (const auto menu = listener.As<GachaCardListMenu>()) menu->HideCardInfo();
}

void GachaCardListMenu::HideCardInfo() { Send(EPopupMsg::HideCardInfoBox); }

void GachaCardListMenu::Close() {
  ScenePopupController::Close();
  if (onClose) onClose();
  Preferences::SetInt(kTierKey, tier->GetSelectedIndex());
  Preferences::SetInt(kElementKey, element->GetSelectedIndex());
  Preferences::SetInt(kJobKey, job->GetSelectedIndex());
  HideCardInfo();
}
