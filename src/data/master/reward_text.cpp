/*
 * Turns rewards into localized text, one at a time or as a merged list. A single reward goes
 * through GetRewardName, which finds the naming function of its kind with NamingOf and adds the
 * amount where the kind allows it. A list goes through GetRewardsInfoStr in two passes: LineKeyOf
 * and AddToLine gather the rewards into a map of amounts, then RewardLine words each entry, again
 * by way of GetRewardName. What a reward's value and extra mean depends on its kind, so these
 * steps have to agree about each kind.
 */
#include "data/master/reward_text.h"

#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_token_shop.h"
#include "data/master/master_ui_skin.h"
#include "data/master/record_helpers.h"

namespace {

// How one kind of reward is named.
struct RewardNaming {
  // For many kinds the value is an ID, a tier or a number of days. kNeverCounted keeps it from
  // being printed as an amount even when the caller asks for a count.
  enum Count { kNeverCounted, kMayBeCounted };

  Count count;
  std::string (*name)(const std::string& type, int value, int extra);
};

std::string CardPieceName(const std::string& type, int, int cardID) {
  const auto card = FindByID(Tables().MasterCard, cardID);
  // An ID that finds no card falls back to the name of the kind alone.
  return card ? GetLocalStr(type) + "(" + card->GetName() + ")" : GetLocalStr(type);
}

std::string HeroPieceName(const std::string& type, int, int cardID) {
  const auto card = FindByID(Tables().MasterCard, cardID);
  return card ? card->GetHeroPieceName() : GetLocalStr(type);
}

std::string CardSkinName(const std::string&, int skinID, int) {
  const auto skin = Tables().MasterCardSkin[skinID];
  return FormatLocal("CODE_CARDSKIN_NAME", GetLocalStr(skin->Name),
                     GetLocalStr(Tables().MasterCard[skin->CardID]->Name));
}

std::string UISkinName(const std::string&, int skinID, int) {
  return FormatLocal("SKIN_NAME", Tables().UISkin[skinID]->GetName());
}

std::string UISkinSetName(const std::string&, int setID, int) {
  // A set is named after the skin that its UISkinID points to.
  return FormatLocal("SKIN_SET_NAME", Tables().UISkin[Tables().UISkinSet[setID]->UISkinID]->GetName());
}

std::string CardBackName(const std::string&, int cardBackID, int) {
  return FormatLocal("CARD_BACK", GetLocalStr(Tables().MasterCardBack[cardBackID]->Name));
}

std::string EquipmentName(const std::string&, int equipmentID, int) {
  const auto equipment = FindByID(Tables().MasterEquipment, equipmentID);
  return equipment->GetName() + "(" + equipment->GetTierName() + ")";
}

std::string MembershipName(const std::string& type, int days, int) {
  return GetLocalStr(type) + " " + ClientUtil::DaysText(days);
}

std::string SelectionGachaName(const std::string&, int days, int) {
  return GetLocalStr("SELECTION_GACHA") + "(" + ClientUtil::DaysText(days) + ")";
}

std::string CardRewardName(const std::string&, int cardID, int) {
  return GetLocalStr(Tables().MasterCard[cardID]->Name);
}
std::string RuneRewardName(const std::string&, int runeID, int) {
  return GetLocalStr(Tables().MasterRune[runeID]->Name);
}
std::string SelectBoxName(const std::string&, int, int boxID) {
  return Tables().MasterRewardSelectBox[boxID]->GetName();
}
std::string TrPieceName(const std::string&, int, int extra) { return GetLocalStr(Format("TrPiece_{0}", extra)); }
std::string RandomBoxName(const std::string&, int boxID, int) { return GetLocalStr(Format("RandomBox_{0}", boxID)); }
std::string RandomCardName(const std::string&, int tier, int) { return GetLocalStr(Format("CARD_TIRE_{0}", tier)); }
std::string RandomRuneName(const std::string&, int, int) { return GetLocalStr("LABEL_RUNE"); }
std::string UserTitleName(const std::string&, int, int) { return GetLocalStr("Profile_UserTitle"); }
std::string NameByKind(const std::string& type, int, int) { return GetLocalStr(type); }
std::string NameByValue(const std::string& type, int value, int) { return GetLocalStr(type + std::to_string(value)); }
std::string NameByExtra(const std::string& type, int, int extra) { return GetLocalStr(type + std::to_string(extra)); }

RewardNaming NamingOf(const std::string& type) {
  using enum RewardNaming::Count;
  static const Map<std::string, RewardNaming> kNamings = {
      {"Card", {kNeverCounted, CardRewardName}},
      {"Rune", {kNeverCounted, RuneRewardName}},
      {"CardPiece", {kMayBeCounted, CardPieceName}},
      {"HeroPiece", {kMayBeCounted, HeroPieceName}},
      {"TrPiece", {kMayBeCounted, TrPieceName}},
      {"PickupSummonTicket", {kMayBeCounted, NameByExtra}},
      {"DungeonEventTicket", {kMayBeCounted, NameByExtra}},
      {"GachaTicket", {kNeverCounted, NameByValue}},
      {"CustomEvent", {kNeverCounted, NameByValue}},
      {"RandomBox", {kNeverCounted, RandomBoxName}},
      {"RandomCard", {kNeverCounted, RandomCardName}},
      {"RandomRune", {kNeverCounted, RandomRuneName}},
      {"RandomRuneByRange", {kNeverCounted, RandomRuneName}},
      {"RuneGacha", {kNeverCounted, RandomRuneName}},
      {"UserTitle", {kNeverCounted, UserTitleName}},
      {"RewardSelectBox", {kMayBeCounted, SelectBoxName}},
      {"UISkin", {kNeverCounted, UISkinName}},
      {"UISkinSet", {kNeverCounted, UISkinSetName}},
      {"CardBack", {kNeverCounted, CardBackName}},
      {"CardSkin", {kNeverCounted, CardSkinName}},
      {"Equipment", {kMayBeCounted, EquipmentName}},
      {"GoldMembership", {kNeverCounted, MembershipName}},
      {"DiaMembership", {kNeverCounted, MembershipName}},
      {"LoginMembership", {kNeverCounted, MembershipName}},
      {"SelectionGacha", {kMayBeCounted, SelectionGachaName}},
  };
  // A kind without an entry is named by its own text key and may be counted. A new kind needs an
  // entry only when its value is not an amount or its name takes more than that key.
  return kNamings.GetOr(type, {kMayBeCounted, NameByKind});
}

// Rewards with equal keys share one line of a list.
struct RewardLineKey {
  // Marks a line that stands for a summed amount, not for one particular card, rune or box.
  // RewardLine tells the two apart by this value, so it must not be used as a real ID.
  static constexpr int kPlainAmount = -1;

  std::string type;
  int identity = kPlainAmount;  // which card, rune or box

  bool operator==(const RewardLineKey&) const = default;
};

bool IsIdentifiedByExtra(const std::string& type) {
  return type == "HeroPiece" || type == "CardPiece" || type == "TrPiece" || type == "RewardSelectBox";
}

RewardLineKey LineKeyOf(const GeneralReward& reward) {
  const std::string& type = reward.RewardType;
  if (IsIdentifiedByExtra(type)) return {type, reward.Extra};
  if (type == "EventToken" || type == "DungeonEventToken" || type == "PickupSummonTicket" ||
      type == "DungeonEventTicket") {
    // The extra becomes part of the type, which keeps tickets of different events on separate
    // lines. "PickupSummonTicket" with extra 3 turns into "PickupSummonTicket3"; NamingOf has no
    // entry for that, so it is used directly as the text key, the same key NameByExtra would
    // build.
    return {type + std::to_string(reward.Extra)};
  }
  // The value of a kind that cannot be added up says which one it is, so two different runes get
  // two lines and two equal ones share a line.
  return {type, reward.IsAddableType() ? RewardLineKey::kPlainAmount : reward.RewardValue};
}

int AddToLine(int amount, const GeneralReward& reward) {
  if (reward.RewardType == "CustomEvent") return std::max(amount, reward.Extra);  // hours: the longest wins
  if (reward.RewardType == "RandomCard" && reward.Extra > 1) return amount + reward.Extra;
  // Where the value is not an amount, each reward counts as one: the same card twice gives 2.
  return amount + (reward.IsAddableType() ? reward.RewardValue : 1);
}

// Empty for a reward without a name.
std::string RewardLine(const RewardLineKey& key, int amount) {
  const bool byExtra = IsIdentifiedByExtra(key.type);
  const bool countInName = !byExtra && key.identity == RewardLineKey::kPlainAmount;
  // The identity goes back into the parameter it came from: `extra` for pieces and select boxes,
  // the value for other identified kinds. A plain line has no identity and passes its sum as the
  // value.
  const std::string name = byExtra
                               ? ClientUtil::GetRewardName(key.type, amount, false, key.identity)
                               : ClientUtil::GetRewardName(key.type, countInName ? amount : key.identity, countInName);
  // Checked before anything is appended, so a nameless reward stays empty and GetRewardsInfoStr
  // drops it instead of listing a bare suffix.
  if (IsNullOrEmptyOrNone(name)) return "";
  if (key.type == "CustomEvent") {
    // Whole days are worded as days: 48 hours become 2 days, while 36 stay hours.
    return name + " (" + (amount % 24 == 0 ? ClientUtil::DaysText(amount / 24) : FormatLocal("CODE_HOUR", amount)) +
           ")";
  }
  // Plain lines already had their chance at a count in GetRewardName, so adding it here would
  // print it twice. The others show it from 2 upwards: one card is just its name.
  const std::string line = countInName || amount < 2 ? name : FormatLocal("ItemCountFormat", name, amount);
  return key.type == "Rune" ? line + " (" + GetLocalStr("LABEL_RUNE") + ")" : line;
}

}  // namespace

