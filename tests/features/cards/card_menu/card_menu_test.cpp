// The card menu: its order of the cards that may stand in a deck slot, the starting member and the way back, what it
// offers for a card that is not the player's, its growth pages and the lessons they offer.

#include "features/cards/card_menu/card_menu.h"
#include "base/json.h"
#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "features/cards/card_menu/card_menu_fixture.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/cards/decks/relative_card_popup.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/enchant_menu.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "platform/render/text/font.h"
#include "platform/render/text/markup.h"
#include "platform/scene/front_end.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"

TEST_F(CardMenuTest, EachOrderSortsByItsKeysAndKeepsThePlayersOrderAmongEquals) {
  // Masters: 0 and 27 are fire knights of tiers 0 and 2; 54 is of tier 4; 0 to 26 are starting cards.
  const auto cards = List<Ref<CardInfo>>{Owned(1, 27, 10), Owned(2, 0, 30), Owned(3, 27, 5), Owned(4, 9, 1)};
  const auto ids = [&](int order) {
    List<Ref<CardInfo>> sorted = cards;
    CardMenu::SortBy(order, sorted);
    return sorted.Select([](const Ref<CardInfo>& card) { return card->ID; });
  };
  // By tier, a starting card before another, then by master: the two copies of 27 keep their order.
  EXPECT_EQ(ids(-1), (List<int>{2, 4, 1, 3}));
  // By level first.
  EXPECT_EQ(ids(0), (List<int>{4, 3, 1, 2}));
  // An order that the chooser does not have leaves the player's order.
  EXPECT_EQ(ids(9), (List<int>{1, 2, 3, 4}));
}

// A screen that opens over the list while a finger drags it: the drag ends there and the list stops.
TEST_F(CardMenuTest, AScreenOpenedOverTheListEndsTheDragOnIt) {
  const List<Ref<CardInfo>> cards{Owned(1, 27, 10), Owned(2, 0, 30), Owned(3, 27, 5)};
  for (const Ref<CardInfo>& card : cards) user->allCards.Add(card);
  const auto menu =
      Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, cards, anchor, std::make_shared<Dict>()); });
  ASSERT_TRUE(menu);
  Settle();
  driver->Grab("CardMenuCard1");
  driver->MoveTo("CardMenuCard0");
  ASSERT_TRUE(menu->cardPopList->scrollView->IsDragging());
  menu->OnMessage(hub.Get(), EPopupMsg::Opened, {});
  EXPECT_FALSE(menu->cardPopList->scrollView->IsDragging());
  driver->LetGo();
}

TEST_F(CardMenuTest, ADeckSlotListsOnlyTheCardsThatFitItAndChangesTheEditedDeckOnly) {
  user->allCards.Add(Owned(900, kDameCinder, 80, 4));
  user->allCards.Add(Owned(901, 9));  // a water knight: not for the fire knight's slot
  const int stored = (*deck)[kFireKnightSlot];
  const auto menu = OpenOnSlot(kFireKnightSlot);
  ASSERT_TRUE(menu);
  EXPECT_EQ(ListedIDs(menu).Count(), 2);
  EXPECT_TRUE(ListedIDs(menu).Contains(900));
  EXPECT_FALSE(ListedIDs(menu).Contains(901));
  Shot("card-menu-slot");

  for (const auto& row : menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
    if (row->GetData()->ID == 900) menu->cardPopList->SetCenter(row);
  }
  Settle();
  ASSERT_EQ(menu->SelectedCard()->ID, 900);
  // The panel names the hero whole, clear of its level and its cost.
  const Handle<CardInfoViewer> info = menu->infoBox;
  EXPECT_THAT(info->heroName->GetText(), testing::HasSubstr(menu->SelectedCard()->GetName()));
  EXPECT_FALSE(info->heroName->IsTruncated());
  const Rect name = info->heroName->BoundsIn(info->GetNode());
  for (const Handle<Label>& beside : {info->level, info->costText}) {
    EXPECT_FALSE(name.Overlaps(beside->BoundsIn(info->GetNode()))) << beside->GetText();
  }
  driver->Tap("startingMember");
  EXPECT_EQ((*deck)[kFireKnightSlot], 900);
  EXPECT_EQ(user->BattleSetting[0]->CardList[kFireKnightSlot], stored) << "the stored deck waits for the editor";
  EXPECT_TRUE(hub->heard.Any([](const std::string& line) { return line.starts_with("CardListUpdated"); }));
  Shot("card-menu-put-in");
  const auto marks = [&] {
    Map<int, std::string> shown;
    for (const auto& row : menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
      shown.Set(row->GetData()->ID, std::string(row->startingMemberMark->IsActive() ? "stored" : "") +
                                        (row->newStartingMemberMark->IsActive() ? "new" : ""));
    }
    return shown;
  };
  // Until the editor keeps the deck, the replaced card is still the stored one and the chosen one is new.
  EXPECT_EQ(marks(), (Map<int, std::string>{{stored, "stored"}, {900, "new"}}));
  // Each mark shows what it means in a picture of its own, not as a bare pill told apart by its colour alone.
  const auto picture = [&](int id, bool fresh) {
    for (const auto& row : menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
      if (row->GetData()->ID != id) continue;
      const Handle<Node> mark = fresh ? row->newStartingMemberMark : row->startingMemberMark;
      for (const Handle<Sprite>& drawn : mark->GetAllInChildren<Sprite>())  // the mark's own shape is one of them
        if (!drawn->SpriteName().empty()) return drawn->SpriteName();
    }
    return std::string();
  };
  EXPECT_FALSE(picture(stored, false).empty());
  EXPECT_FALSE(picture(900, true).empty());
  EXPECT_NE(picture(stored, false), picture(900, true));
  driver->Tap("rollback");
  EXPECT_EQ((*deck)[kFireKnightSlot], stored);
  EXPECT_EQ(marks(), (Map<int, std::string>{{stored, "stored"}, {900, ""}}));
}

// Two heroes that share their pieces never both play: one may take its partner's own place, but not a place beside it.
TEST_F(CardMenuTest, AHeroTakesItsPartnersPlaceButNoPlaceBesideIt) {
  const Ref<CardInfo> cinder = Owned(900, kDameCinder, 80, 4);
  user->allCards.Add(cinder);
  const Ref<MasterCard> cinderCard = cinder->GetMasterCard();
  const int cindersOwn = cinderCard->HeroPieceShareCardID;
  const auto partnerOf = [&](int deckSlot) { return user->GetCardInfo((*deck)[deckSlot])->GetMasterCard(); };
  const int otherSlot = deck->FindIndex([&](int id) {
    const Ref<CardInfo> card = user->GetCardInfo(id);
    return card && card->MasterCardID != partnerOf(kFireKnightSlot)->ID;
  });
  ASSERT_GE(otherSlot, 0);
  for (const int partnerSlot : {kFireKnightSlot, otherSlot}) {
    const Ref<MasterCard> partner = partnerOf(partnerSlot);
    const auto keptPartner = partner->HeroPieceShareCardID;
    cinderCard->HeroPieceShareCardID = partner->ID;
    partner->HeroPieceShareCardID = cinderCard->ID;
    (*deck)[kFireKnightSlot] = user->BattleSetting[0]->CardList[kFireKnightSlot];
    hub->toasts.Clear();
    const auto menu = OpenOnSlot(kFireKnightSlot);
    ASSERT_TRUE(menu);
    for (const auto& row : menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
      if (row->GetData() == cinder) menu->cardPopList->SetCenter(row);
    }
    Settle();
    driver->Tap("startingMember");
    Settle();
    if (partnerSlot == kFireKnightSlot) {
      EXPECT_EQ((*deck)[kFireKnightSlot], cinder->ID);
    } else {
      EXPECT_NE((*deck)[kFireKnightSlot], cinder->ID);
      ASSERT_FALSE(hub->toasts.Empty());
      EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("Toast_ShareCard_CantUse", false, partner->GetName()));
    }
    partner->HeroPieceShareCardID = keptPartner;
    cinderCard->HeroPieceShareCardID = cindersOwn;
    menu->Close();
    Settle();
  }
}

// A new order gathers the cards on the centred one, deals them out in that order and keeps the same card centred;
// the order already chosen moves nothing.
// A level's three gains pop out on the enchant page: launched upwards, each a little askew, and gone after 0.9 s.
TEST_F(CardMenuTest, ALevelsGainsPopUpAskewAndGo) {
  const auto menu = OpenOnSlot(kFireKnightSlot);
  ASSERT_TRUE(menu);
  menu->ShowEnchantMenu();
  Settle();
  const Handle<Node> from = menu->infoBox->statEffectPos;
  for (const char* stat : {"Attack", "Heal", "Health"}) menu->infoBox->StatEffect(5, stat);
  engine->StepFor(0.3f);
  const auto pops = from->GetAllInChildren<StatUpEff>();
  ASSERT_EQ(pops.Count(), 3);
  List<float> across;
  for (const Handle<StatUpEff>& pop : pops) {
    EXPECT_GT(pop->GetNode()->LocalPosition().y, 10) << "it rises";
    across.Add(pop->GetNode()->LocalPosition().x);
  }
  EXPECT_FALSE(across.All([&](float x) { return x == across[0]; })) << "each flies its own way";
  engine->StepFor(0.7f);
  EXPECT_TRUE(from->GetAllInChildren<StatUpEff>().Empty());
}

