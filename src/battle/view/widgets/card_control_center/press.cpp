/*
 * Lifts a copy of a pressed field, hand or myth card and puts it back on release. The press
 * handlers claim the press state, then a preview method points cursorCard and selectedRealCard at
 * the place, works out skills on a scratch engine and hands the results to the board view. On
 * release the copy is dropped first, which may produce a user action, and then the place and the
 * view are restored. selectedRealCard, oldActionCount and coLeaders_ carry what the release needs
 * from the press.
 */
#include "battle/model/card_combination_info.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/widget_support.h"

namespace {

constexpr int kCursorOrder = 200;
constexpr float kFadeSeconds = 0.2f;

// A throw-away engine on a copy that shares nothing with the live battle.
Ref<GameMaster> PreviewEngine(const GameMaster& live) {
  const Ref<GameMaster> preview = New<GameMaster>();
  preview->battleStatus = live.battleStatus->PreviewCopy();
  return preview;
}

void CancelTweensBelow(const Handle<Node>& node) {
  Tween::CancelAll(node);
  for (const Handle<Node> child : node->Children()) CancelTweensBelow(child);
}

// Type and tier alone decide: a combination that goes from tier 1 to tier 2 counts as a new one in
// the preview.
bool SameCombination(const Ref<CardCombinationInfo>& a, const Ref<CardCombinationInfo>& b) {
  return a->Type == b->Type && a->Tier == b->Tier;
}

}  // namespace

void CardControllCenter::FieldPressed(int index, bool pressed) {
  const auto held = static_cast<PressState>(index + static_cast<int>(PressState::Field1Press));
  PlacePressed(held, index, pressed, &CardControllCenter::PreviewField, &CardControllCenter::ReleaseField);
}

void CardControllCenter::HandPressed(int index, bool pressed) {
  const auto held = static_cast<PressState>(index + static_cast<int>(PressState::Hand1Press));
  PlacePressed(held, index, pressed, &CardControllCenter::PreviewHand, &CardControllCenter::ReleaseHand);
}

// Only a press on an idle board lifts a card, and only the release of that same place puts it back; every release
// plays the drop sound, also one of another place.
void CardControllCenter::PlacePressed(PressState held, int index, bool pressed,
                                      void (CardControllCenter::*preview)(int),
                                      void (CardControllCenter::*release)(int)) {
  // Releases are refused too, so Block and PlayerTurnEnd have to put a held card down themselves.
  if (block || !myTurn) return;
  if (pressed) {
    if (_pressState != PressState::Nothing) return;
    // The state is claimed even if the place turns out empty and the preview returns at once; the
    // matching release still runs and clears it.
    SetPressState(held);
    (this->*preview)(index);
    gameView->PlaySound("soundCardPick");
    return;
  }
  if (_pressState == held) {
    gameView->StopCombiEffect();
    // The drop must come before the release. ReleaseHeld does nothing once the copy is inactive,
    // and ReleasePlace deactivates it; ReleaseField also compares action counts to learn whether
    // the drop made an action.
    ReleaseHeld();
    (this->*release)(index);
    SetPressState(PressState::Nothing);
    hoverState = HoverState::Nothing;
  }
  gameView->PlaySound("soundCardDrop");
}

void CardControllCenter::MythPressed(bool pressed) {
  if (block || !myTurn) return;
  if (pressed) {
    if (_pressState != PressState::Nothing) return;
    _pressState = PressState::MythPress;  // the opponent does not see the myth card lifted
    PreviewMyth();
    return;
  }
  if (_pressState != PressState::MythPress) return;
  ReleaseHeld();
  ReleasePlace(myth);
  gameView->ClearLeaderSkillText();
  SetPressState(PressState::Nothing);
  hoverState = HoverState::Nothing;
}

// The held copy is offered to what lies under it.
void CardControllCenter::ReleaseHeld() {
  // In a replay the previews give the copy no controller, so letting go drops nothing.
  if (!cursorCard || !cursorCard->GetNode()->IsActive()) return;
  if (const Handle<CardController> controller = cursorCard->Get<CardController>()) controller->DragEnd();
}

