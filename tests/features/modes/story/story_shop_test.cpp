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

// The first book, whose shop sells three heroes for gold, six purchases in all; its content also holds three goods
// that are not heroes (a rune, trail rations under a name of their own, and free gold), which its page does not sell.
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
  // The book's goods that are not heroes, in their own list of three to a line, by slot.
  Handle<UIList> ShowGoods() {
    const Handle<UIList> list = Show<UIList>(R"(<Grid component="UIList" cell="150 196" maxPerLine="3">
        <Use template="Shop/StoryGood"/></Grid>)");
    auto goods = MasterTable::Instance().MasterStoryDungeonShop.Where(
        [](const auto& item) { return item->DungeonID == kBook && item->ProductType != "Card"; });
    goods.Sort([](const auto& a, const auto& b) { return a->Slot < b->Slot; });
    list->Apply(goods, user);
    for (const auto& row : Goods(list)) row->UpdateUserInfo(user);
    return list;
  }
  static List<Handle<UIListItemStoryDungeonShopBox>> Goods(const Handle<UIList>& list) {
    return list->GetAllItems<UIListItemStoryDungeonShopBox>();
  }
  static Handle<UIListItemStoryDungeonShopBox> Good(const Handle<UIList>& list, int id) {
    return Goods(list).Find([&](const auto& row) { return row->data->ID == id; });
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

// The shop page sells the book's heroes alone: the goods of its content that are not heroes stand on no shelf of the
// page, and a purchase of one made before still counts against the book's purchases.
TEST_F(StoryShopTest, TheShopPageSellsTheHeroesAloneAndCountsEveryPurchase) {
  user->StoryShopPurchaseHistory = {kRuneGood, kRations, kFreeGold, 0, 1};
  const Handle<StoryDungeonMenu> menu = OpenShop();
  EXPECT_EQ(Rows(menu).Select([](const auto& row) { return row->data->ProductType; }),
            (List<std::string>{"Card", "Card", "Card"}));
  EXPECT_TRUE(menu->shopPage->GetAllInChildren<UIListItemStoryDungeonShopBox>(Search::WithInactive).Empty());
  EXPECT_FALSE(driver->IsVisible("buyGood"));
  const auto unowned = Rows(menu)[2];
  EXPECT_TRUE(unowned->buyBtn->IsActive()) << "one purchase is left";
  user->StoryShopPurchaseHistory.Add(kRuneGood);
  menu->shopPage->UpdateUserInfo();
  EXPECT_FALSE(unowned->buyBtn->IsActive());
  EXPECT_TRUE(unowned->notHasRoot->IsActive());
  EXPECT_EQ(menu->shopPage->purchaseLimitDesc->GetText(), "");
}

// A good that is not a hero, laid out by its own row: captions by kind, tooltips opening inwards, and what was bought
// shown sold and in place.
TEST_F(StoryShopTest, AGoodShowsItsCaptionAndWhetherItWasBought) {
  user->StoryShopPurchaseHistory = {kRuneGood, kRations};
  user->DiamondMemberDate = DateTime(2099, 1, 1);
  user->GoldMemberDate = DateTime(2099, 1, 1);
  const Handle<UIList> list = ShowGoods();
  const auto goods = Goods(list);
  ASSERT_EQ(goods.Count(), 3);
  using H = TooltipBtn::horizon;
  EXPECT_EQ(goods.Select([](const auto& row) { return row->tooltip->x; }), (List<H>{H::right, H::center, H::left}));

  const auto rune = Good(list, kRuneGood);
  EXPECT_NE(rune->title->GetText().find(ClientUtil::GetLocalStr("RUNE_OF_EMBERS")), std::string::npos);
  EXPECT_TRUE(rune->tooltip->IsActive()) << "a rune tells what it does";
  const auto free = Good(list, kFreeGold);
  EXPECT_EQ(free->title->GetText(), "Gold\n([00ff00]2000[-])") << "two memberships take the multiple, in green";
  EXPECT_FALSE(free->tooltip->IsActive());

  // Bought: out of sale and in place at once.
  EXPECT_FALSE(rune->buyBtn->IsInteractable());
  EXPECT_TRUE(rune->soldOut->IsActive());
  EXPECT_EQ(rune->itemWidget->LocalPosition(), Vec3());
  rune->SoldOut();
  EXPECT_NE(rune->tooltip->desc.find(ClientUtil::GetLocalStr("KINGDOMSHOP_TOOLTIP_HAVE")), std::string::npos)
      << "a rune sold tells it is owned";
  EXPECT_TRUE(free->buyBtn->IsInteractable());
  EXPECT_FALSE(free->soldOut->IsActive());

  // A named good shows its own caption and keeps the rest as it was, until it is told it is sold.
  const auto rations = Good(list, kRations);
  EXPECT_EQ(rations->title->GetText(), ClientUtil::GetLocalStr("STORY_GOOD_RATIONS"));
  EXPECT_TRUE(rations->buyBtn->IsInteractable());
  EXPECT_FALSE(rations->soldOut->IsActive());
  rations->SoldOut();
  EXPECT_FALSE(rations->buyBtn->IsInteractable());
  EXPECT_TRUE(rations->soldOut->IsActive());
  user->StoryShopPurchaseHistory = {};
  rations->UpdateUserInfo(user);
  EXPECT_TRUE(rations->soldOut->IsActive());
}

// The goods slide in from where their entry starts, slot after slot, each caption fading in once its good is in place.
TEST_F(StoryShopTest, TheGoodsSlideInSlotAfterSlot) {
  EXPECT_FLOAT_EQ(UIListItemStoryDungeonShopBox::AppearSeconds(0), 0.45f);
  EXPECT_FLOAT_EQ(UIListItemStoryDungeonShopBox::AppearSeconds(5), 0.7f);
  const Handle<UIList> list = ShowGoods();
  const auto first = Good(list, kRuneGood);
  const auto last = Good(list, kFreeGold);
  for (const auto& row : Goods(list)) row->ShowAppearAnim(list->GetNode()->WorldPosition());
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