// Levels fed in one go, on the card menu and on the breakthrough screen: every level's gains pop clear of the panel's
// level, name and experience bar, and of the card and what stands beside it (the row's other cards, the enchant page's
// bar and buttons). The gains themselves start from one point and part as they fly.
TEST_F(CardMenuTest, LevelsGainsPopClearOfThePanelAndTheCard) {
  struct Screen {
    std::string name;
    Handle<Node> root;
    Handle<Node> gains;             // where the pops are made
    List<Handle<Node>> clearOf;     // what they must leave to be seen
    std::function<bool()> playing;  // while the levels are shown
  };
  const auto cardMenu = [&] {
    // A hero in the middle of the row, with cards on either side.
    const List<Ref<CardInfo>> row{Owned(901, 27, 10), user->allCards[0], Owned(902, 0, 30)};
    for (const Ref<CardInfo>& card : row)
      if (!user->allCards.Contains(card)) user->allCards.Add(card);
    const auto menu =
        Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, row, anchor, std::make_shared<Dict>()); });
    const auto rows = menu->cardPopList->GetAllItems<UIListItemCardMenuItem>();
    EXPECT_GE(rows.Count(), 3);
    menu->cardPopList->SetCenter(rows[rows.Count() / 2]);
    Settle();
    const Ref<CardInfo> hero = menu->SelectedCard();
    menu->ShowEnchantMenu();
    Settle();
    const Ref<CardInfo> raised = Util::DeepCopy(hero);
    raised->Level = hero->Level + 6;
    menu->StartRoutine(
        menu->OnUpgradeComplete({{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(raised)))}}, "Enchant"));
    // The row's other cards, and the enchant page's experience bar and buttons.
    List<Handle<Node>> clearOf{menu->infoBox->GetNode()};
    for (const auto& row : menu->cardPopList->GetAllItems<UIListItemCardMenuItem>())
      if (row->IsActiveInScene()) clearOf.Add(row->GetNode());
    for (const char* name : {"expBar", "enchantNow", "autoSelect", "grid"})
      clearOf.Add(menu->GetNode()->FindDeep(name));
    return Screen{"card-menu-enchant-gains", menu->GetNode(), menu->infoBox->statEffectPos, clearOf,
                  [menu] { return menu && menu->enchanting; }};
  };
  const auto breakthrough = [&] {
    const Ref<CardInfo> hero = Owned(963, kDameCinder, 99, 5);
    hero->BTLevel = 6;
    hero->BTAddLevel = 0;
    hero->BTCurrentExp = 0;
    hero->HeroPiece = 40;
    user->allCards.Add(hero);
    const auto screen = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> bt) { bt->Open(user, hero, 0, {}); });
    screen->ShowEnchantMenu();
    Settle();
    const Ref<CardInfo> fed = Util::DeepCopy(hero);
    fed->BTAddLevel = 6;
    screen->StartRoutine(
        screen->OnUpgradeComplete({{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(fed)))}}, "Enchant"));
    const Handle<Node> root = screen->GetNode();
    return Screen{"breakthrough-gains",
                  root,
                  screen->infoBox->statEffectPos,
                  {screen->infoBox->GetNode(), root->FindDeep("cardViewer"), root->FindDeep("heroPieceTitle"),
                   root->FindDeep("breakthrough"), root->FindDeep("levelUp"), root->FindDeep("title")},
                  [screen] { return screen && screen->IsEnchanting(); }};
  };
  for (const std::function<Screen()>& open :
       {std::function<Screen()>(cardMenu), std::function<Screen()>(breakthrough)}) {
    const Screen screen = open();
    List<Rect> avoided;
    for (const Handle<Node>& node : screen.clearOf) {
      ASSERT_TRUE(node) << screen.name;
      Rect at = node->Get<Widget>()->BoundsIn(screen.root);
      // A title's words, where it is printed from the left of a wide line.
      if (const Handle<Label> words = node->Get<Label>(); words && node->Name() == "title")
        at.width = words->PrintedSize().x;
      avoided.Add(at);
    }
    int popsSeen = 0;
    bool shot = false;
    for (int frame = 0; frame < 60 * 12 && screen.playing(); ++frame) {
      engine->StepFrames(1);
      List<Rect> shown;
      for (const Handle<StatUpEff>& pop : screen.gains->GetAllInChildren<StatUpEff>()) {
        if (!pop->IsActive()) continue;
        // The ink, not the line's room above and below the figures.
        const Rect at = pop->icon->BoundsIn(screen.root).Union(pop->txt->BoundsIn(screen.root)).Grown(0, -3);
        for (int i = 0; i < avoided.Count(); ++i)
          EXPECT_FALSE(at.Overlaps(avoided[i]))
              << screen.name << ": a gain over " << screen.clearOf[i]->Name() << ", frame " << frame;
        shown.Add(at);
      }
      popsSeen = std::max(popsSeen, shown.Count());
      if (!shot && (shown.Count() >= 6 || HasFailure())) {
        Shot(screen.name);
        shot = true;
      }
      if (HasFailure()) break;
    }
    EXPECT_GE(popsSeen, 2) << screen.name << ": the gains were shown";
    if (HasFailure()) break;
  }
}

// A card of the same family shares in each stat: after an enchant the panel still counts that share, whatever counted
// the deck meanwhile, on the whole list and on the list of a deck's place.
TEST_F(CardMenuTest, AnEnchantedCardKeepsItsFamilysShareOnThePanel) {
  for (const bool fromSlot : {false, true}) {
    const List<Ref<CardInfo>> cards{Owned(700, 27, 10), Owned(701, 27, 5)};
    for (const Ref<CardInfo>& card : cards) user->allCards.Add(card);
    if (fromSlot) (*deck)[kFireKnightSlot] = 700;
    for (const Ref<CardInfo>& card : cards) card->CalcTeamBonus(user);  // as the hub's deck view leaves them
    const auto menu = fromSlot ? OpenOnSlot(kFireKnightSlot) : Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) {
      m->Open(user, cards, anchor, std::make_shared<Dict>());
    });
    ASSERT_TRUE(menu);
    Settle();
    const Ref<CardInfo> shown = menu->SelectedCard();
    ASSERT_TRUE(shown);
    const auto added = [&] {
      List<std::string> texts;
      for (const auto& row : menu->infoBox->cardDetailStat) texts.Add(row->addStat->GetText());
      return texts;
    };
    const List<std::string> before = added();
    ASSERT_TRUE(before.Any([](const std::string& text) { return text != "0"; })) << fromSlot;
    menu->ShowEnchantMenu();
    Settle();
    const Ref<CardInfo> raised = Util::DeepCopy(shown);
    raised->Level = shown->Level + 3;
    const RoutineHandle run = menu->StartRoutine(
        menu->OnUpgradeComplete({{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(raised)))}}, "Enchant"));
    // The hub counts the deck's stats afresh for the updated card, which clears every card's share meanwhile.
    user->ClearCachedCardInfo();
    engine->StepFor(20);
    ASSERT_FALSE(run.IsRunning());
    EXPECT_EQ(added(), before) << fromSlot;
    // The fresh player data the enchant asks for is counted once more behind the result's box; its OK goes back to
    // the details, which read the share as the card's face does.
    user->ClearCachedCardInfo();
    menu->CloseUpgradeResult();
    menu->ShowCardDetail();
    Settle();
    EXPECT_EQ(added(), before) << fromSlot << ", back on the details";
    if (!fromSlot) Shot("card-menu-details-after-enchant");
    menu->Close();
    Settle();
    user->allCards.RemoveAll([](const Ref<CardInfo>& card) { return card->ID >= 700; });
  }
}

// Once an enchant has played, the page under the result's box reads what the enchanted card can still take, on the
// hero's enchant page and on the breakthrough's; before, it kept the figure it had counted for the card before.
TEST_F(CardMenuTest, AfterAnEnchantThePageReadsWhatTheEnchantedCardCanStillTake) {
  const Ref<CardInfo> hero = Owned(940, 27, 1);
  user->allCards.Add(hero);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  menu->ShowEnchantMenu();
  Settle();
  const Ref<CardInfo> raised = Util::DeepCopy(hero);
  raised->Level = 7;
  const int left = raised->GetAccExp(raised->maxLevel()) - raised->exp() - 1;
  ASSERT_NE(menu->enchantMenu->expText->GetText(), Format("0 / {0}", left)) << "the page counts the card before";
  RoutineHandle run = menu->StartRoutine(
      menu->OnUpgradeComplete({{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(raised)))}}, "Enchant"));
  engine->StepFor(20);
  ASSERT_FALSE(run.IsRunning());
  EXPECT_EQ(menu->enchantMenu->expText->GetText(), Format("0 / {0}", left));
  Shot("card-menu-enchanted");
  menu->Close();
  Settle();

  const Ref<CardInfo> broken = Owned(941, kDameCinder, 99, 5);
  broken->BTLevel = 6;
  user->allCards.Add(broken);
  const auto bt = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> s) { s->Open(user, broken, 0, {}); });
  bt->ShowEnchantMenu();
  Settle();
  const Ref<CardInfo> fed = Util::DeepCopy(broken);
  fed->BTAddLevel = 3;
  const int btLeft = fed->GetAccBTExp(fed->BTLevel) - fed->btExp() - 1;
  ASSERT_NE(bt->btLevelUpMenu->expText->GetText(), Format("0 / {0}", btLeft));
  run = bt->StartRoutine(
      bt->OnUpgradeComplete({{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(fed)))}}, "Enchant"));
  engine->StepFor(20);
  ASSERT_FALSE(run.IsRunning());
  EXPECT_EQ(bt->btLevelUpMenu->expText->GetText(), Format("0 / {0}", btLeft));
}

