#pragma once

#include "data/master/general_reward.h"
#include "data/master/master_data.h"

// One of the goods that the travelling merchant may bring, or the trade shop or an event shop may offer. The server
// draws an offer from the enabled rows, by their weight and without repeating one; `Name` may stay empty for the
// product's own caption.
struct MasterPackManShopItem : MasterData {
  Ref<GeneralReward> Product;  // what one purchase gives
  Ref<GeneralReward> Price;    // what it costs, in one currency; a trade good without one is free
  int Weight = 1;
  std::string Icon;
};

// The goods that the server alone draws offers from: the travelling merchant's, the trade shop's and the event shops'.
// They are written as master tables are, one content/server/<Table>.json a table, but no game downloads them: a game
// shows the offers that the calls answer with.
struct ShopGoods {
  List<Ref<MasterPackManShopItem>> PackManShop;  // the travelling merchant's
  List<Ref<MasterPackManShopItem>> TradeShop;
  List<Ref<MasterPackManShopItem>> KingdomShop;  // the event shops', which name theirs by ID

  // Each table's rows as its file in `folder` gives them, completed as the master data's rows are (ReadRows); a table
  // without a file has none. Throws FormatError, naming the file, for a file that is no JSON.
  static Map<std::string, List<Value>> ReadFiles(const std::string& folder);
  // Throws FormatError, naming the file, for rows that their record cannot take.
  static ShopGoods From(const Map<std::string, List<Value>>& files);
  static ShopGoods Load(const std::string& folder) { return From(ReadFiles(folder)); }
};

// The place of one of the rows (none of them empty), drawn by weight with the secrets' generator; a weight
// counts up to a million, which keeps their sum within an int.
int DrawShopGood(const List<Ref<MasterPackManShopItem>>& rows);

// One good of a drawn offer (the travelling merchant's, the trade shop's, the event shop's) as its row sells it: a row
// without a price is free.
template <class Good>
Ref<Good> ShopGoodOf(const MasterPackManShopItem& row) {
  const auto good = New<Good>();
  if constexpr (requires { good->ID; }) good->ID = row.ID;
  good->Name = row.Name;
  good->Icon = row.Icon;
  good->ProductType = row.Product->RewardType;
  good->ProductValue = row.Product->RewardValue;
  good->CurrencyType = row.Price ? row.Price->RewardType : "None";
  good->CurrencyAmount = row.Price ? row.Price->RewardValue : 0;
  return good;
}
