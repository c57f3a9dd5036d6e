// The charging stations: every kind that a station opens for has something on it to buy.

#include "dev/data_check/row_check.h"
#include "features/shop/charging_station.h"

namespace {

using ChargingType = ChargingStationPopup::ChargingType;

// The products that a kind's station shows. Skip tickets are bought on a gauge, which counts down the first product
// that has a daily limit.
int ShownProducts(const List<Value>& products, ChargingType kind) {
  const std::string name = EnumName(kind);
  return products.Count([&](const Value& product) {
    return product["ProductType"].ToString() == name &&
           (kind != ChargingType::SkipTicket || product["BuyLimitCount"].To<int>() > 0);
  });
}

}  // namespace

void CheckChargingStations(const List<CheckedTable>& tables, List<std::string>& faults) {
  List<Value> products;
  for (const CheckedTable& table : tables) {
    if (table.name == "MasterChargeProduct")
      products = table.rows.Where([](const Value& row) { return row["Enabled"].As<bool>(); });
  }
  for (const ChargingType kind : EnumValues<ChargingType>()) {
    // The stamina station gives its cheapest product's place to the advert.
    const int needed = kind == ChargingType::Stamina ? 2 : 1;
    if (ShownProducts(products, kind) < needed) {
      faults.Add(Format("MasterChargeProduct.json: the charging station of {0} has nothing to buy", EnumName(kind)));
    }
  }
}
