/*
 * Draws the rows of the skin and card back carousels: picture, ownership, sale and countdown.
 * Apply binds a row to its record and must come before UpdateUserInfo, which reads that record.
 * UpdateUserInfo builds a Standing from the player's lists, lets ReadSale add the shop's side,
 * extends the end date by running grants and hands the result to ShowStanding. The row of the
 * standard id wears the picture of the moment's default but keeps its own record for everything
 * else.
 */
#include "ui/framework/skins/skin_rows.h"

#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/display/text_effects.h"
#include "ui/framework/skins/card_back_selector.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/framework/skins/ui_skin_selector.h"

namespace {

constexpr std::string_view kTimerRoutine = "UpdateTimer";
constexpr int kLongestCountdownDays = 365;

void Show(const NodeLike& optionalPart, bool show) {
  if (optionalPart) optionalPart->SetActive(show);
}

// Lengthens `end` to that of the first running event that grants `id` by `action`. Events come latest end first.
void ExtendByGrant(DateTime& end, std::string_view action, int id, DateTime now) {
  const auto grant = RulesHost::Get().GetCurrEvent().Find(
      [&](const Ref<EnchantEvent>& event) { return event->Action == action && ToInt32(event->Param2) == id; });
  // The later date wins, so a grant that ends before the discount does not shorten the countdown.
  if (grant) end = std::max<DateTime>(end, grant->GetRealEndDate(now));
}

template <class Standing, class Item>
void ReadSale(Standing& standing, const Item& item, const Ref<UserInfo>& user, DateTime now) {
  standing.sellable = item.IsSellable(user, now);
  standing.onSale = item.IsDiscount(now);
  standing.discountRatio = item.DiscountRatio;
  // Without a running discount the end is now, so UpdateTimer stops at its first check and no
  // countdown appears.
  standing.end = standing.sellable && standing.onSale ? DateTime(item.GetRealEndDiscountDate(now)) : now;
}

}  // namespace

// Both pictures hold the same image, so ShowStanding can gray a row just by switching the covering
// copy on.
void CosmeticRow::ShowImage(const std::string& image) {
  texture->SetTexture(Texture::Load(image));
  textureGrayscale->SetTexture(texture->GetTexture());
}

void CosmeticRow::ShowBanner(bool show, const std::string& textKey) {
  Show(waveText, show);
  if (!waveText || !show) return;
  waveText->Apply(GetLocalStr(textKey));
  // Measured after Apply because the width depends on the new text; a width of 120 puts the node
  // at x -60.
  waveText->GetNode()->SetLocalX(-waveText->Width() / 2);
}

void CosmeticRow::ShowStanding(const Standing& standing) {
  const bool owned = standing.ownedForGood || standing.granted;
  textureGrayscale->SetActive(!owned);
  grayFrame->SetActive(!owned && !standing.sellable);
  Show(usingMark, standing.inUse);
  // Having the row for a time counts as owned here and hides the label, while the banner below
  // goes away only for a row owned for good. A ratio of 0.25 reads "-25%".
  discount->SetActive(standing.onSale && !owned && standing.discountRatio > 0 && standing.sellable);
  discount->SetText(Format("-{0:0%}", standing.discountRatio));
  Show(newNoti, standing.unseen);
  ShowBanner(standing.onSale && !standing.ownedForGood, "LABEL_NOW_DISCOUNT");
  // A refresh can come while a countdown runs. The old routine would go on writing its old end
  // date, and once stopped it no longer hides the timer itself, so both are done here.
  StopRoutine(kTimerRoutine);
  Show(timerObj, false);
  if (timerObj && !standing.ownedForGood) StartRoutine(UpdateTimer(standing.end), kTimerRoutine);
}

Routine CosmeticRow::UpdateTimer(DateTime end) {
  for (DateTime now = Util::GetServerTime(); now < end; now = Util::GetServerTime()) {
    // Breaking out ends the routine and hides the timer: an end 400 days away shows nothing, and
    // the countdown does not come back by itself until the next ShowStanding.
    if ((end - now).TotalDays() > kLongestCountdownDays) break;
    timerObj->SetActive(true);
    timer->SetText(ClientUtil::GetRemainTimeStr(end - now));
    co_await Seconds(1);
  }
  timerObj->SetActive(false);
}

void UIListItemUISkin::Apply(const int& id) {
  CosmeticRow::Apply(id);
  // If the default of the moment is skin 9, the row of id 4 shows the picture of 9 and reports 9
  // as its override, while data and info stay with 4.
  const int shown = id == kStandardSkinID ? GetDefaultSkinID() : id;
  info = Tables().UISkin[id];
  overrideInfo = shown != id ? Tables().UISkin[shown] : nullptr;
  ShowImage(Tables().UISkin[shown]->Img);
}

void UIListItemUISkin::OnCreate() {
  CosmeticRow::OnCreate();
  UpdateSelected(false);
  Show(addSkinItem, false);
  Show(skinItemCount, false);
}

