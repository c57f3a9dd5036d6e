/*
 * Adds up what the equipped items give to twelve named stats, takes the totals from a BattleUser,
 * and hands each row the saved part, the current part and the remainder. The Apply overload for a
 * UserInfo stores the user and the setting from which previews build a trial battle user; without
 * a user, previews do nothing. Edits change the slots first and then preview from what the slots
 * hold, while the saved part stays the baseline. Focusing moves slots and a stat node under
 * another parent until EndFocus brings them back.
 */
#include "ui/widgets/equipment/user_equip_viewer.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "ui/widgets/equipment/equip_stat_viewer.h"
#include "ui/widgets/optional_widgets.h"

namespace {

constexpr float kChangeDelay = 0.2f;
// Stats whose names start so are factors with a neutral value of 1; the others are sums with a
// neutral value of 0.
constexpr std::string_view kMultiplier = "CombinationMultiplier";
constexpr char kTricks[] = "IncreaseTrickPoint";
// Where each of the first eight stats stands in BattleUser::BaseMultiplier.
constexpr int kMultiplierEntry[] = {4, 5, 6, 7, 0, 1, 3, 2};

// Abilities may bring keys outside the twelve, so a missing key counts as 0 and its first amount
// is simply stored.
double ValueOr0(const UserEquipViewer::Stats& stats, const std::string& key) {
  return stats.Contains(key) ? stats[key] : 0;
}

// A set needs a second item: the item's own object id is skipped, as are empty slots and ids that
// are empty or none. One item of the required base type is enough.
bool HasPartner(const EquipmentInfo& item, const SetEquipInfo& set, const UserEquipViewer::Items& items) {
  return items.Any([&](const Ref<EquipmentInfo>& other) {
    return other && !Util::IsNullOrEmptyOrNone(other->objectId) && other->objectId != item.objectId &&
           other->GetMasterEquip()->BaseType == set.RequiredBaseType;
  });
}

Ref<BattleUser> BattleUserOf(const Ref<UserInfo>& user, const Ref<BattleSetting>& setting, bool useTeamBonus,
                             bool useAllGuildSkills) {
  const List<int> guildLevels = user->HasGuild() ? user->GuildInfo->SkillLevels : List<int>();
  return GameMaster::CreateBattleUser(user, setting, {}, 1, true, false, useTeamBonus, false, guildLevels,
                                      useAllGuildSkills, 0, {});
}

}  // namespace

const List<std::string> UserEquipViewer::statNames = {"CombinationMultiplierAllElement",
                                                      "CombinationMultiplierFire",
                                                      "CombinationMultiplierWater",
                                                      "CombinationMultiplierEarth",
                                                      "CombinationMultiplierDouble",
                                                      "CombinationMultiplierFlush",
                                                      "CombinationMultiplierStraight",
                                                      "CombinationMultiplierTriple",
                                                      "IncreaseAtkRatio",
                                                      "IncreaseMaxHPRatio",
                                                      "IncreaseRcvRatio",
                                                      kTricks};

// Amounts are added to the starting value, also for multipliers: two abilities of 0.1 on one
// combination give 1 + 0.1 + 0.1 = 1.2, not 1.21. The target is cleared first, so nothing of an
// earlier deck remains.
void UserEquipViewer::GetStatData(const Items& items, Stats& target, bool useDefaultTrickPoint) {
  target.Clear();
  for (const std::string& name : statNames) target.Set(name, name.starts_with(kMultiplier) ? 1 : 0);
  if (useDefaultTrickPoint) target.Set(kTricks, MasterTable::Const()->DefaultTrickPoint);

  for (const Ref<EquipmentInfo>& item : items) {
    if (!item) continue;
    const auto add = [&](const List<Ref<EquipAbility>>& abilities) {
      for (const Ref<EquipAbility>& ability : abilities) {
        // "CombinationMultiplier" with the extra parameter "Fire" adds to
        // "CombinationMultiplierFire"; an empty parameter leaves the magic alone as the key.
        const std::string key = ability->Magic + ability->ExtraParam;
        target.Set(key, ValueOr0(target, key) + ability->GetTotalParam(item->Level));
      }
    };
    const Ref<MasterEquipment> master = item->GetMasterEquip();
    add(master->Abilities);
    // The partner is sought among the same items, so a preview without it loses the set's
    // abilities too.
    if (master->SetEquipInfo && HasPartner(*item, *master->SetEquipInfo, items)) add(master->SetEquipInfo->Abilities);
    for (const auto& additional : item->GetAdditionalAbility()) add(additional->Abilities);
  }
}

