#include "features/modes/story/story_shop.h"
#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/story/story_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kBook = 0;  // the first book, whose shop sells three heroes for gold, three purchases in all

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
  EXPECT_NE(question->desc->GetText().find("3"), std::string::npos) << "three purchases are left in the book";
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
  user->StoryShopPurchaseHistory = {0, 0, 0};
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

}  // namespace