void UIListItemUISkin::UpdateUserInfo(const Ref<UserInfo>& user, int settingIndex) {
  const DateTime now = Util::GetServerTime();
  Standing standing{.ownedForGood = user->UISkinList.Contains(data),
                    .granted = user->AdditionalUISkinList.Contains(data),
                    .inUse = user->BattleSetting[settingIndex]->UISkinID == data,
                    .unseen = user->NotiData && user->NotiData->NewUISkin.Contains(data)};
  // Must run before the grants are read, because it overwrites the end date that they then extend.
  ReadSale(standing, *info, user, now);
  if (standing.granted) {
    ExtendByGrant(standing.end, "AddAdditionalUISkin", data, now);
    // Of the sets that hold the skin, the grant that lasts longest, whichever set it is for.
    const auto holdsSkin = [&](const Ref<MasterUISkinSet>& set) { return set->UISkinID == data; };
    // A set's grant names the set and not the skin, so the ids of the sets with this skin are
    // needed to recognise it.
    const List<int> sets = Tables().UISkinSet.Where(holdsSkin).Select(&MasterUISkinSet::ID);
    for (const Ref<EnchantEvent>& grant : RulesHost::Get().GetCurrEvent()) {
      if (grant->Action == "AddAdditionalUISkinSet" && sets.Contains(ToInt32(grant->Param2))) {
        standing.end = std::max<DateTime>(standing.end, grant->GetRealEndDate(now));
      }
    }
  }
  ShowStanding(standing);
  // The count label stands for the whole item display: a row that has it must also have the icons,
  // the add button and the price, which ShowItems uses unchecked.
  if (skinItemCount) ShowItems(*user);
}

void UIListItemUISkin::ShowItems(const UserInfo& user) {
  const List<Ref<UISkinItemInfo>>& items = info->SkinItems;
  // Looks only at skins owned for good; one granted for a time shows no items.
  const bool shown = !items.Empty() && user.UISkinList.Contains(data);
  skinItemCount->SetActive(shown);
  if (!shown) return;
  const int owned = user.GetUISkinItemCount(data);
  skinItemCount->SetText(Format("{0}/{1}", owned, items.Count()));
  skinItemIcon->SetTexture(Texture::Load("UISkinItem/" + items.First()->Type));
  addSkinItem->SetActive(owned < items.Count());
  if (owned >= items.Count()) return;
  // The number owned is also the index of the next item to buy: with 2 of 5 the label reads "2/5"
  // and the button shows items[2], the third. The return above keeps a full collection from
  // indexing past the end.
  addSkinItemIcon->SetTexture(Texture::Load("UISkinItem/" + items[owned]->Type));
  addSkinItemPrice->SetText(ToText(items[owned]->Cash));
}

void UIListItemUISkin::UpdateSelected(bool selected) { Show(selectedObj, selected); }
void UIListItemUISkin::SetSortingOrder(int order) { panel->depth = order; }
void UIListItemUISkin::OnTap() { GetInParents<UISkinSelector>()->SetCenter(this); }
void UIListItemUISkin::OnAddItem() { GetInParents<UISkinSelector>()->BuyUISkinItem(this); }

void UIListItemCardBack::Apply(const int& id) {
  CosmeticRow::Apply(id);
  const int shown = id == kStandardCardBackID ? GetDefaultCardBackID() : id;
  info = Tables().MasterCardBack[id];
  // Stays empty when the standard card back is itself the default, so a set override means that
  // the picture comes from another record.
  overrideInfo = shown != id ? Tables().MasterCardBack[shown] : nullptr;
  ShowImage(Tables().MasterCardBack[shown]->Img);
}

void UIListItemCardBack::UpdateUserInfo(const Ref<UserInfo>& user, int settingIndex) {
  const DateTime now = Util::GetServerTime();
  Standing standing{.ownedForGood = user->CardBackList.Contains(data),
                    .granted = user->AdditionalCardBackList.Contains(data),
                    .inUse = user->BattleSetting[settingIndex]->CardBackID == data,
                    .unseen = user->NotiData && user->NotiData->NewCardBack.Contains(data)};
  ReadSale(standing, *info, user, now);
  if (standing.granted) {
    ExtendByGrant(standing.end, "AddAdditionalCardBack", data, now);
    const auto set =
        Tables().UISkinSet.Find([&](const Ref<MasterUISkinSet>& each) { return each->CardBackID == data; });
    // The grant carries the set's id in Param2, so the card back's own id would not match it.
    if (set) ExtendByGrant(standing.end, "AddAdditionalUISkinSet", set->ID, now);
  }
  ShowStanding(standing);
}

void UIListItemCardBack::SetSortingOrder(int order) { panel->sortingOrder = order; }
void UIListItemCardBack::OnTap() { GetInParents<CardBackSelector>()->SetCenter(this); }