// Positions in statNames are fixed here: index 4, the Double stat, reads BaseMultiplier[0], and
// index 6, Straight, reads entry 3. Reordering statNames means changing kMultiplierEntry and the
// indexes 8 to 11 with it. Note that MaxHP comes before Rcv here, unlike in StatType.
UserEquipViewer::Stats UserEquipViewer::GetFinalStatData(const Ref<BattleUser>& battleUser) {
  Stats totals;
  for (int i = 0; i < std::ssize(kMultiplierEntry); ++i)
    totals.Set(statNames[i], battleUser->BaseMultiplier[kMultiplierEntry[i]]);
  totals.Set(statNames[8], battleUser->AtkRatio);
  totals.Set(statNames[9], battleUser->MaxHPRatio);
  totals.Set(statNames[10], battleUser->RcvRatio);
  totals.Set(statNames[11], battleUser->TrickPoint);
  return totals;
}

// Fills oriData before ShowStats, which reads it as the old value; old and new are therefore equal
// and no row shows a change. It leaves the stored user alone, and the slots get whichever user the
// viewer already holds.
void UserEquipViewer::Apply(const Ref<BattleUser>& battleUser, const Items& equipped, const EquipmentCallback& clicked,
                            bool changeStatImmediately) {
  GetStatData(equipped, oriData, battleUser->UseDefaultTrickPoint);
  for (int pos = 0; pos < equipppedItems.Count(); ++pos) {
    // A list shorter than the slots empties the rest: with five entries, slots 5 and 6 get null.
    const Ref<EquipmentInfo> item = pos < equipped.Count() ? equipped[pos] : nullptr;
    equipppedItems[pos]->Apply(user, item);
    // An empty slot ignores clicks, but needs the handler once it is filled.
    if (clicked) equipppedItems[pos]->SetOnClickAction(clicked);
  }
  ShowStats(oriData, battleUser, changeStatImmediately);
}

void UserEquipViewer::Apply(const Ref<BattleSeed>& bs, const EquipmentCallback& clicked, bool changeStatImmediately) {
  const Ref<BattleUser> battleUser = GameMaster::CreateBattleUser(
      bs->userInfo, bs->battleSetting, bs->AdditionalCards, 1, true, true, true, false, std::nullopt, false, 0, {});
  Apply(battleUser, battleUser->EquipInfos, clicked, changeStatImmediately);
}

void UserEquipViewer::Apply(const Ref<UserInfo>& userInfo, const Ref<BattleSetting>& setting, const Items& equipped,
                            const EquipmentCallback& clicked, bool changeStatImmediately, bool useTeamBonus,
                            bool useAllGuildSkills) {
  user = userInfo;
  battleSetting = setting;
  // Kept for PutBack, which returns it to a slot after a focus. Without a new handler the earlier
  // one stays.
  if (clicked) equipedItemClicked = clicked;
  Apply(BattleUserOf(user, setting, useTeamBonus, useAllGuildSkills), equipped, clicked, changeStatImmediately);
}

// With a saved part of 1.2, a current part of 1.3 and a total of 1.5, a row gets 1.2, 1.3 and an
// extra of 0.2. The total must belong to the same items as equipmentPart, or the difference would
// end up in the extra.
void UserEquipViewer::ShowStats(const Stats& equipmentPart, const Ref<BattleUser>& battleUser, bool immediately) {
  const Stats totals = GetFinalStatData(battleUser);
  for (const Handle<EquipStatViewer>& row : stat) {
    const std::string name = EnumName(row->equipStatType);
    const double part = ValueOr0(equipmentPart, name);
    // The two are summed in different orders, and the noise of that must not pass for a bonus.
    row->Apply(ValueOr0(oriData, name), part, RoundHalfAway(totals[name] - part, 9), immediately);
  }
}

// Compares a trial deck with the saved one: oriData is not touched, and the deep copy keeps the
// trial's items out of battleSetting.
void UserEquipViewer::PreviewStats(const Items& items) {
  if (!user) return;
  const Ref<BattleSetting> trial = Util::DeepCopy(battleSetting);
  // An empty slot becomes an empty id instead of being dropped, so that an entry's position
  // remains its slot.
  trial->EquippedItems = items.Select([](const auto& item) { return item ? item->objectId : std::string(); });
  const Ref<BattleUser> battleUser = BattleUserOf(user, trial, true, false);
  Stats previewed;
  GetStatData(items, previewed, battleUser->UseDefaultTrickPoint);
  ShowStats(previewed, battleUser, false);
}

