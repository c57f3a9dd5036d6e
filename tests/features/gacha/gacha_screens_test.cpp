#include "features/gacha/gacha_screens.h"
#include "ui/framework/display/text_effects.h"

#include "battle/model/card_info.h"
#include "battle/view/results/reward_popup.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/shop_ui_info.h"
#include "data/player/event_records.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/gacha/gacha_brag_popup.h"
#include "platform/render/screen.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/skill_box.h"

namespace {

constexpr int kHeroes = 1;      // the hero summon: the legend guarantee, no picked-up heroes
constexpr int kPickup = 3;      // two legends picked up
constexpr int kGoldSummon = 2;  // up to a hundred at once

Ref<CardGachaShop> Shop(int id) {
  return MasterTable::Instance().CardGachaShop.Find([id](const auto& row) { return row && row->ID == id; });
}

double Percent(const std::string& text) { return std::stod(text.substr(0, text.size() - 1)) / 100; }

class SummonReveal : public ScreenTest {
 protected:
  // Ten heroes (or `count`) as a draw's answer gives them; `legend` of them new legends, which are shown alone.
  List<Ref<GachaCardInfo>> Drawn(int legends, int count = 10) {
    List<Ref<GachaCardInfo>> cards;
    const auto& masters = MasterTable::Instance().MasterCard;
    for (int i = 0; i < count; ++i) {
      const auto master = i < legends ? masters.Where([](const auto& row) { return row->Tier == 3; })[i] : masters[i];
      const auto one = New<GachaCardInfo>();
      one->ci = CardInfo::CreateMockCardInfo(-1 - i, master->ID, 1, 0);
      one->ci->UpdateBasicInfo(0, false);
      one->ci->Plus = i < legends ? 0 : 1;
      one->user = user;
      cards.Add(one);
    }
    return cards;
  }
  Handle<CardGachaGetView> Open(List<Ref<GachaCardInfo>> cards) {
    return ScreenTest::Open<CardGachaGetView>("GachaGetView", [&](Handle<CardGachaGetView> view) {
      view->Init(user, Shop(kHeroes), GachaType::Multi);
      view->Apply(cards, false, {}, {}, std::nullopt);
    });
  }
  // Steps until `done`, closing each Rewards pop-up once its button stands, as a player taps it away.
  void WaitUntil(const std::function<bool()>& done) {
    for (int frame = 0; frame < 1200 && !done(); ++frame) {
      const Handle<RewardPopUp> popup = Scenes::Find<RewardPopUp>();
      if (popup && popup->button->IsActiveInScene()) popup->ReqClose();
      engine->Step();
    }
    ASSERT_TRUE(done());
  }
  // The copies' hero-piece marks hang at their cards' lower edges, on no other card nor its corner marks, through
  // the cards' whole drift.
  void ExpectMarksClearOfTheOtherCards(const Handle<CardGachaGetView>& view, int marks) {
    const List<Handle<UIListItemGachaCard>> rows = view->Rows();
    ASSERT_EQ(rows.Count([](const auto& row) { return row->getHeroPiece->IsActiveInScene(); }), marks);
    for (int frame = 0; frame < 60; ++frame) {
      engine->StepFor(0.05f);
      for (int i = 0; i < rows.Count(); ++i) {
        if (!rows[i]->getHeroPiece->IsActiveInScene()) continue;
        const Rect mark = SeenPlace(*frontEnd, rows[i]->getHeroPiece->GetNode());
        for (int j = 0; j < rows.Count(); ++j) {
          if (j == i) continue;
          EXPECT_FALSE(mark.Overlaps(SeenPlace(*frontEnd, rows[j]->cardViewer->GetNode())))
              << "the mark of " << i << " of " << rows.Count() << " on " << j << " at frame " << frame;
        }
      }
    }
  }
  void Touch() {
    Input::InjectPointer({10, 10}, true);
    engine->StepFor(0.1f);
    Input::InjectPointer({10, 10}, false);
    engine->StepFor(0.1f);
  }
};

}  // namespace

