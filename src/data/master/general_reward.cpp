/*
 * Reduces a reward to a kind and two numbers, then derives from these the name, icon and tooltip
 * key to show. What the numbers mean depends on the kind, so naming, merging and counting all
 * branch on RewardType. Each of the three display lookups treats its special kinds first and
 * otherwise builds the result from the kind's own name, so a plain currency needs no entry here.
 */
#include "data/master/general_reward.h"

#include "battle/model/card_info.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_token_shop.h"
#include "data/master/master_ui_skin.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

namespace {

bool IsOneOfKinds(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::ranges::find(words, word) != words.end();
}

std::string CurrentEventTokenName() {
  const auto shop = RulesHost::Get().CurrentUser()->CurEventShop;
  // With a negative shop ID no shop record is looked up and the name stays empty.
  return shop->MasterEventShopID < 0 ? "" : shop->GetMasterEventShop()->GetTokenName();
}

std::string PlainCardName(int cardID) { return GetLocalStr(Tables().MasterCard[cardID]->Name); }

std::string HeroPieceNameOf(int cardID) {
  // An ID that matches no card gives the generic piece name; PlainCardName has no such fallback.
  const auto card = FindByID(Tables().MasterCard, cardID);
  return card ? card->GetHeroPieceName() : GetLocalStr("HeroPiece");
}

std::string SkinNameWithCard(int skinID) {
  const auto skin = Tables().MasterCardSkin[skinID];
  return FormatLocal("CODE_CARDSKIN_NAME", skin->GetName(), PlainCardName(skin->CardID));
}

std::string LabelledTitleName(int titleID) {
  return GetLocalStr("LABEL_USERTITLE") + "(" + GetLocalStr(Tables().MasterUserTitle[titleID]->GetNameWithTierColor()) +
         ")";
}

}  // namespace

GeneralReward::GeneralReward(std::string type, int value, int extra)
    : RewardType(std::move(type)), RewardValue(value), Extra(extra) {}

// The kind is a key of the dictionary rather than a value: {"Gold": 500, "Extra": 2} becomes kind
// "Gold", value 500, extra 2.
GeneralReward::GeneralReward(const Dict& data) {
  for (const auto& [key, value] : data) {
    // These keys accompany a reward without being its kind. Without the skip they would reach the
    // last branch and overwrite RewardType.
    if (IsOneOfKinds(key, {"Name", "MailBox", "PvPArenaBoxTier", "RandomBox", "ReName", "RandomCard", "RaidBoxTier",
                           "EndDate", "Desc"})) {
      continue;
    }
    if (IsOneOfKinds(key, {"Hour", "TrPieceID", "Extra", "CardPieceID", "DungeonEventID"})) {
      Extra = Util::ConvertToInt(value);
    } else if (key == "EventCardPieceID") {
      ArrayValues.Add(Util::ConvertToInt(value));
    } else if (IsOneOfKinds(key, {"Card", "UpdatedCard", "NewCard"})) {
      // The value is a whole card, not a number. It is read into a temporary CardInfo just to get
      // the master ID, and the kind keeps the key as sent, such as "NewCard".
      const auto card = New<CardInfo>();
      Util::CopySameNameValues(value.AsMap(), card);
      card->UpdateBasicInfo(0, false);
      RewardType = key;
      RewardValue = card->MasterCardID;
    } else {
      // Any other key counts as the kind, so a later one replaces an earlier one.
      RewardType = key;
      RewardValue = Util::ConvertToInt(value);
    }
  }
}

Dict GeneralReward::ToDictionary() const {
  return {{"RewardType", RewardType}, {"RewardValue", RewardValue}, {"Extra", Extra}};
}

Ref<GeneralReward> GeneralReward::Clone() const { return New<GeneralReward>(RewardType, RewardValue, Extra); }

bool GeneralReward::IsAddableType() const {
  // A new kind whose value is a record ID belongs in this list. Otherwise GetMergedRewards would
  // add up IDs, and runes 12 and 30 would turn into rune 42.
  return !IsOneOfKinds(RewardType,
                       {"Card", "CustomEvent", "GachaTicket", "RandomBox", "CardBack", "RandomCard", "EventCardPiece",
                        "UISkin", "Rune", "SelectionGacha", "CardSkin", "RandomRune", "Equipment", "UserTitle"});
}

bool GeneralReward::IsSameReward(const Ref<GeneralReward>& other) const {
  // The value is left out on purpose of the comparison: 100 and 500 of one currency are the same
  // reward.
  return RewardType == other->RewardType && Extra == other->Extra;
}

int GeneralReward::GetCardCount(const List<Ref<GeneralReward>>& rewards, int cardID) {
  return rewards.Sum([&](const Ref<GeneralReward>& reward) {
    // For a card Extra is the number of copies. An unset -1 or a 0 still means one card, while 3
    // counts as three.
    return reward->RewardType == "Card" && reward->RewardValue == cardID ? std::max(reward->Extra, 1) : 0;
  });
}

