/*
 * Checks a coin shop whose slots are drawn for a cycle, bought with coins, levelled by spending
 * and renewed at midnight or early for cash. The fixture puts a small shop straight into the
 * master tables, sets the player's purse and asks for the first draw. Tests move the clock through
 * `now`, read the shop from a freshly booted player and buy by sending back the slot they saw. The
 * service is expected to refuse a slot that no longer matches its own.
 */
#include "core/json_binding.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/open_condition.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/service_fixture.h"

namespace {

// One coin shop of two slots, renewed at the server's midnight: slot 0 sells 100 gold for 30 coins, three times; slot
// 1, from shop level 2, sells 5 cash for 20 coins. Level 1 asks 50 experience; the coins spent in a cycle may reach
// 40 + 30 a level. Its early renewal costs 10 cash. The player has 500 coins and 15 cash; the clock starts at noon.
class TokenShopTest : public ServiceTest {
 protected:
  TokenShopTest() {
    SignUpPlayer("ada");
    MasterTable& tables = MasterTable::Instance();
    const auto shop = New<MasterTokenShop>();
    shop->Enabled = true;
    shop->Name = "TOKEN_SHOP_ARENA";
    shop->TokenType = "ArenaContentCoin";
    shop->ResetCostType = "Cash";
    shop->ResetCostValue = 10;
    shop->OpenCondition = "CoinShop";
    shop->ResetCycleMinute = 1440;
    shop->ExpBase = 50;
    shop->UseLimitTokenBase = 40;
    shop->UseLimitTokenCoef = 30;
    shop->MaxShopLevel = 2;
    shop->SlotIDs = {0, 1};
    // The tables are replaced in memory, with no restart, and must be complete before the update
    // call at the end draws from them.
    tables.MasterTokenShop = {shop};
    tables.MasterTokenShopSlot.Clear();
    tables.MasterTokenShopProduct.Clear();
    for (int id = 0; id < 2; ++id) {
      const auto slot = New<MasterTokenShopSlot>();
      slot->ID = id;
      slot->Enabled = true;
      // Slot 0 opens at level 1, slot 1 at level 2.
      slot->UnlockShopLevel = id + 1;
      // One product for each slot, and the same lowest and highest price below, leave the draw a
      // single outcome, so the tests can name exact prices.
      slot->ProductIds = {id};
      tables.MasterTokenShopSlot.Add(slot);
      const auto product = New<MasterTokenShopProduct>();
      product->ID = id;
      product->Enabled = true;
      product->ShowChance = 1;
      product->BuyLimitCount = id == 0 ? 3 : 1;
      product->TokenAmountMin = product->TokenAmountMax = id == 0 ? 30 : 20;
      product->Rewards = {id == 0 ? New<GeneralReward>("Gold", 100) : New<GeneralReward>("Cash", 5)};
      tables.MasterTokenShopProduct.Add(product);
    }
    RunAsFunction([](CloudCall& call) {
      call.user()->ArenaContentCoin = 500;
      call.user()->Cash = 15;
      call.user()->Gold = 0;
    });
    // Draws the first slots at noon, once the shop and the player are both in place.
    Call("ReqUpdateTokenShopInfo");
  }