// The breakthrough screen's rows count the card with its family's share; after the server's answer to a breakthrough
// they keep those totals, as the card's face reads them, also once the hub has counted the deck afresh.
TEST_F(CardMenuTest, TheBreakthroughsRowsKeepTheFamilysShareAfterTheServersAnswer) {
  const List<Ref<CardInfo>> family{Owned(700, kDameCinder, 10), Owned(701, kDameCinder, 5)};
  for (const Ref<CardInfo>& card : family) user->allCards.Add(card);
  for (const Ref<CardInfo>& card : family) card->CalcTeamBonus(user);  // as the hub's deck view leaves them
  const Ref<CardInfo> hero = family[0];
  hero->HeroPiece = 100;
  const auto bt = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> s) { s->Open(user, hero, 0, {}); });
  Settle();
  const auto rows = [&] {
    List<std::string> texts;
    for (const auto& row : bt->infoBox->cardDetailStat) texts.Add(row->baseStat->GetText());
    return texts;
  };
  const List<std::string> before = rows();
  ASSERT_NE(hero->cardStat->teamBonus, (List<int>{0, 0, 0})) << "a card with a share to keep";
  offline->calls.Clear();
  bt->BreakThrow();
  ASSERT_EQ(offline->calls.Count(), 1);
  ASSERT_EQ(offline->calls[0].function, "BreakThrough");
  const Ref<CardInfo> broken = Util::DeepCopy(hero);
  broken->BTLevel = 1;
  offline->calls[0].finish({.reply = {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(broken)))}}});
  Settle();
  ASSERT_EQ(bt->infoBox->ci->BTLevel, 1) << "the panel shows the answer";
  EXPECT_EQ(rows(), before) << "the breakthrough adds no bonus level, so no stat";
  // The hub counts the deck's stats afresh for the updated card, which clears every card's share, and tells the
  // screen its cards changed.
  user->ClearCachedCardInfo();
  bt->OnMessage(nullptr, EPopupMsg::CardListUpdated, {});
  Settle();
  EXPECT_EQ(rows(), before);
  Shot("breakthrough-after-answer");
  // The hub's count of the deck after the answer clears the shares of every hero outside the deck and tells the screen
  // nothing; the panel closed by the back key goes back to the details, which read the hero as before.
  bt->ShowBreakThrowUpgrade();
  Settle();
  user->ClearCachedCardInfo();
  bt->ReqClose();
  Settle();
  ASSERT_FALSE(bt->breakThrowUpgrading);
  EXPECT_EQ(rows(), before) << "back on the details";
  Shot("breakthrough-details-after-panel");
}

// An evolve draws the hero's face anew for the card the server sent, while its presentation plays: that face reads the
// family's share (and on a deck's place what the deck gives) from its first frame, as the face before it and the
// details after it do, and never the bare stats.
TEST_F(CardMenuTest, AnEvolvedHerosFaceKeepsItsFamilysShareThroughThePresentation) {
  for (const bool fromSlot : {false, true}) {
    const List<Ref<CardInfo>> family{Owned(700, kDameCinder, 10), Owned(701, kDameCinder, 5)};
    for (const Ref<CardInfo>& card : family) user->allCards.Add(card);
    if (fromSlot) (*deck)[kFireKnightSlot] = 700;
    const auto menu =
        fromSlot ? OpenOnSlot(kFireKnightSlot)
                 : Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, family[0], anchor, 0); });
    ASSERT_TRUE(menu);
    Settle();
    ASSERT_EQ(menu->SelectedCard()->ID, 700) << fromSlot;
    const auto face = [&] {
      const auto& marks = menu->GetSelectedCardViewer()->marks;
      return marks->attack->GetText() + " " + marks->recover->GetText();
    };
    ASSERT_NE(menu->SelectedCard()->cardStat->teamBonus, (List<int>{0, 0, 0})) << "a hero with a share to keep";
    const Ref<CardInfo> grown = Util::DeepCopy(menu->SelectedCard());
    grown->Grade += 1;
    grown->ResetStat();  // the server's record counts no family share
    const RoutineHandle run = menu->StartRoutine(
        menu->OnUpgradeComplete({{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(grown)))}}, "Evolve"));
    // The player takes the result's OK as soon as it shows, and looks at the face while the presentation ends.
    const auto panel = [&] {
      List<std::string> totals;
      for (const auto& row : menu->infoBox->cardDetailStat) {
        totals.Add(ToText(std::stoi(row->baseStat->GetText()) + std::stoi(row->addStat->GetText())));
      }
      return totals[0] + " " + totals[1];
    };
    List<std::string> seen{face()};
    List<std::string> apart;  // the frames whose details read another hero than the face
    for (int frame = 0; frame < 1200 && run.IsRunning(); ++frame) {
      engine->StepFrames(1);
      if (menu->upgradeResult->GetNode()->IsActive()) menu->CloseUpgradeResult();
      if (face() != seen.Last()) {
        seen.Add(face());
        if (!fromSlot) Shot(Format("card-menu-evolving-{0}", seen.Count()));
      }
      if (!menu->upgradeResult->GetNode()->IsActive() && panel() != face()) apart.Add(panel() + " under " + face());
    }
    ASSERT_FALSE(run.IsRunning());
    Settle();
    const Ref<CardInfo> evolved = menu->SelectedCard();
    ASSERT_EQ(evolved->Grade, grown->Grade);
    EXPECT_EQ(seen.Last(), ToText(evolved->attack()) + " " + ToText(evolved->recover())) << fromSlot;
    EXPECT_LE(seen.Count(), 2) << fromSlot << ": " << Text::Join(seen, " -> ")
                               << ", one figure before the evolve, one after";
    EXPECT_TRUE(apart.Empty()) << fromSlot << ": the details read " << apart.First() << " in " << apart.Count()
                               << " frames";
    menu->Close();
    Settle();
    user->allCards.RemoveAll([](const Ref<CardInfo>& card) { return card->ID >= 700; });
  }
}

// On a deck's place a card also stands with what the deck's runes, its other heroes and the collections give it before
// a battle: after an enchant the panel reads the card as the place's list counts it anew, that share with it.
TEST_F(CardMenuTest, AnEnchantedCardOnADeckPlaceKeepsWhatTheDeckGivesIt) {
  user->allCards.Add(Owned(700, 27, 10));
  user->allRunes.Add(Util::RecordFrom<RuneInfo>(
      Dict{{"objectId", "embers"}, {"MasterID", 0}, {"Count", 1}, {"createdAt", user->createdAt}}));
  user->BattleSetting[0]->RuneSetting = {"embers", "None", "None"};  // fire heroes strike harder
  (*deck)[kFireKnightSlot] = 700;
  const auto panel = [](const Handle<CardMenu>& menu) {
    List<std::string> texts;
    for (const auto& row : menu->infoBox->cardDetailStat)
      texts.Add(row->baseStat->GetText() + " " + row->addStat->GetText());
    return texts;
  };
  Handle<CardMenu> menu = OpenOnSlot(kFireKnightSlot);
  ASSERT_TRUE(menu);
  Settle();
  const Ref<CardInfo> shown = menu->SelectedCard();
  ASSERT_TRUE(shown && shown->ID == 700);
  ASSERT_GT(shown->cardStat->skillStat[0], 0) << "the rune's share";
  menu->ShowEnchantMenu();
  Settle();
  const Ref<CardInfo> raised = Util::DeepCopy(shown);
  raised->Level = shown->Level + 3;
  const RoutineHandle run = menu->StartRoutine(
      menu->OnUpgradeComplete({{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(raised)))}}, "Enchant"));
  user->ClearCachedCardInfo();  // as the hub's count of the deck's stats leaves every card
  engine->StepFor(20);
  ASSERT_FALSE(run.IsRunning());
  const List<std::string> enchanted = panel(menu);
  menu->Close();
  Settle();
  menu = OpenOnSlot(kFireKnightSlot);
  Settle();
  ASSERT_EQ(menu->SelectedCard()->ID, 700);
  ASSERT_EQ(menu->SelectedCard()->Level, raised->Level);
  EXPECT_EQ(enchanted, panel(menu));
}