// Ten cards fly face down into the ten places; turning all turns every common card at once and shows each new legend
// alone until a touch, one after the other; only then does the reveal end, with its close and again controls.
TEST_F(SummonReveal, TurningAllShowsEachNewLegendAloneUntilATouch) {
  const auto view = Open(Drawn(2));
  WaitUntil([&] { return !view->IsSummoning() && view->Rows().Count() == 10; });
  EXPECT_TRUE(view->Rows().All([](const auto& row) { return !row->flipped; }));
  EXPECT_FALSE(view->closeGroup->IsActive());
  // Where "Turn all" stands at each size: a player hurrying the reveal taps there, and the end's buttons come after it.
  const List<Vec2> sizes = {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}};
  List<Rect> turnAll;
  for (const Vec2 size : sizes) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFrames(3);
    turnAll.Add(SeenPlace(*frontEnd, view->GetNode()->FindDeep("flipAll")));
    ASSERT_FALSE(turnAll.Last().IsEmpty());
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
  view->FlipAll();
  engine->StepFor(1.5f);
  EXPECT_EQ(view->Rows().Count([](const auto& row) { return row->flipped; }), 8 + 1)
      << "the commons at once, and the first legend as it is shown";
  EXPECT_TRUE(view->waiting);
  engine->StepFor(3);
  EXPECT_TRUE(view->waiting) << "a legend stays until it is touched";
  Touch();
  WaitUntil([&] {  // the second legend, shown alone in its turn
    return view->waiting && view->Rows().All([](const auto& row) { return row->flipped; });
  });
  engine->StepFor(1);
  EXPECT_FALSE(view->IsFinished());
  Touch();
  WaitUntil([&] { return view->IsFinished(); });
  EXPECT_TRUE(view->Rows().All([](const auto& row) { return row->flipped; }));
  EXPECT_FALSE(view->flipAllGroup->IsActive());
  EXPECT_EQ(view->gachaAgainTitle->GetText(), ClientUtil::GetLocalStr("CARD_GACHA_MULTI_NAME"));
  Shot("summon-ten");

  // Each card, with its marks, stands whole on the screen with room at its side, and on no other card nor under the
  // guarantee, at every size. The offer to summon again, which buys at once, stands clear of where "Turn all" was.
  for (int s = 0; s < sizes.Count(); ++s) {
    const Vec2 size = sizes[s];
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFrames(3);
    EXPECT_FALSE(SeenPlace(*frontEnd, view->gachaAgainBtn).Overlaps(turnAll[s]))
        << "summon again where Turn all was at " << size.x << "x" << size.y;
    const float unit = std::min(size.x / 540, size.y / 960);  // pixels to a design unit
    const List<Handle<UIListItemGachaCard>> rows = view->Rows();
    const Rect guarantee = SeenPlace(*frontEnd, view->gaurenteeRoot->GetNode());
    ASSERT_FALSE(guarantee.IsEmpty());
    for (int i = 0; i < rows.Count(); ++i) {
      const Rect card = SeenPlace(*frontEnd, rows[i]->cardViewer->GetNode());
      ASSERT_FALSE(card.IsEmpty());
      EXPECT_FALSE(card.Overlaps(guarantee)) << i << " under the guarantee at " << size.x << "x" << size.y;
      EXPECT_GE(card.Left(), 8 * unit) << i << " at " << size.x << "x" << size.y;
      EXPECT_LE(card.Right(), frontEnd->Size().x - 8 * unit) << i << " at " << size.x << "x" << size.y;
      for (int j = i + 1; j < rows.Count(); ++j) {
        const Rect other = SeenPlace(*frontEnd, rows[j]->cardViewer->GetNode());
        EXPECT_FALSE(card.Overlaps(other)) << i << " on " << j << " at " << size.x << "x" << size.y;
      }
    }
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);

  ExpectMarksClearOfTheOtherCards(view, 8);
}

// Eleven and twelve heroes lie in rows of four, each card whole in the window and on no other, and clear of the hub's
// side tabs at the left edge, at every size.
TEST_F(SummonReveal, ElevenAndTwelveHeroesLieInRowsClearOfTheSideTabs) {
  constexpr float kTabs = 36;  // the side menus' tabs in their small form, in design units from the left edge
  for (const int count : {11, 12}) {
    const auto view = Open(Drawn(0, count));
    WaitUntil([&] { return !view->IsSummoning() && view->Rows().Count() == count; });
    engine->StepFor(1);
    if (count == 12) Shot("summon-twelve");
    view->FlipAll();
    WaitUntil([&] {
      if (view->waiting) Touch();  // a hero shown alone
      return view->IsFinished();
    });
    ExpectMarksClearOfTheOtherCards(view, count);
    for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
      Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
      engine->StepFrames(3);
      const float unit = std::min(size.x / 540, size.y / 960);
      const List<Handle<UIListItemGachaCard>> rows = view->Rows();
      for (int i = 0; i < rows.Count(); ++i) {
        const Rect card = SeenPlace(*frontEnd, rows[i]->cardViewer->GetNode());
        const std::string where = Format("{0} of {1} at {2}x{3}", i, count, size.x, size.y);
        ASSERT_FALSE(card.IsEmpty()) << where;
        EXPECT_GE(card.Left(), kTabs * unit) << where;
        EXPECT_LE(card.Right(), frontEnd->Size().x) << where;
        for (int j = i + 1; j < rows.Count(); ++j) {
          EXPECT_FALSE(card.Overlaps(SeenPlace(*frontEnd, rows[j]->cardViewer->GetNode()))) << where << " on " << j;
        }
      }
    }
    Screen::SetSize(540, 960);
    view->Close();
    Settle();
  }
}

