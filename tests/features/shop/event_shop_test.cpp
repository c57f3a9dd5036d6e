#include "features/shop/event_shop.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/shop/shop_menu.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

Ref<EventShopItemInfo> Good(const std::string& product, int amount, const std::string& currency, int price) {
  const auto good = New<EventShopItemInfo>();
  good->ProductType = product;
  good->ProductValue = amount;
  good->CurrencyType = currency;
  good->CurrencyAmount = price;
  return good;
}

// The festival market's goods are captioned by their amount. A free one shows a player of two memberships what the
// server pays them, its amount times the advert's multiplier, in green; a priced one, and a free one for anyone else,
// its plain amount.
TEST_F(ScreenTest, TheFestivalsFreeGoodShowsAPlayerOfTwoMembershipsTheAmountTheServerPays) {
  int& multiplier = MasterTable::Const()->ShopMultiplierByAd;
  const int shipped = multiplier;
  multiplier = 3;
  const auto shop = New<EventShopInfo>();
  shop->MasterEventShopID = 1;
  shop->SellList = {Good("Gold", 500, "None", 0), Good("Stamina", 20, "EventToken", 40)};
  shop->NextRefreshDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddHours(5));
  user->CurEventShop = shop;
  const auto captions = [&] {
    const Handle<ShopMenu> menu = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> opened) { opened->Init(user); });
    menu->GetNode()->CallByName("OnLink", {List<std::string>{"Offers", "Festival"}});
    Settle();
    List<std::string> titles;
    for (const char* place : {"ShopItem0", "ShopItem1"}) {
      const Handle<Node> slot = menu->GetNode()->FindDeep(place);
      titles.Add(slot ? slot->Get<EventShopItem>()->title->GetText() : std::string("missing"));
    }
    menu->Close();
    Settle();
    return titles;
  };
  const std::string gold = ClientUtil::GetLocalStr("Gold");
  const std::string stamina = ClientUtil::GetLocalStr("Stamina");
  EXPECT_EQ(captions(), (List<std::string>{gold + "\n(500)", stamina + "\n(20)"}));

  user->DiamondMemberDate = Util::GetServerTime().AddDays(10);
  user->GoldMemberDate = Util::GetServerTime().AddDays(10);
  EXPECT_EQ(captions(), (List<std::string>{gold + "\n([00ff00]1500[-])", stamina + "\n(20)"}));
  multiplier = shipped;
}

}  // namespace
