/*
 * Brings the battle screen in line with the engine's current state in one pass, without playing
 * the moves that led there. ForceUpdateBattleScene hides the markers and then runs the Rebuild
 * steps in a fixed order. RebuildCardViews comes before the piles, the field, the myth place and
 * the hand, because it parks the card views out of sight and the later steps fetch them from
 * cardMap and place them. The player's step follows the hand, since it pauses the cards that the
 * hand places hold. The popup is matched by its box's ID, and a battle that is over starts its
 * closing routine last.
 */
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/game_message.h"
#include "battle/model/stage_info.h"
#include "battle/rules/monsters/monster_skill.h"
#include "battle/view/scene/board_places.h"
#include "battle/view/scene/view_links.h"
#include "battle/view/widgets/artifact_panel.h"
#include "battle/view/widgets/card_animator.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/raid_damage_meter.h"
#include "battle/view/widgets/swap_chance_view.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "platform/physics/physics.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

// Far out of sight: where a card that the state puts nowhere waits.
constexpr Vec3 kNowhere{200000, 200000, 200000};
// Radius of the scatter, as it multiplies a random point of the unit circle: the point (0.5, -0.5)
// puts a used card at (10, -10).
constexpr float kUsedScatter = 20;
constexpr float kUsedTurn = 25;  // degrees either way
constexpr float kNexusLabelHeight = 175;
constexpr int kNarrowHandFrom = 3;  // the fourth hand place narrows the row

// A kinematic body is moved by code and not by forces, so the card stays where the rebuild puts
// it. A card without a body is left as it is.
void HoldStill(const Handle<CardViewer>& card) {
  if (const Handle<PhysicsBody> body = card->Get<PhysicsBody>()) body->isKinematic = true;
}

// Looks through every component of the card, as the cast also finds classes derived from CardGrip.
// RebuildPlayer calls it for each of the player's cards before it turns their input off.
void DropGrips(const Handle<CardViewer>& card) {
  for (const Handle<Component> part : card->GetAll<Component>()) {
    if (dynamic_cast<CardGrip*>(part.Get())) Destroy(part);
  }
}

// The icon of a monster's next action: its first master skill that names one, else the first skill that can act now,
// else the plain attack.
std::string ActionIconOf(const Ref<MonsterInfo>& monster, const List<Ref<MonsterSkill>>& ready) {
  // These skills are asked whether or not they can act now, so an icon named here wins over that
  // of a ready skill.
  for (const Ref<MasterMonsterSkill> skill : monster->GetSkills()) {
    if (!Util::IsNullOrEmptyOrNone(skill->ActionIcon)) return skill->ActionIcon;
  }
  for (const Ref<MonsterSkill> skill : ready) {
    if (!skill->ActionIcon.empty()) return skill->ActionIcon;
  }
  return "mobskill_icon04";
}

}  // namespace

// A null gm means the view's own master, and with neither the call returns before it touches
// anything. The engine's battleStatus and its User are used unchecked, so both must exist by then.
void GameView::ForceUpdateBattleScene(Ref<GameMaster> gm) {
  const Ref<GameMaster> engine = gm ? gm : master;
  if (!engine) return;
  const Ref<BattleSnapShot> state = engine->battleStatus;
  const Ref<BattleUser> player = state->User;

  // Markers and covers.
  firstTargetMark->SetParent(uiRoot);
  firstTargetMark->SetActive(false);
  // Cleared here so that RebuildExtraComponents, further down, starts from nothing when it adds
  // this state's components.
  ResetExtraComponents();
  _clearFieldSlotEffects();
  if (bgBlocker) Tween::Alpha(bgBlocker, 0, 0);
  swapChanceView->Init(player);

  // Then the board, piece by piece, as the engine's state has it.
  RebuildMonsters(state);
  RebuildCardViews(*engine, state);
  RebuildPiles(state);
  RebuildField(state);
  RebuildMyth(state);
  RebuildHand(engine, state);
  RebuildPlayer(*engine, state);
  RebuildExtraComponents(state);

  // Must follow RebuildMonsters, which empties monsterMap first. A target that is no longer in the
  // map leaves the mark hidden, as it was set above.
  if (state->firstTargetID != kNoTarget && monsterMap.Contains(state->firstTargetID)) {
    ShowFirstTarget(state->firstTargetID);
  }
  ForceUpdateBattlePopup(state->currentPopupBox);

  if (player->UseArtifactBag && artifactPanel) {
    artifactPanel->UpdateArtifact(player->Artifacts, artifactBagBtn->WorldPosition(), state->ComfortRatio);
    const Ref<InGamePopupBox> box = state->currentPopupBox;
    // The panel may stay open only while the state's popup is the artifact popup itself. No popup
    // at all closes it too.
    if (!box || box->Type != "MastersLabArtifactPopup") artifactPanel->Close();
  }

  if (state->IsOver) {
    // currentStage counts from 0, so it equals the number of stages already behind the player: at
    // index 2 of 5 stages, 2 are cleared. A cleared dungeon reports all 5.
    const int cleared =
        state->DungeonInfo->IsClear() ? state->DungeonInfo->Stages.Count() : state->DungeonInfo->currentStage;
    StartRoutine(_BattleEnd(state->Clear, cleared));
  }
}