// A copy of a held hero counts its copies on its card, for the reveal; the hub hears of the hero as the player holds
// it, so that the table shows the hero's own count and stats.
TEST_F(SummonReveal, TheHubHearsOfAHeldHeroAsItIsHeldAndNotAsItsCopyShowsIt) {
  const List<Ref<GachaCardInfo>> drawn = Drawn(0);
  const Ref<CardInfo> held = Util::DeepCopy(drawn[0]->ci);
  held->Plus = 0;
  held->UpdateBasicInfo(0, false);
  user->allCards.Add(held);
  const auto view = Open(drawn);
  WaitUntil([&] { return !view->IsSummoning() && view->Rows().Count() == 10; });
  view->FlipAll();
  for (int touches = 0; touches < 10 && !view->IsFinished(); ++touches) {
    engine->StepFor(1.5f);
    if (view->waiting) Touch();  // a hero with a picture, shown alone
  }
  WaitUntil([&] { return view->IsFinished(); });
  EXPECT_EQ(view->Rows()[0]->cardViewer->ci->Plus, 1) << "the reveal shows the copy";
  bool heard = false;
  for (int i = 0; i < hub->heard.Count(); ++i) {
    if (!hub->heard[i].starts_with("CardInfoUpdated")) continue;
    const Ref<CardInfo> card = hub->heardParams[i][0].As<Ref<CardInfo>>();
    if (card->ID != held->ID) continue;
    heard = true;
    EXPECT_EQ(card->Plus, 0);
    EXPECT_EQ(card->GetStat(StatType::Atk), held->GetStat(StatType::Atk));
  }
  EXPECT_TRUE(heard);
}

// A new hero without an illustration is shown alone with its name and a box for each of its first two skills, as the
// card menu shows them.
TEST_F(SummonReveal, ANewHeroShownAloneShowsItsTwoSkillsInSkillBoxes) {
  const auto& masters = MasterTable::Instance().MasterCard;
  const auto plain = masters.Where(
      [](const auto& row) { return row->Tier == 3 && !row->Illustration && row->Skill1 > 0 && row->Skill2 > 0; });
  ASSERT_FALSE(plain.Empty());
  auto cards = Drawn(0);
  cards[0]->ci = CardInfo::CreateMockCardInfo(-1, plain[0]->ID, 1, 0);
  cards[0]->ci->UpdateBasicInfo(0, false);
  cards[0]->ci->Plus = 0;
  const auto view = Open(cards);
  WaitUntil([&] { return !view->IsSummoning() && view->Rows().Count() == 10; });
  view->FlipAll();
  WaitUntil([&] { return view->waiting && view->newCardSkills->IsActiveInScene(); });
  engine->StepFor(1);
  EXPECT_TRUE(view->newCardRoot->IsActiveInScene());
  EXPECT_FALSE(view->skillTemplate->GetNode()->IsActive());
  ASSERT_EQ(view->createdSkillBoxes.Count(), 2);
  const int skills[] = {plain[0]->Skill1, plain[0]->Skill2};
  for (int i = 0; i < 2; ++i) {
    const auto& box = view->createdSkillBoxes[i];
    EXPECT_TRUE(box->GetNode()->IsActiveInScene()) << i;
    ASSERT_TRUE(box->md) << i;
    EXPECT_EQ(box->md->ID, skills[i]) << i;
    EXPECT_EQ(box->skillName->GetText().find(ClientUtil::GetLocalStr(box->md->Name)), 0u) << box->skillName->GetText();
  }
  // Named under its card, above its skills.
  const auto row =
      view->Rows().Find([&](const auto& each) { return each->GetNode()->Parent() == view->highlightRoot; });
  ASSERT_TRUE(row && row->cardViewer->cardName);
  const Handle<Label> named = row->cardViewer->cardName;
  EXPECT_TRUE(named->IsActiveInScene());
  EXPECT_EQ(named->GetText(), cards[0]->ci->GetName()) << "the face's own name line";
  const Rect name = named->BoundsIn(view->GetNode());
  const Rect card = Widget::On(*row->cardViewer->GetNode())->BoundsIn(view->GetNode());
  const Rect skill = Widget::On(*view->createdSkillBoxes[0]->GetNode())->BoundsIn(view->GetNode());
  EXPECT_LT(name.Top(), card.Bottom() + 1);
  EXPECT_GT(name.Bottom(), skill.Top() - 1);
  Shot("summon-new-hero-alone");
  Touch();
  WaitUntil([&] { return !view->waiting; });
  EXPECT_FALSE(view->highlightRoot->IsActive());
  EXPECT_FALSE(view->newCardSkills->IsActive());
  EXPECT_FALSE(named->IsActive()) << "among the others it is named on its card menu";
}

// A hero with an illustration is shown alone on its picture, with the glow of its tier or element behind it, whether
// new or drawn before; the touch that sends it back takes the glow away with the picture.
TEST_F(SummonReveal, AnIllustratedHeroIsShownOnItsPictureWithItsGlow) {
  const auto illustrated = MasterTable::Instance().MasterCard.Where([](const auto& row) { return row->Illustration; });
  ASSERT_FALSE(illustrated.Empty());
  for (const int plus : {0, 1}) {
    auto cards = Drawn(0);
    cards[0]->ci = CardInfo::CreateMockCardInfo(-1, illustrated[0]->ID, 1, 0);
    cards[0]->ci->UpdateBasicInfo(0, false);
    cards[0]->ci->Plus = plus;
    const auto view = Open(cards);
    WaitUntil([&] { return !view->IsSummoning() && view->Rows().Count() == 10; });
    view->FlipAll();
    const auto glows = [&] {
      return view->cardIllustration->atb->GetNode()->Parent()->Children().Count(
          [&](const Handle<Node>& child) { return child->IsActive() && child->Name().starts_with("Illust"); });
    };
    WaitUntil([&] { return view->waiting && view->cardIllustration->IsActiveInScene(); });
    engine->StepFor(2.5f);
    EXPECT_TRUE(view->cardIllustration->root->IsActiveInScene()) << "the picture itself is shown, plus " << plus;
    EXPECT_EQ(glows(), 1) << plus;
    EXPECT_FALSE(view->newCardRoot->IsActive()) << plus;
    if (plus == 0) Shot("summon-illustrated-hero-alone");
    Touch();
    WaitUntil([&] { return !view->waiting; });
    engine->Step();
    EXPECT_EQ(glows(), 0) << plus;
    view->Close();
    engine->StepFor(0.5f);
  }
}

