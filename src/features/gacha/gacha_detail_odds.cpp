/*
 * Builds the texts that tell the player the odds. SetTooltip puts the page's main tooltip together
 * by the kind of gacha: cards and runes take their grade line from GetTooltip, while equipment
 * lists its tiers itself. Chances are treated as weights and shown as shares of their sum. The
 * static functions use no state of the page, so they work without an open one.
 */
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/text_util.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_table.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/equipment/equipment_screens.h"
#include "features/gacha/gacha_detail.h"
#include "features/gacha/gacha_event.h"
#include "features/runes/rune_screens.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

// The odds figure of one tier: the tier's name and its chance, each in their colour.
std::string TierLine(const std::string& nameColor, const std::string& name, const std::string& chanceColor,
                     double chance) {
  // The percent format takes a fraction, so 0.035 reads as 3.50%; each [-] ends the colour opened
  // before it.
  return Format("[{0}]{1}[-] [{2}]{3:0.00%}[-]", nameColor, name, chanceColor, chance);
}

// The largest raise that running events give to a tier of the diamond odds.
double CashBonus(int tier) {
  // Raises do not add up: events of 0.1 and 0.25 give 0.25. Starting from 0 means that no matching
  // event reads as no raise.
  double best = 0;
  for (const Ref<EnchantEvent>& event : RulesHost::Get().GetCurrEvent()) {
    if (event->Action == Format("CashGacha{0}", tier) && event->Param1 == "Chance")
      best = std::max(best, event->Param2);
  }
  return best;
}

}  // namespace

// ---- Texts of the odds

List<float> GachaDetailMenu::GetChances(const std::string& chanceType, bool removeZeroChance) {
  return GachaShopPrice::GetChances(chanceType, removeZeroChance).Select([](double chance) {
    return static_cast<float>(chance);
  });
}

std::string GachaDetailMenu::GetTooltip(const std::string& chanceType) {
  // Zero chances are kept so that an index remains the tier number, which the colour, the name key
  // and the event lookup below rely on.
  const List<float> chances = GetChances(chanceType, false);
  float sum = 0;
  for (const float chance : chances) sum += chance;
  List<std::string> lines;
  for (int tier = 0; tier < chances.Count(); ++tier) {
    // With five or more tiers, the chance of tier 4 decides what is listed. Weights 70, 25, 5, 0,
    // 0 list tiers 0 to 3, the zero one included; 0, 0, 60, 30, 10 list only the last three.
    // Shorter tables are listed whole.
    if (chances.Count() >= 5) {
      const bool noMyth = chances[4] <= 0;
      if ((noMyth && tier >= 4) || (!noMyth && chances[tier] <= 0)) continue;
    }
    const std::string color = GetTierColorHTML(tier).substr(0, 6);
    // A running event only turns the figure green here; the number printed is still the tier's
    // share.
    const bool raised = chanceType == "Cash" && CashBonus(tier) != 0;
    // Weights of 60, 30 and 10 print as 60.00%, 30.00% and 10.00%. A table that sums to zero
    // prints 0.00% instead of dividing by zero.
    lines.Add(TierLine(color, GetLocalStr(Format("SCNDT_Tier{0}", tier)), raised ? "00FF00" : color,
                       sum > 0 ? chances[tier] / sum : 0));
  }
  return Text::Join(lines, ", ");
}

std::string GachaDetailMenu::GetPickupTooltipDesc(const CardGachaShop& shop) {
  // An empty text lets the caller append the result without a test of its own.
  if (shop.PickupCardIDs.Empty()) return "";
  std::string names;
  std::string grades;
  List<int> tiers;
  for (int i = 0; i < shop.PickupCardIDs.Count(); ++i) {
    const Ref<MasterCard> card = FindByID(Tables().MasterCard, shop.PickupCardIDs[i]);
    if (!card) continue;
    names += GetLocalStr(card->Name);
    if (i + 1 < shop.PickupCardIDs.Count()) names += "[" + GetTierColorHTML(card->Tier) + "],[-] ";
    tiers.Add(card->Tier);
  }
  // Each grade note appears once, in tier order, however many pickups share the tier: tiers 2, 0,
  // 2 give the notes of 0 and 2. Pickups above tier 2 are named but add no note.
  for (int tier = 0; tier <= 2; ++tier) {
    if (tiers.Contains(tier)) grades += "\n" + GetLocalStr(Format("TOOLTIP_PICKUP_GACHA_GRADE{0}", tier)) + "\n";
  }
  return "\n\n" + FormatLocal("TOOLTIP_PICKUP_GACHA", names, grades);
}

std::string GachaDetailMenu::GetEquipGuaranteeTooltip() {
  double sum = 0;
  double top = 0;
  bool found = false;
  for (const auto& entry : MasterTable::Const()->EquipLegendGuaranteeTierChance) {
    const double chance = entry.GetOr("Chance");
    sum += chance;
    // The first entry of tier 5 supplies the figure, while every entry counts towards the sum.
    // Weights of 95 for tier 4 and 5 for tier 5 give 0.05; without a tier 5 entry the figure is 0.
    if (!found && static_cast<int>(entry.GetOr("Tier")) == 5) top = chance, found = true;
  }
  return FormatLocal("LEGEND_EQUIP_GUARANTEE_DESC", MasterTable::Const()->EquipLegendGuaranteeStandard,
                     sum > 0 ? top / sum : 0.0);
}

void GachaDetailMenu::SetTooltip() {
  // Hidden first, so that only a card shop with a matching bonus brings it back further down.
  ShowIfBound(matchingBonusTooltip, false);
  std::string text = info->GetName() + "\n" + GetLocalStr("LABEL_CHANCE_BY_GRADE") + "\n";
  if (const auto shop = info.As<CardGachaShop>()) {
    text += GetTooltip(shop->ChanceType) + GetPickupTooltipDesc(*shop);
    if (shop->MatchingBonus && matchingBonusTooltip) {
      List<std::string> lines;
      for (const Ref<GachaBonus>& bonus : Tables().GachaBonus) {
        // Tier and count together may not pass 6: tier 3 with a count of 3 is listed, with a count
        // of 4 it is not. The second test guards the reads of Reward[0] below.
        if (bonus->Tier + bonus->Count > 6 || bonus->Reward.Empty()) continue;
        lines.Add(FormatLocal("LEBEL_MATCHING_BONUS_ELT", GetTierColorHTML(bonus->Tier),
                              GetLocalStr(Format("SCNDT_Tier{0}", bonus->Tier)), bonus->Count,
                              GetLocalStr(bonus->Reward[0]->RewardType), bonus->Reward[0]->RewardValue));
      }
      matchingBonusTooltip->SetActive(true);
      matchingBonusTooltip->desc = FormatLocal("LEBEL_MATCHING_BONUS_DESC", Text::Join(lines, "\n"));
    }
    if (!shop->Tooltip.empty()) text += "\n\n" + GetLocalStr(shop->Tooltip);
    text += "\n\n" + GetLocalStr("TOOLTIP_CARD_GACHA_CHANCE");
  } else if (info.As<RuneGacha>()) {
    text += GetTooltip(info->ChanceType);
  } else if (const auto equip = info.As<EquipGacha>()) {
    // Equipment has its own tier names and colours and puts each tier on its own line, so it does
    // not go through GetTooltip.
    const List<float> chances = GetChances(equip->ChanceType, true);
    float sum = 0;
    for (const float chance : chances) sum += chance;
    for (int tier = 0; tier < chances.Count(); ++tier) {
      const std::string color = MasterEquipment::GetTierColorHTML(tier);
      if (tier > 0) text += "\n";
      text += TierLine(color, GetLocalStr(Format("TierName_Equipment_{0}", tier)), color,
                       sum > 0 ? chances[tier] / sum : 0);
    }
    text += "\n\n" + GetLocalStr("LABEL_CHANCE_BY_PARTS") + "\n" + equip->GetPartsChanceString("\n") + "\n\n" +
            GetLocalStr("TOOLTIP_EQUIP_GACHA_CHANCE");
  }
  tooltipBtn->desc = text;
}