// A hero's growth changes the family's share it gives the other heroes of its place: after the deck's hero is
// enchanted, every face of the place reads as the place opened anew, and a neighbour centred then reads on the panel
// what its face reads, though the top bar's count of the deck with it has rewritten the cards' records meanwhile.
TEST_F(CardMenuTest, AfterAGrowthEveryFaceOfThePlaceAndThePanelOverItReadTheSameCard) {
  user->allCards.Add(Owned(700, kDameCinder, 10));  // of the deck hero's family
  PreviewDecksOnTheTopBar();
  const auto faces = [](const Handle<CardMenu>& menu) {
    Map<int, std::string> shown;
    for (const auto& row : menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
      shown.Set(row->GetData()->ID,
                row->cardViewer->marks->attack->GetText() + " " + row->cardViewer->marks->recover->GetText());
    }
    return shown;
  };
  const auto panelTotals = [](const Handle<CardMenu>& menu) {
    List<int> totals;
    for (const auto& row : menu->infoBox->cardDetailStat)
      totals.Add(std::stoi(row->baseStat->GetText()) + std::stoi(row->addStat->GetText()));
    return Format("{0} {1}", totals[0], totals[1]);
  };
  Handle<CardMenu> menu = OpenOnSlot(kFireKnightSlot);
  ASSERT_TRUE(menu);
  Settle();
  const Ref<CardInfo> hero = menu->SelectedCard();
  ASSERT_NE(hero->ID, 700);
  const std::string before = faces(menu)[700];
  menu->ShowEnchantMenu();
  Settle();
  const Ref<CardInfo> raised = Util::DeepCopy(hero);
  raised->Level = hero->Level + 30;
  const RoutineHandle run = menu->StartRoutine(
      menu->OnUpgradeComplete({{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(raised)))}}, "Enchant"));
  engine->StepFor(20);
  ASSERT_FALSE(run.IsRunning());
  menu->CloseUpgradeResult();
  menu->ShowCardDetail();
  Settle();
  const Map<int, std::string> enchanted = faces(menu);
  EXPECT_NE(enchanted[700], before) << "the enchanted hero's share in its family";

  menu->SetCenter(menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()
                      .Find([](const auto& row) { return row->GetData()->ID == 700; })
                      ->cardViewer);
  Settle();
  ASSERT_EQ(menu->SelectedCard()->ID, 700);
  EXPECT_EQ(panelTotals(menu), faces(menu)[700]);
  Shot("card-menu-neighbour-after-growth");
  menu->Close();
  Settle();
  menu = OpenOnSlot(kFireKnightSlot);
  Settle();
  EXPECT_EQ(faces(menu), enchanted);
}

// A deck's myth heroes: the one centred is counted on the top bar as the deck's, with what the deck's runes give it,
// and its face reads what its panel reads.
TEST_F(CardMenuTest, AMythHeroCentredOnADeckReadsOnItsFaceWhatItsPanelReads) {
  constexpr int kFireMyth = 54, kWaterMyth = 55;
  user->allCards.Add(Owned(800, kFireMyth, 10));
  user->allCards.Add(Owned(801, kWaterMyth, 10));
  user->allRunes.Add(Util::RecordFrom<RuneInfo>(
      Dict{{"objectId", "embers"}, {"MasterID", 0}, {"Count", 1}, {"createdAt", user->createdAt}}));
  user->BattleSetting[0]->RuneSetting = {"embers", "None", "None"};  // fire heroes strike harder
  user->BattleSetting[0]->MythCard = 801;
  user->BattleSetting[0]->CalcTotalUserStat(user);  // as the home has counted its deck
  PreviewDecksOnTheTopBar();
  const auto menu = Open<MythCardMenu>("MythCardMenu", [&](Handle<MythCardMenu> m) { m->Open(user, 0, 801, anchor); });
  ASSERT_TRUE(menu);
  Settle();
  const auto rows = menu->cardPopList->GetAllItems<UIListItemMythCard>();
  const auto fire = rows.Find([](const auto& row) { return row->GetData()->ID == 800; });
  ASSERT_TRUE(fire);
  const std::string alone = fire->cardViewer->marks->attack->GetText();
  menu->cardPopList->SetCenter(fire);
  Settle();
  ASSERT_EQ(menu->SelectedCard()->ID, 800);
  ASSERT_GT(menu->SelectedCard()->cardStat->skillStat[0], 0) << "the rune's share in the deck";
  const Handle<CardInfoViewer> panel = menu->infoBox;
  const int attack = std::stoi(panel->cardDetailStat[0]->baseStat->GetText()) +
                     std::stoi(panel->cardDetailStat[0]->addStat->GetText());
  EXPECT_EQ(ToText(attack), fire->cardViewer->marks->attack->GetText());
  Shot("myth-menu-deck-centred");

  menu->cardPopList->SetCenter(rows.Find([](const auto& row) { return row->GetData()->ID == 801; }));
  Settle();
  ASSERT_EQ(menu->SelectedCard()->ID, 801);
  EXPECT_EQ(fire->cardViewer->marks->attack->GetText(), alone) << "out of the deck again, as the list opened";
  Shot("myth-menu-deck-left");
}

TEST_F(CardMenuTest, ANewOrderDealsTheCardsAgainAroundTheSameCentredCard) {
  user->allCards.Add(Owned(900, kDameCinder, 80, 4));
  user->allCards.Add(Owned(901, kDameCinder, 2));
  user->GetCardInfo((*deck)[kFireKnightSlot])->Level = 90;  // first by tier, last by level
  Preferences::SetInt(CardMenu::kSortPreference, static_cast<int>(CardMenu::CardSortEnum::Tier));
  const auto menu = OpenOnSlot(kFireKnightSlot);
  ASSERT_TRUE(menu);
  menu->SetCenter(menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()
                      .Find([](const auto& row) { return row->GetData()->ID == 901; })
                      ->cardViewer);
  Settle();
  ASSERT_EQ(menu->SelectedCard()->ID, 901);
  const auto moved = [&] {
    return menu->cardPopList->GetAllItems<UIListItemCardMenuItem>().Count(
        [](const auto& row) { return row->cardViewer->GetNode()->LocalPosition() != Vec3{}; });
  };

  menu->SetSortIndex(static_cast<int>(CardMenu::CardSortEnum::Tier));
  engine->StepFor(0.1f);
  EXPECT_EQ(moved(), 0) << "the same order again starts nothing";

  menu->SetSortIndex(static_cast<int>(CardMenu::CardSortEnum::Level));
  engine->StepFor(0.1f);
  EXPECT_GT(moved(), 0) << "gathering";
  Settle();
  EXPECT_EQ(moved(), 0);
  List<Ref<CardInfo>> expected = user->GetCardsByIndex(kFireKnightSlot, *deck);
  CardMenu::SortBy(static_cast<int>(CardMenu::CardSortEnum::Level), expected);
  EXPECT_EQ(ListedIDs(menu), expected.Select([](const Ref<CardInfo>& card) { return card->ID; }));
  EXPECT_EQ(menu->SelectedCard()->ID, 901);
  EXPECT_TRUE(menu->cardPopList->GetAllItems<UIListItemCardMenuItem>().All(
      [](const auto& row) { return row->cardViewer->GetNode()->IsActive(); }));
  // The rows took their new cards by place: the list still closes onto the slot's own card, now in another row.
  ASSERT_NE(ListedIDs(menu).IndexOf((*deck)[kFireKnightSlot]), 0);
  EXPECT_EQ(menu->usingItem->GetData()->ID, (*deck)[kFireKnightSlot]);
}

TEST_F(CardMenuTest, ACardThatIsNotThePlayersOffersNoGrowth) {
  const Ref<CardInfo> other = CardInfo::CreateMockCardInfo(CardInfo::NOT_OWNED_ID, kDameCinder, 40, 2);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, other, anchor, 0); });
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->repCardBtn->IsActiveInScene());
  EXPECT_FALSE(menu->BTBtnRoot->IsActiveInScene());
  EXPECT_FALSE(driver->IsVisible("rollback"));
  EXPECT_FALSE(menu->enchantBtn->IsInteractable());
  EXPECT_FALSE(menu->evolveBtnGray->IsInteractable());
  EXPECT_FALSE(menu->sortBox->GetNode()->IsActiveInScene());
  Shot("card-menu-other");
}

// A hero at its top level on the way to transcendence is offered the page by the button with the price; the other
// opener stays away.
TEST_F(CardMenuTest, AHeroReadyToTranscendIsOfferedThePageByThePricedButton) {
  const int topGrade = FindByID(MasterTable::Instance().MasterCard, kDameCinder)->LvLimit.Count();
  const Ref<CardInfo> hero = Owned(970, kDameCinder, 1, topGrade);
  hero->Level = hero->maxLevel();
  hero->CurrentExp = hero->GetReqExp(hero->Level);  // full
  hero->TrGrade = 0;
  user->allCards.Add(hero);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->trContinueBtn->IsActiveInScene());
  EXPECT_FALSE(menu->trReadyBtn->IsActive());
  EXPECT_TRUE(menu->evolveBtnGray->IsInteractable());
}