// A single hero keeps its size on its way to its place, and the reveal offers to turn it a third of a second after
// it is laid out, as it does many.
TEST_F(SummonReveal, ASingleHeroKeepsItsSizeAndCanBeTurnedSoonAfterItIsLaidOut) {
  auto cards = Drawn(0);
  cards.RemoveRange(1, cards.Count() - 1);
  const auto view = Open(cards);
  WaitUntil([&] { return view->Rows().Count() == 1; });
  const auto row = view->Rows()[0];
  const float size = row->GetNode()->LocalScale().x;
  int frames = 0;
  for (; view->IsSummoning() && frames < 120; ++frames) {
    engine->Step();
    EXPECT_FLOAT_EQ(row->GetNode()->LocalScale().x, size) << frames;
  }
  EXPECT_LE(frames * Engine::kFrameSeconds, 0.4f);
  EXPECT_TRUE(view->flipAllGroup->IsActive());
  EXPECT_FLOAT_EQ(row->heroPieceTooltip->GetNode()->LocalScale().x, 0.55f);
}

// A single hero's end stands its close button beside the again offer; with no again offer (the day's free summon used)
// the close button stands alone in the middle of the window, at every size.
TEST_F(SummonReveal, ASingleHerosCloseButtonStandsInTheMiddleWhenNothingStandsBesideIt) {
  user->LastFreeGachaDate = Util::GetServerTime();
  user->CardFreeGachaCount = 1;  // the day's one free summon is used
  for (const auto& [shop, offered] : {std::pair{kHeroes, true}, {CardGachaShop::FREE_GACHA_ID, false}}) {
    SCOPED_TRACE(shop);
    const auto view = ScreenTest::Open<CardGachaGetView>("GachaGetView", [&](Handle<CardGachaGetView> shown) {
      shown->Init(user, Shop(shop), GachaType::Single);
      shown->Apply(Drawn(0, 1), false, {}, {}, std::nullopt);
    });
    WaitUntil([&] { return !view->IsSummoning() && view->Rows().Count() == 1; });
    view->FlipAll();
    WaitUntil([&] {
      if (view->waiting) Touch();  // a hero shown alone stays until a touch
      return view->IsFinished();
    });
    EXPECT_EQ(view->gachaAgainBtn->IsActive() || view->freeGachaAgainBtn->IsActive(), offered);
    const Handle<Node> close = view->GetNode()->FindDeep("close");
    // The hero drawn alone is named by its card's own name line, clear of the buttons under it.
    const Handle<Label> name = view->Rows()[0]->cardViewer->cardName;
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetText(), view->Rows()[0]->data->ci->GetName());
    for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
      Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
      engine->StepFrames(3);
      const Rect seen = SeenPlace(*frontEnd, close);
      const std::string where = Format("{0}x{1}", size.x, size.y);
      ASSERT_FALSE(seen.IsEmpty()) << where;
      const Rect named = SeenPlace(*frontEnd, name->GetNode());
      ASSERT_FALSE(named.IsEmpty()) << where;
      EXPECT_FALSE(named.Overlaps(seen)) << where;
      if (offered) {
        EXPECT_FALSE(seen.Overlaps(SeenPlace(*frontEnd, view->gachaAgainBtn))) << where;
        EXPECT_LT(seen.Center().x, frontEnd->Size().x / 2) << where;
      } else {
        EXPECT_NEAR(seen.Center().x, frontEnd->Size().x / 2, 1) << where;
      }
    }
    Screen::SetSize(540, 960);
    if (!offered) Shot("summon-one-alone");
    view->Close();
    Settle();
  }
}

// The cards sort on their own layer, each with its marks; one shown alone rises over the dimmed others and goes back.
TEST_F(SummonReveal, AHeroShownAloneSortsOverTheOthersWithItsMarksAndGoesBack) {
  const auto view = Open(Drawn(1));
  WaitUntil([&] { return !view->IsSummoning() && view->Rows().Count() == 10; });
  const auto sorting = [](const Handle<UIListItemGachaCard>& row) {
    const auto sheet = row->GetNode()->Get<Panel>()->DrawnSorting();
    EXPECT_EQ(sheet, row->cardViewer->panel->DrawnSorting()) << "its marks sort with the card";
    return sheet;
  };
  const std::pair<std::string, int> listed{"Gacha", 10};
  for (const auto& row : view->Rows()) EXPECT_EQ(sorting(row), listed);
  view->FlipAll();
  WaitUntil([&] { return view->waiting; });
  const auto alone =
      view->Rows().Find([&](const auto& row) { return row->GetNode()->Parent() == view->highlightRoot; });
  ASSERT_TRUE(alone);
  EXPECT_EQ(sorting(alone), (std::pair<std::string, int>{"Gacha", 200}));
  EXPECT_GT(200, view->highlightRoot->Get<Panel>()->sortingOrder);
  engine->StepFor(2);
  Touch();
  WaitUntil([&] { return view->IsFinished(); });
  engine->StepFor(0.5f);
  EXPECT_EQ(sorting(alone), listed);
}

