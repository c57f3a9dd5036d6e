/*
 * Plays the card offer box through its whole course: picking by drag or call, putting back,
 * redrawing, hovering and confirming. The view does not change its picks by itself: it sends an
 * action, the engine answers with a message, and Play shows that answer in the view. A test
 * therefore follows each action with Answer and Play before it looks at the result. Heard returns
 * the actions and board calls since it was last asked, as one text joined by commas. A few tests
 * at the end of the first fixture play made cards and card skills through the same view.
 */
#include "battle/view/widgets/big_card_selector.h"

#include "battle/view/popup_fixture.h"
#include "battle/view/widgets/card_controller.h"
#include "core/client_util.h"
#include "platform/render/screen.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/widgets/decks/user_stat_viewer.h"

namespace {

class BigCardSelectorTest : public PopupTest {
 protected:
  explicit BigCardSelectorTest(int candidates = 3, int picks = 2) {
    const auto box = New<IGPB_BigCardSelector>();
    offer = box->data = New<BigCardSelectorData>();
    offer->CandidateCnt = candidates;
    offer->PickCnt = picks;
    offer->MaxMulliganCnt = 1;
    offer->MaxAdMulliganCnt = 1;
    offer->TargetTier = 2;
    offer->ApplyUserStat = true;
    // The pool of the offer is made of the master IDs of the cards that the user already has in
    // the deck.
    for (const Ref<CardInfoInBattle>& card : state->User->cardinfos) offer->TotalCandidates.Add(card->MasterCardID);
    board->user = user;
    view = OpenBox<BigCardSelector>(box);
    // The engine works on data of its own once the box is open. Without this second reading, the
    // tests would compare the view with an object that no longer changes.
    offer = state->currentPopupBox.Cast<IGPB_BigCardSelector>()->data;  // the engine's own
    // The driver finds what it drags by node name, so every slot and area gets a name with its
    // index.
    for (int i = 0; i < view->candidates.Count(); ++i) view->candidates[i]->GetNode()->SetName(Format("Slot{0}", i));
    for (int i = 0; i < view->areas.Count(); ++i) view->areas[i]->GetNode()->SetName(Format("Area{0}", i));
  }

  Handle<CardViewer> Candidate(int index) { return view->candidates[index]->cardddd->Get<CardViewer>(); }
  int CandidateID(int index) { return offer->CurrentCandidates[index]->ID; }
  // The shown box's ID stands between the two parameters. Dragging candidate 2 to area 1 gives
  // "Selected", 2, the ID and 1; clearing area 1 gives "Unselected", 0, the ID and 1.
  std::string Action(const std::string& verb, int param1, int param3) {
    return Format("{0} {1} {2} {3}", verb, param1, shown->ID, param3);
  }

  Ref<BigCardSelectorData> offer;
  Handle<BigCardSelector> view;
};

TEST_F(BigCardSelectorTest, OpensWithTheBoxsOfferAndRoomForItOnly) {
  EXPECT_EQ(view->candidates.Count(), 3);
  EXPECT_EQ(view->areas.Count(), 2);
  // Three card views are made for three candidates; the redraw test counts them again to show that
  // they are reused.
  EXPECT_EQ(view->created().Count(), 3);
  EXPECT_EQ(view->title->GetText(), "Pick 2 epic cards");
  // Each tier's offer is named as its cards' tier is everywhere else: an epic card is not offered as "rare".
  for (int tier = 0; tier <= 4; ++tier) {
    const std::string name = Text::ToLower(ClientUtil::GetLocalStr(Format("CARD_TIER_{0}", tier)));
    EXPECT_TRUE(Text::Contains(ClientUtil::GetLocalStr(Format("ARENA_SELECT_CARD_TIER_{0}", tier)), name)) << tier;
  }
  EXPECT_EQ(view->mulliganText->GetText(), "1 / 1");
  EXPECT_TRUE(view->btnMulligan->IsActive());
  EXPECT_FALSE(view->btnAdMulligan->IsActive());
  // Confirming becomes possible only when both areas are filled.
  EXPECT_FALSE(view->btnConfirm->IsInteractable());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Candidate(i)->cib()->ID, CandidateID(i));
  EXPECT_FALSE(view->CanClose());
  Shot("big-card-selector");
}

TEST_F(BigCardSelectorTest, ADraggedCandidateIsPickedAndAnEarlierPickGoesHome) {
  // The drag alone sends the action. The area holds the card only after the engine's answer has
  // been played.
  driver->Drag("Slot2", "Area1");
  EXPECT_EQ(Heard(), Action("Selected", 2, 1));
  Play(view, Answer());
  EXPECT_EQ(view->areas[1]->selectedCard, Candidate(2).Get());
  EXPECT_EQ(view->areas[1]->selectedCard->GetNode()->Parent(), view->areas[1]->GetNode());
  EXPECT_FALSE(view->cursorCard_()) << "nothing is held after the release";
  EXPECT_FALSE(view->candidates[2]->cursorCard->IsActive());
  Shot("big-card-selector-picked");

  // Area 1 is taken, so the new pick pushes candidate 2 out, and its view must return to its own
  // slot.
  driver->Drag("Slot0", "Area1");
  EXPECT_EQ(Heard(), Action("Selected", 0, 1));
  Play(view, Answer());
  const Handle<CardViewer> first = view->candidates[2]->cardddd->Get<CardViewer>();
  EXPECT_EQ(first->GetNode()->Parent(), view->candidates[2]->GetNode());
  EXPECT_LT(first->GetNode()->LocalPosition().Length(), 1);
  EXPECT_EQ(view->areas[1]->selectedCard->cib()->ID, CandidateID(0));
  // Two drops have been made but on the same area, so one of the two picks is still missing.
  EXPECT_FALSE(view->btnConfirm->IsInteractable());

  driver->Drag("Slot1", "Area0");
  Play(view, Answer());
  EXPECT_TRUE(view->btnConfirm->IsInteractable());
  view->OnUnselect(1);
  // The drag of Slot1 was not read with Heard, so its action comes first here and the unselect
  // follows after the comma.
  EXPECT_EQ(Heard(), Action("Selected", 1, 0) + ", " + Action("Unselected", 0, 1));
  Play(view, Answer());
  EXPECT_FALSE(view->areas[1]->selectedCard);
  EXPECT_FALSE(view->btnConfirm->IsInteractable());
  EXPECT_EQ(view->candidates[0]->cardddd->GetNode()->Parent(), view->candidates[0]->GetNode());
}

// Two fingers on two candidates: the second takes over and the first copy goes back; a lift of the first finger lets
// go of nothing, and the second finger's drop still picks its own candidate.
TEST_F(BigCardSelectorTest, ASecondFingerOnAnotherCandidatePutsTheFirstCopyBack) {
  // The presses are called directly, one for each finger, with no release of the first before the
  // second.
  view->CandidatePressed(0, true);
  view->CandidatePressed(2, true);
  EXPECT_FALSE(view->candidates[0]->cursorCard->IsActive()) << "the first copy went back to its slot";
  EXPECT_FALSE(view->candidates[0]->selected);
  EXPECT_EQ(view->cursorCard_(), view->candidates[2]->cursorCard);
  view->CandidatePressed(0, false);
  EXPECT_EQ(view->cursorCard_(), view->candidates[2]->cursorCard) << "the first finger held nothing any more";
  EXPECT_EQ(Heard(), "");

  const Handle<CardViewer> held = view->cursorCard_();
  // The held copy is moved over the area by hand, and a short step lets the area notice it. The
  // release then picks for the area that is hovered.
  held->GetNode()->SetWorldPosition(view->areas[1]->GetNode()->WorldPosition());
  engine->StepFor(0.1f);
  EXPECT_TRUE(view->areas[1]->hovering);
  view->CandidatePressed(2, false);
  EXPECT_EQ(Heard(), Action("Selected", 2, 1));
  EXPECT_FALSE(view->cursorCard_());
  for (const Handle<CandidateCardPlace>& slot : view->candidates) EXPECT_FALSE(slot->cursorCard->IsActive());
}