TEST_F(CardMenuTest, TheEnchantPageOffersWhatIsHeldAndCutsAChoicePastTheLimit) {
  user->Inventory.Clear();
  user->Gold = 123456789;
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  driver->Tap("enchant");
  Settle();
  const Handle<EnchantMenu> page = menu->enchantMenu;
  EXPECT_TRUE(page->buyBtn->IsActiveInScene()) << "none held";
  EXPECT_FALSE(page->autoSelectBtn->IsActiveInScene());
  EXPECT_FALSE(page->enchantBtn->IsInteractable());

  for (const auto& kind : MasterTable::Const()->CardExpItems) {
    const auto item = New<InventoryItem>();
    item->ItemType = kind->Type;
    item->Amount = 9999;
    user->Inventory.Add(item);
  }
  page->UpdateUserInfo();
  page->ExpItemChanged();
  driver->Tap("autoSelect");
  Settle();
  EXPECT_GE(page->GetTotalExp(), page->maxExp);
  EXPECT_LT(page->GetTotalExp() - page->maxExp, page->createdItems.Last()->info->Exp) << "only whole surplus units";
  EXPECT_FALSE(page->createdItems[0]->button->IsInteractable()) << "nothing more can be added at the limit";
  Shot("card-menu-enchant");
}

// A myth hero is not the card menu's to show: the menu closes at once, with its one report.
TEST_F(CardMenuTest, AMythHeroClosesTheMenuWithItsReport) {
  const Ref<MasterCard> myth =
      MasterTable::Instance().MasterCard.Find([](const Ref<MasterCard>& row) { return row->Tier >= MYTH_TIER; });
  ASSERT_TRUE(myth);
  const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(-1, myth->ID, -1, -1, true, false, 0, -1, true);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  engine->StepFor(3);
  EXPECT_FALSE(menu && menu->GetNode()->IsActiveInScene());
  const List<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_EQ(errors[0], "신화 카드는 MythCardMenu로 열어야 함");
}

// The station of experience items opens over the screen of the page whose buy button asked for it, which hears its
// messages and its closing, on the card menu and on the breakthrough screen alike.
TEST_F(CardMenuTest, AFeedPagesBuyButtonOpensTheItemStationOverItsOwnScreen) {
  user->Inventory.Clear();
  const Ref<CardInfo> hero = Owned(961, kDameCinder, 99, 5);
  user->allCards.Add(hero);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  driver->Tap("enchant");
  Settle();
  driver->Tap("buyItems");
  Settle();
  const auto overMenu = Top();
  ASSERT_TRUE(overMenu);
  EXPECT_EQ(overMenu->GetName(), "ChargingStationPopup");
  EXPECT_TRUE(overMenu->father.As<CardMenu>() == menu.Get());
  overMenu->Close();
  menu->Close();
  Settle();

  hero->BTLevel = 1;
  const auto screen = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> bt) { bt->Open(user, hero, 0, {}); });
  ASSERT_TRUE(screen);
  driver->Tap("levelUp");
  Settle();
  driver->Tap("buyItems");
  Settle();
  const auto overScreen = Top();
  ASSERT_TRUE(overScreen);
  EXPECT_EQ(overScreen->GetName(), "ChargingStationPopup");
  EXPECT_TRUE(overScreen->father.As<CardBTMenu>() == screen.Get());
  // The breakthrough screen's station stands on the top layer, ten above the screen's highest order and depth.
  const auto station = overScreen.As<ScenePopupController>();
  ASSERT_FALSE(station->GetPanels().Empty());
  for (const auto& panel : station->GetPanels()) EXPECT_EQ(panel->sortingLayer, "Top");
  EXPECT_GE(station->minSortOrder, screen->maxSortOrder + 10);
  EXPECT_GE(station->minDepth, screen->maxDepth + 10);
}

// A hero's family seen from a deck slot tells which of them the deck holds; seen from a plain card, only which of them
// the player owns, with nothing to put in.
TEST_F(CardMenuTest, AFamilySpeaksOfTheDeckOnlyFromADeckSlot) {
  const Ref<CardInfo> hero = user->allCards[0];
  const int slot = deck->IndexOf(hero->ID);
  ASSERT_GE(slot, 0);
  const auto family = [&](const Handle<CardMenu>& menu) {
    driver->Tap("related");
    Settle();
    const auto popup = Top<RelativeCardPopup>();
    EXPECT_TRUE(popup && popup->father.As<CardMenu>() == menu.Get());
    return popup ? popup->created.Where([](const auto& element) { return element->IsActive(); })
                 : List<Handle<RelativeCardElt>>{};
  };

  const auto plain = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(plain);
  const auto seen = family(plain);
  Shot("family-from-a-card");
  ASSERT_FALSE(seen.Empty());
  for (const auto& element : seen) {
    EXPECT_FALSE(element->use->IsActive()) << element->card->MasterCardID;
    if (element->card == hero) EXPECT_EQ(element->status->GetText(), ClientUtil::GetLocalStr("LABEL_HAVE"));
  }
  Top()->Close();
  plain->Close();
  Settle();

  const auto slotMenu = OpenOnSlot(slot);
  ASSERT_TRUE(slotMenu);
  const auto offered = family(slotMenu);
  const auto inDeck = offered.Find([&](const auto& element) { return element->card == hero; });
  ASSERT_TRUE(inDeck);
  EXPECT_EQ(inDeck->status->GetText(), ClientUtil::GetLocalStr("MASTERY_PAGE_USING"));
}

// The wheel's pages of a set height keep their top and reach down to the wheel's bottom edge on a taller screen, and
// go back to their size on the usual one; the skills' page, which follows the wheel, stays as it is.
TEST_F(CardMenuTest, ThePagesOfTheWheelReachItsBottomOnATallerScreen) {
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  driver->Tap("enchant");
  Settle();
  const Handle<CardManageBoxSpinner> wheel = menu->cardManageBox;
  const Widget* box = Widget::On(*wheel->GetNode());
  const Widget* page = Widget::On(*wheel->boxList[static_cast<int>(CardManageBoxSpinner::PageType::Enchant)]);
  ASSERT_TRUE(box && page);
  const auto edges = [&] { return page->BoundsIn(wheel->GetNode()); };
  const Rect usual = edges();
  EXPECT_NEAR(usual.Bottom(), box->LocalRect().Bottom(), 1) << "made for the usual screen";
  const float usualHeight = box->Height();

  for (const auto& [width, height] : {std::pair{540, 1260}, std::pair{768, 1024}, std::pair{540, 960}}) {
    SCOPED_TRACE(Format("{0}x{1}", width, height));
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const Rect fitted = edges();
    EXPECT_NEAR(fitted.Bottom(), box->LocalRect().Bottom(), 1) << "no band beneath the page";
    // Its top follows the wheel's middle, as it was laid out.
    EXPECT_NEAR(fitted.Top() - box->LocalRect().Center().y, usual.Top() - (usual.Bottom() + usualHeight / 2), 1);
    EXPECT_GE(fitted.height, usual.height - 0.5f) << "never shorter than it was made";
  }
  EXPECT_NEAR(edges().height, usual.height, 0.5f) << "back to its size on the usual screen";
}

// The wheel turns the shorter way round: from the card's page to the evolve page it goes one face back, not three
// forward, and at rest only the evolve face is shown.
TEST_F(CardMenuTest, TheWheelTurnsTheShorterWayToAPage) {
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  const Handle<CardManageBoxSpinner> wheel = menu->cardManageBox;
  ASSERT_EQ(wheel->GetCurPage(), CardManageBoxSpinner::PageType::CardDetail);
  wheel->MovePage(CardManageBoxSpinner::PageType::Evolve);
  float widest = 0;
  for (int frame = 0; frame < 600 && wheel->IsTurning(); ++frame) {
    engine->StepFrames(1);
    widest = std::max(widest, Quat::Angle(wheel->targetTransform->LocalRotation(), Quat{}));
  }
  EXPECT_FALSE(wheel->IsTurning());
  EXPECT_LT(widest, 90.5f) << "one face, not three";
  EXPECT_LT(Quat::Angle(wheel->targetTransform->LocalRotation(), Quat::FromEuler({-270, 0, 0})), 0.01f);
  for (int face = 0; face < wheel->boxList.Count(); ++face) {
    EXPECT_EQ(wheel->boxList[face]->IsActive(), face == static_cast<int>(CardManageBoxSpinner::PageType::Evolve))
        << face;
  }
}

TEST_F(CardMenuTest, ACardIsFullOnlyOnePointShortOfWhatItsBreakthroughAllows) {
  const Ref<CardInfo> card = Owned(950, kDameCinder);
  card->BTLevel = 2;
  card->BTAddLevel = 2;
  const int req = card->GetReqBTExp(2);
  for (const auto& [addLevel, exp, full] :
       {std::tuple{2, req - 1, true}, {2, req - 2, false}, {1, req - 1, false}, {2, 0, false}}) {
    card->BTAddLevel = addLevel;
    card->BTCurrentExp = exp;
    EXPECT_EQ(CardBTMenu::IsFull(*card), full) << addLevel << " " << exp;
  }
}

