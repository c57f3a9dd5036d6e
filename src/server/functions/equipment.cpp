#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_equipment.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deck_rules.h"
#include "server/calls/equipment_draws.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"

namespace {

constexpr int kEquipSlots = 7;
constexpr size_t kLongestId = 64;
constexpr const char* kNotOwned = "EQUIPMENT_NOT_FOUND";

Ref<EquipmentInfo> FindPiece(const UserInfo& user, const std::string& id) { return user.GetEquips({id})[0]; }

Ref<EquipmentInfo> OwnedPiece(CloudCall& call, const std::string& id) {
  const Ref<EquipmentInfo> piece = FindPiece(*call.user(), id);
  call.Require(piece && piece->GetMasterEquip(), kNotOwned);
  return piece;
}

List<std::string> Ids(CloudCall& call, std::string_view parameter) {
  List<std::string> ids = call.params.Texts(parameter);
  call.Require(ids.All([](const std::string& id) { return id.size() <= kLongestId; }), kNotOwned);
  return ids;
}

bool HasAbility(const EquipmentInfo& piece) {
  return piece.AdditionalAbility.Any([](int id) { return id >= 0; });
}

bool AllDifferent(const List<std::string>& ids) {
  for (int i = 0; i < ids.Count(); ++i) {
    if (ids.IndexOf(ids[i]) != i) return false;
  }
  return true;
}

// Spent pieces leave the player and every preset that wore them.
void Spend(UserInfo& user, const List<std::string>& ids) {
  user.DeleteEquipment(ids);
  for (const Ref<BattleSetting>& deck : user.BattleSetting) {
    for (int slot = 0; slot < deck->EquippedItems.Count(); ++slot) {
      if (ids.Contains(deck->EquippedItems[slot])) deck->EquippedItems[slot].clear();
    }
  }
}

List<Value> AsValues(const List<std::string>& ids) {
  return ids.Select([](const std::string& id) { return Value(id); });
}

// The scrolls that a piece's levels cost, which come back when it is spent.
int ScrollsOfLevels(const EquipmentInfo& piece) {
  EquipmentInfo fresh;
  fresh.Level = 1;
  return piece.Level > 1 ? fresh.GetEnchantScroll(piece.Level - 1) : 0;
}

// The run, tier by tier: the listed pieces it spends go to `spent`; the master ids of what it makes are returned.
List<int> PlanMultiCompose(const List<Ref<EquipmentInfo>>& listed, int topTier, List<std::string>& spent) {
  const auto& table = MasterTable::Instance().MasterEquipment;
  List<int> products;  // master ids of what the run makes, until a later tier spends them
  for (int tier = 0; tier < topTier; ++tier) {
    List<int> masters;
    for (const Ref<EquipmentInfo>& piece : listed) {
      if (piece->GetMasterEquip()->Tier == tier && !masters.Contains(piece->MasterID)) masters.Add(piece->MasterID);
    }
    for (const int master : masters) {
      const Ref<MasterEquipment> to = FindByID(table, FindByID(table, master)->UpgradeTo);
      if (!to || !to->Enabled || to->EquipType != FindByID(table, master)->EquipType) continue;
      const List<Ref<EquipmentInfo>> real = listed.Where([&](const auto& piece) { return piece->MasterID == master; });
      const int made = products.Count([&](int id) { return id == master; });
      const int used = (real.Count() + made) / 3 * 3;
      for (int i = 0; i < std::min(used, real.Count()); ++i) spent.Add(real[i]->objectId);
      for (int i = 0, fromProducts = used - std::min(used, real.Count()); i < fromProducts; ++i) {
        products.RemoveAt(products.IndexOf(master));
      }
      for (int i = 0; i < used / 3; ++i) products.Add(to->ID);
    }
  }
  return products;
}

}  // namespace

CLOUD_FUNCTION(SaveEquipmentSetting) {
  auto& decks = call.user()->BattleSetting;
  Ref<BattleSetting>& target = decks[call.params.Index("BattleSettingIndex", decks.Count())];
  const List<std::string> items = Ids(call, "EquippedItems");
  call.Require(items.Count() == kEquipSlots, "INVALID_DECK");
  const Ref<BattleSetting> next = Util::DeepCopy(target);
  next->EquippedItems = items;
  target = CheckedDeck(call, next);
}

CLOUD_FUNCTION(SaveEquipmentBookmark) {
  const Ref<EquipmentInfo> piece = OwnedPiece(call, call.params.Text("EquipmentID", kLongestId));
  piece->IsBookmarked = call.params.Bool("IsBookmarked");
}

// Raises a piece to "TargetLevel" for the scrolls of its type and gold that the levels between cost.
CLOUD_FUNCTION(EnchantEquipment) {
  const Ref<EquipmentInfo> piece = OwnedPiece(call, call.params.Text("EquipID", kLongestId));
  const Ref<MasterEquipment> row = piece->GetMasterEquip();
  const int target = call.params.Int("TargetLevel");
  // The call names the level to reach, as the upgrade screen showed it: a piece already there moved since.
  call.Require(target > piece->Level, "EQUIP_LEVEL_CHANGED");
  call.Require(target <= row->MaxLevel, "Label_Equip_MaxLevel");
  const int levels = target - piece->Level;
  Charge(call, row->GetEquipEnchantScrollStr(), piece->GetEnchantScroll(levels));
  Charge(call, "Gold", piece->GetEnchantPrice(levels));
  piece->Level = target;
}

// Three pieces of one master make one of the master it upgrades to. The first keeps its id, level and abilities and
// takes the place in the preset of the first of the three that the preset wears; the other two are spent, and another
// place that wore one of them is named in "RemoveSlotIdx".
CLOUD_FUNCTION(ComposeEquipment) {
  const Ref<UserInfo> user = call.user();
  const List<std::string> ids = Ids(call, "EquipIDs");
  call.Require(ids.Count() == 3 && AllDifferent(ids), "Invalid_Compose_Equipment");
  const Ref<MasterEquipment> from = call.RowOf(MasterTable::Instance().MasterEquipment, "EquipMasterID");
  const Ref<BattleSetting> deck =
      user->BattleSetting[call.params.Index("BattleSettingIndex", user->BattleSetting.Count())];
  const Ref<MasterEquipment> to = FindByID(MasterTable::Instance().MasterEquipment, from->UpgradeTo);
  call.Require(from->UpgradeTo >= 0 && to && to->Enabled && to->EquipType == from->EquipType, "EQUIP_NOT_COMPOSABLE");

  const List<Ref<EquipmentInfo>> pieces = user->GetEquips(ids);
  call.Require(pieces.All([](const Ref<EquipmentInfo>& piece) { return piece != nullptr; }), kNotOwned);
  call.Require(pieces.All([&](const Ref<EquipmentInfo>& piece) { return piece->MasterID == from->ID; }),
               "Invalid_Compose_Equipment");

  const Ref<EquipmentInfo> result = pieces[0];
  List<int> worn;
  for (int slot = 0; slot < deck->EquippedItems.Count(); ++slot) {
    if (ids.Contains(deck->EquippedItems[slot])) worn.Add(slot);
  }
  Spend(*user, {ids[1], ids[2]});
  for (int slot = 0; slot < deck->EquippedItems.Count(); ++slot) {
    if (deck->EquippedItems[slot] == result->objectId) deck->EquippedItems[slot].clear();
  }
  result->MasterID = to->ID;
  result->Level = std::min(result->Level, to->MaxLevel);

  if (!worn.Empty()) {
    deck->EquippedItems[worn[0]] = result->objectId;
    if (worn.Count() > 1) call.reply.Set("RemoveSlotIdx", ToText(worn[1]));
  }
}

// Composes, tier by tier from the lowest up to below "TargetMaxTier", every three plain level-1 pieces of one master
// among "EquipIDs"; what one tier makes counts in the next tier's pool of its master when the player has a real piece
// of that master there too, as the inventory marks its targets. The pieces made are new ones.
CLOUD_FUNCTION(MultiComposeEquipment) {
  const Ref<UserInfo> user = call.user();
  const List<std::string> ids = Ids(call, "EquipIDs");
  const int topTier = call.params.Int("TargetMaxTier");
  call.Require(AllDifferent(ids) && topTier >= 1 && topTier <= MasterTable::Const()->ComposeAllEquipMaxTier,
               "EQUIP_COMPOSE_ALL_INVALID");

  List<Ref<EquipmentInfo>> listed;
  for (const Ref<EquipmentInfo>& piece : user->allEquipItems) {
    if (ids.Contains(piece->objectId)) listed.Add(piece);
  }
  call.Require(listed.Count() == ids.Count(), kNotOwned);
  call.Require(listed.All([&](const Ref<EquipmentInfo>& piece) {
    const Ref<MasterEquipment> row = piece->GetMasterEquip();
    return row && piece->Level == 1 && !HasAbility(*piece) && row->Tier < topTier && row->UpgradeTo >= 0;
  }),
               "EQUIP_COMPOSE_ALL_INVALID");

  List<std::string> spent;
  const List<int> products = PlanMultiCompose(listed, topTier, spent);
  call.Require(!spent.Empty(), "EQUIP_COMPOSE_ALL_NONE");

  Spend(*user, spent);
  List<std::string> made;
  for (const int master : products) made.Add(AddEquipment(*user, master)->objectId);
  call.reply.Set("UpdatedEquipmentIDs", AsValues(made));
  call.reply.Set("DeletedEquipmentIDs", AsValues(spent));
}

// Spends a piece of the same type to draw every provided ability slot of the target anew but the locked ones. Each
// lock doubles the price; one slot is always drawn. The spent piece's levels come back as the scrolls they cost.
CLOUD_FUNCTION(AttachAbilityEquipment) {
  const std::string targetId = call.params.Text("EquipID", kLongestId);
  const std::string spentId = call.params.Text("SpendEquipID", kLongestId);
  const Ref<EquipmentInfo> target = OwnedPiece(call, targetId);
  const Ref<EquipmentInfo> spent = OwnedPiece(call, spentId);
  call.Require(target != spent, "EQUIP_SPEND_ITSELF");
  const Ref<MasterEquipment> row = target->GetMasterEquip();
  const Ref<MasterEquipment> spentRow = spent->GetMasterEquip();
  call.Require(spentRow->EquipType == row->EquipType, "EQUIP_SPEND_OTHER_TYPE");
  const int slots = row->GetMaxAdditionalAbilityCnt();
  call.Require(slots > 0, "EQUIP_NO_ABILITY_SLOT");

  const List<int> locks = call.params.Has("LockSkillIdx") ? call.params.Ints("LockSkillIdx") : List<int>();
  const int lockable = std::min(slots, target->AdditionalAbility.Count());
  for (int i = 0; i < locks.Count(); ++i) {
    call.Require(locks[i] >= 0 && locks[i] < lockable && locks.IndexOf(locks[i]) == i, "EQUIP_ABILITY_LOCK_INVALID");
  }
  call.Require(locks.Count() < slots, "Toast_Equip_Ability_Lock_Max");

  const Ref<MasterEquipmentAdditionalAbilityPrice> price = spent->GetAttachAbilityPricePriceInfo();
  call.Require(price != nullptr, "EQUIP_NO_ABILITY_SLOT");
  const double ratio = EquipmentInfo::GetAttachAbilityPriceRatio(locks.Count());
  Charge(call, row->GetEquipEnchantScrollStr(), static_cast<int>(ratio * price->ReqEquipScroll));
  Charge(call, "Gold", static_cast<int>(ratio * price->ReqGold));

  List<int> abilities = target->AdditionalAbility;
  while (abilities.Count() > slots) abilities.RemoveAt(abilities.Count() - 1);
  while (abilities.Count() < slots) abilities.Add(-1);
  for (int slot = 0; slot < slots; ++slot) {
    if (locks.Contains(slot)) continue;
    const Ref<MasterEquipmentAdditionalAbility> drawn = DrawAdditionalAbility(row->EquipType, spentRow->Tier);
    call.Require(drawn != nullptr, "EQUIP_NO_ABILITY_SLOT");
    abilities[slot] = drawn->ID;
  }
  target->AdditionalAbility = abilities;

  const int returned = ScrollsOfLevels(*spent);
  Spend(*call.user(), {spentId});
  if (returned > 0) {
    call.reply.Set("Rewards",
                   List<Value>{Value(Grant(call, GeneralReward(spentRow->GetEquipEnchantScrollStr(), returned)))});
  }
}