TEST_F(BigCardSelectorTest, ARedrawChangesTheFreeCandidatesInTheirViews) {
  // One candidate is picked before the redraw, so the test sees both kinds: the pick that must
  // stay and the free ones that must change.
  view->OnSelect(0, 0);
  Play(view, Answer());
  const List<int> before = offer->CurrentCandidates.Select([](const auto& card) { return card->ID; });
  view->OnMulligan();
  Play(view, Answer());
  EXPECT_EQ(view->mulliganText->GetText(), "0 / 1");
  EXPECT_FALSE(view->btnMulligan->IsActive());
  EXPECT_TRUE(view->btnAdMulligan->IsActive());
  EXPECT_EQ(CandidateID(0), before[0]) << "a pick stays";
  for (int i = 1; i < 3; ++i) {
    EXPECT_NE(CandidateID(i), before[i]);
    EXPECT_EQ(Candidate(i)->cib()->ID, CandidateID(i));
    // The copy that follows the finger has to change as well, or a drag after the redraw would
    // show the old card.
    EXPECT_EQ(view->candidates[i]->cursorCard->cib()->ID, CandidateID(i));
  }
  EXPECT_EQ(view->areas[0]->selectedCard->cib()->ID, before[0]);
  EXPECT_EQ(view->created().Count(), 3) << "the views are kept";

  // The video redraw: this player has no double membership, so a video plays first.
  view->OnAdMulligan();
  Play(view, Answer());
  // The offer allows one redraw of each kind, so after both are used neither button is left.
  EXPECT_FALSE(view->btnAdMulligan->IsActive());
  EXPECT_FALSE(view->btnAdMulligan->IsInteractable());
  EXPECT_FALSE(view->btnMulligan->IsActive());
}

TEST_F(BigCardSelectorTest, TheConfirmedPicksFlyIntoTheDeck) {
  view->OnSelect(2, 0);
  Play(view, Answer());
  view->OnSelect(0, 1);
  Play(view, Answer());
  // Candidate 2 went to area 0 and candidate 0 to area 1; the picks are named in the order of the
  // areas, in which they also reach the deck.
  const int picked0 = CandidateID(2), picked1 = CandidateID(0);
  // This throws away the two selections heard so far, so the next reading holds the confirm alone.
  Heard();
  view->OnConfirm();
  EXPECT_EQ(Heard(), Action("Confirm", 0, 0));
  const Ref<GameMessage> answer = Answer();
  const auto added = answer->FindAll(MessageType::CardAdded);
  ASSERT_EQ(added.Count(), 2);
  Play(view, answer);
  // The deck places are read from the engine's answer rather than fixed here. The maximum health
  // follows once, after both cards are in.
  EXPECT_EQ(Heard(), Format("to deck {0} at {1}, insert, to deck {2} at {3}, insert, max hp {4}", picked0,
                            added[0]->GetInt("DeckIndex"), picked1, added[1]->GetInt("DeckIndex"), state->User->maxHP));
  // The candidates' own views become the board's cards for these IDs, and no new ones are made for
  // the deck.
  EXPECT_EQ(board->cardMap[picked0], Candidate(2).Get());
  EXPECT_EQ(board->cardMap[picked1], Candidate(0).Get());
  EXPECT_FALSE(state->currentPopupBox) << "the box is closed";
}

