#pragma once

#include "base/base.h"

struct MasterEquipment;
struct MasterEquipmentAdditionalAbility;
struct MasterEquipmentAdditionalAbilityPrice;
struct MasterRune;
struct UserInfo;

// A stack of one rune that a player owns.
struct RuneInfo : Object {
  // A collected rune has no record on the server. Decks name it by this prefix and its master id.
  static constexpr std::string_view kCollectionPrefix = "Collection";

  std::string objectId;
  int MasterID = 0;
  int Count = 0;
  DateTime createdAt;

  Ref<MasterRune> GetMasterRune() const;
  bool IsCollectionRune() const;
};

// A piece of equipment that a player owns.
struct EquipmentInfo : Object {
  std::string objectId;
  int MasterID = 0;
  int Level = 0;  // 1 for a new piece.
  List<int> AdditionalAbility;
  bool IsBookmarked = false;

  Ref<MasterEquipment> GetMasterEquip() const;
  List<Ref<MasterEquipmentAdditionalAbility>> GetAdditionalAbility() const;
  std::string GetDesc() const;

  // The cost of rising `levels` levels; the largest int when that cannot be bought.
  int GetEnchantScroll(int levels = 1) const;
  int GetEnchantPrice(int levels = 1) const;
  bool IsUpgradable(const Ref<UserInfo>& user) const;
  int GetUpgradableLevel(const Ref<UserInfo>& user) const;
  bool IsComposable(const Ref<UserInfo>& user) const;

  Ref<MasterEquipmentAdditionalAbilityPrice> GetAttachAbilityPricePriceInfo() const;
  static double GetAttachAbilityPriceRatio(int lockedCount);
};

// A counted item. It takes precedence over a currency field of the same name.
struct InventoryItem : Object {
  std::string ItemType;
  int Amount = 0;
};

// The pieces held of one card.
struct UserCardPiece : Object {
  int MasterCardID = 0;
  int Count = 0;
};

// The items held of one UI skin.
struct SkinItemInfo : Object {
  std::string SkinType;  // "Skin" and the skin's id.
  std::string Engrave;
  List<std::string> Items;
};

// A card that the server took out of the listed decks.
struct InvalidIndexCardInfo : Object {
  int ID = 0;
  List<int> DeckList;
};
