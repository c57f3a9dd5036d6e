#include "app/road/mode_road.h"
#include "battle/engine/battle_bots.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "core/bit_set.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/master/master_ui_skin.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/collection/card_collection.h"
#include "features/cards/skins/card_skin_popup.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/shop/card_skin_shop.h"
#include "features/shop/shop_menu.h"
#include "platform/render/texture.h"
#include "platform/scene/scene.h"
#include "platform/widgets/sprite.h"
#include "testing.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/widgets/cards/card_back.h"

namespace {

constexpr int kCole = 0;    // a starting knight, whose winter look is on sale as a set
constexpr int kWinter = 1;  // that look: 100 diamonds alone
constexpr int kEmber = 1;   // a card back: 150 diamonds, 105 in its winter discount
constexpr int kCash = 1'000;

// A player dresses up by touch and goes into battle in it: a hero's look bought alone from the shop's sets and worn, a
// card back bought and set on the deck, and the next battle shows both.
class SkinRoad : public ModeRoad {
 protected:
  // The server's clock stands within the winter sets' sale and the ember back's yearly discount (December and January),
  // so that the road buys at the same prices on every day of the year.
  SkinRoad() {
    serverClock = "2026-12-20T12:00:00Z";
    StartServer();
  }
  void Shot(const std::string& name) override { ModeRoad::Shot("skin-" + name); }
  static Handle<CardMenu> Menu() { return Scenes::Find<CardMenu>(); }
  static Ref<CardInfo> Cole() {
    return Player()->allCards.Find([](const Ref<CardInfo>& card) { return card->MasterCardID == kCole; });
  }
  static List<Handle<CardViewer>> ColesInBattle() {
    return Battle()->cardMap.Values().Where(
        [](const Handle<CardViewer>& view) { return view && view->cib() && view->cib()->MasterCardID == kCole; });
  }
  void CloseReward() {
    driver->WaitFor("RewardPopup/button");
    driver->WaitUntil(
        [this] {
          if (!driver->IsVisible("RewardPopup/button")) return true;
          driver->Wait(0.6f);
          if (driver->IsVisible("RewardPopup/button")) driver->Tap("RewardPopup/button");
          return false;
        },
        "the reward to close");
  }
};

}  // namespace