// Monsters are always made anew.
void GameView::RebuildMonsters(const Ref<BattleSnapShot>& state) {
  for (const auto& [id, view] : monsterMap) {
    if (!view) continue;
    if (view->Monster()) view->Monster()->ID = -1;
    view->RemoveAllDynamicResource();
    view->SetActive(false);
    // The animViewer goes back to CharacterManager first, and the view's node is destroyed after
    // that.
    if (view->animViewer) CharacterManager::Instance()->TakeBack(view->animViewer);
    Destroy(view->GetNode());
  }
  monsterMap.Clear();
  if (state->DungeonInfo->currentStage != -1) {
    List<Ref<MonsterInfo>> monsters;
    if (const Ref<StageInfo> stage = state->DungeonInfo->GetCurrentStage()) {
      monsters = stage->Monsters.Where([](const Ref<MonsterInfo>& monster) { return !monster->treated; });
    }
    // Counts only the monsters left after the filter, so places are dealt without gaps: 5 monsters
    // of which 2 are treated give indices 0 to 2 of 3.
    const int n = monsters.Count();
    totalMonsterCntOnStage = n;
    for (int i = 0; i < n; ++i) {
      const Ref<MonsterInfo> monster = monsters[i];
      const Handle<MonsterViewer> view = CreateMonster(monster);
      view->SetActive(true);
      view->UpdateInfo(false);
      SetMonsterPos(view, monsterPos, GetMonsterPos(i, n), 0);
      UpdateTaunt(monster->ID, false, 0.2f);
      if (monster->TurnToAtk < 1) {
        view->HideAction();
      } else {
        view->ShowAction(monster->currentTurnToAtk == 1);
      }
      // Within GameView the plain name MonsterSkill means the routine of that name, so the leading
      // colons are needed to reach the class.
      const List<Ref<::MonsterSkill>> ready = monster->GetActivatableSkills(state);
      const std::string icon = ActionIconOf(monster, ready);
      if (view->actionIcon) view->actionIcon->SetSprite(icon);
      // The text needs all three: a monster that takes turns to attack, an icon other than this
      // one, and no ready skill that turns its text off. One ready skill with ShowActionText false
      // is enough to hide it.
      const bool textShown = monster->TurnToAtk >= 1 && icon != "mobskill_icon18" &&
                             ready.All([](const Ref<::MonsterSkill>& skill) { return skill->ShowActionText; });
      if (view->actionText) view->actionText->SetActive(textShown);
      view->ApplySetActionIconSkill(monster);
    }
    MonsterFieldScale(n, 0.2f, false);
  }
}