TEST_F(CardMenuTest, TheBreakthroughScreenOffersWhatTheCardCanBuyAndRefusesTheRestWithItsReason) {
  const Ref<CardInfo> hero = Owned(960, kDameCinder, 99, 5);
  hero->HeroPiece = 40;
  hero->BTDecCost = 0;
  user->allCards.Add(hero);
  const auto screen = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> bt) { bt->Open(user, hero, 0, {}); });
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->btBtn->IsActiveInScene());
  EXPECT_TRUE(screen->newNoti->IsActiveInScene()) << "40 pieces pay the first breakthrough";
  EXPECT_TRUE(screen->enchantOffBtn->IsActiveInScene()) << "nothing to feed before a breakthrough";
  EXPECT_FALSE(screen->costUpgradeBox->BtnUpgrade->IsActiveInScene());
  Shot("breakthrough-screen");

  driver->Tap("levelUpOff");
  Settle();
  EXPECT_TRUE(hub->toasts.Any([](const std::string& text) { return text.find("Break through first") == 0; }));
  EXPECT_FALSE(driver->IsVisible("upgradeCost")) << "the cost upgrade is not offered before its bonus level";
  driver->Tap("breakthrough");
  Settle();
  EXPECT_TRUE(screen->btUpgradeMenu->upgradeBtn->IsActiveInScene());
  Shot("breakthrough-panel");

  // Short of pieces, the panel still says what the breakthrough costs.
  hero->HeroPiece = 3;
  screen->btUpgradeMenu->Apply(hero, user);
  EXPECT_FALSE(screen->btUpgradeMenu->upgradeBtn->IsActiveInScene());
  EXPECT_TRUE(screen->btUpgradeMenu->upgradeDisabledBtn->IsActiveInScene());
  EXPECT_EQ(screen->btUpgradeMenu->LBPrice_Disabled->GetText(), ToText(hero->GetReqHeroPiece()));
  Shot("breakthrough-panel-short");

  // At the top the breakthrough button is only greyed: it still says what it is, and its press says why not.
  screen->HideBreakThrowUpgrade();
  hero->BTLevel = hero->GetMasterCard()->MaxBTLevel;
  screen->UpdateUI(hero);
  EXPECT_TRUE(screen->btOffBtn->IsActiveInScene());
  driver->Expect("breakthroughMax", ClientUtil::GetLocalStr("LABEL_BRAKETHROUGH"));
  Shot("breakthrough-at-top");
}

// Closed, the breakthrough screen lets go of the pictures that only it showed: once its scene has gone, not while its
// widgets still hold them.
TEST_F(CardMenuTest, TheBreakthroughScreenLetsGoOfItsOwnPicturesOnceItHasGone) {
  const Ref<CardInfo> hero = Owned(961, kDameCinder, 99, 5);
  user->allCards.Add(hero);
  const auto screen = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> bt) { bt->Open(user, hero, 0, {}); });
  ASSERT_TRUE(screen);
  const Weak<Texture> icon = screen->skill1->icon->GetTexture();
  ASSERT_TRUE(icon.Lock()) << "the first breakthrough skill's icon";
  screen->Close();
  EXPECT_TRUE(icon.Lock()) << "the scene goes at the end of the frame";
  engine->StepFrames(1);
  EXPECT_FALSE(Scenes::Find<CardBTMenu>());
  EXPECT_FALSE(icon.Lock()) << "nothing holds it any more, the picture cache included";
}

// Closed, the card menu lets go of the pictures that only it showed once its cards have flown back and its scene has
// gone.
TEST_F(CardMenuTest, TheCardMenuLetsGoOfItsOwnPicturesOnceItHasGone) {
  const Ref<CardInfo> hero = Owned(961, kDameCinder, 99, 5);
  user->allCards.Add(hero);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  const Handle<SkillBox> box = menu->skillMenu->skillBoxes.Find(
      [](const auto& each) { return each->GetNode()->IsActive() && each->skillIcon && each->skillIcon->GetTexture(); });
  ASSERT_TRUE(box);
  const Weak<Texture> icon = box->skillIcon->GetTexture();
  menu->Close();
  engine->StepFrames(1);
  EXPECT_TRUE(icon.Lock()) << "the cards are still flying back";
  engine->StepFor(3);
  EXPECT_FALSE(Scenes::Find<CardMenu>());
  EXPECT_FALSE(icon.Lock()) << "nothing holds it any more, the picture cache included";
}

// The panel's bar fills additional level by level up to the fed card: each full bar raises the panel's card a level,
// and the run ends on the new card.
TEST_F(CardMenuTest, TheBreakthroughBarCountsEachAdditionalLevelAndEndsOnTheFedCard) {
  const Ref<CardInfo> hero = Owned(962, kDameCinder, 99, 5);
  hero->BTLevel = 3;
  hero->BTAddLevel = 0;
  hero->BTCurrentExp = 0;
  user->allCards.Add(hero);
  const auto screen = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> bt) { bt->Open(user, hero, 0, {}); });
  ASSERT_TRUE(screen);
  const Handle<CardBTInfoViewer> panel = screen->infoBox;
  const Ref<CardInfo> shown = Util::DeepCopy(hero);
  panel->Apply(shown, user, 0);
  const Ref<CardInfo> fed = Util::DeepCopy(hero);
  fed->BTAddLevel = 2;
  fed->BTCurrentExp = fed->GetReqBTExp(2) / 2;
  List<int> levels;
  const RoutineHandle run = panel->StartRoutine(panel->UpdateExpBar(fed, [&] { levels.Add(panel->ci->BTAddLevel); }));
  engine->StepFor(30);
  EXPECT_FALSE(run.IsRunning());
  EXPECT_EQ(levels, (List<int>{1, 2}));
  EXPECT_EQ(panel->ci, fed);
  EXPECT_EQ(panel->LBBTAddLevel->GetText(), "Lv.2 / 3");
  EXPECT_FALSE(panel->thumb->IsActive());
}

TEST_F(CardMenuTest, AStatRowCapsTheTeamsShareAtTheBaseAndMakesRoomForItOnce) {
  const auto row = Show<CardDetailStat>(R"(<Widget component="CardDetailStat" size="152 60">
      <Label id="baseStat"/> <Label id="addStat"/> <Label id="plusStat" pos="-20 0"/> <Label id="teamStat"/>
      <Label id="etcStat" pos="20 0"/> <Widget id="detail"/>
    </Widget>)");
  ASSERT_TRUE(row);
  const auto stat = New<CardStat>();
  for (const auto& [base, team, shown] : {std::tuple{100, 150, "+100"}, {100, 40, "+40"}, {-5, 30, "0"}}) {
    stat->baseStat[0] = base;
    stat->teamBonus[0] = team;
    row->Apply(stat, 0);
    EXPECT_EQ(row->teamStat->GetText(), shown) << base << " " << team;
  }
  row->ShowDetailStat();
  engine->StepFor(0.3f);
  const float opened = row->plusStat->GetNode()->LocalPosition().x;
  row->Apply(stat, 0);
  row->HideDetailStat();
  engine->StepFor(0.3f);
  row->ShowDetailStat();
  engine->StepFor(0.3f);
  EXPECT_EQ(row->plusStat->GetNode()->LocalPosition().x, opened) << "the room for the team's share is made once";
}

// Items that the server does not hold (spent on another device) are refused: the player reads the refusal in words,
// never its bare key, and the card and the choice stay as they were.
TEST_F(CardMenuTest, ARefusedEnchantSaysWhyAndLeavesTheCardAndTheChoice) {
  Connect();
  user->Gold = 100000;
  const auto item = New<InventoryItem>();
  item->ItemType = "CardExp1";
  item->Amount = 5;
  user->Inventory.Add(item);
  const Ref<CardInfo> hero = user->allCards[0];
  const int exp = hero->exp();
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  driver->Tap("enchant");
  Settle();
  driver->Tap("expItem0/add");
  driver->Tap("enchantNow");
  driver->WaitUntil([&] { return !hub->toasts.Empty(); }, "the refusal");
  EXPECT_EQ(hub->toasts.Last(), "You no longer hold enough Sip of Wisdom for that.");
  EXPECT_EQ(user->GetCardInfo(hero->ID)->exp(), exp);
  EXPECT_EQ(menu->enchantMenu->GetTotalExp(), 50) << "the choice stays for another try";
  EXPECT_FALSE(menu->upgradeResult->GetNode()->IsActive());
}

// The representative card changes when the server agrees, and a refusal reaches the player as its text.
TEST_F(CardMenuTest, TheRepresentativeCardIsTheServersAnswer) {
  Connect();
  const Ref<CardInfo> hero =
      user->allCards.Find([&](const Ref<CardInfo>& card) { return card->ID != user->RepresentCardID; });
  ASSERT_TRUE(hero);
  Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  driver->Tap("repCard");
  WaitFor([&] { return hub->heard.Contains(Format("RepCard CardMenu {0}", hero->ID)); });
  EXPECT_EQ(user->RepresentCardID, hero->ID);
  EXPECT_TRUE(hub->toasts.Empty());
}

