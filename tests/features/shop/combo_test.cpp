/*
 * Checks which packages a combo gathers when it starts at one ID and follows the PrevItem links
 * forward, over a small table that replaces the one-time shop's own.
 */
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "features/shop/shop_box.h"
#include "ui/screen_fixture.h"

namespace {

// One-time packages 0 to 5: 0 -> 1 (disabled) -> 2 is a chain through a package off sale, and 3 -> 4 -> 3 links back.
class ComboTest : public ScreenTest {
 protected:
  ComboTest() {
    List<Ref<MasterOneTimeShopItem>>& table = MasterTable::Instance().OneTimeShop;
    table.Clear();
    // Each pair holds the previous package's ID, -1 for none, and whether the package is enabled.
    // The ID is the table's count before adding, so the fourth pair, {4, true}, becomes package 3.
    for (const auto [prev, enabled] : {std::pair{-1, true}, {0, false}, {1, true}, {4, true}, {3, true}, {-1, true}}) {
      const auto package = New<MasterOneTimeShopItem>();
      package->ID = table.Count();
      package->PrevItem = prev;
      package->Enabled = enabled;
      table.Add(package);
    }
  }

  static List<int> ChainFrom(int id) {
    ShopCombo combo;
    combo.id = id;
    return combo.GetShopData().Select([](const Ref<MasterIAP_Package>& package) { return package->ID; });
  }
};

TEST_F(ComboTest, AChainRunsThroughAPackageOffSaleAndEndsWhereItWouldLoop) {
  EXPECT_EQ(ChainFrom(0), (List<int>{0, 2})) << "the disabled package is left out, and the chain goes on after it";
  EXPECT_EQ(ChainFrom(3), (List<int>{3, 4}));
  EXPECT_EQ(ChainFrom(5), (List<int>{5}));
  // The IDs end at 5, so 9 starts no chain.
  EXPECT_TRUE(ChainFrom(9).Empty());
}

}  // namespace
