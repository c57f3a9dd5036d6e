#include "battle/model/battle_user.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "battle/view/widgets/monster_viewer.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "platform/scene/spring.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/counters/count.h"

namespace {

// Where a player sees things on the battle board, in the world's units.
Rect Seen(const NodeLike& thing) { return Widget::On(*thing->GetNode())->BoundsIn(Handle<Node>()); }

// Whole inside, to a thousandth of the screen's height.
constexpr float kSlack = 0.002f;
::testing::AssertionResult Inside(const Rect& outer, const Rect& inner) {
  if (inner.Left() >= outer.Left() - kSlack && inner.Right() <= outer.Right() + kSlack &&
      inner.Bottom() >= outer.Bottom() - kSlack && inner.Top() <= outer.Top() + kSlack) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Format("({0}, {1}) to ({2}, {3}) is not inside ({4}, {5}) to ({6}, {7})",
                                                 inner.Left(), inner.Bottom(), inner.Right(), inner.Top(), outer.Left(),
                                                 outer.Bottom(), outer.Right(), outer.Top());
}

class BoardLookTest : public GameViewTest {
 protected:
  // A row of monsters of these master rows in place of the stage's, each in its slot.
  List<Handle<MonsterViewer>> Row(const List<int>& kinds) {
    for (const auto& [id, shown] : view->monsterMap) shown->GetNode()->SetActive(false);
    List<Handle<MonsterViewer>> row;
    for (int i = 0; i < kinds.Count(); ++i) {
      const Ref<MonsterInfo> monster = Clone(master->UntreatedMonsters().First());
      monster->ID = 9900 + i;
      monster->MasterMonsterID = kinds[i];
      row.Add(view->CreateMonster(monster));
    }
    view->MonsterFieldScale(kinds.Count(), 0, false);
    for (int i = 0; i < row.Count(); ++i) {
      Spring::Cancel(row[i]);
      view->MonsterReposition(row[i]->Monster()->ID, i, true, false, 10);
    }
    engine->StepFrames(3);
    return row;
  }
  // The hand row with this many slots, the myth place among them or not, once it has settled.
  void HandRow(int slots, bool myth) {
    while (view->handPlaces.Count() < slots) {
      const auto added = New<GameMessage>(MessageType::AddHand)->Numbers(view->handPlaces.Count());
      const RoutineHandle playing = view->StartRoutine(view->AddHand(added));
      engine->StepUntil([&] { return !playing.IsRunning(); }, 2);
    }
    view->SetActiveMythPlace(myth);
    engine->StepFor(0.5f);
  }
  List<Handle<Node>> ShownSlots() {
    List<Handle<Node>> slots;
    for (const Handle<Node>& child : view->handGrid->GetNode()->Children()) {
      if (child->IsActive()) slots.Add(child);
    }
    return slots;
  }
};

// With four monsters the row keeps one spacing, and each monster's bars stay clear of its neighbours' bars, a boss's
// longer bar among them too.
TEST_F(BoardLookTest, EachMonstersBarsKeepClearOfTheNeighboursBars) {
  const auto& monsters = MasterTable::Instance().MasterMonster;
  const int plain = monsters.First()->ID;
  const Ref<MasterMonster> boss =
      monsters.Where([](const Ref<MasterMonster>& row) { return row->BarSize > 100; }).First();
  for (const List<int>& kinds : List<List<int>>{{plain, plain, plain, plain}, {plain, boss->ID, plain, plain}}) {
    const List<Handle<MonsterViewer>> row = Row(kinds);
    for (int i = 0; i < row.Count(); ++i) {
      ASSERT_TRUE(row[i]->attackTimeBar->IsActiveInScene());
      const Rect bars = Seen(row[i]->hpBar->GetNode());
      for (int j = 0; j < row.Count(); ++j) {
        if (j == i) continue;
        EXPECT_FALSE(bars.Overlaps(Seen(row[j]->hpBar->GetNode()))) << "the bars of " << i << " and " << j;
      }
    }
    Shot(kinds.Contains(boss->ID) ? "look-four-with-boss" : "look-four-monsters");
  }
}

// Three hand slots stand centred between the deck and the used pile; four or five, the myth place counted, stay
// clear of both.
TEST_F(BoardLookTest, TheHandRowKeepsClearOfTheDeckAndTheUsedPile) {
  const Rect deck = Seen(view->deckArea);
  const Rect used = Seen(view->discardTrickBtn);
  HandRow(3, false);
  const List<Handle<Node>> three = ShownSlots();
  ASSERT_EQ(three.Count(), 3);
  EXPECT_NEAR(Seen(three[1]).Center().x, (deck.Center().x + used.Center().x) / 2, 1);
  struct Case {
    int slots;
    bool myth;
  };
  for (const Case& c : List<Case>{{3, true}, {4, false}, {4, true}, {5, false}}) {
    HandRow(c.slots, c.myth);
    const List<Handle<Node>> shown = ShownSlots();
    ASSERT_EQ(shown.Count(), c.slots + (c.myth ? 1 : 0));
    for (const Handle<Node>& slot : shown) {
      EXPECT_FALSE(Seen(slot).Overlaps(deck)) << slot->Name() << " of " << shown.Count();
      EXPECT_FALSE(Seen(slot).Overlaps(used)) << slot->Name() << " of " << shown.Count();
    }
    Shot(Format("look-hand-row-{0}", shown.Count()));
  }
}

// A held card's skills stand over it, whole on the screen and clear of the multiplier that the held card would
// make, for a field card and a hand card alike, and go with the finger.
TEST_F(BoardLookTest, AHeldCardShowsItsSkillsBesideItOnTheScreen) {
  const Rect screen = Seen(view);
  const Rect multiplier = Seen(view->combinationText).Union(Seen(view->totalMulText));
  const Handle<Node> skills = view->leaderCardViewInBattle->grid->GetNode();
  for (const std::string held : {"field0", "field1", "field2", "HandPlace0"}) {
    SCOPED_TRACE(held);
    driver->Grab(held);
    engine->StepFor(0.7f);  // past the fade-in
    ASSERT_TRUE(skills->IsActiveInScene());
    EXPECT_TRUE(driver->IsVisible("Skill0")) << "the first skill's box is in sight";
    EXPECT_TRUE(Inside(screen, Seen(skills)));
    EXPECT_FALSE(Seen(skills).Overlaps(multiplier));
    if (held == "field1") Shot("look-held-card-skills");
    driver->LetGo();
    engine->StepFor(0.3f);
    EXPECT_FALSE(skills->IsActiveInScene());
  }
}

// The top cards that a flip turns over lie whole on the screen, beside the deck.
TEST_F(BoardLookTest, TheFlippedTopCardsLieOnTheScreen) {
  const List<int>& deck = master->battleStatus->deck;
  ASSERT_GE(deck.Count(), 3);
  view->FlipTop({deck[deck.Count() - 1], deck[deck.Count() - 2], deck[deck.Count() - 3]});
  engine->StepFor(0.5f);
  const Rect screen = Seen(view);
  const List<Handle<CardViewer>> flipped = view->GetPreviewCards();
  ASSERT_EQ(flipped.Count(), 3);
  for (const Handle<CardViewer>& card : flipped) EXPECT_TRUE(Inside(screen, Seen(card)));
  Shot("look-flipped-top");
}

// A monster's attack stands whole beside its defences' marks, whatever its figure runs to, in a row of four.
TEST_F(BoardLookTest, AMonstersAttackStandsClearOfItsDefencesMarks) {
  const int plain = MasterTable::Instance().MasterMonster.First()->ID;
  for (const int64_t attack : {2800, 28000, 280000}) {
    SCOPED_TRACE(attack);
    const List<Handle<MonsterViewer>> row = Row({plain, plain, plain, plain});
    for (const Handle<MonsterViewer>& monster : row) {
      monster->Monster()->attack = attack;
      monster->Monster()->defence = 100;
      monster->Monster()->maxDamage = 5000;
      monster->UpdateShieldIcon();
      monster->UpdateExtraInfo();
      monster->ShowAction(true);
    }
    engine->StepFrames(2);
    for (const Handle<MonsterViewer>& monster : row) {
      ASSERT_TRUE(monster->actionText->IsActiveInScene() && monster->shieldIcon->IsActiveInScene());
      const Rect text = Seen(monster->actionText);
      for (const Handle<Node>& mark : {monster->shieldIcon->GetNode(), monster->shieldLabel->GetNode(),
                                       monster->maxDamageIcon->GetNode(), monster->maxDamageLabel->GetNode()}) {
        EXPECT_FALSE(text.Overlaps(Seen(mark))) << mark->Name() << " over " << monster->actionText->GetText();
      }
      for (const Handle<MonsterViewer>& other : row) {
        if (other != monster) EXPECT_FALSE(text.Overlaps(Seen(other->IconGrid))) << "a neighbour's marks";
      }
    }
    if (attack == 28000) Shot("look-monster-marks");
  }
}

// A battle card's attack and recovery stand whole on its face up to the figures of a grown deck: five places of attack
// beside four of recovery, none cut short by an ellipsis.
TEST_F(BoardLookTest, ACardsFiguresStandWholeOnItsFace) {
  ASSERT_FALSE(view->cardMap.Empty());
  Handle<CardViewer> card;
  for (const auto& [id, shown] : view->cardMap) {  // a card of the field: the highest in sight
    if (shown->GetNode()->IsActiveInScene() && (!card || Seen(shown).Top() > Seen(card).Top())) card = shown;
  }
  ASSERT_TRUE(card && card->attack && card->recover);
  for (const auto [attack, recover] : {std::pair{1152, 1234}, {19740, 1890}, {99999, 9999}}) {
    card->attack->SetGauge(attack, attack, true);
    card->recover->SetGauge(recover, recover, true);
    engine->StepFrames(3);
    EXPECT_FALSE(card->attack->text->IsTruncated()) << card->attack->text->GetText();
    EXPECT_FALSE(card->recover->text->IsTruncated()) << card->recover->text->GetText();
    EXPECT_LT(Seen(card->attack->text).Right(), Seen(card->recover->text).Left()) << attack << " runs into " << recover;
  }
  Shot("card-figures");
}

}  // namespace