TEST_F(SkinRoad, ALookBoughtFromTheShopsSetsAndACardBackAreWornInTheNextBattle) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Cash", kCash);
    // The first dungeon cleared, so that its lessons have been had.
    profile["ModStarRecord"].AsMap().Set("Outpost", List<int>::Filled(1, 3));
    profile["ModClearRecord"].AsMap().Set("Outpost", List<int>::Filled(1, 6));
  });
  Launch();
  WaitForHub();
  driver->Wait(1);

  // The hub's banner of the winter looks opens the looks that the store sells in packages: the store cannot be reached
  // here, and no look comes.
  Tap("mapBtn");
  driver->WaitFor("bannerRow");
  // The banners turn by themselves, a few seconds each: the winter looks' stands last.
  ASSERT_TRUE(WaitInRealTime([this] { return driver->IsVisible("\"Winter looks\""); }, 30)) << "the looks' banner";
  driver->WaitFor("\"Winter looks\"");
  Shot("banner-looks");
  Tap("\"Winter looks\"");
  driver->WaitFor("CardSkinBuyPopup/skinPack/buy");
  driver->Wait(0.5f);
  driver->Expect("CardSkinBuyPopup/skinPack/price", "$7.99");
  Shot("look-packages");
  Tap("CardSkinBuyPopup/skinPack/buy");
  driver->WaitFor("PopupBox/ok");
  Tap("PopupBox/ok");
  EXPECT_FALSE(Util::ConvertBitArray(Player()->CardSkinList).Contains(kWinter)) << "nothing from the store";
  CloseByTheHubsBackButton("CardSkinBuyPopup");
  driver->WaitUntil([] { return !Scenes::Find<CardSkinBuyPopup>(); }, "the looks to close");

  // The shop's sets: Cole's, first by its order, sells his look alone to a player who has him.
  Tap("shop");
  driver->WaitFor("ShopMenu/TimeLimitPackageGroup");
  Tap("ShopMenu/TimeLimitPackageGroup");
  Tap("ShopMenu/CARD_SKIN_PACKAGE2");
  driver->WaitFor("skinSet1/buySkinOnly");
  driver->Wait(0.5f);
  Shot("sets");
  // A set's hero opens in the card menu, dressed as the set dresses it.
  Tap("skinSet2/cardViewer");
  driver->WaitUntil([] { return Menu() && !Menu()->cardPopList->IsOpening(); }, "the set's hero");
  EXPECT_EQ(Menu()->SelectedCard()->SkinID, 2);
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Menu(); }, "the card menu to close");
  Tap("skinSet1/buySkinOnly");
  Tap("\"Yes\"");
  driver->WaitUntil([] { return Util::ConvertBitArray(Player()->CardSkinList).Contains(kWinter); }, "the look");
  CloseReward();
  EXPECT_EQ(Player()->Cash, kCash - 100) << "the table's price of the look alone";
  EXPECT_TRUE(driver->IsVisible("skinSet1/soldOut"));
  Shot("sold");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<ShopMenu>(); }, "the shop to close");

  // Worn from the hero's card menu.
  Tap("homeBtn");
  driver->Wait(8);
  Tap("collection");
  driver->WaitUntil([] { return bool(Scenes::Find<CardCollection>()); }, "the collection");
  driver->Wait(1.5f);
  // The heroes the player has are collected as the page first shows them, and the box says of which kind.
  driver->WaitFor("RewardPopup/button");
  EXPECT_TRUE(driver->IsVisible("\"9 new Sword heroes joined your collection.\""));
  CloseReward();
  Tap("card" + ToText(kCole));
  driver->WaitUntil([] { return Menu() && !Menu()->cardPopList->IsOpening(); }, "the card menu");
  driver->Wait(1);
  Tap("CardMenu/skin");
  TapOnceStill("skin1");
  driver->Wait(1);
  Tap("useSkin");
  driver->WaitUntil([] { return Cole()->SkinID == kWinter; }, "the look put on");
  driver->WaitUntil([] { return !Scenes::Find<CardSkinPopup>(); }, "the skin pop-up to close");
  driver->Wait(0.5f);
  Shot("worn");
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Menu(); }, "the card menu to close");
  CloseByTheHubsBackButton("CardCollection");
  driver->Wait(1);

  // The ember card back, bought at its discounted price and set on the deck.
  const int cash = Player()->Cash;
  Tap("backs");
  TapOnceStill("buyBtn");
  Tap("\"Yes\"");
  driver->WaitUntil([] { return Player()->CardBackList.Contains(kEmber); }, "the card back");
  CloseReward();
  EXPECT_EQ(Player()->Cash, cash - 105);
  Tap("applyBtn");
  driver->WaitUntil([] { return Player()->BattleSetting[0]->CardBackID == kEmber; }, "the card back set");
  driver->Wait(1);

  // The next battle deals its cards with the ember back, and Cole comes in his winter look.
  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  driver->WaitUntil([] { return bool(Scenes::Find<OutpostReady>()); }, "the entry screen");
  driver->Wait(1);
  Tap("helper#1");  // alone
  Tap("start");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  WaitForTheCover();
  // Looked at as soon as the board waits for the player: every card of the deck has its view by then.
  stopWhen = [this] {
    return !Battle()->waitingForProcess && Battle()->singlePlayMsgQueue.Empty() && driver->IsVisible("field0");
  };
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(ColesInBattle().Empty()) << "Cole is in the deck";
  driver->Wait(0.5f);
  Shot("battle");
  const std::string winter = MasterTable::Instance().MasterCardSkin[kWinter]->Img;
  for (const Handle<CardViewer>& cole : ColesInBattle()) {
    ASSERT_TRUE(cole->charAni) << "a figure on the card";
    EXPECT_EQ(cole->charAni->GetNode()->Name(), winter);
  }
  const Ref<Texture> back = Battle()->cardBackSprite;
  ASSERT_TRUE(back) << "a card back was dealt";
  EXPECT_EQ(back->Name(), MasterTable::Instance().MasterCardBack[kEmber]->Img);
  const List<Handle<CardViewer>> pile = Battle()->deckPos->GetAllInChildren<CardViewer>(Search::WithInactive);
  ASSERT_FALSE(pile.Empty()) << "cards wait in the deck";
  for (const Handle<CardViewer>& card : pile) {
    EXPECT_EQ(card->backSide->GetInChildren<SpriteRenderer>(Search::WithInactive)->sprite, back)
        << "the deck pile is its cards, which wear it too";
  }
  const List<Handle<CardBackEffect>> effects = Battle()->GetAllInChildren<CardBackEffect>(Search::WithInactive);
  ASSERT_FALSE(effects.Empty()) << "the deck's effect";
  for (const Handle<CardBackEffect>& effect : effects) EXPECT_EQ(effect->CardBackID, kEmber);
}
