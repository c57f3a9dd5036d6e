#include "app/hub/main_menu/messages.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "ui/framework/screen.h"

// The store that sells for money. This platform has none: a product shows the price of its master data, and buying it
// says that the store is unavailable. Nothing is granted here; a purchase would be granted by the server only on a
// receipt that it has verified with the store.

namespace {

std::string StorePrice(const std::string& marketItemId) {
  const Ref<MasterIAPItem> item = MasterTable::Instance().AllIAPItems.Find(
      [&](const Ref<MasterIAPItem>& each) { return each->MarketItemID == marketItemId; });
  if (!item) return ClientUtil::GetLocalStr("STORE_PRICE_UNKNOWN");
  if (item->MarketPriceWon == 0) return ClientUtil::GetLocalStr("LABEL_ITEM_PRICE_FREE");
  if (item->MarketPriceDollar >= 0) return FormatLocal("STORE_PRICE_DOLLAR", item->MarketPriceDollar);
  return FormatLocal("STORE_PRICE_WON", item->MarketPriceWon);
}

}  // namespace

bool HubMessages::OnStore() {
  switch (msg) {
    using enum EPopupMsg;
    case GetIapPriceString:
      if (param.Count() > 1) param[1].As<CallbackObject<std::string>>()(StorePrice(param[0].ToString()));
      break;
    case PurchaseProduct: ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("STORE_UNAVAILABLE"), &hub); break;
    default: return false;
  }
  return true;
}
