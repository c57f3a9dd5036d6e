#pragma once

#include "data/master/master_data.h"

struct MasterCard;
struct ShopUIInfo;
struct UserInfo;

// One, ten or a hundred draws.
enum class GachaType { Single, Multi, Multi100 };
int DrawsOf(GachaType type);  // 1, 10 or 100

// What the draws of a gacha cost, how many are free, and their odds.
struct GachaShopPrice : MasterData {
  std::string ReplaceableCurrency;  // can pay part of the price
  std::string CurrencyType1;        // "Time" for free draws that renew daily
  std::string CurrencyType10;
  std::string CurrencyType100;
  std::string ChanceType;
  int ReplaceAmount = 0;  // the price that one unit of it covers
  int CurrencyAmount1 = 0;
  int CurrencyAmount10 = 0;
  int CurrencyAmount100 = 0;
  int DayLimit = 0;
  // "BonusCount", with an optional "MembershipCount" and "MembershipType" to earn it.
  List<Dict> MembershipBonus;

  int GetTotalFreeGachaCount(const Ref<UserInfo>& user) const;
  int GetRemainFreeGachaCount(const Ref<UserInfo>& user) const;

  // By tier, with the bonuses of running events, adding up to 1. `removeZeroChance` drops impossible top tiers.
  List<double> GetChances(bool removeZeroChance) const;
  static List<double> GetChances(const std::string& chanceType, bool removeZeroChance);

  std::string GetGachaCurrencyType(GachaType gachaType) const;
  int GetGachaCurrencyAmount(GachaType gachaType) const;
  virtual std::string GetGachaCountTitle(GachaType gachaType) const;  // a text key

 protected:
  virtual int GetUsedFreeCount(const Ref<UserInfo>& user) const = 0;
  virtual DateTime GetLastFreeGachaDate(const Ref<UserInfo>& user) const = 0;
};

// A gacha of cards.
struct CardGachaShop : GachaShopPrice {
  static constexpr int FREE_GACHA_ID = 10;
  static constexpr int FREE_MYTH_GACHA_ID = 30;

  std::string Job;
  std::string Category;  // unset for any, as is Element
  std::string Element;
  std::string Tooltip;
  bool LegendGuarentee = false;
  bool MatchingBonus = false;
  List<int> PickupCardIDs;
  bool ShowDefault = false;
  List<Ref<ShopUIInfo>> UIInfos;
  Dict Params;

  std::string GetGachaCountTitle(GachaType gachaType) const override;
  List<Ref<MasterCard>> GetGachableList(bool addPickupCard) const;
  std::string GetChanceString(const std::string& separate) const;
  // Draws without a legend after which the next is one; 0 for a gacha that guarantees none. Running events of
  // "CashGacha3" counts shorten the common guarantee.
  int LegendGuaranteeGoal() const;
  bool IsPickup() const { return !LegendGuarentee && !PickupCardIDs.Empty(); }

 protected:
  int GetUsedFreeCount(const Ref<UserInfo>& user) const override;
  DateTime GetLastFreeGachaDate(const Ref<UserInfo>& user) const override;
};

// A gacha of equipment.
struct EquipGacha : GachaShopPrice {
  static constexpr int FREE_GACHA_ID = 2;

  bool LegendGuarantee = false;

  std::string GetChanceString(const std::string& separate) const;
  std::string GetPartsChanceString(const std::string& separate) const;
  static List<double> PartWeights();  // by equipment slot: the share of each in a draw

 protected:
  int GetUsedFreeCount(const Ref<UserInfo>& user) const override;
  DateTime GetLastFreeGachaDate(const Ref<UserInfo>& user) const override;
};

// A gacha of runes for a range of player levels.
struct RuneGacha : GachaShopPrice {
  static constexpr int FREE_GACHA_ID = 7;

  int MinLevel = 0;
  int MaxLevel = 0;
  bool LegendGuarantee = false;
  double ExpRuneChance = 0;

 protected:
  int GetUsedFreeCount(const Ref<UserInfo>& user) const override;
  DateTime GetLastFreeGachaDate(const Ref<UserInfo>& user) const override;
};

// The notice and looks of a gacha whose cards the player selects.
struct MasterSelectionGachaExtraInfo : MasterData {
  int CardGachaShopID = 31;
  std::string NotiTitle;
  List<Ref<ShopUIInfo>> UIInfos;

  std::string GetNotiTitle() const;
};
