#include "features/modes/story/story_shop.h"
#include "base/localization.h"
#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/story/story_library.h"
#include "features/modes/story/story_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

// The first book, whose shop sells three heroes for gold and three goods (a rune, trail rations under a name of their
// own, and free gold), six purchases in all.
constexpr int kBook = 0;
constexpr int kRuneGood = 4;
constexpr int kRations = 5;
constexpr int kFreeGold = 6;

class StoryShopTest : public ScreenTest {
 protected:
  Handle<StoryDungeonMenu> OpenBook(int page) {
    const Handle<StoryDungeonMenu> menu =
        Open<StoryDungeonMenu>("StoryDungeon", [=, this](Handle<StoryDungeonMenu> book) {
          book->Init(user, MasterTable::Instance().MasterStoryDungeon[kBook]);
          book->UpdateUI(page);
        });
    Settle();
    return menu;
  }
  Handle<StoryDungeonMenu> OpenShop() { return OpenBook(-1); }
  static List<Handle<UIListItemStoryCardCollection>> Rows(const Handle<StoryDungeonMenu>& menu) {
    return menu->shopPage->collectionList->GetAllItems<UIListItemStoryCardCollection>();
  }
  static List<Handle<UIListItemStoryDungeonShopBox>> Goods(const Handle<StoryDungeonMenu>& menu) {
    return menu->shopPage->goodsList->GetAllItems<UIListItemStoryDungeonShopBox>();
  }
  static Handle<UIListItemStoryDungeonShopBox> Good(const Handle<StoryDungeonMenu>& menu, int id) {
    return Goods(menu).Find([&](const auto& row) { return row->data->ID == id; });
  }
  static List<Handle<UIListItemStoryCardCollection>> Cards(const Handle<StoryDungeonMenu>& menu) { return Rows(menu); }
  static List<bool> Shown(const Handle<StoryCardMenu>& detail) {
    return {detail->purchaseRoot->IsActive(), detail->notHasRoot->IsActive(), detail->hasRoot->IsActive()};
  }
  void Answer(const Dict& reply) {
    ASSERT_FALSE(offline->calls.Empty());
    const auto call = offline->calls.RemoveAt(offline->calls.Count() - 1);
    ASSERT_EQ(call.function, "BuyStoryShopItem");
    Dict answered = reply;
    answered.Set("ErrNo", "0");
    call.finish({.reply = answered});
  }
};

// A tap on a shop card opens its detail, which sells the card as its row does and follows the book's purchases.
TEST_F(StoryShopTest, ACardsDetailSellsItAsItsRowDoesAndRefreshesBoth) {
  user->Gold = 100000;
  const Handle<StoryDungeonMenu> menu = OpenShop();
  const auto rows = Rows(menu);
  ASSERT_EQ(rows.Count(), 3);
  const Handle<UIListItemStoryCardCollection> row = rows[0];
  driver->Tap("cardButton#1");
  engine->StepFor(1.5f);
  const Handle<StoryCardMenu> detail = Top<StoryCardMenu>();
  ASSERT_TRUE(detail);
  Shot("story-card-menu");
  EXPECT_EQ(detail->cards.Count(), 1);
  EXPECT_EQ(detail->cards[0]->MasterCardID, row->data->ProductValue);
  EXPECT_EQ(detail->price->GetText(), ToText(row->data->CurrencyAmount));
  EXPECT_FALSE(detail->enchant->IsInteractable()) << "a card to look at";
  EXPECT_EQ(Shown(detail), (List<bool>{true, false, false}));

  // Bought here: the row and the detail show it owned.
  detail->BuyItem();
  Settle();
  const Handle<YesNoPopupBox> question = Top<YesNoPopupBox>();
  ASSERT_TRUE(question);
  EXPECT_NE(question->desc->GetText().find("6"), std::string::npos) << "six purchases are left in the book";
  question->OnYesClicked();
  Settle();
  const Ref<CardInfo> bought = CardInfo::CreateMockCardInfo(9001, row->data->ProductValue, 1, 0, false);
  user->allCards.Add(bought);
  Answer({{"Rewards", List<Value>{}}});
  Settle();
  EXPECT_EQ(Shown(detail), (List<bool>{false, false, true}));
  EXPECT_TRUE(row->collectGroup->IsActive());

  // With the book's purchases spent elsewhere, another card's detail no longer offers it.
  detail->ReqClose();
  engine->StepFor(1.5f);
  EXPECT_FALSE(Top<StoryCardMenu>());
  user->StoryShopPurchaseHistory = {0, 0, 0, 0, 0, 0};
  menu->shopPage->UpdateUserInfo();
  driver->Tap("cardButton#2");
  engine->StepFor(1.5f);
  ASSERT_TRUE(Top<StoryCardMenu>());
  EXPECT_EQ(Shown(Top<StoryCardMenu>()), (List<bool>{false, true, false}));
  Top<StoryCardMenu>()->BuyItem();
  Settle();
  EXPECT_FALSE(Top<YesNoPopupBox>()) << "nothing to ask";
  EXPECT_TRUE(offline->calls.Empty() || offline->calls.Last().function != "BuyStoryShopItem");
}