// After an evolve the player is told which chosen targets the new grade dropped, once each, and the surplus items that
// came back are shown.
TEST_F(CardMenuTest, AnEvolveTellsTheTargetsItDroppedAndShowsTheItemsThatCameBack) {
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  const Ref<CardInfo> grown = Util::DeepCopy(hero);
  grown->Grade += 1;
  const Dict reply{{"UserCardInfo", ParseJson(ToJson(Value(grown)))},
                   {"RemovedTargetTRSkillIDs", List<Value>{3, "3", 1}},
                   {"ReturnCardExpItems", List<Value>{ParseJson(R"({"RewardType":"CardExp1","RewardValue":2})")}}};
  const RoutineHandle shown = menu->StartRoutine(menu->OnUpgradeComplete(reply, "Evolve"));
  engine->StepFor(6);
  EXPECT_TRUE(hub->heard.Contains("Opened RewardPopup"));
  const auto box = Scenes::Find<OkPopupBox>();
  ASSERT_TRUE(box);
  const std::string told = box->label->GetText();
  const auto& options = MasterTable::Instance().MasterTR;
  EXPECT_NE(told.find(options[3]->GetName()), std::string::npos) << told;
  EXPECT_NE(told.find(options[1]->GetName()), std::string::npos) << told;
  EXPECT_EQ(told.find(options[3]->GetName()), told.rfind(options[3]->GetName())) << "once each";
  EXPECT_TRUE(shown.IsRunning()) << "until the box is closed";
  Shot("card-menu-removed-targets");
}

TEST_F(CardMenuTest, AFreePlaceOpensOnTheCardsThatMayFillItAndTheChosenOneFillsIt) {
  const int puddle = (*deck)[9];
  (*deck)[9] = user->BattleSetting[0]->CardList[9] = BattleSetting::kEmptySlot;
  const auto menu = OpenOnSlot(9);
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->SelectedCard());
  EXPECT_EQ(menu->SelectedCard()->ID, puddle);
  driver->Tap("startingMember");
  EXPECT_EQ((*deck)[9], puddle);
  driver->Tap("rollback");
  EXPECT_EQ((*deck)[9], BattleSetting::kEmptySlot) << "back to the stored deck's free place";
}

// A new card among a slot's cards is the one the list opens on, the last in the list's order; while a lesson teaches
// to use the slot's own card, the list opens on that one.
TEST_F(CardMenuTest, ASlotOpensOnItsLastNewCardUnlessALessonUsesTheSlotsOwn) {
  const int stored = (*deck)[kFireKnightSlot];
  user->allCards.Add(Owned(900, kDameCinder, 10));
  user->allCards.Add(Owned(901, kDameCinder, 20));
  user->NotiData = New<NotiData>();
  user->NotiData->NewCards = {Util::DeepCopy(user->GetCardInfo(901)), Util::DeepCopy(user->GetCardInfo(900))};
  const auto opened = [&] {
    const auto menu = OpenOnSlot(kFireKnightSlot);
    const int id = menu && menu->SelectedCard() ? menu->SelectedCard()->ID : -1;
    if (menu) menu->Close();
    Settle();
    return id;
  };
  EXPECT_EQ(opened(), 901) << "two copies of one hero keep the player's order: 901 is the later";
  services.tutorialShowing = true;
  services.tutorialStep = "_UseCard";
  EXPECT_EQ(opened(), stored);
  services.tutorialStep = "SetLegendCardRep";
  EXPECT_EQ(opened(), 901) << "another lesson leaves the new card first";
}

// The result box's third column: a rise or a fall in brackets, nothing for an unchanged line.
TEST(CardUpgradeResult, ADifferenceIsBracketedWithItsSignAndAnEqualLineIsEmpty) {
  for (const auto& [before, after, shown] :
       {std::tuple{2, 3, "(+1)"}, {120, 150, "(+30)"}, {150, 145, "(-5)"}, {0, 0, ""}, {7, 7, ""}}) {
    EXPECT_EQ(CardUpgradeResult::DiffValueText(before, after), shown) << before << " " << after;
  }
}

// The evolve lesson is offered to an early player looking at a hero that never evolved, once a run and never again
// after it was finished; opening the menu and coming back to the card's details both offer it.
TEST_F(CardMenuTest, TheEvolveLessonIsOfferedOnceARunToAnEarlyPlayersUnevolvedHero) {
  struct Case {
    int level;
    int grade;
    bool done;
    bool offered;
  };
  for (const Case& c : {Case{1, 0, false, true},
                        {20, 0, false, true},
                        {21, 0, false, false},
                        {1, 1, false, false},
                        {1, 0, true, false}}) {
    services.offeredTutorials.Clear();
    services.events.Clear();
    c.done ? Preferences::SetInt("TutorialDone_EvolveCard", 0) : Preferences::DeleteKey("TutorialDone_EvolveCard");
    user->Level = c.level;
    const int top = MasterTable::Instance().MasterCard[kDameCinder]->LvLimit[c.grade];
    const Ref<CardInfo> card = Owned(900 + c.level + c.grade, kDameCinder, top, c.grade);
    card->CurrentExp = card->GetReqExp(top);  // full
    user->allCards.Add(card);
    const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
    ASSERT_TRUE(menu);
    EXPECT_EQ(services.events.Contains("tutorial EvolveCard"), c.offered) << c.level << " " << c.grade << " " << c.done;
    menu->ShowEvolveMenu();
    Settle();
    menu->ShowCardDetail();
    Settle();
    EXPECT_LE(services.events.Count([](const std::string& e) { return e == "tutorial EvolveCard"; }), 1);
    menu->Close();
    Settle();
    if (!c.offered) continue;
    services.events.Clear();
    const auto again = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
    EXPECT_FALSE(services.events.Contains("tutorial EvolveCard")) << "once a run";
    again->Close();
    Settle();
  }
  services.offeredTutorials.Clear();
  Preferences::DeleteKey("TutorialDone_EvolveCard");
}

// A deck's slot is a way into the same lesson, and only a hero at its grade's highest level shows the way to evolve.
TEST_F(CardMenuTest, ASlotOpensTheEvolveLessonToo) {
  services.offeredTutorials.Clear();
  Preferences::DeleteKey("TutorialDone_EvolveCard");
  ASSERT_TRUE(OpenOnSlot(kFireKnightSlot));
  EXPECT_FALSE(services.events.Contains("tutorial EvolveCard")) << "a hero that can still be enchanted";
  Top()->Close();
  Settle();
  const Ref<CardInfo> knight = user->GetCardInfo((*deck)[kFireKnightSlot]);
  knight->Level = knight->GetMasterCard()->LvLimit[0];
  knight->CurrentExp = knight->GetReqExp(knight->Level);
  ASSERT_TRUE(OpenOnSlot(kFireKnightSlot));
  EXPECT_TRUE(services.events.Contains("tutorial EvolveCard"));
  services.offeredTutorials.Clear();
}

// While the enchant page previews another level, the card's level blinks with it; leaving the page stops the blink
// and the card reads its own level again.
TEST_F(CardMenuTest, LeavingTheEnchantPageStopsTheBlinkAndShowsTheCardsOwnLevel) {
  user->Gold = 100000;
  const auto item = New<InventoryItem>();
  item->ItemType = "CardExp1";
  item->Amount = 1;
  user->Inventory.Add(item);
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  const Handle<Label> level = menu->GetSelectedCardViewer()->level;
  const std::string own = level->GetText();
  driver->Tap("enchant");
  Settle();
  driver->Tap("expItem0/add");
  Settle();
  ASSERT_NE(StripMarkup(level->GetText()), StripMarkup(own)) << "the unit previews a higher level";
  EXPECT_LT(level->GetAlpha(), 1) << "blinking";
  driver->Back();
  Settle();
  EXPECT_EQ(level->GetText(), ClientUtil::GetLocalStr("CODE_LV", false, hero->level()));
  EXPECT_EQ(level->GetAlpha(), 1);
  engine->StepFor(0.6f);
  EXPECT_EQ(level->GetAlpha(), 1) << "the blink is gone";
}

// A unit that reaches no other level still colours the card's level as a preview; leaving the page takes the colour
// away with the preview, though nothing blinked.
TEST_F(CardMenuTest, LeavingTheEnchantPageTakesThePreviewsColourOffALevelThatDidNotChange) {
  user->Gold = 100000;
  const auto item = New<InventoryItem>();
  item->ItemType = "CardExp1";
  item->Amount = 1;
  user->Inventory.Add(item);
  const Ref<CardInfo> hero = user->allCards[0];
  hero->Level = 10;
  hero->CurrentExp = 0;
  ASSERT_GT(hero->GetReqExp(hero->Level), 50) << "more than one small unit gives";
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  const Handle<Label> level = menu->GetSelectedCardViewer()->level;
  const std::string own = ClientUtil::GetLocalStr("CODE_LV", false, hero->level());
  driver->Tap("enchant");
  Settle();
  driver->Tap("expItem0/add");
  Settle();
  ASSERT_EQ(StripMarkup(level->GetText()), own) << "the unit is too small for the next level";
  ASSERT_NE(level->GetText(), own) << "the preview colours the level";
  driver->Back();
  Settle();
  EXPECT_EQ(level->GetText(), own);
}