namespace ClientUtil {

std::string GetRewardName(const Ref<GeneralReward>& reward, bool withCount) {
  return GetRewardName(reward->RewardType, reward->RewardValue, withCount, reward->Extra);
}

std::string GetRewardName(const std::string& rewardType, int rewardValue, bool withCount, int extra) {
  if (rewardType == "None") return "";
  const RewardNaming naming = NamingOf(rewardType);
  const std::string name = Text::Replace(naming.name(rewardType, rewardValue, extra), "\n", " ");
  return withCount && naming.count == RewardNaming::kMayBeCounted ? FormatLocal("ItemCountFormat", name, rewardValue)
                                                                  : name;
}

std::string GetRewardsInfoStr(const List<Ref<GeneralReward>>& rewards, bool makeNewLine) {
  Map<RewardLineKey, int> amounts;
  for (const auto& reward : rewards) {
    // The box is worded by GetRewardInfoBoxTooltip and gets no line of its own in a list.
    if (reward->RewardType == "RewardInfoBox") continue;
    // AddToLine builds on the amount already there, so a new entry has to start at 0.
    int& amount = amounts.GetOrAdd(LineKeyOf(*reward));
    amount = AddToLine(amount, *reward);
  }
  List<std::string> lines;
  for (const auto& [key, amount] : amounts) {
    if (std::string line = RewardLine(key, amount); !line.empty()) lines.Add(std::move(line));
  }
  return Text::Join(lines, makeNewLine ? "\n" : ", ");
}

std::string GetRewardInfoBoxTooltip(const Ref<GeneralReward>& rewardInfoBox, const List<Ref<GeneralReward>>& rewards) {
  // The heading's key joins kind and value, as in "RewardInfoBox_3"; the contents follow one to a
  // line.
  return GetLocalStr(Format("{0}_{1}", rewardInfoBox->RewardType, rewardInfoBox->RewardValue)) + "\n" +
         GetRewardsInfoStr(rewards, true);
}

std::string GetGuildSkillRewardText(const List<Dict>& rewards) {
  List<std::string> lines;
  for (const Dict& reward : rewards) {
    for (const auto& [kind, amount] : reward) {
      if (kind != "Name") lines.Add("+" + FormatLocal("ItemCountFormat", GetLocalStr(kind), amount));
    }
  }
  return "[" + GetLocalStr("LABEL_GUILD_BUFF") + "]\n" + Text::Join(lines, "\n");
}

}  // namespace ClientUtil