// Once the reveal has ended, a touch on a turned hero opens its details: that hero, named, with its numbers.
TEST_F(SummonReveal, ATouchOnATurnedHeroOpensItsDetails) {
  const auto cards = Drawn(0);
  const auto view = Open(cards);
  WaitUntil([&] { return !view->IsSummoning() && view->Rows().Count() == 10; });
  for (int i = 0; i < 6 && !view->IsFinished(); ++i) {  // an illustrated hero is shown alone until a touch
    view->FlipAll();
    engine->StepFor(1.5f);
    if (view->waiting) Touch();
  }
  WaitUntil([&] { return view->IsFinished(); });
  engine->StepFor(0.5f);
  const auto row = view->Rows()[3];
  view->OnClick(row);
  WaitUntil([] { return static_cast<bool>(Scenes::Find<CardMenu>()); });
  Settle();
  const Handle<CardMenu> menu = Scenes::Find<CardMenu>();
  ASSERT_TRUE(menu->SelectedCard());
  EXPECT_EQ(menu->SelectedCard()->MasterCardID, row->data->ci->MasterCardID);
  const Handle<CardInfoViewer> info = menu->infoBox;
  EXPECT_NE(info->heroName->GetText().find(row->data->ci->GetName()), std::string::npos);
  EXPECT_NE(info->level->GetText().find('1'), std::string::npos);
  ASSERT_EQ(info->cardDetailStat.Count(), 3);
  for (const auto& stat : info->cardDetailStat) EXPECT_FALSE(stat->baseStat->GetText().empty());
  Shot("summon-ten-hero-details");
}

// A hundred heroes show as one row for each distinct hero, row after row, with the copies drawn; then the close.
TEST_F(SummonReveal, AHundredHeroesAreListedOneRowForEachHero) {
  List<Ref<GachaCardInfo>> drawn;
  for (int i = 0; i < 100; ++i) {
    const auto one = New<GachaCardInfo>();
    one->ci = CardInfo::CreateMockCardInfo(-1 - i, MasterTable::Instance().MasterCard[i % 4]->ID, 1, 0);
    one->ci->Plus = 1;
    one->user = user;
    drawn.Add(one);
  }
  const auto view = ScreenTest::Open<CardGachaGetListView>("GachaGetListView", [&](Handle<CardGachaGetListView> list) {
    list->Init(user, Shop(kGoldSummon), GachaType::Multi100);
    list->Apply(drawn, {}, {}, std::nullopt);
  });
  WaitUntil([&] { return view->closeGroup->IsActive(); });
  const auto rows = view->cardList->GetAllItems<UIList_CardSummonResultBar>();
  ASSERT_EQ(rows.Count(), 4) << "every distinct hero's row is shown";
  for (const auto& row : rows) {
    EXPECT_TRUE(row->ActiveRoot->IsActive());
    EXPECT_NE(row->LBName->GetText().find("x25"), std::string::npos) << row->LBName->GetText();
    EXPECT_EQ(row->newEff->IsActive(), row->GetData()->IsNew);
    EXPECT_TRUE(row->rewardRoot->IsActive()) << "25 copies, 24 of them beyond a first";
  }
  // The hub hears of the heroes as they now stand, as one list that it reads as such.
  const int told =
      hub->heard.FindIndex([](const std::string& each) { return each.starts_with("ManyCardInfoUpdated"); });
  ASSERT_GE(told, 0);
  ASSERT_EQ(hub->heardParams[told].Count(), 1);
  EXPECT_EQ(hub->heardParams[told][0].As<List<Ref<CardInfo>>>().Count(), 4);
  // The list, ended, closes by its close group or the back key: a tap on the dimmer beside it closes nothing.
  const Vec2 beside{8, Screen::Size().y * 0.5f};
  ASSERT_EQ(frontEnd->HitTest(beside), view->blockerWidget->GetNode());
  frontEnd->InjectPointer(beside, true);
  engine->Step();
  frontEnd->InjectPointer(beside, false);
  Settle();
  EXPECT_FALSE(view->sceneClosed) << "the dimmer is no close";
}

