/*
 * Describes rune sets and picks the player's runes that would fill one. GetEquipableRuneInfos
 * fills slots either by rune type, strongest first, or by exact rune ID, and IsEquippable judges a
 * set by counting that result. Both ways draw on owned runes and on runes made from the
 * collection, which follow different rules on reuse. A slot that finds no rune is skipped, so a
 * result can be shorter than the set and its positions need not match the slots.
 */
#include "data/master/master_rune_combination.h"

#include "battle/model/battle_user.h"
#include "data/master/extra_ability.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

namespace {

using RuneList = List<Ref<RuneInfo>>;

std::string DescribeSetAt(const List<Ref<RuneAbility>>& abilities, int userLevel, double comfortRatio) {
  auto lines = abilities.Select([&](const auto& ability) { return ability->GetDesc(userLevel, comfortRatio); });
  // Abilities without a text would otherwise leave blank lines in the joined description.
  lines.RemoveAll(IsNullOrEmptyOrNone);
  return Text::Join(lines, "\n");
}

// A fresh rune each time, so one collected rune can fill any number of slots. Nothing when it is not collected.
Ref<RuneInfo> CollectionRune(const Ref<UserInfo>& user, int masterRuneID) {
  return user->GetRuneInfo(Format("{0}{1}", RuneInfo::kCollectionPrefix, masterRuneID));
}

// Owned runes before collected ones where they are equally strong.
RuneList RunesOfTypeStrongestFirst(const Ref<UserInfo>& user, int type, const List<int>& collected) {
  RuneList runes = RowsWhere(user->allRunes, [&](const RuneInfo& rune) { return rune.GetMasterRune()->Type == type; });
  for (const auto& row : Tables().MasterRune) {
    if (row->Enabled && row->Type == type && collected.Contains(row->ID)) runes.Add(CollectionRune(user, row->ID));
  }
  // The tier outweighs the level as long as levels stay below 1000: tier 3 at level 20 scores 3020
  // and beats tier 2 at level 900 with 2900. Owned runes were added first, and their precedence on
  // equal scores depends on the sort keeping that order.
  runes.SortByDescending([](const Ref<RuneInfo>& rune) {
    const auto row = rune->GetMasterRune();
    return row->ReqLv + 1000 * row->Tier;
  });
  return runes;
}

RuneList FillSlotsByType(const Ref<UserInfo>& user, const List<int>& types) {
  const List<int> collected = Util::ConvertBitArray(user->RuneCollection);
  RuneList chosen;
  for (const int type : types) {
    // An owned rune fills one slot only, while a collected one may be taken again. For two slots
    // of one type, the second gets the next strongest owned rune, or the same collected rune if
    // that leads the list.
    const auto best = RunesOfTypeStrongestFirst(user, type, collected).Find([&](const Ref<RuneInfo>& rune) {
      return rune->IsCollectionRune() || !chosen.Contains(rune);
    });
    if (best) chosen.Add(best);
  }
  return chosen;
}

void ChooseOwnedRunes(const Ref<UserInfo>& user, int masterRuneID, RuneList& chosen) {
  RuneList owned = RowsWhere(user->allRunes, [&](const RuneInfo& rune) { return rune.MasterID == masterRuneID; });
  // Older runes are considered first.
  owned.SortBy(&RuneInfo::createdAt);
  for (const auto& rune : owned) {
    if (rune->GetMasterRune()->UseCount > 0) {
      // A counted stack may appear in the choice as often as it has copies: with a Count of 2, it
      // is accepted while fewer than two entries share its objectId.
      const int used = chosen.Count([&](const Ref<RuneInfo>& other) { return other->objectId == rune->objectId; });
      if (used < rune->Count) chosen.Add(rune);
    } else if (!chosen.Contains(rune)) {
      chosen.Add(rune);
      return;
    }
  }
}

RuneList FillSlotsByRune(const Ref<UserInfo>& user, const List<int>& masterRuneIDs) {
  RuneList chosen;
  for (const int id : masterRuneIDs) {
    // A collected rune takes precedence, and owned runes of that ID are then left alone.
    if (const auto collected = CollectionRune(user, id)) {
      chosen.Add(collected);
    } else {
      ChooseOwnedRunes(user, id, chosen);
    }
  }
  return chosen;
}

}  // namespace

std::string MasterRuneCombination::GetDesc() const {
  auto lines = Ability.Select([](const auto& ability) { return ability->GetDesc(); });
  lines.RemoveAll(Util::IsNullOrEmpty);
  return Text::Join(lines, "\n");
}

std::string MasterRuneCombination::GetDesc(const Ref<UserInfo>& user) const {
  return DescribeSetAt(Ability, user->Level, 1);
}

std::string MasterRuneCombination::GetDesc(const Ref<BattleUser>& user, double comfortRatio) const {
  return DescribeSetAt(Ability, user->UserLevel, comfortRatio);
}

std::string MasterRuneCombination::GetTooltip() const {
  return Format("[{0}]{1}({2})[-]\n{3}", GetTierColorHTML(Tier), GetName(), GetLocalStr(Format("SCNDT_Tier{0}", Tier)),
                GetDesc());
}

std::string MasterRuneCombination::GetNameWithTierColor() const {
  return WithColorTag(GetTierColor(Tier).ToHex(), GetName());
}

// The unnamed flag is ignored, so asking for a level check changes nothing.
List<Ref<RuneInfo>> MasterRuneCombination::GetEquipableRuneInfos(const Ref<UserInfo>& user, bool) const {
  return TypeCombination.Empty() ? FillSlotsByRune(user, Combination) : FillSlotsByType(user, TypeCombination);
}

bool MasterRuneCombination::IsEquippable(const Ref<UserInfo>& user, bool) const {
  constexpr int kRuneBoardSlots = 3;
  // Exactly three chosen runes must have an objectId; a set for which only two are found is not
  // equippable.
  return GetEquipableRuneInfos(user).Count([](const auto& rune) { return !rune->objectId.empty(); }) == kRuneBoardSlots;
}
