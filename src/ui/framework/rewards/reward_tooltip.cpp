/*
 * Turns a reward's type, value and extra into the text its tooltip button shows, and sets whether
 * that button is enabled. SetRewardTooltip clears the button, picks a describer by the type's
 * name, then stores the text as a key or as a fixed description, depending on the type. Describers
 * signal a missing record with an empty text, and the enabled state is worked out from that
 * afterwards. Cards bypass the describers, since the button writes their summary itself.
 */
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/player/user_info.h"
#include "ui/framework/app_services.h"
#include "ui/framework/rewards/reward_painter.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

constexpr int kNewLegendTicket = 69;
constexpr int kLegendTier = 3;
constexpr int kDailySummonShopRow = 10;

// Each of these gives an empty text for a reward that has nothing to explain.
using Describe = std::string (*)(const GeneralReward&);

std::string NewLegendTicket(const GeneralReward& reward) {
  // Other tickets get no text, and since GachaTicket is Unchanged in EnablingOf, their button
  // keeps its enabled state while a press shows nothing.
  if (reward.RewardValue != kNewLegendTicket) return {};
  const Ref<UserInfo> user = AppServices::CurrentUser();
  // Counts the cards the user still lacks among those that are enabled, gachable and of the legend
  // tier.
  const int missing = Tables().MasterCard.Count([&](const Ref<MasterCard>& card) {
    return card->isEnabled && card->Gachable && card->Tier == kLegendTier && !OwnsMasterCard(user, card->ID);
  });
  // With 0 missing, the count line is followed by a second line; with 1 or more it stands alone.
  return FormatLocal("NewLegendRandomCard", missing) +
         (missing < 1 ? "\n" + GetLocalStr("HasAllLegendRandomCards") : "");
}

// A reward whose record is missing has nothing to explain, and its button stays off.
std::string CardPiece(const GeneralReward& reward) {
  const auto& cards = Tables().MasterCard;
  // The card is named by Extra, not RewardValue. HasIndex is asked first because the entry is
  // dereferenced at once.
  return cards.HasIndex(reward.Extra) ? cards[reward.Extra]->GetCardPieceTooltip() : "";
}

std::string Rune(const GeneralReward& reward) {
  const auto& runes = Tables().MasterRune;
  return runes.HasIndex(reward.RewardValue) ? runes[reward.RewardValue]->GetTooltip() : "";
}

std::string Equipment(const GeneralReward& reward) {
  const Ref<MasterEquipment> equipment = WithID(Tables().MasterEquipment, reward.RewardValue);
  return equipment ? equipment->GetTooltip() : "";
}

std::string SkinName(int skinID) {
  const Ref<MasterUISkin> skin = WithID(Tables().UISkin, skinID);
  return skin ? FormatLocal("SKIN_NAME", skin->GetName()) : "";
}

std::string SkinSet(const GeneralReward& reward) {
  const Ref<MasterUISkinSet> set = WithID(Tables().UISkinSet, reward.RewardValue);
  // A set is explained through the one skin it points to, so a set whose skin is missing also
  // gives an empty text.
  return set ? SkinName(set->UISkinID) : "";
}

std::string CardBack(const GeneralReward& reward) {
  const Ref<MasterCardBack> back = WithID(Tables().MasterCardBack, reward.RewardValue);
  return back ? Format("{0} ({1})", back->GetName(), GetLocalStr("LABEL_CARD_BACK")) : "";
}

std::string CardSkin(const GeneralReward& reward) {
  const Ref<MasterCardSkin> skin = WithID(Tables().MasterCardSkin, reward.RewardValue);
  // Three outcomes: no skin gives an empty text, a skin whose card is missing gives the skin's
  // name alone, and both together give the full sentence.
  if (!skin || !Tables().MasterCard.HasIndex(skin->CardID)) return skin ? skin->GetName() : "";
  return FormatLocal("TOOLTIP_CARDSKIN", Tables().MasterCard[skin->CardID]->GetName(), skin->GetName());
}

std::string UserTitle(const GeneralReward& reward) {
  const Ref<MasterUserTitle> title = WithID(Tables().MasterUserTitle, reward.RewardValue);
  return title ? FormatLocal("TOOLTIP_USERTITLE", title->GetNameWithTierColor()) : "";
}

std::string HeroPiece(const GeneralReward& reward) {
  const Ref<MasterCard> card = WithID(Tables().MasterCard, reward.Extra);
  return card ? card->GetHeroPieceTooltip(AppServices::CurrentUser()) : "";
}