  TokenShopInfo Shop() { return *BootedUser()->TokenShopInfos.First(); }
  // Looks a slot up by its master row, because the slot's own ID changes with each draw.
  Ref<TokenShopSlotInfo> Slot(int masterSlot) {
    return Shop().SlotInfos.Find([&](const auto& slot) { return slot->MasterSlotID == masterSlot; });
  }
  // Sends the slot's ID together with the slot as the caller holds it, so a test can offer an old
  // or altered one. With a purchase name the call is a named press that can be repeated; without
  // one, each call is a purchase of its own.
  Answer Buy(const Ref<TokenShopSlotInfo>& slot, const std::string& purchase = {}) {
    Dict parameters{{"TokenShopID", 0}, {"SlotInfoID", slot->ID}, {"SlotInfo", Util::SerializeJson(slot)}};
    return purchase.empty() ? Call("BuyTokenShopItem", parameters) : Press(purchase, "BuyTokenShopItem", parameters);
  }
};

TEST_F(TokenShopTest, SlotsAreDrawnForTheCycleAndAnewAtItsEndWhichForgetsTheCoinsSpent) {
  ASSERT_EQ(Shop().SlotInfos.Count(), 2);
  EXPECT_EQ(Slot(0)->Price, 30);
  EXPECT_EQ(Shop().NextResetTime, DateTime(2030, 5, 7));
  EXPECT_EQ(Shop().LastRefreshSlotTime, now);
  ASSERT_EQ(Buy(Slot(0)).error, "");
  const int firstID = Slot(0)->ID;

  // The last second of the cycle; midnight itself, below, already belongs to the next one.
  now = DateTime(2030, 5, 6, 23, 59, 59);
  EXPECT_EQ(Slot(0)->ID, firstID) << "the same cycle";
  EXPECT_EQ(Shop().UsedToken, 30);
  now = DateTime(2030, 5, 7);
  // Nothing but the clock has moved since the last check: reading the player is enough to find the
  // shop renewed.
  EXPECT_NE(Slot(0)->ID, firstID);
  EXPECT_EQ(Slot(0)->BuyCount, 0);
  EXPECT_EQ(Shop().UsedToken, 0);
  EXPECT_EQ(Shop().LastRefreshSlotTime, now);
  EXPECT_EQ(Shop().NextResetTime, DateTime(2030, 5, 8));
  EXPECT_EQ(Shop().Level, 1) << "the level stays";
}

TEST_F(TokenShopTest, CoinsBuyWithinTheLevelsSlotsAndLimitAndTheirSpendingLevelsTheShop) {
  EXPECT_EQ(Buy(Slot(1)).error, "DESC_REQ_TOKEN_SHOP_ITEM_LEVEL");
  ASSERT_EQ(Buy(Slot(0)).error, "");
  EXPECT_EQ(Shop().Level, 1);
  ASSERT_EQ(Buy(Slot(0)).error, "");
  // The first purchase gives 30 experience, short of 50. The second makes 60, which takes the 50
  // for the level and leaves 10.
  EXPECT_EQ(Shop().Level, 2) << "60 experience of the 50 that level 1 asks";
  EXPECT_EQ(Shop().CurrentExp, 10);
  EXPECT_EQ(BootedUser()->ArenaContentCoin, 440);
  EXPECT_EQ(BootedUser()->Gold, 200);

  ASSERT_EQ(Buy(Slot(1)).error, "");
  // 60 + 20 coins. Level 2 allows 40 + 2 * 30 = 100 in a cycle.
  EXPECT_EQ(Shop().UsedToken, 80);
  EXPECT_EQ(Shop().CurrentExp, 30) << "at the top level experience stops at what the level asks";
  // Slot 0 has sold two of its three, so only the coin limit can refuse this one.
  EXPECT_EQ(Buy(Slot(0)).error, "DESC_LIMIT_TOKEN_USAGE") << "110 coins where level 2 takes 100";
  // 80 + 20 would just fit the limit of 100; the refusal comes from slot 1's limit of one
  // purchase.
  EXPECT_EQ(Buy(Slot(1)).error, "SHOP_ITEM_SOLD_OUT");
  EXPECT_EQ(BootedUser()->ArenaContentCoin, 420);
  EXPECT_EQ(BootedUser()->Cash, 20);

  RunAsFunction([](CloudCall& call) { call.user()->ArenaContentCoin = 10; });
  // A new cycle clears the coins spent and the purchase counts, so the 10 coins against a price of
  // 30 are the only obstacle left.
  now = DateTime(2030, 5, 7);
  EXPECT_EQ(Buy(Slot(0)).error, "SHORTAGE_ARENACONTENTCOIN");
}

TEST_F(TokenShopTest, APurchaseOrRenewalSentAgainIsPaidOnceAndAStaleSlotIsRefused) {
  const Ref<TokenShopSlotInfo> seen = Slot(0);
  ASSERT_EQ(Buy(seen, "press-1").error, "");
  EXPECT_EQ(Buy(seen, "press-1").error, "");
  EXPECT_EQ(Slot(0)->BuyCount, 1);
  EXPECT_EQ(BootedUser()->ArenaContentCoin, 470);
  EXPECT_EQ(Buy(seen, "press-2").error, "") << "a new press buys again";
  EXPECT_EQ(Slot(0)->BuyCount, 2);
  EXPECT_EQ(BootedUser()->ArenaContentCoin, 440);

  // A copy of the current slot, so the price is all that differs: 1 where the shop asks 30.
  const auto wrongPrice = New<TokenShopSlotInfo>(*Slot(0));
  wrongPrice->Price = 1;
  EXPECT_EQ(Buy(wrongPrice).error, "TOKEN_SHOP_SLOT_CHANGED");

  const Dict reset{{"TokenShopID", 0}};
  ASSERT_EQ(Press("reset-1", "ReqResetSlotInfo", reset).error, "");
  EXPECT_EQ(Press("reset-1", "ReqResetSlotInfo", reset).error, "");
  // 15 - 10: the repeated renewal is charged once. The 5 left can't pay for another, which the
  // last check relies on.
  EXPECT_EQ(BootedUser()->Cash, 5);
  EXPECT_EQ(Buy(seen).error, "TOKEN_SHOP_SLOT_CHANGED") << "drawn anew";
  EXPECT_EQ(Slot(0)->BuyCount, 0);
  EXPECT_EQ(Shop().UsedToken, 60) << "a renewal bought early leaves the cycle's spending";
  EXPECT_EQ(Shop().NextResetTime, DateTime(2030, 5, 7));
  EXPECT_EQ(Call("ReqResetSlotInfo", {{"TokenShopID", 0}}).error, "SHORTAGE_CASH");
}

TEST_F(TokenShopTest, AShopWhoseContentIsClosedSellsNothing) {
  // Closes the shop through the condition it names, CoinShop, by asking for level 99. The slots
  // were drawn while it was open, so there is still one to offer.
  const auto condition = New<OpenCondition>();
  condition->Enabled = true;
  condition->GameMod = "CoinShop";
  condition->ReqLevel = 99;
  MasterTable::Instance().OpenCondition.Add(condition);
  EXPECT_EQ(Buy(Slot(0)).error, "TOKEN_SHOP_LOCKED");
  EXPECT_EQ(Call("ReqResetSlotInfo", {{"TokenShopID", 0}}).error, "TOKEN_SHOP_LOCKED");
  EXPECT_EQ(BootedUser()->ArenaContentCoin, 500);
}

}  // namespace
