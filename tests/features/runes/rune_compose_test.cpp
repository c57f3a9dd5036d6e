#include "features/runes/rune_compose.h"
#include "core/text_util.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/runes/rune_manage.h"
#include "features/runes/rune_rows.h"
#include "features/runes/rune_sell.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

// Masters of the shipped content: common runes of level 1.
constexpr int kEmbers = 0;
constexpr int kRipples = 1;

class RuneComposeTest : public ScreenTest {
 protected:
  Handle<RuneComposeArea> OpenWithThree() {
    user->Gold = 1'000'000;
    for (const auto& [id, master] : {std::pair{"a", kEmbers}, {"b", kEmbers}, {"c", kRipples}}) {
      const auto rune = New<RuneInfo>();
      rune->objectId = id;
      rune->MasterID = master;
      rune->Count = 1;
      user->allRunes.Add(rune);
    }
    menu = Open<RuneManageMenu>("RuneManageMenu", [&](auto screen) { screen->Apply(user, RuneManageType::Compose); });
    return menu->runeComposeArea;
  }

  void Fill(const Handle<RuneComposeArea>& area) {
    for (const Ref<RuneInfo>& rune : user->allRunes) area->TakeRune(rune);
    Settle();
  }

  bool Heard(const std::string& words) const {
    return hub->heard.Any([&](const std::string& line) { return line.starts_with(words); });
  }

  Handle<RuneManageMenu> menu;
};

// The composition's buttons wait for three runes; then the odds of each tier, the new rune's level and the price
// show, and a higher level moves the odds over half a second towards its own while the price rolls to double.
TEST_F(RuneComposeTest, TheOddsLevelAndPriceShowForThreeAndALevelUpMovesThemOn) {
  const Handle<RuneComposeArea> area = OpenWithThree();
  EXPECT_FALSE(area->priceUp->GetNode()->IsActive()) << "put away when the area is made, and never brought back";
  EXPECT_FALSE(area->composeLevelEff->IsActive());
  area->TakeRune(user->allRunes[0]);
  area->TakeRune(user->allRunes[1]);
  Settle();
  EXPECT_FALSE(area->composeBtn->IsInteractable());
  EXPECT_FALSE(area->plusBtn->IsInteractable());
  EXPECT_FALSE(area->runeChanceList->GetNode()->IsActive());

  area->TakeRune(user->allRunes[2]);
  Settle();
  const List<Ref<RuneInfo>> slots = area->targetRuneInfos;
  const Ref<MasterRuneCompose> first = RuneComposeArea::GetComposeInfo(slots, 1);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->Chances, (List<double>{0.7, 0.25, 0.05}));
  List<std::string> shares;
  for (int tier = 0; tier < 3; ++tier) shares.Add(area->expectChances[tier]->GetText());
  EXPECT_EQ(shares, (List<std::string>{"70.00%", "25.00%", "5.00%"}));
  EXPECT_EQ(area->expectLevel->GetText(), Format("Lv. {0:0.##}", RuneComposeArea::GetResultLevel(slots)));
  EXPECT_TRUE(area->btnText->GetText().starts_with("Lv 1 "));
  const int price = RuneComposeArea::GetPrice(slots, 1);
  EXPECT_EQ(area->price->text->GetText(), Format("{0:#,##0}", price));
  EXPECT_TRUE(area->composeBtn->IsInteractable());
  EXPECT_TRUE(area->plusBtn->IsInteractable());
  EXPECT_FALSE(area->minusBtn->IsInteractable());
  EXPECT_TRUE(area->runeChanceList->GetNode()->IsActive());
  const std::string firstLine = area->expectChanceLabel->GetText();
  Shot("rune-compose-odds");

  area->Gold_Plus();
  engine->StepFor(0.2f);
  const List<double> second = RuneComposeArea::GetComposeInfo(slots, 2)->Chances;
  EXPECT_GT(area->curChances[0], second[0] + 0.01) << "still on its way";
  EXPECT_LT(area->curChances[0], 0.7 - 0.01);
  EXPECT_EQ(area->expectChances[0]->GetText(), "70.00%") << "the tier labels keep their texts while the odds move";
  engine->StepFor(0.5f);
  for (int tier = 0; tier < second.Count(); ++tier) EXPECT_NEAR(area->curChances[tier], second[tier], 1e-9);
  EXPECT_NE(area->expectChanceLabel->GetText(), firstLine);
  EXPECT_EQ(area->expectChances[0]->GetText(), Format("{0:0.00%}", second[0])) << "and take the new ones after";
  EXPECT_EQ(area->price->text->GetText(), Format("{0:#,##0}", 2 * price));
  EXPECT_TRUE(area->minusBtn->IsInteractable());
  EXPECT_FALSE(area->priceUp->GetNode()->IsActive());
  EXPECT_FALSE(area->composeLevelEff->IsActive());

  // Emptied and filled again, it starts over at the first level.
  area->RemoveAllItem();
  Fill(area);
  EXPECT_EQ(area->curComposeLevel, 1);
  EXPECT_EQ(area->price->text->GetText(), Format("{0:#,##0}", price));
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A rune held over a slot lights it while the slot shows the rune it would take; leaving puts both back.
TEST_F(RuneComposeTest, AHeldRuneLightsTheSlotItWouldFill) {
  const Handle<RuneComposeArea> area = OpenWithThree();
  area->TakeRune(user->allRunes[0]);
  Settle();
  const auto slot = area->targetRuneList->GetAllItems<UIListItemRuneComposeSlot>()[1];
  const auto held = menu->invenList->GetAllItems<UIListItemDragRune>().Find(
      [&](const auto& row) { return row->data == user->allRunes[1]; });
  ASSERT_TRUE(held);

  slot->OnRuneHover(*held);
  EXPECT_TRUE(slot->hover->IsActive());
  EXPECT_EQ(slot->data, user->allRunes[1]);
  Shot("rune-compose-hover");
  slot->OnRuneLeave(*held);
  EXPECT_FALSE(slot->hover->IsActive());
  EXPECT_EQ(slot->data, nullptr);
}