void UserEquipViewer::PreviewSlots() {
  PreviewStats(equipppedItems.Select([](const auto& slot) { return slot->data; }));
}

// Moves the baseline only; the rows keep their numbers until the next ShowStats.
void UserEquipViewer::UpdateOriginStatData(const Items& items) {
  if (user) GetStatData(items, oriData, user->UseDefaultTrickPoint());
}

// Takes the baseline from the deck at this index, then refreshes the slots' notices, telling each
// whether it holds the focused item.
void UserEquipViewer::UserInfoUpdated(int battleSettingIndex) {
  if (!user) return;
  UpdateOriginStatData(user->GetEquips(user->BattleSetting[battleSettingIndex]->EquippedItems));
  for (const auto& slot : equipppedItems) {
    slot->UpdateNoti(user, focusedEquip && slot->GetObjID() == focusedEquip->GetObjID());
  }
}

// Gives null for an item the user does not have. It reads the user unchecked, so callers test that
// first.
Ref<EquipmentInfo> UserEquipViewer::Owned(const std::string& objectId) const {
  return user->allEquipItems.Find([&](const auto& item) { return item->objectId == objectId; });
}

// Gives -1 when no slot holds the item; empty slots are skipped before their id is asked for.
int UserEquipViewer::SlotOf(const std::string& objectId) const {
  return equipppedItems.FindIndex([&](const auto& slot) { return slot->data && slot->GetObjID() == objectId; });
}

// The item and the slot are looked up now, and the change follows after the delay. The slot must
// take the item before PreviewSlots, which reads the slots' data.
void UserEquipViewer::OnEquip(const std::string& objectId, int index, bool showPrevEquip) {
  if (!user) return;
  After(kChangeDelay, [this, item = Owned(objectId), slot = equipppedItems[index], showPrevEquip] {
    slot->Apply(user, item);
    slot->OnEquip();
    slot->ShowPreEquip(showPrevEquip);
    PreviewSlots();
  });
}

// An item the user does not own changes nothing. With callUnEquip false the slot is emptied
// without its own OnUnEquip.
void UserEquipViewer::OnUnEquip(const std::string& objectId, int index, bool showPrevEquip, bool callUnEquip) {
  if (!user || !Owned(objectId)) return;
  After(kChangeDelay, [this, slot = equipppedItems[index], showPrevEquip, callUnEquip] {
    slot->Apply(user, nullptr);
    if (callUnEquip) slot->OnUnEquip();
    slot->ShowPreEquip(showPrevEquip);
    PreviewSlots();
  });
}

void UserEquipViewer::Redraw(int pos, const Ref<EquipmentInfo>& info) {
  equipppedItems[pos]->Apply(user, info);
  // Focusing an item hides its notice, so a redraw during the focus hides it again after Apply.
  if (info && focusedEquip && focusedEquip->GetObjID() == info->objectId) equipppedItems[pos]->HideNoti();
}

// Items that no slot holds are skipped, and one preview follows all the redraws, since each
// preview builds a battle user.
void UserEquipViewer::UpdateEquipments(const Items& infos) {
  bool changed = false;
  for (const Ref<EquipmentInfo>& info : infos) {
    const int pos = info ? SlotOf(info->objectId) : -1;
    if (pos < 0) continue;
    Redraw(pos, info);
    changed = true;
  }
  if (changed) PreviewSlots();
}

// Goes by position, not by id, so it can put another item into the slot or, with null, empty it.
void UserEquipViewer::UpdateSlot(const Ref<EquipmentInfo>& info, int pos) {
  Redraw(pos, info);
  PreviewSlots();
}

void UserEquipViewer::ShowSaveEff(const List<int>& ChangedPos) {
  for (const int pos : ChangedPos) {
    if (pos < equipppedItems.Count()) equipppedItems[pos]->OnSave();
  }
  ClearPrevEquip();
}

void UserEquipViewer::ClearPrevEquip() {
  for (const auto& slot : equipppedItems) slot->ShowPreEquip(false);
}