std::string SelectBox(const GeneralReward& reward) {
  if (!Tables().MasterRewardSelectBox.HasIndex(reward.Extra)) return {};
  const Ref<MasterRewardSelectBox> box = Tables().MasterRewardSelectBox[reward.Extra];
  // The line break keeps this text from ever being empty, so SetRewardTooltip sees an empty one
  // only when the box's record is missing.
  return box->GetName() + "\n" + box->GetDesc();
}

std::string ChanceTable(const std::string& boxName, const List<std::string>& lines) {
  return FormatLocal("RandomBox_ToolTip_Title", boxName) + "\n\n" + Text::Join(lines, "\n");
}

std::string RandomBox(const GeneralReward& reward) {
  // One box spans several rows, each holding one possible reward and its chance.
  const auto rows = Tables().MasterRandomBox.Where([&](const auto& row) { return row->BoxID == reward.RewardValue; });
  if (rows.Empty()) return {};
  const List<std::string> lines = rows.Select([](const Ref<MasterRandomBox>& row) {
    return FormatLocal("RandomBox_ToolTip_Chance", ClientUtil::GetRewardName(row->Reward, true), row->Chance);
  });
  // The note and the box's name are read from the first row only, which the check for no rows
  // above makes certain to exist.
  const std::string note = rows.First()->GetTooltip();
  return ChanceTable(rows.First()->GetBoxName(), lines) + (note.empty() ? "" : "\n\n" + note);
}

std::string ArenaBox(const GeneralReward& reward) {
  List<std::string> lines;
  for (Ref<PvPArenaRewardBox> row : Tables().PvPArenaRewardBox) {
    if (row->PvPArenaBoxTier != reward.Extra) continue;
    lines.Add(FormatLocal("RandomBox_ToolTip_Chance",
                          ClientUtil::GetRewardName(row->RewardType, row->RewardValue, true), row->Chance));
  }
  // The title's key is built from the tier: an Extra of 3 looks up "PVP_ARENA_BOX3".
  return lines.Empty() ? "" : ChanceTable(GetLocalStr(Format("PVP_ARENA_BOX{0}", reward.Extra)), lines);
}

std::string Membership(const GeneralReward& reward) { return ItemBox::GetMembershipTooltip(reward.RewardType); }

std::string ByKey(const GeneralReward& reward) { return GetLocalStr(reward.GetTooltipKey(), true); }

// The lambdas capture nothing, which is what lets them convert to the plain function pointer
// Describe. A type not listed falls back to ByKey. When adding one, check EnablingOf too, as it
// sorts the same names separately.
Describe DescriberOf(const std::string& rewardType) {
  using R = const GeneralReward&;
  static const Map<std::string, Describe> kinds = {
      {"CardPiece", CardPiece},
      {"Rune", Rune},
      {"Equipment", Equipment},
      {"EventCardPiece", [](R reward) { return GetLocalStr(Format("Tooltip_EventCardPiece_{0}", reward.Extra)); }},
      {"UISkin", [](R reward) { return SkinName(reward.RewardValue); }},
      {"HeroPiece", HeroPiece},
      {"RewardSelectBox", SelectBox},
      {"StaminaMembership", Membership},
      {"GoldMembership", Membership},
      {"DiaMembership", Membership},
      {"LoginMembership", Membership},
      {"SummonMembership", Membership},
      {"GachaTicket", NewLegendTicket},
      {"UISkinSet", SkinSet},
      {"CardBack", CardBack},
      {"CardSkin", CardSkin},
      {"UserTitle", UserTitle},
      {"RandomBox", RandomBox},
      {"PvPArenaBox", ArenaBox},
  };
  return kinds.GetOr(rewardType, ByKey);
}

// A missing entry counts as 0, so membership texts can be filled from short lists.
int ValueAt(const List<Ref<GeneralReward>>& rewards, int index) {
  return rewards.HasIndex(index) ? rewards[index]->RewardValue : 0;
}

// How the button's enabled state follows the text a reward gives.
enum class Enabling { Always, WhenDescribed, Unchanged };

// A type in neither list gets WhenDescribed, so a new type's button follows its text without a
// change here.
Enabling EnablingOf(const std::string& rewardType) {
  static const List<std::string> always = {"Card", "CardPiece", "Rune", "Equipment", "EventCardPiece"};
  static const List<std::string> unchanged = {"HeroPiece",     "RewardSelectBox", "StaminaMembership", "GoldMembership",
                                              "DiaMembership", "LoginMembership", "SummonMembership",  "GachaTicket"};
  if (always.Contains(rewardType)) return Enabling::Always;
  return unchanged.Contains(rewardType) ? Enabling::Unchanged : Enabling::WhenDescribed;
}

}  // namespace

void ItemBox::SetRewardTooltip(const Handle<TooltipBtn>& button, const std::string& rewardType, int value, int extra) {
  if (!button) return;
  // Nothing of the reward that the button explained before may stay: a reused box would explain the last one.
  const std::string key = button->TOOLTIP_STRING;
  // With the override off, a press builds desc afresh from TOOLTIP_STRING. The old key had to be
  // copied before this clearing, because a select box puts it back below.
  button->descTextOverride = false;
  button->desc.clear();
  button->TOOLTIP_STRING.clear();
  std::string text;
  if (rewardType == "Card") {
    if (Tables().MasterCard.HasIndex(value)) {
      button->Apply(Tables().MasterCard[value]);
      // Apply has already written the summary to the button; this copy only serves the enabled
      // check at the end.
      text = button->TOOLTIP_STRING;
    }
  } else {
    // The temporary reward lives until this statement ends, which is enough because describers
    // return their text by value.
    text = DescriberOf(rewardType)(*New<GeneralReward>(rewardType, value, extra));
  }
  if (rewardType == "HeroPiece" || rewardType == "RewardSelectBox") {
    // Given in code: the box shows it as it stands. A select box leaves the key as it was, which the box never
    // shows but which lets a press show the text.
    if (!text.empty()) {
      button->descTextOverride = true;
      button->desc = text;
      // A press gives up on an empty TOOLTIP_STRING, so a hero piece needs some non-empty marker
      // here even though desc holds the words.
      button->TOOLTIP_STRING = rewardType == "HeroPiece" ? "InCode" : key;
    }
  } else if (rewardType != "Card") {
    // May be empty, a key or a finished text; the button tells the last two apart when pressed.
    button->TOOLTIP_STRING = text;
  }
  switch (EnablingOf(rewardType)) {
    // A record that is missing leaves the button off, where the text could not be made.
    case Enabling::Always:
    // Written both ways, so a reused button that was switched off comes back on for the next
    // reward with a text.
    case Enabling::WhenDescribed: button->SetEnabled(!text.empty()); break;
    case Enabling::Unchanged:
      if (rewardType == "RewardSelectBox" && text.empty()) button->SetEnabled(false);
      break;
  }
}

void ItemBox::SetRewardTooltip(const Handle<TooltipBtn>& button, const Ref<GeneralReward>& reward) {
  // The reward is dereferenced unchecked, so it must not be null; the button may be.
  SetRewardTooltip(button, reward->RewardType, reward->RewardValue, reward->Extra);
}

std::string ItemBox::GetMembershipTooltip(const std::string& membershipType) {
  const auto item =
      Tables().MembershipShop.Find([&](const auto& row) { return row->Enabled && row->ProductType == membershipType; });
  if (!item) return {};
  // Two memberships replace this number with one kept elsewhere: a constant for stamina, a shop
  // row's bonus for summons.
  int daily = ValueAt(item->DailyRewards, 0);
  if (membershipType == "StaminaMembership") daily = MasterTable::Const()->StaminaMembershipFreeSkipCount;
  if (membershipType == "SummonMembership") daily = GetSummonMembershipFreeSummonCount();
  // "GoldMembership" looks up "TOOLTIP_GOLDMEMBERSHIP". The arguments are, in order, the first
  // purchase reward, the daily number and the second purchase reward.
  return FormatLocal("TOOLTIP_" + Text::ToUpper(membershipType), ValueAt(item->BuyRewards, 0), daily,
                     ValueAt(item->BuyRewards, 1));
}

int ItemBox::GetSummonMembershipFreeSummonCount() {
  const Ref<CardGachaShop> shop = Tables().CardGachaShop.GetOr(kDailySummonShopRow);
  if (!shop) return 0;
  for (Dict bonus : shop->MembershipBonus) {
    // The first bonus entry for this membership decides; with no such entry, or no shop row, the
    // count is 0.
    if (bonus.GetOr("MembershipType").ToString() == "SummonMembership") return bonus["BonusCount"].As<int>();
  }
  return 0;
}