// The empty slots name the tier of the first rune; once the area is empty again they name none, since a rune of any
// tier may start the next composition.
TEST_F(RuneComposeTest, EmptySlotsNameTheFirstRunesTierUntilTheAreaIsEmptied) {
  const Handle<RuneComposeArea> area = OpenWithThree();
  const auto tiers = [&] {
    List<std::string> texts;
    for (const auto& slot : area->targetRuneList->GetAllItems<UIListItemRuneComposeSlot>())
      texts.Add(slot->tier->GetText());
    return texts;
  };
  area->TakeRune(user->allRunes[0]);
  Settle();
  const std::string named = FormatLocal(Format("RandomRune{0}", user->allRunes[0]->GetMasterRune()->Tier));
  EXPECT_FALSE(named.empty());
  EXPECT_EQ(tiers(), (List<std::string>{named, named, named}));
  area->RemoveAllItem();
  Settle();
  EXPECT_EQ(tiers(), (List<std::string>{"", "", ""}));
  Shot("rune-compose-emptied");
}

// The show of a composition by its steps: the stones fly in from their slots, the light of the tier comes, and
// after that tier's wait they meet, the result is given and the show fades out.
TEST_F(RuneComposeTest, TheComposedStonesFlyInWaitByTheirTierAndMeetBeforeTheResult) {
  const Handle<RuneComposeArea> area = OpenWithThree();
  Fill(area);
  const Handle<RuneCompose> show = area->runeCompose;
  ASSERT_EQ(show->runes.Count(), 3);
  constexpr int kTier = 2;
  const float wait = show->tierWait[kTier];
  const auto slotRows = area->targetRuneList->GetAllItems<UIListItemRuneComposeSlot>();
  const Vec3 slotStone = slotRows[0]->stone->GetNode()->WorldPosition();
  float finishedAt = -1;
  float clock = 0;
  area->StartRoutine(show->Compose(menu, area->targetRuneList, kTier, [&] { finishedAt = clock; }));
  const auto step = [&](float seconds) {
    engine->StepFor(seconds);
    clock += seconds;
  };

  step(0.05f);
  EXPECT_TRUE(Heard("FFMode RuneManageMenu True")) << Text::Join(hub->heard, "\n");
  EXPECT_TRUE(show->GetNode()->IsActive());
  EXPECT_TRUE(area->IsBusy());
  EXPECT_FALSE(show->readyEff->IsActive());
  EXPECT_EQ(show->runes[0]->stone->GetTexture(), slotRows[0]->stone->GetTexture());
  EXPECT_LT((show->runes[0]->GetNode()->WorldPosition() - slotStone).Length(), 1.0f) << "still on its slot";

  step(1.4f);  // every stone has flown in, the latest after 0.6 + 0.3 + 0.45 s
  for (const Handle<RuneImg>& image : show->runes) {
    EXPECT_LT((image->GetNode()->LocalPosition() - Vec3{1, 1, 1}).Length(), 0.01f);
  }
  EXPECT_FALSE(show->readyEff->IsActive());

  step(0.1f);
  EXPECT_TRUE(show->readyEff->IsActive());
  for (int tier = 0; tier < show->tierEff.Count(); ++tier) {
    EXPECT_EQ(show->tierEff[tier]->IsActive(), tier == kTier) << tier;
  }

  step(wait + 1.2f + 0.15f);
  EXPECT_LT(finishedAt, 0) << "the stones have not met yet";
  EXPECT_FALSE(Heard("ShakeCamera"));
  step(0.15f);
  EXPECT_GT(finishedAt, 0);
  EXPECT_TRUE(Heard("ShakeCamera RuneManageMenu 0.018"));
  step(0.1f);
  for (const Handle<RuneImg>& image : show->runes) EXPECT_FALSE(image->GetNode()->IsActive()) << "they met";
  EXPECT_TRUE(show->GetNode()->IsActive()) << "the background fades out";

  step(show->backgroundTween->duration);
  EXPECT_FALSE(show->GetNode()->IsActive());
  EXPECT_FALSE(area->IsBusy());
  EXPECT_TRUE(Heard("FFMode RuneManageMenu False"));
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace

namespace {

// Up to twenty runes go on sale; one dropped again moves to the end. A line of them shrinks to fit the area's width,
// and one that fits keeps its size.
TEST_F(ScreenTest, TheSaleTakesTwentyRunesAndShrinksItsLineToFitTheWidth) {
  constexpr int kAcorns = 2;  // sold for 100
  constexpr int kCrown = 11;  // sold for 4,000
  for (int i = 0; i < 21; ++i) {
    const auto rune = New<RuneInfo>();
    rune->objectId = Format("r{0}", i);
    rune->MasterID = i == 1 ? kCrown : kAcorns;
    rune->Count = 1;
    user->allRunes.Add(rune);
  }
  const auto menu =
      Open<RuneManageMenu>("RuneManageMenu", [&](auto screen) { screen->Apply(user, RuneManageType::Sell); });
  const Handle<RuneSellArea> area = menu->runeSellArea;
  const Handle<Grid> grid = area->targetRuneList->grid.Lock().Cast<Grid>();
  const auto sell = [&](int count) {
    area->RemoveAllItem();
    for (int i = 0; i < count; ++i) area->TakeRune(user->allRunes[i]);
    engine->StepFor(0.2f);
    return grid->GetNode()->LocalScale().x;
  };
  const float room = area->gridLimit->Width() - 10;
  const float cell = grid->cellWidth;
  ASSERT_EQ(grid->maxPerLine, 10);
  ASSERT_LT(room, cell * 8) << "the fixture needs a line that does not fit";
  EXPECT_EQ(sell(0), 1.0f);
  EXPECT_FALSE(driver->IsVisible("sell")) << "nothing to sell: the button goes with the sale's own look";
  Shot("rune-sale-empty");
  EXPECT_EQ(sell(3), 1.0f);
  EXPECT_TRUE(driver->IsVisible("sell"));
  EXPECT_TRUE(area->sellBtn->IsInteractable());
  EXPECT_NEAR(sell(8), room / (cell * 8), 1e-4);
  EXPECT_NEAR(sell(20), room / (cell * 10), 1e-4) << "a line holds ten";

  sell(3);
  EXPECT_EQ(area->sellDesc->GetText(), FormatLocal("CODE_SELL_RUNE_DESC", 3, 4'200));
  area->TakeRune(user->allRunes[0]);
  EXPECT_EQ(area->targetRuneInfos.Select([](const Ref<RuneInfo>& r) { return r->objectId; }),
            (List<std::string>{"r1", "r2", "r0"}));
  sell(20);
  EXPECT_FALSE(area->TakeRune(user->allRunes[20]));
  EXPECT_FALSE(area->TakeRune(user->allRunes[0])) << "not even one already there";
  EXPECT_EQ(area->targetRuneInfos.Count(), 20);
  EXPECT_EQ(area->targetRuneInfos[0]->objectId, "r0");
  Shot("rune-sale-twenty");
  EXPECT_EQ(hub->toasts, List<std::string>{});
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// Once the sale holds a rune, a tap on another puts it in as a drop would: its row comes in from the tapped stone.
// A blocked area is emptied and takes nothing, until it is ready again.
TEST_F(ScreenTest, ATappedRuneComesIntoTheSaleFromItsStoneAndABlockedSaleTakesNone) {
  for (const char* id : {"a", "b"}) {
    const auto rune = New<RuneInfo>();
    rune->objectId = id;
    rune->MasterID = 2;  // sold for 100
    rune->Count = 1;
    user->allRunes.Add(rune);
  }
  const auto menu =
      Open<RuneManageMenu>("RuneManageMenu", [&](auto screen) { screen->Apply(user, RuneManageType::Sell); });
  const Handle<RuneSellArea> area = menu->runeSellArea;
  ASSERT_TRUE(area->TakeRune(user->allRunes[0]));
  engine->StepFor(0.3f);
  const auto tapped = menu->AllRows().Find([](const auto& row) { return row->data && row->data->objectId == "b"; });
  const Vec3 stone = tapped->stone->GetNode()->WorldPosition();
  driver->Tap(tapped->GetNode()->Name());
  ASSERT_EQ(area->targetRuneInfos.Count(), 2);
  const Handle<Node> shown = area->targetRuneList->GetAllItems<UIListItemRune>().Last()->runeInfo;
  const Vec3 start = shown->WorldPosition();
  engine->StepFor(0.3f);
  EXPECT_LT(shown->LocalPosition().Length(), 0.01f) << "it settles into its cell";
  // Still on its way when the tap is done, on the line from the tapped stone to its cell.
  const Vec3 left = start - shown->WorldPosition();
  const Vec3 way = stone - shown->WorldPosition();
  ASSERT_GT(way.Length(), 0.0f);
  EXPECT_GT(left.Length(), way.Length() / 10) << "it comes from the tapped stone, not out of its cell";
  EXPECT_GT(left.x * way.x + left.y * way.y, 0.95f * left.Length() * way.Length()) << "from the tapped stone's side";

  area->ChangeState(RuneDropArea::EState::Block);
  EXPECT_TRUE(area->targetRuneInfos.Empty());
  EXPECT_FALSE(area->GetNode()->Get<Widget>()->touchable.value_or(true));
  area->ChangeState(RuneDropArea::EState::Ready);
  EXPECT_TRUE(area->GetNode()->Get<Widget>()->touchable.value_or(false));
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace
