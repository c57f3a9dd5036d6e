/*
 * Builds the title, the text and the three-column rows (name, tier, chance) that tell a player the
 * odds of a card or equipment gacha. Apply and ApplyEquip write the chances by tier, then hand the
 * rows from CardRows or EquipRows to the list. Both row builders take the gacha's chance for a
 * tier and split it evenly among the entries of that tier, with a card shop's picked-up cards
 * sharing half of theirs. ApplySynthesisChance does no such arithmetic and shows rows its caller
 * has made.
 */
#include "data/master/gacha_table.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/record_helpers.h"
#include "features/gacha/gacha_screens.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kTiers = 5;  // picked-up cards are counted for tiers 0 to 4

std::string Colored(const std::string& color, const std::string& text) { return "[" + color + "]" + text; }

}  // namespace

List<List<std::string>> GachaChancePopup::CardRows(const CardGachaShop& shop) {
  List<double> chances = shop.GetChances(true);
  List<Ref<MasterCard>> pickups =
      RowsWhere(Tables().MasterCard, [&](const MasterCard& card) { return shop.PickupCardIDs.Contains(card.ID); });
  // In the order the shop names them, then the highest tier first.
  pickups =
      shop.PickupCardIDs.Select([&](int id) { return pickups.Find([id](const auto& card) { return card->ID == id; }); })
          .Where([](const Ref<MasterCard>& card) { return card != nullptr; });
  pickups.Sort([](const Ref<MasterCard>& a, const Ref<MasterCard>& b) { return a->Tier > b->Tier; });
  List<int> pickupCount;
  for (int tier = 0; tier < kTiers; ++tier) pickupCount.Add(0);
  for (const Ref<MasterCard>& card : pickups) {
    // A card outside tiers 0 to 4 still gets a row, but it is not counted, so it cannot index past
    // the list.
    if (card->Tier >= 0 && card->Tier < kTiers) pickupCount[card->Tier] += 1;
  }
  // Take a tier at 0.04 with 2 picked-up cards and 8 others: each group gets 0.02, so a picked-up
  // card shows 1.0000% and another 0.2500%. The halving must come before the rows, because both
  // groups read the same entry of chances.
  for (int tier = 0; tier < chances.Count() && tier < kTiers; ++tier) {
    if (pickupCount[tier] > 0) chances[tier] *= 0.5;  // half of the tier goes to its picked-up cards
  }
  List<Ref<MasterCard>> others = shop.GetGachableList(false).Where(
      [&](const Ref<MasterCard>& card) { return !shop.PickupCardIDs.Contains(card->ID); });
  others.Sort([](const Ref<MasterCard>& a, const Ref<MasterCard>& b) { return a->Tier < b->Tier; });
  Map<int, int> otherCount;
  for (const Ref<MasterCard>& card : others) otherCount.GetOrAdd(card->Tier) += 1;

  List<List<std::string>> rows;
  const auto row = [&](const Ref<MasterCard>& card, bool pickedUp, int inGroup) {
    const std::string color = GetTierColorHTML(card->Tier);
    // The lower bound of 1 keeps a group count of zero from dividing the chance by zero.
    const double chance = chances.GetOr(card->Tier, 0.0) / std::max(inGroup, 1);
    rows.Add({Colored(color, std::string(pickedUp ? "*" : "") + GetLocalStr(card->Name)),
              Colored(color, GetLocalStr(Format("SCNDT_Tier{0}", card->Tier))), Format("{0:0.0000%}", chance)});
  };
  for (const Ref<MasterCard>& card : pickups) row(card, true, pickupCount.GetOr(card->Tier, 1));
  for (const Ref<MasterCard>& card : others) row(card, false, otherCount.GetOr(card->Tier));
  return rows;
}

List<List<std::string>> GachaChancePopup::EquipRows(const EquipGacha& gacha) {
  const List<double> chances = gacha.GetChances(false);
  List<Ref<MasterEquipment>> items = RowsWhere(Tables().MasterEquipment, [&](const MasterEquipment& row) {
    // Leaving out the tiers without a chance also keeps the lookup of chances by tier in the rows
    // below within the list.
    return row.Gachable && chances.GetOr(row.Tier, 0.0) > 0;
  });
  items.Sort([](const Ref<MasterEquipment>& a, const Ref<MasterEquipment>& b) {
    return a->Tier != b->Tier ? a->Tier < b->Tier : a->EquipType < b->EquipType;
  });
  Map<int, int> perTier;
  for (const Ref<MasterEquipment>& item : items) perTier.GetOrAdd(item->Tier) += 1;
  List<List<std::string>> rows;
  for (const Ref<MasterEquipment>& item : items) {
    const std::string color = MasterEquipment::GetTierColorHTML(item->Tier);
    // A tier at 0.3 with 12 pieces gives each of them 2.5000%.
    rows.Add({Colored(color, GetLocalStr(item->Name)),
              Colored(color, GetLocalStr(Format("TierName_Equipment_{0}", item->Tier))),
              Format("{0:0.0000%}", chances[item->Tier] / perTier.GetOr(item->Tier, 1))});
  }
  return rows;
}

void GachaChancePopup::Apply(const Ref<CardGachaShop>& shop) {
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Handle<GachaChancePopup>(this)});
  title->SetText(shop->GetName());
  std::string text = GetLocalStr("LABEL_CHANCE_BY_GRADE") + "\n" + shop->GetChanceString(", ") + "\n" +
                     GetLocalStr("LABEL_INDIVIDUAL_SUMMON_CHANCE");
  if (!shop->PickupCardIDs.Empty()) {
    List<std::string> names;
    for (const int id : shop->PickupCardIDs) {
      if (const Ref<MasterCard> card = FindByID(Tables().MasterCard, id)) {
        names.Add("[" + GetTierColorHTML(card->Tier) + "]★" + GetLocalStr(card->Name));
      }
    }
    // The separator closes the colour of the name before it and the last [-] closes the final
    // name, as in [c1]★A,[-][c2]★B[-].
    text += "\n\n" + FormatLocal("TOOLTIP_PICKUP_GACHA", Text::Join(names, ",[-]") + "[-]", "");
  }
  desc->SetText(text);
  chanceUIList->Apply(CardRows(*shop));
}

void GachaChancePopup::ApplyEquip(const Ref<EquipGacha>& gacha) {
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Handle<GachaChancePopup>(this)});
  title->SetText(gacha->GetName());
  desc->SetText(GetLocalStr("LABEL_CHANCE_BY_GRADE") + "\n" + gacha->GetChanceString(", ") + "\n\n" +
                GetLocalStr("LABEL_CHANCE_BY_PARTS") + "\n" + gacha->GetPartsChanceString(", ") + "\n" +
                GetLocalStr("TOOLTIP_EQUIP_GACHA_CHANCE"));
  chanceUIList->Apply(EquipRows(*gacha));
}

void GachaChancePopup::ApplySynthesisChance(const List<List<std::string>>& rows) {
  title->SetText(GetLocalStr("TITLE_SYNTHESIS_HEROPIECE"));
  desc->SetActive(false);
  chanceUIList->Apply(rows);
}
