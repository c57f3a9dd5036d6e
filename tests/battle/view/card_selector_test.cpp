#include "battle/view/widgets/card_selector.h"

#include "battle/view/board_fixture.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/parts/small_controls.h"

namespace {

class StandInSelector : public Component, public CardSelector {
 public:
  Handle<CardViewer> held;
  List<std::string> heard;

  // The real card and the cursor card are one and the same here, so whatever an area does to
  // either shows on the single held card.
  Handle<CardViewer> selectedRealCard_() override { return held; }
  Handle<CardViewer> cursorCard_() override { return held; }
  void CandidatePressed(int index, bool) override { heard.Add(Format("press {0}", index)); }
  void ToggleLeaderCardView(bool show) override { heard.Add(show ? "skills" : "no skills"); }
  void OnSelect(int candidate, int area) override { heard.Add(Format("{0} into {1}", candidate, area)); }
  void OnUnselect(int area) override { heard.Add(Format("clear {0}", area)); }
  void OnHover(int candidate, int area, bool on) override {
    // The flag picks the wording, so entering and leaving with the same numbers stay distinct.
    heard.Add(Format(on ? "{0} over {1}" : "{0} off {1}", candidate, area));
  }
};

class CardSelection : public BoardTest {
 protected:
  CardSelection() {
    selector = board->Add<StandInSelector>();
    selector->held = cards[0];
    // An index that no area has, so the candidate and the area cannot be mixed up in the texts.
    cards[0]->fieldIndex = 4;
    for (int i = 0; i < 2; ++i) {
      // The areas lie side by side, centred at x 0 and 144, which is where the tests move the
      // card.
      areas.Add(Place<ArenaCardSelectArea>("SelectArea", i * 144, -340));
      areas[i]->acs = selector.As<CardSelector>();
      areas[i]->index = i;
    }
  }

  std::string Heard() { return Text::Join(std::exchange(selector->heard, {}), ", "); }
  // Returns only what this move caused, provided that the texts were read before it.
  std::string MoveTo(float x, float y) {
    cards[0]->GetNode()->SetLocalPosition({x, y, 0});
    Settle();
    return Heard();
  }