// Once every hero is owned the offer shrinks away under the claim, and after the claim only the claimed reward stays.
TEST_F(StoryShopTest, TheOfferGivesWayToTheClaimAndTheClaimToTheRewardTaken) {
  const Handle<StoryDungeonMenu> menu = OpenShop();
  const Handle<StoryShopPage> page = menu->shopPage;
  const auto shown = [&] {
    engine->StepFor(1);
    const bool offered = page->beforeComplete->IsActive() && page->beforeComplete->GetNode()->LocalScale().x > 0.5f;
    return List<bool>{offered, page->afterComplete->IsActive(), page->afterRewarded->IsActive()};
  };
  EXPECT_EQ(shown(), (List<bool>{true, false, false}));
  int cardID = 9000;
  for (const auto& row : Rows(menu)) {
    user->allCards.Add(CardInfo::CreateMockCardInfo(++cardID, row->data->ProductValue, 1, 0, false));
  }
  page->UpdateUserInfo();
  engine->StepFor(0.1f);
  EXPECT_TRUE(page->beforeComplete->IsActive()) << "shrinking away rather than gone at once";
  EXPECT_EQ(shown(), (List<bool>{false, true, false})) << "collected";
  Shot("story-shop-claim");
  user->StoryCollectRewardTakeHistory = Util::MakeBitArray({kBook});
  page->UpdateUserInfo();
  EXPECT_EQ(shown(), (List<bool>{false, false, true})) << "claimed";
}

// The heroes of a stage's page open in the card menu at a tap.
TEST_F(StoryShopTest, AStagesHeroOpensInTheCardMenu) {
  OpenBook(0);
  driver->Tap("cardButton#1");
  engine->StepFor(1.5f);
  EXPECT_TRUE(Top<CardMenu>());
}

// A change of language writes the book's name and the page's again, and a training page's lesson and goal.
TEST_F(StoryShopTest, TheBookSpeaksTheLanguageOfTheMoment) {
  Localization::LoadCsv(
      "KEY,English,Korean\nSTORY_BOOK_LANTERN,The Last Lamp of Millbrook,LAMP BOOK\nSTORY_STAGE_DARK_LAMP,The Dark "
      "Lamp,DARK LAMP\nStory_Shop_Subtitle,The book's heroes,BOOK HEROES\nSTORY_DRILL_GOAL,Win in {0} turns,GOAL {0}",
      Localization::Load::Merge);
  struct English {
    ~English() { Localization::SetLanguage("English"); }
  } restore;
  const Handle<StoryDungeonMenu> book = OpenBook(0);
  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(book->title->GetText(), "LAMP BOOK");
  EXPECT_EQ(book->subTitle->GetText(), "DARK LAMP");
  Localization::SetLanguage("English");
  Settle();
  book->UpdateUI(-1);
  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(book->subTitle->GetText(), "BOOK HEROES");

  const Handle<StoryDungeonMenu> drills = Open<StoryDungeonMenu>("StoryDungeon", [this](Handle<StoryDungeonMenu> menu) {
    menu->Init(user, MasterTable::Instance().MasterStoryDungeon[1]);
  });
  Settle();
  Localization::SetLanguage("English");
  Settle();
  EXPECT_FALSE(drills->trainingPage->goalLabel->GetText().starts_with("GOAL"));
  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_TRUE(drills->trainingPage->goalLabel->GetText().starts_with("GOAL"));
}