// Card views outlive a rebuild while their card is still the player's.
void GameView::RebuildCardViews(GameMaster& engine, const Ref<BattleSnapShot>& state) {
  const List<Ref<CardInfoInBattle>> cards = state->User->cardinfos;
  const auto isPlayers = [&cards](int id) {
    return cards.Any([id](const Ref<CardInfoInBattle>& card) { return card->ID == id; });
  };
  for (const int id : cardMap.Keys()) {
    if (isPlayers(id)) continue;
    if (const Handle<CardViewer> view = cardMap[id]) Destroy(view->GetNode());
    cardMap.Remove(id);
  }
  for (const Ref<CardInfoInBattle> card : cards) {
    // A card that still has an entry keeps its view. The later steps look every card up in
    // cardMap, and nothing else here adds to it, so they depend on CreateCard to register the new
    // view.
    if (!cardMap.Contains(card->ID)) CreateCard(card, true);
  }
  for (const Handle<Node> tag : effLeaderSkillTag) {
    if (tag) Destroy(tag);
  }
  effLeaderSkillTag.Clear();

  const int temp = Layers::Find("temp");
  // Every view is brought to one neutral state, whatever it was doing before: held still, without
  // collisions and away from the board. A card that no later step places simply stays at kNowhere.
  for (const auto& [id, view] : cardMap) {
    if (!view) continue;
    view->GetNode()->SetLayer(temp);
    board::SetShown(view->leaderMark, false);
    HoldStill(view);
    if (const Handle<Collider> collider = view->Get<Collider>()) {
      collider->isTrigger = true;
      collider->SetEnabled(false);
    }
    if (const Ref<CardInfoInBattle> card = state->GetBCB(id)) {
      view->ApplyCardInfoInBattle(engine, card, CardViewer::StatAniType::BackToNormal, -1);
    }
    view->Init();
    view->GetNode()->SetWorldPosition(kNowhere);
    if (view->charAni) view->charAni->TweenSaturation(1, 1, 0);  // in full colour, whatever a skill drained
    if (const Handle<CardAnimator> animator = view->Get<CardAnimator>()) {
      // The monster views of before the rebuild are already destroyed, so a target kept from an
      // unfinished attack must not survive here.
      animator->targetMonster = nullptr;
      animator->animating = false;
    }
  }
}

// The used pile, scattered face down, and the deck, stacked in its order.
void GameView::RebuildPiles(const Ref<BattleSnapShot>& state) {
  // The depth grows with the index, so each used card has a depth of its own although the
  // scattered cards overlap.
  for (int i = 0; i < state->used.Count(); ++i) {
    const Handle<CardViewer> view = cardMap[state->used[i]];
    view->SetActive(true);
    const Vec2 spot = board::RandomInsideUnitCircle();
    SetCardPos(view, usedPos, {kUsedScatter * spot.x, kUsedScatter * spot.y, 0}, i + USED_BASE_DEPTH, false);
    // The half turn about y shows the card's back, and the random turn about z keeps the pile
    // untidy.
    view->GetNode()->SetLocalEuler({0, 180, RandomBetween(-kUsedTurn, kUsedTurn)});
    board::SetShown(view->backSide, true);
    board::SetShown(view->frontSide, false);
  }
  // Each card is shifted a little from the one before: the card at index 3 gets y 3, z of -3 times
  // CARD_Z_GAP and a depth of DECK_BASE_DEPTH + 3.
  for (int i = 0; i < state->deck.Count(); ++i) {
    const Handle<CardViewer> view = cardMap[state->deck[i]];
    view->SetActive(true);
    board::SetShown(view->backSide, true);
    board::SetShown(view->frontSide, false);
    SetCardPos(view, deckPos, {0, static_cast<float>(i), -CARD_Z_GAP * i}, i + DECK_BASE_DEPTH, false);
  }
}

// The field's cards, face up on their places.
void GameView::RebuildField(const Ref<BattleSnapShot>& state) {
  // Bounded by the shorter of the two lists, so neither a state with more slots than the board nor
  // a board with more places than the state is read past its end.
  for (int i = 0; i < std::min(state->field.Count(), fieldPlaces.Count()); ++i) {
    if (state->field[i] == kNoCard) continue;
    const Handle<CardViewer> view = cardMap[state->field[i]];
    view->SetActive(true);
    SetCardPos(view, fieldPlaces[i]->GetNode(), {0, 0, 0}, FIELD_BASE_DEPTH, true);
    view->fieldIndex = i;
    view->FrontFlip(true, 0, 0);
    ccc->SetFieldCard(i, view->GetNode(), false);
  }
}

// The myth card's place, and the card on it if any.
void GameView::RebuildMyth(const Ref<BattleSnapShot>& state) {
  SetActiveMythPlace(state->AppearedMyth);
  if (mythPlace) mythPlace->SetState(state->myth != kNoCard);
  const Handle<CardPlace> mythSlot = board::MythSlot(*this);
  if (state->myth == kNoCard) {
    // Both places forget their card, or they would go on pointing at one that the state has moved
    // elsewhere.
    if (mythPlace) mythPlace->cardddd = nullptr;
    if (mythSlot) mythSlot->cardddd = nullptr;
  } else {
    const Handle<CardViewer> view = cardMap[state->myth];
    view->SetActive(true);
    SetCardPos(view, board::MythNode(*this), {0, 0, 0}, 0, true);
    view->FrontFlip(true, 0, 0);
    if (mythSlot) mythSlot->SetCard(view->GetNode(), false, 0);
  }
}