// Every hero carries its element's soul, a pre-battle skill of its own that the taking of the picks sets off: the
// totals shown while picking, and while a candidate hovers over an area, are those the deck has once they are taken.
TEST_F(BigCardSelectorTest, TheTotalsWhilePickingAreTheDecksOnceThePicksAreTaken) {
  const Handle<UserStatViewer> shownStat = view->userStatViewer;
  const auto totals = [&] {
    return Format("{0} {1} {2}", shownStat->attack->GetText(), shownStat->recover->GetText(),
                  shownStat->health->GetText());
  };
  view->OnSelect(1, 0);
  Play(view, Answer());
  const std::string firstOnly = totals();
  // A redraw changes the free candidates: the hover counts the card now on offer.
  view->OnMulligan();
  Play(view, Answer());
  // Candidate 2 hovers over the free area 1, so the totals count it together with candidate 1,
  // which is already picked.
  view->OnHover(2, 1, true);
  const std::string bothPicked = totals();
  view->OnHover(2, 0, true);
  const std::string secondOnly = totals();  // the hovered area's own pick gives way
  // When the hover ends, the totals must fall back to what the picks alone give.
  view->OnHover(2, 0, false);
  EXPECT_EQ(totals(), firstOnly);

  // This puts the candidate for good where it hovered before, and its totals must match. Candidate
  // 1 then goes to area 1, so the pair stands the other way round with the same totals.
  view->OnSelect(2, 0);
  Play(view, Answer());
  EXPECT_EQ(totals(), secondOnly);
  view->OnSelect(1, 1);
  Play(view, Answer());
  EXPECT_EQ(totals(), bothPicked);

  // A second stat viewer works out the totals straight from card lists, apart from the selector's
  // own.
  const auto reference = Resources::Spawn("Decks/Stats", board)->Get<UserStatViewer>();
  List<Ref<CardInfoInBattle>> unskilled = state->User->cardinfos;
  unskilled.Add(offer->CurrentCandidates[2]);
  unskilled.Add(offer->CurrentCandidates[1]);
  reference->Apply(unskilled, state->User);
  // This is the deck with the picks as they were offered, before their skills have been set off.
  // It has to differ from the deck after the confirm, or the comparison at the end would prove
  // nothing about the souls.
  const std::string asOffered = reference->attack->GetText();
  view->OnConfirm();
  Play(view, Answer());
  reference->Apply(state->User->cardinfos, state->User);
  EXPECT_NE(reference->attack->GetText(), asOffered) << "the picks' souls raise them as they join";
  EXPECT_EQ(
      Format("{0} {1} {2}", reference->attack->GetText(), reference->recover->GetText(), reference->health->GetText()),
      bothPicked);
}

TEST_F(BigCardSelectorTest, AReplayedBattleTakesNoInput) {
  master->Replaying = true;
  // The box is applied again so that the view takes up the replay state, which also turns off
  // dragging on the candidates.
  view->Apply(shown);
  view->OnMulligan();
  view->OnAdMulligan();
  view->OnSelect(0, 0);
  view->OnUnselect(0);
  view->OnConfirm();
  EXPECT_FALSE(view->candidates[0]->Get<DragObject>()->IsEnabled());
  EXPECT_EQ(Heard(), "");
  master->Replaying = false;
}

TEST_F(BigCardSelectorTest, MadeCardsStandOnACircleAroundTheirMaker) {
  const Handle<CardViewer> maker = cards[1];
  board->cardMap.Set(maker->cib()->ID, maker);
  // A count of 0 puts the card at the circle's start instead of dividing by it.
  const auto alone = New<GameMessage>(MessageType::MakeCard)->Numbers(0)->Set("Depth", 0)->Actor(shown->ID);
  alone->Set("MakerID", maker->cib()->ID)->Set("CardInfo", Clone(state->User->cardinfos[0]));
  // A clone carries its original's ID, so it gets a number of its own here and an entry of its own
  // in the card map.
  alone->Get<Ref<CardInfoInBattle>>("CardInfo")->ID = 8999;
  Play(view, alone);
  EXPECT_EQ(board->cardMap[8999]->GetNode()->LocalPosition(), (Vec3{-50, 0, 0}));

  for (int depth = 0; depth < 4; ++depth) {
    // Four cards to a circle stand 90 degrees apart. Depth 0 is at 90 degrees, which is (0, -50),
    // and depth 3 at 360 degrees, which is (-50, 0), the place where the single card above stood.
    const auto make = New<GameMessage>(MessageType::MakeCard)->Numbers(4)->Set("Depth", depth);
    make->Set("MakerID", maker->cib()->ID)->Set("CardInfo", Clone(state->User->cardinfos[depth]))->Actor(shown->ID);
    make->Get<Ref<CardInfoInBattle>>("CardInfo")->ID = 9000 + depth;
    Play(view, make);
    const Vec3 place = board->cardMap[9000 + depth]->GetNode()->LocalPosition();
    const float degrees = 90.f * (depth + 1) * std::numbers::pi_v<float> / 180;
    EXPECT_NEAR(place.x, -50 * std::cos(degrees), 1e-3) << depth;
    EXPECT_NEAR(place.y, -50 * std::sin(degrees), 1e-3) << depth;
    EXPECT_EQ(board->cardMap[9000 + depth]->GetNode()->Parent(), maker->GetNode());
  }
}