// A growth step's comparison shows the game's largest figures whole at their size, each column clear of the others and
// of the box's title: on the enchant page's preview, the breakthrough's feeding preview and the result boxes of the
// card menu, the breakthrough menu and the myth card menu.
TEST_F(CardMenuTest, AGrowthComparisonKeepsTheGamesLargestFiguresWhole) {
  const auto expectWhole = [](const Handle<CardUpgradeResult>& shown, const std::string& where) {
    ASSERT_TRUE(shown->GetNode()->IsActiveInScene()) << where;
    const Handle<Node> space = shown->oldStat->GetNode()->Parent();
    const auto words = [&](const Handle<Label>& label) {
      const Rect box = label->LocalRect(), printed = label->PrintedRect(), at = label->BoundsIn(space);
      return Rect{at.x + printed.x - box.x, at.y + printed.y - box.y, printed.width, printed.height};
    };
    const List<Handle<Label>> figures{shown->oldStat, shown->newStat, shown->diffStat};
    for (const Handle<Label>& column : figures) {
      EXPECT_FALSE(column->IsTruncated()) << where << ": " << column->GetText();
      EXPECT_EQ(column->PrintedFontSize(), column->fontSize) << where << ": " << column->GetText();
      const float pitch = Font::kLineHeight * column->fontSize + column->spacingY;
      EXPECT_NEAR(words(column).height, 4 * pitch - column->spacingY, 1) << where << ": four lines";
    }
    List<Rect> taken{words(shown->oldStat), words(shown->newStat), words(shown->diffStat), words(shown->resultTitle)};
    if (shown->evolveSuccess && shown->evolveSuccess->IsActiveInScene())
      taken.Add(words(shown->evolveSuccess->Get<Label>()));
    const Rect plate = Widget::On(*space)->BoundsIn(space).Grown(0.5f, 0.5f);
    for (int i = 0; i < taken.Count(); ++i) {
      EXPECT_TRUE(plate.Contains({taken[i].Left(), taken[i].Bottom()}) &&
                  plate.Contains({taken[i].Right(), taken[i].Top()}))
          << where << ", words " << i << " within their plate";
      for (int j = i + 1; j < taken.Count(); ++j)
        EXPECT_FALSE(taken[i].Overlaps(taken[j])) << where << ", words " << i << " and " << j;
    }
  };

  // The strongest hero of the game, myth heroes too, from its first level to the top of its transcendence, with every
  // breakthrough level fed; the menus are opened on an ordinary hero whose boxes are then filled with these figures.
  const auto atTop = [](const Ref<MasterCard>& card, int id) {
    const Ref<CardInfo> grown = Owned(id, card->ID, card->MaxLv, card->LvLimit.Count());
    grown->IsTr = true;
    grown->TrLevel = card->MaxLv;
    grown->TrGrade = card->TrSTR.Count() - 1;
    grown->BTLevel = grown->BTAddLevel = card->MaxBTLevel;
    grown->UpdateBasicInfo();
    return grown;
  };
  Ref<MasterCard> strongest;
  for (const Ref<MasterCard>& card : MasterTable::Instance().MasterCard) {
    if (!card || !card->isEnabled || card->LvLimit.Empty() || card->TrSTR.Empty()) continue;
    if (!strongest || atTop(card, 0)->GetBaseStat(StatType::Hth) > atTop(strongest, 0)->GetBaseStat(StatType::Hth))
      strongest = card;
  }
  ASSERT_TRUE(strongest);
  const Ref<CardInfo> first = Owned(950, strongest->ID, 1, 0), grown = atTop(strongest, 950);
  first->BTLevel = strongest->MaxBTLevel;
  ASSERT_GE(grown->GetBaseStat(StatType::Hth), 1000) << "four figures at least";
  const Ref<CardInfo> hero = Owned(951, kDameCinder, 1, 0);
  hero->BTLevel = 1;
  user->allCards.Add(hero);

  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  driver->Tap("enchant");
  Settle();
  menu->enchantMenu->enchantPreview->Show("TITLE_ENCHANT_PREVIEW", first, grown);
  Settle();
  expectWhole(menu->enchantMenu->enchantPreview, "the enchant's preview");
  Shot("card-menu-enchant-preview-large");
  for (const std::string title : {"ENCHANT_RESULT_TITLE", "EVOLVE_RESULT_TITLE"}) {
    menu->upgradeResult->Show(title, first, grown);
    Settle();
    expectWhole(menu->upgradeResult, "the card menu's " + title);
    Shot("card-menu-result-large-" + title);
    menu->upgradeResult->Hide();
  }
  menu->Close();
  Settle();

  const auto bt = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> s) { s->Open(user, hero, 0, {}); });
  driver->Tap("levelUp");
  Settle();
  bt->btLevelUpMenu->enchantPreview->Show_BTAddLevel("LABEL_BRAKETHROUGH_STAT", first, grown);
  Settle();
  expectWhole(bt->btLevelUpMenu->enchantPreview, "the feeding's preview");
  Shot("breakthrough-feed-preview-large");
  bt->upgradeResult->Show_BTAddLevel("ENCHANT_RESULT_TITLE", first, grown);
  Settle();
  expectWhole(bt->upgradeResult, "the feeding's result");
  Shot("breakthrough-feed-result-large");
  bt->upgradeResult->Hide();
  bt->Close();
  Settle();

  user->allCards.Add(Owned(952, strongest->Tier == MYTH_TIER ? strongest->ID : 54, 10));
  const auto myth = Open<MythCardMenu>("MythCardMenu", [&](Handle<MythCardMenu> m) { m->Open(user, 0, 952, anchor); });
  ASSERT_TRUE(myth);
  Settle();
  myth->upgradeResult->Show("EVOLVE_RESULT_TITLE", first, grown);
  Settle();
  expectWhole(myth->upgradeResult, "the myth card menu's evolve result");
  Shot("myth-menu-evolve-result-large");
}

// A hero opened from the card book, whose records carry no family's share, reads on the panel what it brings to a
// battle from the start: the share of its family counted, as it reads once a growth page has been left.
TEST_F(CardMenuTest, AHeroOpenedFromTheCardBookCountsItsFamilysShareFromTheStart) {
  const List<Ref<CardInfo>> cards{Owned(700, 27, 10), Owned(701, 27, 5)};
  for (const Ref<CardInfo>& card : cards) user->allCards.Add(card);
  user->ClearCachedCardInfo();  // as the card book leaves its records
  const auto menu =
      Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, cards, anchor, std::make_shared<Dict>()); });
  ASSERT_TRUE(menu);
  Settle();
  const auto panel = [&] {
    List<std::string> texts;
    for (const auto& row : menu->infoBox->cardDetailStat)
      texts.Add(row->baseStat->GetText() + " " + row->addStat->GetText());
    return texts;
  };
  const List<std::string> opened = panel();
  EXPECT_TRUE(menu->infoBox->cardDetailStat.Any([](const auto& row) { return row->addStat->GetText() != "0"; }))
      << "the share of the hero's family";
  Shot("card-menu-from-the-card-book");
  menu->ShowEnchantMenu();
  Settle();
  menu->ShowCardDetail();
  Settle();
  EXPECT_EQ(panel(), opened);
}

namespace {

// The growth pages stand over the card's buttons: no button shows half under a page with a sliver beside or above
// it, for a grown hero's row of buttons, and all of them are back with the card's details.
TEST_F(CardMenuTest, AGrowthPageLeavesNoSliverOfTheCardsButtonsBesideIt) {
  const Ref<CardInfo> hero = Owned(9100, kDameCinder, 50, 3);
  user->allCards.Add(hero);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  Settle();
  const auto seenOf = [&](const Handle<Node>& root) {
    std::optional<Rect> all;
    for (const SeenWidget& each : frontEnd->VisibleWidgets())
      if (each.node && each.node->IsInside(root)) all = all ? all->Union(each.place) : each.place;
    return all.value_or(Rect{});
  };
  // The card's buttons in sight, each with its place.
  const auto buttons = [&] {
    List<std::pair<std::string, Rect>> shown;
    for (const SeenWidget& each : frontEnd->VisibleWidgets()) {
      const bool inRows = each.node && (each.node->IsInside(menu->leftButtonGrid->GetNode()) ||
                                        each.node->IsInside(menu->rightButtonGrid->GetNode()));
      if (inRows && each.node->Get<Button>()) shown.Add({each.node->Name(), each.place});
    }
    return shown;
  };
  const int onDetails = buttons().Count();
  EXPECT_GT(onDetails, 2);
  for (const std::string page : {"Enchant", "Evolve"}) {
    SCOPED_TRACE(page);
    page == "Enchant" ? menu->ShowEnchantMenu() : menu->ShowEvolveMenu();
    Settle();
    const Handle<Node> face = menu->GetNode()->FindDeep(page == "Enchant" ? "enchantFace" : "evolveFace");
    ASSERT_TRUE(face && face->IsActiveInScene());
    const Rect pageRect = seenOf(face);
    for (const auto& [name, place] : buttons()) {
      const Rect under = place.Intersection(pageRect);
      EXPECT_TRUE(under.IsEmpty() || under == place) << name << " shows a sliver beside the page";
    }
    Shot("card-menu-" + Text::ToLower(page) + "-page");
    menu->ShowCardDetail();
    Settle();
    EXPECT_EQ(buttons().Count(), onDetails) << "the buttons are back with the details";
  }
}

}  // namespace
