// The myth card selector: the heroes that may be chosen first, each shown large while it is in the middle, a tapped
// one opened on the myth card screen, and one that cannot be chosen kept still and grey.

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/scene/scene.h"
#include "ui/framework/characters/character_views.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

constexpr int kAurel = 54;  // myth heroes
constexpr int kMaris = 55;
constexpr int kOakheart = 56;

}  // namespace

class MythSelectorScreen : public ScreenTest {};

TEST_F(MythSelectorScreen, TheMiddleHeroShowsLargeATappedOneOpensAndOneThatCannotBeChosenStaysGreyAndLast) {
  List<Ref<MasterCard>> candidates;
  for (const int id : {kAurel, kMaris, kOakheart}) candidates.Add(MasterTable::Instance().MasterCard[id]);
  List<int> taken;
  const auto selector = Open<MythCardSelector>("MythCardSelector", [&](Handle<MythCardSelector> screen) {
    screen->Init(candidates, [&](int id) { taken.Add(id); }, {kMaris}, kAurel);
  });
  ASSERT_TRUE(selector);
  engine->StepFor(1);
  const auto rows = selector->cardList->GetAllItems<UIListItem_MythCardSelector>();
  ASSERT_EQ(rows.Count(), 4);
  EXPECT_FALSE(rows[0]->GetData()) << "an empty place leads";
  EXPECT_EQ(rows[3]->GetData()->ID, kMaris) << "one that cannot be chosen goes last";
  ASSERT_TRUE(rows[3]->cardViewer->color);
  EXPECT_EQ(rows[3]->cardViewer->color->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  ASSERT_EQ(selector->createdIllust.Count(), 3);
  const auto shownLarge = [&] {
    return selector->createdIllust.Keys().Where([&](int id) { return selector->createdIllust[id]->IsActiveInScene(); });
  };
  EXPECT_EQ(shownLarge().Items(), (std::vector{kAurel})) << "the hero in the middle is shown large";

  Shot("myth-selector");
  // Oakheart, to the side, opens on the myth card screen at the first tap; the middle stays where it was.
  driver->Tap("myth" + ToText(kOakheart));
  Settle();
  const auto preview = Scenes::Find<MythCardMenu>();
  ASSERT_TRUE(preview) << "a tap on a hero to the side opens it";
  ASSERT_TRUE(preview->SelectedCard());
  EXPECT_EQ(preview->SelectedCard()->MasterCardID, kOakheart);
  EXPECT_EQ(preview->SelectedCard()->ID, -1) << "a new copy to look at, not the player's";
  ASSERT_TRUE(selector->curSelected);
  EXPECT_EQ(selector->curSelected->GetData()->ID, kAurel);
  preview->Close();
  Settle();

  // A hero swiped to the middle is the one shown large; the swipe opens nothing.
  driver->Drag("myth" + ToText(kOakheart), "myth" + ToText(kAurel));
  engine->StepFor(1);
  EXPECT_EQ(selector->curSelected->GetData()->ID, kOakheart);
  EXPECT_EQ(shownLarge().Items(), (std::vector{kOakheart}));
  EXPECT_FALSE(Scenes::Find<MythCardMenu>());

  // Maris in the middle cannot be taken.
  selector->cardList->SetCenter(rows[3]->GetNode(), true);
  engine->StepFor(0.5f);
  EXPECT_EQ(selector->curSelected->GetData()->ID, kMaris);
  EXPECT_FALSE(selector->takeBtn->IsInteractable());
  selector->Take();
  EXPECT_TRUE(taken.Empty());
}

// The row form: the chosen one alone offers its take button and comes to life; one that cannot be chosen stays so.
TEST_F(MythSelectorScreen, ARowThatCannotBeChosenStaysSoWhateverComesAfter) {
  using State = MythCardSelectorItem::SelectState;
  const auto row = Show<MythCardSelectorItem>(R"(<Use template="Cards/MythCandidate"/>)");
  ASSERT_TRUE(row);
  row->Apply(MasterTable::Instance().MasterCard[kAurel]);
  Settle();
  EXPECT_EQ(row->state, State::NonSelected);
  EXPECT_FALSE(row->takeBtn->IsActive());
  row->SetState(State::Selected);
  EXPECT_TRUE(row->takeBtn->IsActive());
  EXPECT_FALSE(row->dark->IsActive());
  Shot("myth-candidate-row");
  row->SetState(State::CantSelected);
  for (const State later : {State::Selected, State::NonSelected}) {
    row->SetState(later);
    EXPECT_EQ(row->state, State::CantSelected);
    EXPECT_FALSE(row->takeBtn->IsActive());
    EXPECT_TRUE(row->cantSelectBlocker->IsActive());
  }
}