void CardControllCenter::SelectPlace(const Handle<CardPlace>& place) {
  cursorCard = place->cursorCard;
  selectedRealCard = place->realCard;
  cursorCard->ChangeAlpha(1, kFadeSeconds, true);
  cursorCard->UpdateJob(selectedRealCard->currentJob);
  cursorCard->SetSortingOrder(kCursorOrder);
  selectedRealCard->ChangeAlpha(0.5f, kFadeSeconds);
  cursorCard->SetCib(selectedRealCard->cib());
  // The hover handlers read the slot that a swap starts from out of the card viewer, so the copy
  // must carry the real card's index.
  cursorCard->fieldIndex = selectedRealCard->fieldIndex;
  // A place's copy is used again at its next press. Controllers left from the last one are
  // destroyed at once, before the preview adds its own, so that ReleaseHeld cannot find an old
  // one.
  for (const Handle<CardController> controller : cursorCard->GetAll<CardController>()) DestroyNow(controller);
  cursorCard->GetNode()->SetWorldPosition(place->GetNode()->WorldPosition());
}

void CardControllCenter::PreviewField(int index) {
  const Ref<GameMaster> live = Live();
  const int cardID = live->battleStatus->field[index];
  if (cardID == EMPTY_ID) return;
  const Ref<GameMaster> preview = PreviewEngine(*live);
  const List<Ref<CardCombinationInfo>> oldCombos = preview->battleStatus->combos;
  const Handle<FieldCardPlace> place = fields[index];
  SelectPlace(place);
  oldActionCount = preview->battleStatus->userActions.Count();
  if (!live->Replaying) {
    cursorCard->Add<FieldCardController>()->index = index;
    cursorCard->SetActive(true);
  }
  cursorCard->UpdateInfo(*preview, selectedRealCard, CardViewer::StatAniType::None);

  // The held card is made leader on the scratch engine alone; the live battle keeps its leader and
  // combinations while the player is still choosing.
  preview->currentLeaderCardID = cardID;
  preview->ApplyCardBaseSkill();
  const List<Ref<Skill>> skills = preview->GetActivatableSkills(index);
  const List<Ref<CardCombinationInfo>>& combos = preview->battleStatus->combos;
  const auto known = [&](const Ref<CardCombinationInfo>& combo) {
    return oldCombos.Any([&](const Ref<CardCombinationInfo>& old) { return SameCombination(old, combo); });
  };
  const List<Ref<CardCombinationInfo>> added = combos.Where([&](const auto& combo) { return !known(combo); });
  const List<Ref<CardCombinationInfo>> kept = combos.Where(known);
  // The count catches combinations that only disappear: if A and B become A, nothing is added, but
  // 1 differs from 2.
  const bool changed = !added.Empty() || combos.Count() != oldCombos.Count();

  gameView->UpdateAppliedSkills(skills, preview, false, true);
  gameView->UpdateLeaderCardView(selectedRealCard->cib(), preview, skills, true, index, changed, true);
  gameView->PreviewingRecover(preview, true);

  CancelTweensBelow(cursorCard->GetNode());
  if (selectedRealCard->leaderMark) selectedRealCard->leaderMark->SetActive(false);
  if (cursorCard->leaderMark) cursorCard->leaderMark->SetActive(true);
  if (leaderEffect) {
    // One effect object serves all the fields. It is made at the first press that needs it and
    // then moved to whichever copy is held, since the next place may bring another copy.
    if (!leaderEffObj) leaderEffObj = Instantiate(leaderEffect, cursorCard);
    leaderEffObj->SetParent(cursorCard);
    ClientUtil::InitTransform(leaderEffObj);
    leaderEffObj->SetLayerWithChildren(cursorCard->GetNode()->Layer());
    leaderEffObj->SetActive(true);
  }
  cursorCard->PlayAnimationThen("skill_stand", "skill_stand_loop");
  // The other leaders on the field (a second leader's skill, a flag in the middle) lead with it, and rest on release.
  for (const Handle<FieldCardPlace> other : fields) {
    const Ref<CardInfoInBattle> card = preview->GetBCB(preview->battleStatus->field[other->index]);
    if (other->index == index || !card || !other->realCard || !preview->IsLeaderCard(card)) continue;
    other->realCard->PlayAnimationThen("skill_stand", "skill_stand_loop");
    // Remembered for the release, which has no preview engine to ask who was leading.
    coLeaders_.Add(other->realCard);
  }
  if (changed) {
    gameView->ShowCombinationEff(added, kept);
    gameView->UpdateCombination(CardViewer::StatAniType::GoToBetter, preview->battleStatus->currentMultiplier(),
                                preview->battleStatus);
  }
  cursorCard->UpdateSkill(skills, true);
}