// A hundred heroes' list ends as a reveal does: the offer to draw again (its price, or the summon text for a draw
// without one) and the guarantee counters of its kind, the picked-up one in place of the description once due.
TEST_F(SummonReveal, AHundredHeroesEndWithTheOfferAndTheCountersOfTheirSummon) {
  const ConstValue& rules = *MasterTable::Const();
  user->PickupGuaranteeCount = rules.PickupGuarenteeStandard;
  user->LegendAvoidOverlapCount = 2;
  user->TargetLegendAvoidOverlapCount = 5;
  user->PickupAvoidOverlapCount = 7;
  ASSERT_GT(rules.MaxPickupAvoidOverlapCount, 7);
  user->Gold = 10'000'000;
  struct Case {
    int shop;
    bool panel, pickupDue;
    std::string avoid;
  };
  for (const Case& c :
       {Case{kHeroes, true, false, "2/5"}, Case{kPickup, true, true, Format("7/{0}", rules.MaxPickupAvoidOverlapCount)},
        Case{kGoldSummon, false, false, ""}}) {
    SCOPED_TRACE(c.shop);
    List<Ref<GachaCardInfo>> drawn;
    for (int i = 0; i < 100; ++i) {
      const auto one = New<GachaCardInfo>();
      one->ci = CardInfo::CreateMockCardInfo(-1 - i, MasterTable::Instance().MasterCard[i % 4]->ID, 1, 0);
      one->ci->Plus = 1;
      one->user = user;
      drawn.Add(one);
    }
    const auto view =
        ScreenTest::Open<CardGachaGetListView>("GachaGetListView", [&](Handle<CardGachaGetListView> list) {
          list->Init(user, Shop(c.shop), GachaType::Multi100);
          list->Apply(drawn, {}, {}, std::nullopt);
        });
    WaitUntil([&] { return view->closeGroup->IsActive(); });
    EXPECT_EQ(view->gaurenteeRoot->IsActive(), c.panel);
    if (c.panel) {
      EXPECT_EQ(view->pickupGaurantee->IsActive(), c.pickupDue);
      EXPECT_EQ(view->gachaDesc->IsActive(), !c.pickupDue);
      EXPECT_EQ(view->gaurenteeTooltip->TOOLTIP_STRING,
                c.shop == kPickup ? "LEGEND_GUARANTEE_PICKUP_DESC" : "LEGEND_GUARANTEE_DESC");
      EXPECT_EQ(view->legendAvoidOverlap->GetText(), c.avoid);
      EXPECT_TRUE(view->legendAvoidOverlap->IsActiveInScene());
      EXPECT_FALSE(view->legendAvoidOverlapFull->IsActive());
    }
    const List<Ref<GeneralReward>> price = user->GetGachaPrice(Shop(c.shop), GachaType::Multi100);
    const bool priced = !price.Empty();
    EXPECT_EQ(view->gachaAgainSummonText->IsActive(), !priced);
    EXPECT_EQ(view->gachaAgainTitle->GetText(), priced ? ClientUtil::GetLocalStr("CARD_GACHA_MULTI100_NAME")
                                                       : FormatLocal("CODE_SUMMON_COUNT_MULTI", 100));
    if (priced)
      EXPECT_EQ(view->gachaPrice->GetText(), ToText(price[0]->RewardValue)) << "plain, as the server sends it";
    // Without a guarantee the again button stands in the middle, clear of the close button.
    EXPECT_EQ(view->gachaAgainBtn->LocalPosition().x == 0, !c.panel);
    const Rect again = SeenPlace(*frontEnd, view->gachaAgainBtn);
    EXPECT_FALSE(again.Overlaps(SeenPlace(*frontEnd, view->GetNode()->FindDeep("close"))));
    if (c.shop == kHeroes) Shot("hundred-heroes-end");
    if (c.shop == kGoldSummon) Shot("hundred-gold-end");
    if (c.shop == kPickup) Shot("hundred-pickup-end");
    view->Close();
    Settle();
  }
}

// A selection's offer shows face up at once, without the again offer or the guarantee.
TEST_F(SummonReveal, AStoredSelectionShowsFaceUpAtOnce) {
  const auto view = ScreenTest::Open<CardGachaGetView>(
      "GachaGetView", [&](Handle<CardGachaGetView> shown) { shown->ShowSelectionGachaResult(user, Drawn(1)); });
  EXPECT_TRUE(view->Rows().All([](const auto& row) { return row->flipped; }));
  EXPECT_TRUE(view->closeGroup->IsActive());
  EXPECT_FALSE(view->gachaAgainBtn->IsActive());
  EXPECT_FALSE(view->gaurenteeRoot->IsActive());
}

// Every hero's own chance: a picked-up legend takes half of its tier shared with the other picked-up one, the other
// legends the other half; picked-up heroes come first, and all the chances add up to a whole.
TEST_F(ScreenTest, APickedUpLegendsOddsAreHalfItsTier) {
  const Ref<CardGachaShop> shop = Shop(kPickup);
  const List<List<std::string>> rows = GachaChancePopup::CardRows(*shop);
  const double legend = shop->GetChances(true)[3];
  const int otherLegends = shop->GetGachableList(false).Count(
      [&](const Ref<MasterCard>& card) { return card->Tier == 3 && !shop->PickupCardIDs.Contains(card->ID); });
  ASSERT_GT(otherLegends, 0);
  ASSERT_GE(rows.Count(), 2 + otherLegends);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(rows[i][0].find("*"), std::string::npos) << rows[i][0];
    EXPECT_NEAR(Percent(rows[i][2]), legend / 2 / 2, 1e-6);
  }
  double sum = 0;
  int others = 0;
  for (int i = 0; i < rows.Count(); ++i) {
    sum += Percent(rows[i][2]);
    if (i >= 2 && rows[i][1].find(ClientUtil::GetLocalStr("SCNDT_Tier3")) != std::string::npos) {
      EXPECT_NEAR(Percent(rows[i][2]), legend / 2 / otherLegends, 1e-6);
      others += 1;
    }
  }
  EXPECT_EQ(others, otherLegends);
  EXPECT_NEAR(sum, 1, 1e-4);

  // Without picked-up heroes no tier is halved.
  double plain = 0;
  for (const auto& row : GachaChancePopup::CardRows(*Shop(kHeroes))) plain += Percent(row[2]);
  EXPECT_NEAR(plain, 1, 1e-4);
}