// The goods that are not heroes: captions by kind, tooltips opening inwards, and what was bought shown sold and in
// place.
TEST_F(StoryShopTest, TheGoodsShowTheirCaptionsAndWhatWasBought) {
  user->StoryShopPurchaseHistory = {kRuneGood, kRations};
  user->DiamondMemberDate = DateTime(2099, 1, 1);
  user->GoldMemberDate = DateTime(2099, 1, 1);
  const Handle<StoryDungeonMenu> menu = OpenShop();
  Shot("story-shop-goods");
  const auto goods = Goods(menu);
  ASSERT_EQ(goods.Count(), 3);
  EXPECT_EQ(Rows(menu).Count(), 3) << "the heroes keep their own list";
  using H = TooltipBtn::horizon;
  EXPECT_EQ(goods.Select([](const auto& row) { return row->tooltip->x; }), (List<H>{H::right, H::center, H::left}));

  const auto rune = Good(menu, kRuneGood);
  EXPECT_NE(rune->title->GetText().find(ClientUtil::GetLocalStr("RUNE_OF_EMBERS")), std::string::npos);
  EXPECT_TRUE(rune->tooltip->IsActive()) << "a rune tells what it does";
  EXPECT_NE(rune->tooltip->desc.find(ClientUtil::GetLocalStr("KINGDOMSHOP_TOOLTIP_HAVE")), std::string::npos);
  const auto free = Good(menu, kFreeGold);
  EXPECT_EQ(free->title->GetText(), "Gold\n([00ff00]2000[-])") << "two memberships take the multiple, in green";
  EXPECT_FALSE(free->tooltip->IsActive());

  // Bought: out of sale and in place at once, the named one too, which the page marks.
  for (const int id : {kRuneGood, kRations}) {
    const auto row = Good(menu, id);
    EXPECT_FALSE(row->buyBtn->IsInteractable()) << id;
    EXPECT_TRUE(row->soldOut->IsActive()) << id;
    EXPECT_EQ(row->itemWidget->LocalPosition(), Vec3()) << id;
  }
  EXPECT_EQ(Good(menu, kRations)->title->GetText(), ClientUtil::GetLocalStr("STORY_GOOD_RATIONS"));
  EXPECT_TRUE(free->buyBtn->IsInteractable());
  EXPECT_FALSE(free->soldOut->IsActive());

  // A named good keeps what it showed through the row's own refresh.
  const auto rations = Good(menu, kRations);
  user->StoryShopPurchaseHistory = {};
  rations->UpdateUserInfo(user);
  EXPECT_TRUE(rations->soldOut->IsActive());
  user->StoryShopPurchaseHistory = {kRations};
  rations->buyBtn->SetInteractable(true);
  rations->soldOut->SetActive(false);
  rations->UpdateUserInfo(user);
  EXPECT_TRUE(rations->buyBtn->IsInteractable()) << "until it is told it is sold";
  rations->SoldOut();
  EXPECT_FALSE(rations->buyBtn->IsInteractable());
}