void UserEquipViewer::FocusItem(const Ref<EquipmentInfo>& data, const Handle<Node>& focusRoot,
                                const SlotCallback& posCollback) {
  // The equipment type is itself the slot index, except that rings share type 5 and have two
  // slots. A ring already worn keeps its slot; otherwise the first empty one of 5 and 6 is taken.
  // With both taken, pos stays -1 and the player has to choose.
  int pos = data->GetMasterEquip()->EquipType;
  if (pos == kFirstRingSlot) {
    pos = SlotOf(data->objectId);
    if (pos < 0 && !equipppedItems[kFirstRingSlot]->data) pos = kFirstRingSlot;
    if (pos < 0 && !equipppedItems[kSecondRingSlot]->data) pos = kSecondRingSlot;
  }
  if (pos >= 0) return FocusSlot(pos, focusRoot, posCollback);

  // Both rings are lifted for the choice. Once slot 5 is chosen, slot 6 goes back and only slot 5
  // is focused, and the other way round.
  for (const int ring : {kFirstRingSlot, kSecondRingSlot}) equipppedItems[ring]->GetNode()->SetParent(focusRoot);
  SelectRingSlot(data->objectId, BindWeak([this, focusRoot, posCollback](int chosen) {
                   PutBack(equipppedItems[chosen == kFirstRingSlot ? kSecondRingSlot : kFirstRingSlot]);
                   FocusSlot(chosen, focusRoot, posCollback);
                 }));
}

// The caller learns the position before anything moves. The slot takes no clicks while focused;
// PutBack restores the handler. Slots 2 to 6 share basicStatRoot, and a stat root that is not
// bound is simply not lifted.
void UserEquipViewer::FocusSlot(int pos, const Handle<Node>& focusRoot, const SlotCallback& posCollback) {
  focusedEquip = equipppedItems[pos];
  if (posCollback) posCollback(pos);
  focusedEquip->GetNode()->SetParent(focusRoot);
  focusedEquip->SetOnClickAction(nullptr);
  focusedEquip->HideNoti();
  focusedStat = pos == 0 ? eleCombiRoot : pos == 1 ? classCombiRoot : basicStatRoot;
  if (focusedStat) focusedStat->SetParent(focusRoot);
}

// Undoes what FocusSlot and SelectRingSlot did to a slot: parent, arrow, click handler and notice.
void UserEquipViewer::PutBack(const Handle<EquipItemViewer>& slot) {
  slot->GetNode()->SetParent(equipRoot);
  slot->ShowGuideArrow(false);
  slot->SetOnClickAction(equipedItemClicked);
  slot->UpdateNoti(user, false);
}

void UserEquipViewer::EndFocus() {
  for (const auto& slot : equipppedItems) {
    // The parent tells which slots were lifted. This also brings back both rings when the focus
    // ends before a choice, while focusedEquip is still null.
    if (slot->GetNode()->Parent() != equipRoot) PutBack(slot);
  }
  HideRingHint();
  if (focusedStat) focusedStat->SetParent(this);
  focusedEquip = nullptr;
  focusedStat = nullptr;
}

// The id must belong to an item the user owns. Until the choice, clicks on the two rings go to
// OnSelectRingSlot instead of their usual handler.
void UserEquipViewer::SelectRingSlot(const std::string& objectId, SlotCallback callback) {
  if (!user) return;
  OnSelect = std::move(callback);
  equipReadyRingObjID = Owned(objectId)->objectId;
  for (const int ring : {kFirstRingSlot, kSecondRingSlot}) {
    equipppedItems[ring]->SetOnClickAction(BindWeak(&UserEquipViewer::OnSelectRingSlot));
    equipppedItems[ring]->ShowGuideArrow(true);
  }
  After(0.33f, &UserEquipViewer::ShowSelectRingMsg).Named("ShowSelectRingMsg");
}

void UserEquipViewer::OnSelectRingSlot(const Ref<EquipmentInfo>& clicked) {
  if (!clicked) return;
  // The local copy keeps the callback alive while it runs, even if it replaces or clears OnSelect.
  if (const SlotCallback chosen = OnSelect) chosen(SlotOf(clicked->objectId));
  EndSelectRingSlot();
}

void UserEquipViewer::ShowSelectRingMsg() { ShowIfBound(selectRingMsg, true); }

void UserEquipViewer::HideRingHint() {
  // A message still waiting for its 0.33 seconds would otherwise appear after the hint was hidden.
  CancelCalls("ShowSelectRingMsg");
  ShowIfBound(selectRingMsg, false);
}

// Leaves the rings' click handlers alone; FocusSlot and PutBack set those.
void UserEquipViewer::EndSelectRingSlot() {
  for (const int ring : {kFirstRingSlot, kSecondRingSlot}) equipppedItems[ring]->ShowGuideArrow(false);
  HideRingHint();
  equipReadyRingObjID.clear();
  OnSelect = nullptr;
}

void UserEquipViewer::OnDestroy() {
  equipedItemClicked = nullptr;
  OnSelect = nullptr;
}