  Handle<StandInSelector> selector;
  List<Handle<ArenaCardSelectArea>> areas;
};

TEST_F(CardSelection, AreasHearOnceOfEachEntryAndTakeOneDrop) {
  const auto controller = cards[0]->Add<SelectableCardController>();
  EXPECT_EQ(MoveTo(10, -330), "no skills, 4 over 0");
  EXPECT_FLOAT_EQ(cards[0]->GetNode()->LocalScale().x, 1.1f);
  Shot("select-areas");
  // The old area is left before the new one is entered, so the skills come back and go away again
  // in a single move.
  EXPECT_EQ(MoveTo(144, -330), "skills, 4 off 0, no skills, 4 over 1");
  EXPECT_EQ(MoveTo(144, 0), "skills, 4 off 1");
  EXPECT_FLOAT_EQ(cards[0]->GetNode()->LocalScale().x, 1);
  // The card is over no area, so ending the drag selects nothing.
  controller->DragEnd();
  EXPECT_EQ(Heard(), "");

  MoveTo(144, -330);
  controller->DragEnd();
  // The first drop uses up the hover; a second end of the same drag must not select again.
  controller->DragEnd();
  EXPECT_EQ(Heard(), "4 into 1");
}

TEST_F(CardSelection, OtherKindsAndBlockedCardsAreRefused) {
  const auto plain = cards[0]->Add<CardController>();
  EXPECT_EQ(MoveTo(0, -340), "");
  plain->DragEnd();
  EXPECT_EQ(Heard(), "");
  // Removed before the selectable kind is added, so that the card carries a single controller for
  // the rest of the test.
  Destroy(plain);

  const auto controller = cards[0]->Add<SelectableCardController>();
  MoveTo(0, -340);
  Place<ArenaCardSelectArea>("SelectArea", 0, -340)->Add<BlockArea>();
  // The card has not moved: the block laid over the same spot is what makes the area let go of it,
  // and the drop is refused too.
  EXPECT_EQ(MoveTo(0, -340), "skills, 4 off 0");
  controller->DragEnd();
  EXPECT_EQ(Heard(), "");
}

TEST_F(CardSelection, AreaTakesTouchesFromWhatLiesUnderIt) {
  const Handle<BoxCollider> on = areas[1]->Get<BoxCollider>(), off = cards[1]->Get<BoxCollider>();
  // The list is filled while the area is inactive, because the colliders under it are switched off
  // when it becomes active.
  areas[0]->SetActive(false);
  areas[0]->overlapedArea = {on, off};
  areas[0]->SetActive(true);
  EXPECT_FALSE(on->IsEnabled());
  // Both areas come from the same prefab, so this one gets a name the driver can find without
  // doubt.
  areas[0]->GetNode()->SetName("first");
  driver->Tap("first");
  EXPECT_EQ(Heard(), "clear 0, clear 0, clear 0") << "down, up and the click";
  areas[0]->SetActive(false);
  EXPECT_TRUE(on->IsEnabled());
  // Going inactive gives touches back only where they were taken; a collider that was off must not
  // be switched on.
  EXPECT_FALSE(off->IsEnabled());
}

TEST_F(CardSelection, ACandidateSlotTakesPressesOnlyWithACardAndNoHeldCard) {
  const Handle<CandidateCardPlace> slot = Node::Create("slot", board)->Add<CandidateCardPlace>();
  slot->GetNode()->SetLocalPosition({0, -340, 0});
  slot->center = selector.As<CardSelector>();
  slot->index = 2;
  slot->cursorCard = Place<CardViewer>("Card", 200, 0);
  // No card has been set yet, so the press must not reach the selector.
  slot->OnPress(true);
  EXPECT_EQ(Heard(), "");

  slot->SetCard(cards[1]->GetNode());
  // Gives the card time to travel to the slot, which has already become its parent.
  engine->StepFor(1.5f);
  EXPECT_EQ(cards[1]->GetNode()->Parent(), slot->GetNode());
  EXPECT_LT(cards[1]->GetNode()->LocalPosition().Length(), 0.1f);
  EXPECT_EQ(slot->cursorCard->cib()->ID, cards[1]->cib()->ID);
  slot->OnPress(true);
  EXPECT_EQ(Heard(), "press 2");

  const auto held = cards[0]->Add<SelectableCardController>();
  // A start value other than 0, so that the reset checked below can be seen.
  slot->hoverStartTime = 3;
  EXPECT_FALSE(slot->Hover(true, *held));
  EXPECT_FALSE(slot->Drop(*held));
  EXPECT_EQ(slot->hoverStartTime, 0);
  EXPECT_EQ(Heard(), "");
}

TEST_F(CardSelection, ALiftedFieldCardCanTrailItsNeighbour) {
  const auto lifted = cards[0]->Add<FieldCardController>();
  // Sets a spring pulling the card towards y -600. Following must switch it off, or the two would
  // fight over the position.
  Spring::Move(cards[0], {0, -600, 0}, 10);
  lifted->FollowSiblingCard(cards[2]->GetNode(), true);
  lifted->FollowSiblingCard(cards[2]->GetNode(), true);  // the same follower again
  EXPECT_EQ(cards[0]->GetAll<PositionFollow>().Count(), 1);
  EXPECT_FALSE(cards[0]->Get<Spring>()->IsEnabled());
  engine->StepFor(3);
  // Measured in world units after 3 s, when the follower has caught up: the card rests a little to
  // the left of its neighbour and slightly below it.
  const Vec3 gap = cards[0]->GetNode()->WorldPosition() - cards[2]->GetNode()->WorldPosition();
  EXPECT_NEAR(gap.x, -0.25f, 0.01f);
  EXPECT_NEAR(gap.y, -0.075f, 0.01f);
}

}  // namespace