// The hand. Places are added or taken away only at the end of the row.
void GameView::RebuildHand(const Ref<GameMaster>& engine, const Ref<BattleSnapShot>& state) {
  const int slots = GetSubCount();
  for (int i = 0; i < state->hand.Count(); ++i) {
    // An empty slot makes no place by itself. A card further along does, because the loop below
    // adds places until its index exists.
    if (state->hand[i] == kNoCard) continue;
    const Handle<CardViewer> view = cardMap[state->hand[i]];
    view->SetActive(true);
    // With 3 places and a card at index 4, this runs twice and makes places 3 and 4. It ends
    // because each round adds one place to handPlaces.
    while (i >= handPlaces.Count()) {
      const int index = handPlaces.Count();
      const Handle<Node> node = Instantiate(handPlacePrefab, handGrid);
      node->SetName(Format("HandPlace{0}", index));
      const Handle<HandCardPlace> place = node->Get<HandCardPlace>();
      place->index = index;
      node->SetActive(true);
      place->Init(engine, Handle<BattleBoard>(this));
      handPlaces.Add(place);
      ccc->hands.Add(place);
      // The width and the scale set here are undone in the removal loop below when this same index
      // goes, so the two blocks must change together.
      if (index == kNarrowHandFrom) {
        handGrid->cellWidth = 90;
        Tween::Scale(handGrid, 0.95f, 0.2f);
      }
      handGrid->Reposition();
    }
    // With more than four slots each card gets its index as depth, so that neighbours differ. With
    // four or fewer all share HAND_BASE_DEPTH.
    SetCardPos(view, handPlaces[i]->GetNode(), {0, 0, 0}, slots > 4 ? i : HAND_BASE_DEPTH, true);
    // For a card in the hand this field holds the hand index, so the number alone does not tell a
    // field slot from a hand slot.
    view->fieldIndex = i;
    view->FrontFlip(true, 0, 0);
    ccc->SetHandCard(i, view->GetNode(), slots, false);
  }
  // Walks from the end so that a removal does not shift the places still to be visited. With 5
  // places and 3 slots it takes 4 and then 3, and at 3 the row gets its full width back.
  for (int i = handPlaces.Count() - 1; i >= state->hand.Count(); --i) {
    const Handle<HandCardPlace> place = handPlaces[i];
    if (i == kNarrowHandFrom) {
      handGrid->cellWidth = 100;
      Tween::Scale(handGrid, 1.f, 0.2f);
    }
    handPlaces.RemoveAt(i);
    ccc->hands.Remove(place);
    // Nothing may reach a destroyed place, the bind marks and the tags that walk all places included.
    cardPlaces.Remove(place);
    if (place) {
      place->SetActive(false);
      Destroy(place->GetNode());
    }
  }
}

// The player's status and cards, then the texts, meters and buttons.
void GameView::RebuildPlayer(GameMaster& engine, const Ref<BattleSnapShot>& state) {
  const Ref<BattleUser> player = state->User;
  const List<Ref<CardInfoInBattle>> cards = player->cardinfos;
  ToggleLeaderCardView(false);
  // The status display gets a clone, not the engine's own user object.
  userInfo->UpdateInfo(player->Clone().As<BattleUser>());
  UpdateUserMagic(List<Ref<UserBuff>>(player->userBuffList));
  for (const Ref<CardInfoInBattle> card : cards) {
    const Handle<CardViewer> view = cardMap[card->ID];
    DropGrips(view);
    view->SetCardInputable(false);
    view->ApplyCardInfoInBattle(engine, card, CardViewer::StatAniType::None, -1);
    view->UpdateStat(1.0, CardViewer::StatAniType::None);
    // A dead player's cards are given over to Die and are not held still again. With life left
    // they are only fixed in place.
    if (player->currentHP <= 0) {
      view->Die();
    } else {
      HoldStill(view);
    }
  }
  UpdateCombinationStat(state->currentMultiplier(), state->field, CardViewer::StatAniType::None);
  if (player->currentHP >= 1) UpdateCombination(CardViewer::StatAniType::None, state->currentMultiplier(), nullptr);

  // Texts and meters.
  UpdateTurnText(state->turn, nullptr);
  if (DamageMeter && DamageMeter->IsActive()) DamageMeter->SetLocalUserDamage(engine.GetTotalDamage());
  // Has to come after RebuildPiles, which lays every card of the deck face down.
  FlipTop(state->deckFlipped);
  // Walks handPlaces for the cards they hold, so the hand must be filled by now.
  PauseHandAnimViewr();
  // Replaced as a whole by clones, so the screen's list does not share its entries with the state.
  currentCombo.Clear();
  for (const Ref<CardCombinationInfo> combination : state->combos) {
    currentCombo.Add(combination->Clone().As<CardCombinationInfo>());
  }
  board::SetShown(bagBtn, state->takenItems.Count() > 0);
  UpdateBagTooltip();
  board::SetShown(artifactBagBtn, player->UseArtifactBag);
  // The artifact bag wins over the rune board: a player with both sees only the bag's button.
  if (runeBoard) runeBoard->SetActive(player->UseRune && !player->UseArtifactBag);
}