List<Ref<GeneralReward>> GeneralReward::GetMergedRewards(const List<Ref<GeneralReward>>& rewards) {
  List<Ref<GeneralReward>> merged;
  for (const auto& reward : rewards) {
    const auto sameKind =
        FindRow(merged, [&](const GeneralReward& entry) { return entry.RewardType == reward->RewardType; });
    // Amounts of 100 and 50 of one currency become a single entry of 150, at the place of the
    // first. Kinds that are not addable keep one entry per reward, even for equal IDs.
    if (sameKind && reward->IsAddableType()) {
      sameKind->RewardValue += reward->RewardValue;
    } else {
      // The clone matters because later rewards are added to this entry; sharing the object would
      // change the caller's list.
      merged.Add(reward->Clone());
    }
  }
  return merged;
}

std::string GeneralReward::GetName() const {
  using Reward = const GeneralReward&;
  // The table is built once, on the first call. Piece kinds take their card from Extra because
  // RewardValue holds the amount, while kinds such as "Card" or "Rune" look up RewardValue as an
  // ID.
  static const Map<std::string, std::string (*)(Reward)> kNamers = {
      {"EventToken", [](Reward) { return CurrentEventTokenName(); }},
      {"Card", [](Reward r) { return Tables().MasterCard[r.RewardValue]->GetName(); }},
      {"CardPiece", [](Reward r) { return FormatLocal("CODE_RAID_BOSS_PIECE", PlainCardName(r.Extra)); }},
      {"RewardSelectBox", [](Reward r) { return Tables().MasterRewardSelectBox[r.Extra]->GetName(); }},
      {"TrPiece", [](Reward r) { return GetLocalStr(Format("TrPiece_{0}", r.Extra)); }},
      {"CardBack",
       [](Reward r) { return FormatLocal("CARD_BACK", Tables().MasterCardBack[r.RewardValue]->GetName()); }},
      {"EventCardPiece",
       [](Reward r) { return FormatLocal(Format("{0}_{1}", r.RewardType, r.Extra), PlainCardName(r.ArrayValues[0])); }},
      {"UISkin", [](Reward r) { return FormatLocal("SKIN_NAME", Tables().UISkin[r.RewardValue]->GetName()); }},
      {"HeroPiece", [](Reward r) { return HeroPieceNameOf(r.Extra); }},
      {"Rune", [](Reward r) { return Tables().MasterRune[r.RewardValue]->GetName(); }},
      {"LegendArenaDirectTicket", [](Reward r) { return GetLocalStr(r.RewardType); }},
      {"CardSkin", [](Reward r) { return SkinNameWithCard(r.RewardValue); }},
      {"Equipment", [](Reward r) { return FindByID(Tables().MasterEquipment, r.RewardValue)->GetNameWithTierColor(); }},
      {"UserTitle", [](Reward r) { return LabelledTitleName(r.RewardValue); }},
  };
  if (const auto namer = kNamers.GetOr(RewardType)) return namer(*this);
  // Extra becomes part of the text key unless it is -1: kind "PickupSummonTicket" with extra 3
  // reads "PickupSummonTicket3".
  return GetLocalStr(Extra == -1 ? RewardType : RewardType + std::to_string(Extra));
}

std::string GeneralReward::GetSpriteName() const {
  if (RewardType == "UserTitle") {
    const auto title = FindByID(Tables().MasterUserTitle, RewardValue);
    // A title that is not found, or has no icon, shows the medal.
    return title && !title->TitleIcon.empty() ? title->TitleIcon : "medal";
  }
  static const Map<std::string, std::string> kSprites = {
      {"CustomEvent", "cash_3"},      {"RandomRuneByRange", "Rune"},          {"RuneGacha", "Rune"},
      {"RandomRune", "Rune"},         {"GachaTicket", "card_back"},           {"RandomCard", "card_back"},
      {"GoldMembership", "GoldClub"}, {"DiaMembership", "DiaClub"},           {"LoginMembership", "LoginBooster"},
      {"UISkin", "uiskin"},           {"SelectionGacha", "CardSelectTicket"},
  };
  // A kind without an entry uses its own name as the sprite name.
  return kSprites.GetOr(RewardType, RewardType);
}

std::string GeneralReward::GetTooltipKey() const {
  // These keys have underscores between the words, which the upper-casing below would not produce:
  // "UserExp" would end up as "TOOLTIP_USEREXP".
  if (RewardType == "UserExp") return "TOOLTIP_USER_EXP";
  if (RewardType == "TREvolveTicket") return "TOOLTIP_TR_EVOLVE_TICKET";
  if (RewardType == "TRTicket") return "TOOLTIP_TR_TICKET";

  const std::string key = "TOOLTIP_" + Text::ToUpper(RewardType);
  if (IsOneOfKinds(RewardType, {"PickupSummonTicket", "DungeonEventToken", "DungeonEventTicket"})) {
    // Variants of these kinds differ by Extra, so "DungeonEventToken" with extra 2 gives
    // "TOOLTIP_DUNGEONEVENTTOKEN2". The kinds in the next check differ by RewardValue instead.
    return key + std::to_string(Extra);
  }
  if (IsOneOfKinds(RewardType, {"CustomEvent", "RandomCard"})) return key + std::to_string(RewardValue);
  return RewardType == "SelectMythCard" && Extra == 1 ? key + "_1" : key;
}