// A price in a stand-in currency shows green, the same button in the gacha's own currency white again.
TEST_F(ScreenTest, APricedButtonMarksADiscountInGreen) {
  const auto button = Show<PricedButton>(R"(<Use template="Gacha/PriceButton" label="caption"/>)");
  button->Apply("DiaSummonTicket", 1, true);
  EXPECT_EQ(button->amount->color, (Color{0, 1, 0, 1}));
  button->Apply("Cash", 0, false);
  EXPECT_EQ(button->amount->GetText(), "0");
  EXPECT_EQ(button->amount->color, (Color{1, 1, 1, 1}));
}

// Four drawn cards in a fan lean +6.25, +2.08, -2.08 and -6.25 degrees and sink the further they are from the middle;
// laid out in the grid they stand upright three to a row.
TEST_F(ScreenTest, DrawnCardsFanOutAndLineUpThreeToARow) {
  const std::string viewer = R"(<Node><Widget component="GachaCardViewer" size="100 140">
      <Node id="backSide"/> <Node id="effRoot"/> <Button id="button" size="100 140"/> <Label id="sameCountLabel"/>
    </Widget></Node>)";
  const auto fan =
      Show<Widget>("<Widget name=\"fan\" size=\"10 10\">" + viewer + viewer + viewer + viewer + "</Widget>");
  const auto cards = fan->GetAllInChildren<GachaCardViewer>();
  ASSERT_EQ(cards.Count(), 4);
  EXPECT_FALSE(cards[0]->backSide->IsActive());
  EXPECT_FALSE(cards[0]->button->IsInteractable());
  for (const auto& card : cards) card->Move();
  engine->StepFor(0.5f);
  const List<float> leans = {6.25f, 2.0833f, -2.0833f, -6.25f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(cards[i]->GetNode()->LocalEuler().z, leans[i], 0.01f) << i;
    const float lift = 2.f - static_cast<float>(i);
    EXPECT_NEAR(cards[i]->GetNode()->LocalPosition().y, -2 * lift * lift, 0.01f) << i;
  }
  const auto grid = Show<Widget>(R"(<Widget name="grid" size="10 10"/>)");
  for (int i = 0; i < 4; ++i) cards[i]->Reposition(i, grid);
  engine->StepFor(0.5f);
  EXPECT_NEAR(cards[3]->GetNode()->LocalPosition().x, -140, 0.01f);
  EXPECT_NEAR(cards[3]->GetNode()->LocalPosition().y, 0, 0.01f);
  EXPECT_NEAR(cards[2]->GetNode()->LocalPosition().x, 140, 0.01f);
  EXPECT_NEAR(cards[2]->GetNode()->LocalPosition().y, 200, 0.01f);
  EXPECT_NEAR(cards[1]->GetNode()->LocalEuler().z, 0, 0.01f);
  EXPECT_TRUE(cards[0]->effRoot->IsActive()) << "the effect shows once the card is in its place";
  cards[0]->GoToHome({0, 0, 0}, 0.1f);
  EXPECT_TRUE(cards[0]->backSide->IsActive());
  engine->StepFor(1);
  EXPECT_FALSE(cards[0]) << "gone once home";
}

