#pragma once

#include "data/master/master_data.h"

struct EquipAbility;

// The bonus a piece gives when worn together with a piece of another base type.
struct SetEquipInfo : Object {
  std::string SetName;
  int RequiredBaseType = 0;
  int SetID = -1;
  List<Ref<EquipAbility>> Abilities;
};

// A piece of equipment.
struct MasterEquipment : MasterData {
  int Tier = 0;
  int EquipType = 0;  // the slot
  int SellPrice = 0;
  int BaseType = 0;
  int MaxLevel = 0;
  List<Ref<EquipAbility>> Abilities;
  Ref<struct SetEquipInfo> SetEquipInfo;
  double PvPScore = 0;
  std::string EquipSound;
  std::string UnEquipSound;
  std::string Talk;
  int UpgradeTo = -1;  // what composing it produces; below 0 for nothing
  bool Gachable = false;

  static std::string GetTierColorHTML(int tier);
  static std::string GetTierName(int tier);
  std::string GetTierColorHTML() const;
  std::string GetTierName() const;
  std::string GetNameWithTierColor() const;
  std::string GetTierSpriteName() const;
  int GetMaxAdditionalAbilityCnt() const;
  std::string GetEquipEnchantScrollStr() const;
  std::string GetAbility(int level, int comportRatio = 1) const;
  std::string GetDesc() const override;
  std::string GetTooltip() const;
};

// An ability that can be attached to owned equipment.
struct MasterEquipmentAdditionalAbility : MasterData {
  int Tier = 0;
  int Group = 0;
  List<int> BaseTypes;
  List<Ref<EquipAbility>> Abilities;  // the first one is described
  double PvPScore = 0;

  std::string GetDesc() const override;
};

// The chance that spending a piece of one tier attaches an ability of another.
struct MasterEquipmentAdditionalAbilityChance : MasterData {
  int SpendEquipTier = 0;
  int Tier = 0;
  float Chance = 0;

  std::string GetChanceDesc() const;
};

// The chance rows of one tier of spent pieces, by ability tier (rows of one tier keep their table order).
List<Ref<MasterEquipmentAdditionalAbilityChance>> GetAdditionalAbilityTierChances(int spendEquipTier);

// What one slot of a piece of `equipType` may receive when a piece of `spendEquipTier` is spent: each enabled ability
// that the type takes, of a tier with a chance, with the chance of exactly that ability. A tier's chance is shared
// evenly among its abilities. Ordered by tier. The odds screen shows these, and the server draws by them.
struct AdditionalAbilityOdds {
  Ref<MasterEquipmentAdditionalAbility> ability;
  float chance = 0;
};
List<AdditionalAbilityOdds> GetAdditionalAbilityOdds(int equipType, int spendEquipTier);

// The price of attaching an ability.
struct MasterEquipmentAdditionalAbilityPrice : MasterData {
  int SpendEquipTier = 0;
  int ReqEquipScroll = 0;
  int ReqGold = 0;
};

// The enchant scroll of one equipment slot.
struct MasterEquipmentEnchantScroll : MasterData {
  int EquipType = 0;
};