// The extra components, the stage's and then the dungeon's, and the nexus's life over it.
void GameView::RebuildExtraComponents(const Ref<BattleSnapShot>& state) {
  List<Ref<ExtraComponent>> components;
  if (state->DungeonInfo->currentStage != -1) {
    if (const Ref<StageInfo> stage = state->DungeonInfo->GetCurrentStage()) components.AddRange(stage->ExtraComponents);
  }
  components.AddRange(state->DungeonInfo->ExtraComponents);
  for (const Ref<ExtraComponent> component : components) UpdateExtraComponent(component);
  const bool nexus =
      components.Any([](const Ref<ExtraComponent>& c) { return c->GetCompoType() == ComponentType::PvPNexus; });
  // One inhibitor that has not reached End is enough to keep the nexus's life hidden.
  const bool inhibitorStands = components.Any([](const Ref<ExtraComponent>& c) {
    return c->GetCompoType() == ComponentType::PvPInhibitor && c->GetState() != UpdateState::End;
  });
  if (nexusHP) {
    // nexusObj is read only after the update calls above. Without it there is nothing to hang the
    // label on, so the label stays hidden.
    const bool shown = nexus && !inhibitorStands && nexusObj;
    nexusHP->SetActive(shown);
    if (shown) {
      nexusHP->GetNode()->SetParent(nexusObj->GetNode());
      nexusHP->GetNode()->SetLocalPosition({0, kNexusLabelHeight, 0});
    }
  }
  extraComponentIconController->ForceUpdateIcon();
}

// Leaves at most the popup of the given box: one with the same ID is refreshed in place, those
// with other IDs are closed, and a box not yet on screen is opened. Null closes them all.
void GameView::ForceUpdateBattlePopup(Ref<InGamePopupBox> box) {
  // A view the state no longer holds goes as its box's closing would take it: closed, and its object with it.
  if (!box) {
    for (const auto& [id, view] : childPopups) ViewLinks::ClosePopupView(view);
    childPopups.Clear();
    return;
  }
  bool shown = false;
  for (const int id : childPopups.Keys()) {
    const Handle<InGamePopupView> view = childPopups[id];
    if (id == box->ID) {
      if (view) view->Apply(box);
      shown = true;
      continue;
    }
    ViewLinks::ClosePopupView(view);
    childPopups.Remove(id);
  }
  if (shown) return;
  // The box is wrapped in a message because OpenPopup_ takes its box that way.
  const Ref<GameMessage> message = New<GameMessage>(*master);
  message->Set("PopupBox", box);
  OpenPopup_(message);
}

namespace {

// Takes the method to call as a member pointer, so one loop serves field and hand, pause and
// resume. Places that are gone or hold no card are skipped.
template <class Place>
void ForEachHeldCard(const List<Handle<Place>>& places, void (CardViewer::*action)()) {
  for (const Handle<Place> place : places) {
    if (place && place->realCard) ((*place->realCard).*action)();
  }
}

}  // namespace

void GameView::PauseFieldAnimViewer() { ForEachHeldCard(fieldPlaces, &CardViewer::PauseAnimation); }

void GameView::ResumeFieldAnimViewer() { ForEachHeldCard(fieldPlaces, &CardViewer::ResumeAnimation); }

void GameView::PauseHandAnimViewr() { ForEachHeldCard(handPlaces, &CardViewer::PauseAnimation); }

void GameView::ResumeHandAnimViewer() { ForEachHeldCard(handPlaces, &CardViewer::ResumeAnimation); }