TEST_F(BigCardSelectorTest, ACardSkillPlaysItsEffectsInOrderAroundTheRest) {
  // This names the message types that the board plays beside others, so the next effect may start
  // before a Heal has ended.
  board->besides = {MessageType::Heal};
  const auto skill = New<GameMessage>(MessageType::CardSkill);
  // The children are added out of order on purpose. PreEff must still play alone first, Heal and
  // General overlap, and PostEff waits for both.
  for (const MessageType type : {MessageType::Heal, MessageType::PostEff, MessageType::General, MessageType::PreEff}) {
    skill->Add(New<GameMessage>(type));
  }
  const RoutineHandle playing = view->StartRoutine(view->CardSkill(skill));
  // The limit of 120 frames, or 2 s, keeps a routine that never ends from hanging the test.
  for (int frame = 0; frame < 120 && playing.IsRunning(); ++frame) engine->StepFor(1 / 60.f);
  EXPECT_EQ(Heard(),
            "play PreEff, played PreEff, play Heal, play General, played Heal, played General, play PostEff, "
            "played PostEff");
  EXPECT_TRUE(skill->children.Empty());
}

class BigCardSelectorFullOfferTest : public BigCardSelectorTest {
 protected:
  BigCardSelectorFullOfferTest() : BigCardSelectorTest(6, 3) {}  // the arena's offer
};

TEST_F(BigCardSelectorFullOfferTest, TheLargestOfferFillsEverySlotAndArea) {
  EXPECT_EQ(view->candidates.Count(), 6);
  EXPECT_EQ(view->areas.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    // Candidates 2, 3 and 4 go to areas 0, 1 and 2. That leaves 0, 1 and 5 free, the slots checked
    // after the redraw.
    view->OnSelect(i + 2, i);
    Play(view, Answer());
  }
  EXPECT_TRUE(view->btnConfirm->IsInteractable());
  view->OnMulligan();
  Play(view, Answer());
  EXPECT_TRUE(view->btnAdMulligan->IsActive());
  for (const int free : {0, 1, 5}) EXPECT_EQ(Candidate(free)->cib()->ID, CandidateID(free)) << "slot " << free;
  Shot("big-card-selector-full");
}

// The six candidates stand inside the offer's row, at each size.
TEST_F(BigCardSelectorFullOfferTest, TheOffersSlotsStandInsideTheirRow) {
  const Handle<Node> row = view->GetNode()->FindDeep("offerRow");
  ASSERT_TRUE(row);
  // The sizes are a 9:16 portrait screen, a wider one of 3:4 and a much taller one.
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    // The layout gets three frames to follow the new screen size before anything is measured.
    engine->StepFrames(3);
    // The row's box is made a trifle larger so that rounding of the floats at an edge does not
    // fail a slot that fits exactly.
    const Rect box = row->Get<Widget>()->BoundsIn({}).Grown(0.001f, 0.001f);
    for (int i = 0; i < view->candidates.Count(); ++i) {
      const std::optional<Rect> slot = Widget::BoundsOf(view->candidates[i], {});
      ASSERT_TRUE(slot);
      // A slot lies wholly inside the row exactly when cutting it with the row's box gives the
      // slot back unchanged.
      EXPECT_EQ(box.Intersection(*slot), *slot) << "slot " << i << " at " << width << "x" << height;
    }
  }
  Screen::SetSize(540, 960);
}

}  // namespace