// The offer to tell the friends takes a reveal's legends: they fly into places of their own, one a hero, and go back
// to theirs when it closes. The reveal itself offers no telling: the server tells the friends of a summon.
TEST_F(SummonReveal, TheBestHeroesFlyIntoTheOfferToTellTheFriendsAndBackToTheirPlaces) {
  const auto finish = [&](const Handle<CardGachaGetView>& view) {
    WaitUntil([&] { return !view->IsSummoning() && view->Rows().Count() == 10; });
    for (int i = 0; i < 6 && !view->IsFinished(); ++i) {
      view->FlipAll();
      engine->StepFor(1.5f);
      if (view->waiting) Touch();
    }
    WaitUntil([&] { return view->IsFinished(); });
  };
  const auto view = ScreenTest::Open<CardGachaGetView>("GachaGetView", [&](Handle<CardGachaGetView> opened) {
    opened->Init(user, Shop(kHeroes), GachaType::Multi);
    opened->Apply(Drawn(2), false, {}, {}, std::nullopt);
  });
  finish(view);
  EXPECT_FALSE(driver->IsVisible("brag"));
  List<Handle<MenuCardViewer>> legends;
  for (const Handle<UIListItemGachaCard>& row : view->Rows()) {
    if (row->data->ci->tier() > 2) legends.Add(row->cardViewer);
  }
  ASSERT_EQ(legends.Count(), 2);
  const List<Handle<Node>> homes = legends.Select([](const auto& card) { return card->GetNode()->Parent(); });
  ClientUtil::LoadScene<GachaBragPopup>(
      "GachaBragPopup", [&](Handle<GachaBragPopup> popup) { popup->Apply(legends); }, view);
  WaitUntil([] { return bool(Scenes::Find<GachaBragPopup>()); });
  engine->StepFor(0.5f);
  const Handle<GachaBragPopup> offer = Scenes::Find<GachaBragPopup>();
  ASSERT_EQ(offer->cards.Count(), 2);
  EXPECT_TRUE(offer->gridSpacer[1]->IsActive());
  EXPECT_FALSE(offer->gridSpacer[2]->IsActive()) << "a place for each hero, no more";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(legends[i]->GetNode()->Parent(), offer->gridSpacer[i]) << i;
    EXPECT_LT(Distance(legends[i]->GetNode()->WorldPosition(), offer->gridSpacer[i]->WorldPosition()), 0.5f) << i;
  }
  Shot("summon-brag");
  offer->Close();
  engine->StepFor(0.5f);
  EXPECT_FALSE(Scenes::Find<GachaBragPopup>());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(legends[i]->GetNode()->Parent(), homes[i]) << i;
    EXPECT_LT(legends[i]->GetNode()->LocalPosition().Length(), 0.5f) << "back in its place " << i;
  }
}

// The list of running selection summons dresses each row by its record's master data, and leaves out ended ones.
TEST_F(ScreenTest, TheSelectionSummonsListDressesItsRowsByTheirMasterData) {
  const Ref<MasterSelectionGachaExtraInfo> extra = MasterTable::Instance().MasterSelectionGachaExtraInfo.First();
  const auto kept = extra->UIInfos;
  extra->UIInfos = {Util::DeserializeJson<ShopUIInfo>(R"({"FieldName": "title", "Color": "FF0000"})")};
  for (const int days : {2, -1}) {
    const auto gacha = New<SelectionGachaInfo>();
    gacha->Extra = extra->ID;
    gacha->EndDate = Util::GetServerTime().AddDays(days);
    user->SelectionGachaList.Add(gacha);
  }
  const auto list = Open<SelectionGachaListMenu>("SelectionGachaListMenu",
                                                 [&](Handle<SelectionGachaListMenu> menu) { menu->Init(user); });
  const auto rows = list->gachaList->GetAllItems<UIListItemSelectionGachaBox>();
  ASSERT_EQ(rows.Count(), 1) << "the ended one is left out";
  EXPECT_EQ(rows[0]->title->color, Color::Rgb(0xFF0000));
  extra->UIInfos = kept;
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A touch on the table shows its next hero, at most one every third of a second however fast the touches come.
TEST_F(ScreenTest, ATouchOnTheSelectionsTableShowsItsNextHeroAtMostThreeTimesASecond) {
  const auto gacha = New<SelectionGachaInfo>();
  gacha->EndDate = Util::GetServerTime().AddDays(2);
  user->SelectionGachaList.Add(gacha);
  const auto menu = Open<SelectionGachaMenu>(
      "SelectionGachaMenu", [&](Handle<SelectionGachaMenu> screen) { screen->Init(user, Shop(31), 0); });
  const auto asked = [&] {
    return hub->heard.Count([](const std::string& line) { return line.starts_with("ShowNextGachaReadyCard"); });
  };
  driver->Tap("readyCard");
  driver->Tap("readyCard");
  EXPECT_EQ(asked(), 1);
  engine->StepFor(0.4f);
  driver->Tap("readyCard");
  EXPECT_EQ(asked(), 2);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A selection summon whose end has come says so and closes; the player's state, fetched afresh, still reaches the
// screen below once it comes back, though the menu is gone by then.
TEST_F(ScreenTest, AnEndedSelectionSummonClosesAndItsFreshStateStillReachesTheScreenBelow) {
  const auto gacha = New<SelectionGachaInfo>();
  gacha->EndDate = Util::GetServerTime();
  user->SelectionGachaList.Add(gacha);
  const auto menu = Open<SelectionGachaMenu>(
      "SelectionGachaMenu", [&](Handle<SelectionGachaMenu> screen) { screen->Init(user, Shop(31), 0); });
  offline->calls.Clear();
  hub->heard.Clear();
  menu->Gacha();
  Settle();
  EXPECT_TRUE(hub->toasts.Contains(ClientUtil::GetLocalStr("Already_End_Gacha")));
  EXPECT_TRUE(!menu || menu->sceneClosed) << "the menu closes at once";
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "FetchUserInfo");
  const auto told = [&] { return hub->heard.Contains("NewUserInfoReceived -"); };  // as no screen's own
  EXPECT_FALSE(told());
  offline->calls[0].finish({.reply = {{"ErrNo", "0"}}});
  Settle();
  EXPECT_TRUE(told());
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}