// The goods slide in from the middle of their shelf, slot after slot, each caption fading in once its good is in place.
TEST_F(StoryShopTest, TheGoodsSlideInSlotAfterSlot) {
  EXPECT_FLOAT_EQ(UIListItemStoryDungeonShopBox::AppearSeconds(0), 0.45f);
  EXPECT_FLOAT_EQ(UIListItemStoryDungeonShopBox::AppearSeconds(5), 0.7f);
  const Handle<StoryDungeonMenu> menu = OpenBook(0);
  menu->UpdateUI(-1);
  const auto first = Good(menu, kRuneGood);
  const auto last = Good(menu, kFreeGold);
  engine->StepFor(0.2f);
  EXPECT_NE(first->itemWidget->LocalPosition(), Vec3()) << "on its way";
  EXPECT_FLOAT_EQ(first->descWidget->color.a, 0);
  engine->StepFor(0.3f);  // 0.5 s: the first is in place, the last (0.55 s) not yet
  EXPECT_EQ(first->itemWidget->LocalPosition(), Vec3());
  EXPECT_NE(last->itemWidget->LocalPosition(), Vec3());
  EXPECT_FLOAT_EQ(last->descWidget->color.a, 0);
  engine->StepFor(0.2f);
  EXPECT_EQ(last->itemWidget->LocalPosition(), Vec3());
  EXPECT_FLOAT_EQ(first->descWidget->color.a, 1);
}

// A good is asked for, bought once, and shown sold; with the book's purchases spent it is not asked for.
TEST_F(StoryShopTest, AGoodIsBoughtOnceWithinTheBooksPurchases) {
  user->Gold = 100000;
  const Handle<StoryDungeonMenu> menu = OpenShop();
  const auto rune = Good(menu, kRuneGood);
  rune->BuyItem();
  Settle();
  const Handle<YesNoPopupBox> question = Top<YesNoPopupBox>();
  ASSERT_TRUE(question);
  EXPECT_NE(question->desc->GetText().find(ClientUtil::GetLocalStr("RUNE_OF_EMBERS")), std::string::npos);
  question->OnYesClicked();
  Settle();
  ASSERT_FALSE(offline->calls.Empty());
  EXPECT_EQ(offline->calls.Last().parameters, (Dict{{"ShopItemID", kRuneGood}}));
  user->StoryShopPurchaseHistory.Add(kRuneGood);  // as the server's answer brings it
  Answer({{"Rewards", List<Value>{}}});
  Settle();
  EXPECT_TRUE(rune->soldOut->IsActive());
  EXPECT_FALSE(rune->buyBtn->IsInteractable());

  user->StoryShopPurchaseHistory = {0, 1, 2, kRations, 0, kRuneGood};
  const int calls = offline->calls.Count();
  Good(menu, kFreeGold)->BuyItem();
  Settle();
  EXPECT_FALSE(Top<YesNoPopupBox>()) << "nothing to ask";
  EXPECT_EQ(offline->calls.Count(), calls);
}

}  // namespace

// A library of twenty books, five shelves, is taller than its view: the view scrolls down to the last shelf's books.
TEST_F(StoryShopTest, AFullLibraryScrollsDownToItsLastShelf) {
  List<Ref<MasterStoryDungeon>>& books = MasterTable::Instance().MasterStoryDungeon;
  const Ref<MasterStoryDungeon> first = books[kBook];
  books.Clear();
  for (int i = 0; i < 20; ++i) {
    const auto book = New<MasterStoryDungeon>(*first);
    book->ID = i;
    book->Order = i;
    books.Add(book);
  }
  const Handle<StoryLibrary> library =
      Open<StoryLibrary>("StoryLibrary", [this](Handle<StoryLibrary> shown) { shown->Init(user, nullptr, false); });
  Settle();
  const List<Handle<UIListItemStoryDungeon>> rows = library->storyList->GetAllItems<UIListItemStoryDungeon>();
  ASSERT_EQ(rows.Count(), 20);
  float lowest = std::numeric_limits<float>::max();
  for (const auto& row : rows) lowest = std::min(lowest, row->Get<Widget>()->BoundsIn(library->scroll).Bottom());
  ASSERT_LT(lowest, library->scroll->LocalRect().Bottom()) << "the fixture runs past the view";
  EXPECT_LE(library->scroll->ContentBounds().Bottom(), lowest + 0.5f) << "the view scrolls down to the last books";
  Shot("story-library-full");
}