void CardControllCenter::PreviewHand(int index) {
  const Ref<GameMaster> live = Live();
  if (live->battleStatus->hand[index] == EMPTY_ID) return;
  const Ref<GameMaster> preview = PreviewEngine(*live);
  SelectPlace(hands[index]);
  // A hand card does not lead, so -1 goes in where PreviewField passes a field index, and no
  // combinations are compared.
  gameView->UpdateLeaderCardView(selectedRealCard->cib(), preview, preview->GetActivatableSkills(-1), false, index,
                                 false, false);
  if (!live->Replaying) {
    cursorCard->Add<HandCardController>();
    cursorCard->SetActive(true);
  }
  cursorCard->UpdateInfo(*preview);
  cursorCard->UpdateStat();
  cursorCard->PlayAnimation("stand");
}

void CardControllCenter::PreviewMyth() {
  const Ref<GameMaster> live = Live();
  if (!myth || live->battleStatus->myth == EMPTY_ID) return;
  const Ref<GameMaster> preview = PreviewEngine(*live);
  SelectPlace(myth);
  gameView->UpdateLeaderCardView(selectedRealCard->cib(), preview, preview->GetActivatableSkills(-1), false, 0, false,
                                 false);
  if (!live->Replaying) {
    cursorCard->Add<MythCardController>();
    cursorCard->SetActive(true);
  }
  cursorCard->UpdateInfo(*preview);
  cursorCard->UpdateStat();
  cursorCard->PlayAnimation("stand");
}

void CardControllCenter::ReleasePlace(const Handle<CardPlace>& place) {
  if (selectedRealCard) selectedRealCard->ChangeAlpha(1, kFadeSeconds);
  // With the handle cleared, later calls to FadeSelected or AttackReadyCancel no longer touch a
  // card that has been put back.
  selectedRealCard = {};
  if (place && place->cursorCard) place->cursorCard->SetActive(false);
}

void CardControllCenter::ReleaseField(int index) {
  const Handle<FieldCardPlace> place = fields[index];
  if (place->cursorCard->leaderMark) place->cursorCard->leaderMark->SetActive(false);
  ReleasePlace(place);
  const Ref<GameMaster> live = Live();
  // Equal counts mean that the card was put back without an action, and the default skills are
  // shown again. If the press saw 12 actions and the drop made a 13th, this step is skipped.
  if (oldActionCount == live->battleStatus->userActions.Count()) {
    gameView->UpdateDefaultSkill(false, true);
    oldActionCount = -1;
  }
  gameView->PreviewingRecover(live, false);
  gameView->ClearLeaderSkillText();
  gameView->RollbackCombination();
  gameView->OnEvent(Format("FieldCard{0}Released", index), 0, 0, "");
  if (place->realCard) place->realCard->PlayAnimation("stand");
  RestCoLeaders();
}

void CardControllCenter::RestCoLeaders() {
  // The list is emptied before the loop, so a second call has nothing to do. A card may have left
  // the board since the press, hence the test of each handle.
  for (const Handle<CardViewer> card : std::exchange(coLeaders_, {})) {
    if (card) card->PlayAnimation("stand");
  }
}

void CardControllCenter::ReleaseHand(int index) {
  ReleasePlace(hands[index]);
  gameView->ClearLeaderSkillText();
  gameView->OnEvent(Format("HandCard{0}Released", index), 0, 0, "");
}
