// What of the battle screen is not built yet. Each definition here is weak: the real one, in the file that the header
// names for it, takes its place at link time, so the files can be written one at a time without touching this one.
// A routine that is only here is not in any file's routine rows, so the message loop plays its type as having none.
// Whoever changes a declaration of the header deletes its line here; once every method is written, so is this file.
#include "base/not_yet.h"
#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "ui/framework/counters/num_effect.h"
#include "ui/widgets/boxes/talk_balloon.h"

#pragma clang diagnostic ignored "-Wunused-parameter"

namespace {

// The shared body of every stub here: it reports the name and then gives back a default value, so
// the caller goes on as if the method had done nothing. T is the method's own return type and has
// to be written out, as it cannot be deduced from the name.
template <class T>
T Unbuilt(std::string_view name) {
  // Runs on every call, not only on the first. The name is put into the text, so a call to Swap is
  // reported as the battle screen's Swap.
  NotYet(Format("the battle screen's {0}", name), Asked::InBackground);
  // For void there is nothing to return. Any other T must have a default constructor: an int comes
  // back as 0, a bool as false, a list or a handle as its type constructs it.
  if constexpr (!std::is_void_v<T>) return T();
}

}  // namespace

// src/battle/view/scene/rebuild.cpp
[[gnu::weak]] void GameView::ForceUpdateBattleScene(Ref<GameMaster> gm) {
  // The definition in rebuild.cpp is an ordinary, strong one, so wherever both are linked this
  // body is never entered. The Rebuild steps it calls need no entry here, because only that file
  // calls them and it defines them itself. Returning a void expression is legal C++ and lets all
  // stubs share one shape.
  return Unbuilt<void>("ForceUpdateBattleScene");
}
// Each method is replaced on its own, and ForceUpdateBattleScene reaches whichever definition the
// linker kept. Null is a normal argument, as it stands for a state without a popup.
[[gnu::weak]] void GameView::ForceUpdateBattlePopup(Ref<InGamePopupBox> box) {
  return Unbuilt<void>("ForceUpdateBattlePopup");
}
// The real versions of these four share one loop in rebuild.cpp and differ only in the list of
// places and the action they hand to it.
[[gnu::weak]] void GameView::PauseFieldAnimViewer() { return Unbuilt<void>("PauseFieldAnimViewer"); }
[[gnu::weak]] void GameView::ResumeFieldAnimViewer() { return Unbuilt<void>("ResumeFieldAnimViewer"); }
// The spelling of the name is part of the symbol, so the real method must carry the same one to
// take this one's place. The text in quotes is only for the report.
[[gnu::weak]] void GameView::PauseHandAnimViewr() { return Unbuilt<void>("PauseHandAnimViewr"); }
[[gnu::weak]] void GameView::ResumeHandAnimViewer() { return Unbuilt<void>("ResumeHandAnimViewer"); }

// src/battle/view/scene/combination_display.cpp
[[gnu::weak]] void GameView::UpdateCombination(CardViewer::StatAniType kind, double multiplier,
                                               Ref<BattleSnapShot> state) {
  // RebuildPlayer passes a null state, and calls this only while the player has at least 1 HP. A
  // definition that replaces this one has to accept that null.
  return Unbuilt<void>("UpdateCombination");
}
[[gnu::weak]] void GameView::UpdateCombinationText(double multiplier,
                                                   const List<Ref<CardCombinationInfo>>& combinations,
                                                   CardViewer::StatAniType kind) {
  return Unbuilt<void>("UpdateCombinationText");
}
// Called by RebuildPlayer for a dead player as well as a living one. The field list it receives
// can hold kNoCard for empty places, which RebuildField skips for the same reason, so entries
// cannot be used as card IDs unchecked.
[[gnu::weak]] void GameView::UpdateCombinationStat(double multiplier, const List<int>& field,
                                                   CardViewer::StatAniType kind) {
  return Unbuilt<void>("UpdateCombinationStat");
}
[[gnu::weak]] void GameView::RollbackCombination() { return Unbuilt<void>("RollbackCombination"); }
// Gives an empty list, which reads the same as having no combination. RebuildPlayer does not ask
// this method but refills currentCombo itself from the state.
[[gnu::weak]] List<Ref<CardCombinationInfo>> GameView::GetCurrentCombo() {
  return Unbuilt<List<Ref<CardCombinationInfo>>>("GetCurrentCombo");
}
// An empty text comes back whatever the list holds, so a caller cannot tell it from a list without
// combinations.
[[gnu::weak]] std::string GameView::MakeComboStr(const List<Ref<CardCombinationInfo>>& combinations) {
  return Unbuilt<std::string>("MakeComboStr");
}
[[gnu::weak]] void GameView::ClearCardCombination() { return Unbuilt<void>("ClearCardCombination"); }
[[gnu::weak]] void GameView::OffAllCombinationEffect() { return Unbuilt<void>("OffAllCombinationEffect"); }
// Takes both lists by reference, which is enough for a method that is done when it returns.
// ShowCombiEffect, further down, is a routine and takes its lists by value.
[[gnu::weak]] void GameView::ShowCombinationEff(const List<Ref<CardCombinationInfo>>& cc,
                                                const List<Ref<CardCombinationInfo>>& old) {
  return Unbuilt<void>("ShowCombinationEff");
}
[[gnu::weak]] void GameView::StopCombiEffect() { return Unbuilt<void>("StopCombiEffect"); }
[[gnu::weak]] void GameView::UpdateCombinationEffect(const List<Ref<MasterCardCombination>>& combinations) {
  return Unbuilt<void>("UpdateCombinationEffect");
}
// Parameter names are not part of the symbol, so the spelling used for the third one here does not
// bind the real definition. The types and their order do.
[[gnu::weak]] void GameView::UpdateAppliedSkills(const List<Ref<Skill>>& skills, Ref<GameMaster> gm, bool immidiate,
                                                 bool updateIcon) {
  return Unbuilt<void>("UpdateAppliedSkills");
}
[[gnu::weak]] void GameView::UpdateDefaultSkill(bool immidiate, bool updateIcon) {
  return Unbuilt<void>("UpdateDefaultSkill");
}
// RebuildPlayer calls this with false before it updates any of the player's displays, so hiding
// must work at a point where the cards' stats are not yet refreshed.
[[gnu::weak]] void GameView::ToggleLeaderCardView(bool show) { return Unbuilt<void>("ToggleLeaderCardView"); }
[[gnu::weak]] void GameView::ApplyStatMap(const Ref<GameMessage>& message) { return Unbuilt<void>("ApplyStatMap"); }
// RebuildHand asks for this once and uses it for the depth of the cards and for SetHandCard. The 0
// from this stub is not more than 4, so all hand cards would share HAND_BASE_DEPTH.
[[gnu::weak]] int GameView::GetSubCount() { return Unbuilt<int>("GetSubCount"); }
[[gnu::weak]] void GameView::ShowCombinationInfo() { return Unbuilt<void>("ShowCombinationInfo"); }

// src/battle/view/scene/status_texts.cpp
[[gnu::weak]] std::string GameView::GetDungeonName(const std::string& mod, const std::string& modID,
                                                   const std::string& subID, int eventID) {
  // The caller gets an empty string, which it cannot tell from a dungeon that really has no name.
  return Unbuilt<std::string>("GetDungeonName");
}
// The definition in status_texts.cpp calls the second parameter regen, because there regenMonster
// is the member that it assigns. The symbol is the same, so it still takes this one's place.
[[gnu::weak]] void GameView::UpdateTurnText(int turn, Handle<MonsterViewer> regenMonster) {
  return Unbuilt<void>("UpdateTurnText");
}
// RebuildPlayer hands over a temporary list built from the player's buffs. It lives only until the
// call ends, so a definition must copy whatever it wants to keep.
[[gnu::weak]] void GameView::UpdateUserMagic(const List<Ref<UserBuff>>& buffs) {
  return Unbuilt<void>("UpdateUserMagic");
}
[[gnu::weak]] void GameView::UpdateBagTooltip() { return Unbuilt<void>("UpdateBagTooltip"); }
[[gnu::weak]] void GameView::LoadMapImg(const std::string& img, const std::string& effect) {
  return Unbuilt<void>("LoadMapImg");
}
// The real method leaves the arithmetic to PlaceRewardSlotsSideBySide, which has no entry here:
// only status_texts.cpp needs it in this case, and that file defines it too.
[[gnu::weak]] void GameView::UpdateRewardSlotPos() { return Unbuilt<void>("UpdateRewardSlotPos"); }
[[gnu::weak]] void GameView::HideTextInArenaBegin(bool isTransparent) { return Unbuilt<void>("HideTextInArenaBegin"); }
[[gnu::weak]] void GameView::ShowArtifactInfo() { return Unbuilt<void>("ShowArtifactInfo"); }
// The real pair only passes a message on through OnMessage, with nothing returned to show whether
// anyone acted on it.
[[gnu::weak]] void GameView::OnScouterOn() { return Unbuilt<void>("OnScouterOn"); }
[[gnu::weak]] void GameView::OnScouterOff() { return Unbuilt<void>("OnScouterOff"); }
[[gnu::weak]] void GameView::HideIllustrationPanel() { return Unbuilt<void>("HideIllustrationPanel"); }
[[gnu::weak]] void GameView::HideMonsterIllustrationPanel() { return Unbuilt<void>("HideMonsterIllustrationPanel"); }

// src/battle/view/scene/extra_component_display.cpp
[[gnu::weak]] void GameView::UpdateExtraComponent(Ref<ExtraComponent> component) {
  // RebuildExtraComponents calls this once for each component, the stage's before the dungeon's.
  // It reads nexusObj right after those calls, so a definition that makes the nexus has to finish
  // that before it returns, or the nexus's life stays hidden in this pass.
  return Unbuilt<void>("UpdateExtraComponent");
}
// Runs near the start of a scene update, before the monsters and cards are rebuilt. The components
// are added again only at the end, so in between the board has to do without them.
[[gnu::weak]] void GameView::ResetExtraComponents() { return Unbuilt<void>("ResetExtraComponents"); }
// Not to be mixed up with ClearFieldSlotEffects, further down: this one is a plain call without a
// message, which the scene update makes directly, and the other is a routine.
[[gnu::weak]] void GameView::_clearFieldSlotEffects() { return Unbuilt<void>("_clearFieldSlotEffects"); }
[[gnu::weak]] void GameView::CreateNexus() { return Unbuilt<void>("CreateNexus"); }
[[gnu::weak]] void GameView::CreateInhibitor(int index) { return Unbuilt<void>("CreateInhibitor"); }

// src/battle/view/scene/card_places.cpp
[[gnu::weak]] void GameView::SetCardPlaces() { return Unbuilt<void>("SetCardPlaces"); }
// The callers in rebuild.cpp ignore the handle and look the card up in cardMap afterwards, using
// the view without a check. With registerView true a definition therefore has to leave a live view
// in the map under the card's ID.
[[gnu::weak]] Handle<CardViewer> GameView::CreateCard(Ref<CardInfoInBattle> cib, bool registerView) {
  return Unbuilt<Handle<CardViewer>>("CreateCard");
}
// RebuildMyth calls this first, even when no myth card has appeared, and sets the place's state
// and card only afterwards. A definition must not count on the card being there.
[[gnu::weak]] void GameView::SetActiveMythPlace(bool isActive) { return Unbuilt<void>("SetActiveMythPlace"); }
[[gnu::weak]] void GameView::UpdateHandGrid() { return Unbuilt<void>("UpdateHandGrid"); }
[[gnu::weak]] void GameView::DeactivateCardObj(int cardID) { return Unbuilt<void>("DeactivateCardObj"); }
[[gnu::weak]] void GameView::ActivateCardObj(int cardID) { return Unbuilt<void>("ActivateCardObj"); }
// The two MoveCard overloads differ in what is moved, a card or any node. They are separate
// symbols, so a real definition of one leaves the other one here in force, and the report names
// both alike.
[[gnu::weak]] void GameView::MoveCard(Handle<CardViewer> card, Handle<Node> parent, Vec3 localPosition, int depth,
                                      float strength, Callback finished) {
  return Unbuilt<void>("MoveCard");
}
// Here the card is an extra argument after the moved node, not the thing moved. Handles of
// different types keep the overloads apart, so swapping the two arguments does not quietly pick
// the other meaning.
[[gnu::weak]] void GameView::MoveCard(Handle<Node> moved, Handle<Node> parent, Vec3 localPosition, int depth,
                                      float strength, Handle<CardViewer> card, Callback finished) {
  return Unbuilt<void>("MoveCard");
}
// Nearly everything the scene update shows goes through this call. RebuildCardViews has just moved
// each view to kNowhere, and the pile, field, myth and hand steps use this to bring theirs back,
// the last argument being false for the piles and true for the others.
[[gnu::weak]] void GameView::SetCardPos(Handle<CardViewer> card, Handle<Node> parent, Vec3 localPosition, int depth,
                                        bool front) {
  return Unbuilt<void>("SetCardPos");
}
// Returns one and the same default vector for every order and posType, so things placed by it
// would all land on a single spot.
[[gnu::weak]] Vec3 GameView::GetNewPosByOrder(int order, const std::string& posType) {
  return Unbuilt<Vec3>("GetNewPosByOrder");
}
[[gnu::weak]] void GameView::GoToDeck(int cardID, int depth, bool toFront) { return Unbuilt<void>("GoToDeck"); }
[[gnu::weak]] void GameView::GoToField(int cardID, int fieldIndex, bool playSound) {
  return Unbuilt<void>("GoToField");
}
[[gnu::weak]] void GameView::GoToHand(int cardID, int handIndex, bool playSound) { return Unbuilt<void>("GoToHand"); }
// Has the same five kinds of argument as GoToUsedRoutine but returns nothing, so a caller cannot
// wait here for the card to arrive.
[[gnu::weak]] void GameView::GoToUsed(int cardID, int depth, float delay, float strength, float flipDelay) {
  return Unbuilt<void>("GoToUsed");
}
// All four arguments are ints, indices first and card IDs after, each pair with the hand before
// the field. The compiler cannot notice two of them exchanged, so check the order at every call.
[[gnu::weak]] void GameView::Swap(int handIndex, int fieldIndex, int handCardID, int fieldCardID) {
  return Unbuilt<void>("Swap");
}
// Takes its arguments in the same order as Swap, and with the same lack of help from the compiler.
[[gnu::weak]] void GameView::SuperSwap(int handIndex, int fieldIndex, int handCardID, int fieldCardID) {
  return Unbuilt<void>("SuperSwap");
}
[[gnu::weak]] void GameView::SuperDiscardACard(int cardID, int depth) { return Unbuilt<void>("SuperDiscardACard"); }
// RebuildPlayer calls this after RebuildPiles has laid the deck face down, with the state's
// deckFlipped. The list may be empty, and the cards in it are looked for in a deck that is already
// in place.
[[gnu::weak]] void GameView::FlipTop(const List<int>& cardIDs) { return Unbuilt<void>("FlipTop"); }
// An empty list is a usable answer: a caller that loops over it simply does nothing.
[[gnu::weak]] List<Handle<CardViewer>> GameView::GetPreviewCards() {
  return Unbuilt<List<Handle<CardViewer>>>("GetPreviewCards");
}
[[gnu::weak]] void GameView::AttackReady(int cardID, int leaderCardID) { return Unbuilt<void>("AttackReady"); }
[[gnu::weak]] void GameView::ResurrectMove(const std::string& posType, int cardID, int depth) {
  return Unbuilt<void>("ResurrectMove");
}
// One flag decides how both numbers are to be read, so a and b always belong to the same side.
[[gnu::weak]] void GameView::SwapCard(int a, int b, bool fromField) { return Unbuilt<void>("SwapCard"); }
[[gnu::weak]] void GameView::Discard(int fieldIndex) { return Unbuilt<void>("Discard"); }

// src/battle/view/scene/drag_previews.cpp
[[gnu::weak]] void GameView::SwapPreview(int mover, int target) { return Unbuilt<void>("SwapPreview"); }
[[gnu::weak]] void GameView::PreviewMythCardOnField(int fieldIndex) { return Unbuilt<void>("PreviewMythCardOnField"); }
[[gnu::weak]] void GameView::PreviewMythCardOnHand(int handIndex) { return Unbuilt<void>("PreviewMythCardOnHand"); }
[[gnu::weak]] void GameView::DiscardPreview(int fieldIndex) { return Unbuilt<void>("DiscardPreview"); }
[[gnu::weak]] void GameView::CancelPreview(float moveTime) { return Unbuilt<void>("CancelPreview"); }
[[gnu::weak]] void GameView::PreSwap(int handIndex, int fieldIndex) { return Unbuilt<void>("PreSwap"); }
// The two numbers have the same type as those of PreSwap, where they mean a hand slot and a field
// slot. Only the method's name tells which row they count in.
[[gnu::weak]] void GameView::PreSwapInField(int a, int b) { return Unbuilt<void>("PreSwapInField"); }
[[gnu::weak]] void GameView::PreSwapInHand(int a, int b) { return Unbuilt<void>("PreSwapInHand"); }
[[gnu::weak]] void GameView::PreDropMythInField(Handle<CardViewer> mythCard, Handle<CardViewer> target) {
  return Unbuilt<void>("PreDropMythInField");
}
// Flags and the slot number stand side by side, and bool and int convert into each other without a
// word from the language. An argument left out or put in the wrong place can therefore still
// compile.
[[gnu::weak]] void GameView::UpdateLeaderCardView(Ref<CardInfoInBattle> cib, Ref<GameMaster> gm,
                                                  const List<Ref<Skill>>& skills, bool isField, int slot,
                                                  bool comboChanged, bool showLeaderEff) {
  return Unbuilt<void>("UpdateLeaderCardView");
}
[[gnu::weak]] void GameView::ClearLeaderSkillText() { return Unbuilt<void>("ClearLeaderSkillText"); }
[[gnu::weak]] void GameView::PreviewingRecover(Ref<GameMaster> gm, bool view) {
  return Unbuilt<void>("PreviewingRecover");
}

// src/battle/view/scene/monster_positions.cpp
[[gnu::weak]] Handle<MonsterViewer> GameView::CreateMonster(Ref<MonsterInfo> monster) {
  // RebuildMonsters uses the handle at once without a check, so a definition has to return a live
  // viewer. It must also enter the viewer in monsterMap, which was just cleared and which nothing
  // in RebuildMonsters fills again.
  return Unbuilt<Handle<MonsterViewer>>("CreateMonster");
}
// RebuildMonsters asks for index i among n monsters and uses the answer as a local position under
// monsterPos. This stub ignores both numbers, so all monsters would share one spot.
[[gnu::weak]] Vec3 GameView::GetMonsterPos(int index, int count) { return Unbuilt<Vec3>("GetMonsterPos"); }
// An overload of its own without the count, and so a symbol of its own: writing the one above does
// not replace this one.
[[gnu::weak]] Vec3 GameView::GetMonsterPos(int index) { return Unbuilt<Vec3>("GetMonsterPos"); }
// Gives 0, and a field scaled by 0 has no size at all. Code that multiplies by the result has to
// wait for the real method.
[[gnu::weak]] float GameView::GetFieldScale(int count, float largest) { return Unbuilt<float>("GetFieldScale"); }
[[gnu::weak]] float GameView::GetFieldScale() { return Unbuilt<float>("GetFieldScale"); }
// RebuildMonsters calls this once, after all monsters are placed, and also when none is left, so a
// count of 0 has to be handled.
[[gnu::weak]] void GameView::MonsterFieldScale(int count, float time, bool onTurnPassed) {
  return Unbuilt<void>("MonsterFieldScale");
}
[[gnu::weak]] void GameView::MonsterReposition(int monsterID, int index, bool immediately, bool appear,
                                               float strength) {
  return Unbuilt<void>("MonsterReposition");
}
// Shares its name with a routine further down that takes a message. The types of the parameters
// keep the two apart, and a row of routines can only take the other one.
[[gnu::weak]] void GameView::MonsterAppear(Ref<MonsterInfo> monster) { return Unbuilt<void>("MonsterAppear"); }
[[gnu::weak]] void GameView::AnimateMonsterAppear(Handle<MonsterViewer> view, Handle<Node> parent,
                                                  Handle<StateController> anim, bool isDrop) {
  return Unbuilt<void>("AnimateMonsterAppear");
}
[[gnu::weak]] void GameView::MoveMonster(Handle<MonsterViewer> view, Handle<Node> parent, Vec3 localPosition,
                                         float strength) {
  return Unbuilt<void>("MoveMonster");
}
// Moves any node relative to a reference node, where the overload above moves a viewer under a
// parent. Both must be written before neither reports any more.
[[gnu::weak]] void GameView::MoveMonster(Handle<Node> moved, Handle<Node> reference, Vec3 offset, float strength) {
  return Unbuilt<void>("MoveMonster");
}
[[gnu::weak]] void GameView::MoveTransformLocally(Handle<Node> moved, Vec3 localPosition, float strength) {
  return Unbuilt<void>("MoveTransformLocally");
}
// Called for each monster after its info is updated and before its taunt and action are shown,
// with depth 0 for all of them.
[[gnu::weak]] void GameView::SetMonsterPos(Handle<MonsterViewer> view, Handle<Node> parent, Vec3 localPosition,
                                           int depth) {
  return Unbuilt<void>("SetMonsterPos");
}
// Answers false for every monster, so a caller that waits for true would wait for as long as this
// stub is in place.
[[gnu::weak]] bool GameView::IsMonsterPlaced(int monsterID) { return Unbuilt<bool>("IsMonsterPlaced"); }
[[gnu::weak]] bool GameView::InitMonsterPos(int monsterID) { return Unbuilt<bool>("InitMonsterPos"); }
// In a scene update this runs for every monster, taunting or not, so it has to be able to take a
// taunt mark away as well as to show one. The tween flag is false there although a time is given.
[[gnu::weak]] void GameView::UpdateTaunt(int monsterID, bool tween, float time) { return Unbuilt<void>("UpdateTaunt"); }
[[gnu::weak]] void GameView::MonsterSummon(int monsterID, const std::string& effect) {
  return Unbuilt<void>("MonsterSummon");
}
// The scene update calls this only for an ID that monsterMap holds, and after it has hidden
// firstTargetMark and put it back under uiRoot. The mark therefore has to be switched on again
// here.
[[gnu::weak]] void GameView::ShowFirstTarget(int monsterID) { return Unbuilt<void>("ShowFirstTarget"); }

// src/battle/view/scene/effects.cpp
[[gnu::weak]] Handle<Node> GameView::AddEffect_(Handle<Node> position, Handle<Node> parent, const std::string& effect,
                                                float scale) {
  return Unbuilt<Handle<Node>>("AddEffect_");
}
// The three AddEffect overloads put the effect's name in different positions. Each is a symbol of
// its own, and a call picks one by the types and order of its arguments.
[[gnu::weak]] Handle<Node> GameView::AddEffect(Handle<Node> target, const std::string& effect, float scale) {
  return Unbuilt<Handle<Node>>("AddEffect");
}
[[gnu::weak]] Handle<Node> GameView::AddEffect(Handle<Node> target, Handle<Node> parent, const std::string& effect,
                                               float scale) {
  return Unbuilt<Handle<Node>>("AddEffect");
}
// Here the text comes first and the parent last, after the scale. Both handles have the same type,
// so target and parent can be exchanged without an error.
[[gnu::weak]] Handle<Node> GameView::AddEffect(const std::string& path, const Handle<Node>& target, float scale,
                                               const Handle<Node>& parent) {
  return Unbuilt<Handle<Node>>("AddEffect");
}
// The two overloads differ in their result as well: this one returns nothing, while the one below
// returns a Routine and takes a second value and an offset.
[[gnu::weak]] void GameView::AddNumEffect(const Handle<Node>& target, int64_t value, int relation, bool trace,
                                          int damageAtb) {
  return Unbuilt<void>("AddNumEffect");
}
[[gnu::weak]] Routine GameView::AddNumEffect(Handle<Node> target, int64_t firstValue, int64_t realValue, int relation,
                                             bool trace, int damageAtb, Vec3 offset) {
  return Unbuilt<Routine>("AddNumEffect");
}
// Gives back the effect object, unlike AddNumEffect above. The handle from this stub is a default
// one, so it must be tested before use.
[[gnu::weak]] Handle<NumEffect> GameView::AddNumEffectObj(const Handle<Node>& target, int64_t value, int relation,
                                                          bool trace, int damageAtb) {
  return Unbuilt<Handle<NumEffect>>("AddNumEffectObj");
}
[[gnu::weak]] Handle<NumEffect> GameView::AddNumEffectObj(Handle<Node> target, int64_t value, int relation, bool trace,
                                                          int damageAtb, Vec3 offset) {
  return Unbuilt<Handle<NumEffect>>("AddNumEffectObj");
}
[[gnu::weak]] void GameView::AddStringEffect(const std::string& kind, const Handle<Node>& target) {
  return Unbuilt<void>("AddStringEffect");
}
// The text and the target stand in the opposite order to the overload above. As the types differ,
// a call in the wrong order does not compile.
[[gnu::weak]] void GameView::AddStringEffect(Handle<Node> target, const std::string& kind, float delay,
                                             const std::string& text) {
  return Unbuilt<void>("AddStringEffect");
}
// Returns an empty string for every key, whatever the ratio and the amount are.
[[gnu::weak]] std::string GameView::GetStringEffectValue(const std::string& key, double ratio, double amount) {
  return Unbuilt<std::string>("GetStringEffectValue");
}
[[gnu::weak]] Handle<TalkBalloon> GameView::AddTalk(Handle<Node> target, const List<std::string>& keys, float time,
                                                    float scale, float x, float y) {
  return Unbuilt<Handle<TalkBalloon>>("AddTalk");
}
// The list has room for several nodes per message, and an empty one means that nothing was made
// and nothing has to be cleaned up.
[[gnu::weak]] List<Handle<Node>> GameView::MakeParticle(const Ref<GameMessage>& message) {
  return Unbuilt<List<Handle<Node>>>("MakeParticle");
}
// The name is free text, so a misspelt pivot is found only at run time. The result has to be
// tested before it is used as a parent.
[[gnu::weak]] Handle<Node> GameView::GetPivot(const std::string& pivot) { return Unbuilt<Handle<Node>>("GetPivot"); }
[[gnu::weak]] void GameView::UserDead() { return Unbuilt<void>("UserDead"); }

// src/battle/view/sequences/entry.cpp
[[gnu::weak]] Routine GameView::GameResume(Ref<GameMessage> message) { return Unbuilt<Routine>("GameResume"); }
// None of these routine stubs is written as a coroutine. The report is made at the moment of the
// call, and the Routine handed back is a default one with no steps of this method in it.
[[gnu::weak]] Routine GameView::ArenaStart(Ref<GameMessage> message) { return Unbuilt<Routine>("ArenaStart"); }
[[gnu::weak]] Routine GameView::OnStageClear(Ref<GameMessage> message) { return Unbuilt<Routine>("OnStageClear"); }
[[gnu::weak]] Routine GameView::EnterStage(Ref<GameMessage> message) { return Unbuilt<Routine>("EnterStage"); }
[[gnu::weak]] Routine GameView::UpdateMonsterDebuffs(Ref<GameMessage> message) {
  return Unbuilt<Routine>("UpdateMonsterDebuffs");
}
[[gnu::weak]] Routine GameView::UpdateMonsterAction(Ref<GameMessage> message) {
  return Unbuilt<Routine>("UpdateMonsterAction");
}
[[gnu::weak]] Routine GameView::StageEntered(Ref<GameMessage> message) { return Unbuilt<Routine>("StageEntered"); }

// src/battle/view/sequences/battle_end.cpp
[[gnu::weak]] Routine GameView::BattleEnd(Ref<GameMessage> message) { return Unbuilt<Routine>("BattleEnd"); }
// The scene update starts this with StartRoutine when the state is over, passing whether it was
// won and the number of cleared stages. Its parameters do not fit a row of routines, which takes a
// single message, so it can only be called by name.
[[gnu::weak]] Routine GameView::_BattleEnd(bool win, int clearStages) { return Unbuilt<Routine>("_BattleEnd"); }

// src/battle/view/sequences/popups.cpp
[[gnu::weak]] Routine GameView::ShowToast(Ref<GameMessage> message) { return Unbuilt<Routine>("ShowToast"); }

// src/battle/view/sequences/mana_and_runes.cpp
[[gnu::weak]] Routine GameView::NewCombination(Ref<GameMessage> message) { return Unbuilt<Routine>("NewCombination"); }
// FindRoutine gives nullptr for a type without a row. A new routine therefore needs two things,
// its real definition and its row: the definition alone ends the report but is not found by type.
[[gnu::weak]] Routine GameView::RuneSkill(Ref<GameMessage> message) { return Unbuilt<Routine>("RuneSkill"); }
[[gnu::weak]] Routine GameView::AddMana(Ref<GameMessage> message) { return Unbuilt<Routine>("AddMana"); }
[[gnu::weak]] Routine GameView::ApplyUserMagic(Ref<GameMessage> message) { return Unbuilt<Routine>("ApplyUserMagic"); }
[[gnu::weak]] Routine GameView::ScoreUpdate(Ref<GameMessage> message) { return Unbuilt<Routine>("ScoreUpdate"); }
[[gnu::weak]] Routine GameView::NewCombinationInAttack(Ref<GameMessage> message) {
  return Unbuilt<Routine>("NewCombinationInAttack");
}
[[gnu::weak]] Routine GameView::UserMagicUpdate(Ref<GameMessage> message) {
  return Unbuilt<Routine>("UserMagicUpdate");
}
// The lists are passed by value because a routine can run on after the call that made it has
// returned. References to the caller's lists could be dead by then.
[[gnu::weak]] Routine GameView::ShowCombiEffect(List<Ref<CardCombinationInfo>> cc, List<Ref<CardCombinationInfo>> old) {
  return Unbuilt<Routine>("ShowCombiEffect");
}

// src/battle/view/sequences/card_piles.cpp
[[gnu::weak]] Routine GameView::UseCard(Ref<GameMessage> message) { return Unbuilt<Routine>("UseCard"); }
// The routines of this group share one signature, so a row that pairs a type with its neighbour's
// routine compiles just as well. Compare both names when a row is added.
[[gnu::weak]] Routine GameView::DeckToTrash(Ref<GameMessage> message) { return Unbuilt<Routine>("DeckToTrash"); }
[[gnu::weak]] Routine GameView::TrashToDeck(Ref<GameMessage> message) { return Unbuilt<Routine>("TrashToDeck"); }
[[gnu::weak]] Routine GameView::UseCardSuper(Ref<GameMessage> message) { return Unbuilt<Routine>("UseCardSuper"); }
[[gnu::weak]] Routine GameView::PickHand(Ref<GameMessage> message) { return Unbuilt<Routine>("PickHand"); }
[[gnu::weak]] Routine GameView::PickMyth(Ref<GameMessage> message) { return Unbuilt<Routine>("PickMyth"); }
[[gnu::weak]] Routine GameView::OnThreeDiscardTrick(Ref<GameMessage> message) {
  return Unbuilt<Routine>("OnThreeDiscardTrick");
}
[[gnu::weak]] Routine GameView::MythGoToField(Ref<GameMessage> message) { return Unbuilt<Routine>("MythGoToField"); }
[[gnu::weak]] Routine GameView::MythGoToHand(Ref<GameMessage> message) { return Unbuilt<Routine>("MythGoToHand"); }
[[gnu::weak]] Routine GameView::DiscardDeckReady(Ref<GameMessage> message) {
  return Unbuilt<Routine>("DiscardDeckReady");
}
[[gnu::weak]] Routine GameView::DiscardDeck(Ref<GameMessage> message) { return Unbuilt<Routine>("DiscardDeck"); }
[[gnu::weak]] Routine GameView::SetNoTrick(Ref<GameMessage> message) { return Unbuilt<Routine>("SetNoTrick"); }
[[gnu::weak]] Routine GameView::OnPickExtraCard(Ref<GameMessage> message) {
  return Unbuilt<Routine>("OnPickExtraCard");
}
[[gnu::weak]] Routine GameView::DropSelectableCards(Ref<GameMessage> message) {
  return Unbuilt<Routine>("DropSelectableCards");
}
[[gnu::weak]] Routine GameView::OnSuperDiscard(Ref<GameMessage> message) { return Unbuilt<Routine>("OnSuperDiscard"); }
[[gnu::weak]] Routine GameView::AddHand(Ref<GameMessage> message) { return Unbuilt<Routine>("AddHand"); }
[[gnu::weak]] Routine GameView::SwapTriedButFail(Ref<GameMessage> message) {
  return Unbuilt<Routine>("SwapTriedButFail");
}
// The waiting counterpart of GoToUsed, with the same arguments in the same order. Five plain
// values do not fit a row, so other code has to call it directly.
[[gnu::weak]] Routine GameView::GoToUsedRoutine(int cardID, int depth, float delay, float str, float flipDelay) {
  return Unbuilt<Routine>("GoToUsedRoutine");
}
[[gnu::weak]] Routine GameView::GoToInsert(int cardID, int depth, bool wait) { return Unbuilt<Routine>("GoToInsert"); }
// Has neither a message nor a card to go by, so whatever it inserts must already be known to the
// view when it starts.
[[gnu::weak]] Routine GameView::InsertToDeck() { return Unbuilt<Routine>("InsertToDeck"); }

// src/battle/view/sequences/card_creation.cpp
[[gnu::weak]] Routine GameView::DestroyCard(Ref<GameMessage> message) { return Unbuilt<Routine>("DestroyCard"); }
[[gnu::weak]] Routine GameView::MakeCardByMonster(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MakeCardByMonster");
}
[[gnu::weak]] Routine GameView::MakeCardFromMonster(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MakeCardFromMonster");
}
[[gnu::weak]] Routine GameView::CloneCard(Ref<GameMessage> message) { return Unbuilt<Routine>("CloneCard"); }
[[gnu::weak]] Routine GameView::CreateCardReady(Ref<GameMessage> message) {
  return Unbuilt<Routine>("CreateCardReady");
}
[[gnu::weak]] Routine GameView::MakeCard(Ref<GameMessage> message) { return Unbuilt<Routine>("MakeCard"); }
[[gnu::weak]] Routine GameView::MergeCard(Ref<GameMessage> message) { return Unbuilt<Routine>("MergeCard"); }
[[gnu::weak]] Routine GameView::CardChange(Ref<GameMessage> message) { return Unbuilt<Routine>("CardChange"); }
[[gnu::weak]] Routine GameView::DivideCard(Ref<GameMessage> message) { return Unbuilt<Routine>("DivideCard"); }
// The text is taken by value and not by reference, which keeps it alive for as long as the routine
// runs, even if the caller passed a temporary.
[[gnu::weak]] Routine GameView::CardChangeFunc(int cardID, Ref<CardInfoInBattle> cardInfo, std::string eff) {
  return Unbuilt<Routine>("CardChangeFunc");
}

// src/battle/view/sequences/card_hiding.cpp
[[gnu::weak]] Routine GameView::UnsealCard(Ref<GameMessage> message) { return Unbuilt<Routine>("UnsealCard"); }
[[gnu::weak]] Routine GameView::SealCard(Ref<GameMessage> message) { return Unbuilt<Routine>("SealCard"); }
[[gnu::weak]] Routine GameView::SealCardReady(Ref<GameMessage> message) { return Unbuilt<Routine>("SealCardReady"); }
[[gnu::weak]] Routine GameView::HideCard(Ref<GameMessage> message) { return Unbuilt<Routine>("HideCard"); }
[[gnu::weak]] Routine GameView::UnhideCard(Ref<GameMessage> message) { return Unbuilt<Routine>("UnhideCard"); }

// src/battle/view/sequences/resurrection.cpp
[[gnu::weak]] Routine GameView::Resurrect(Ref<GameMessage> message) { return Unbuilt<Routine>("Resurrect"); }
[[gnu::weak]] Routine GameView::ResurrectByCard(Ref<GameMessage> message) {
  return Unbuilt<Routine>("ResurrectByCard");
}

// src/battle/view/sequences/card_attacks.cpp
[[gnu::weak]] Routine GameView::CardAttackReady(Ref<GameMessage> message) {
  return Unbuilt<Routine>("CardAttackReady");
}
[[gnu::weak]] Routine GameView::SingleAttack(Ref<GameMessage> message) { return Unbuilt<Routine>("SingleAttack"); }
// If a row named a routine that exists only here, the program would still link, because a weak
// definition has an address like any other. The type would then count as claimed, and FindRoutine
// would return the stub instead of nullptr.
[[gnu::weak]] Routine GameView::MassAttack(Ref<GameMessage> message) { return Unbuilt<Routine>("MassAttack"); }
[[gnu::weak]] Routine GameView::ShadowAppear(Ref<GameMessage> message) { return Unbuilt<Routine>("ShadowAppear"); }
[[gnu::weak]] Routine GameView::ShadowAttack(Ref<GameMessage> message) { return Unbuilt<Routine>("ShadowAttack"); }
[[gnu::weak]] Routine GameView::Explosion(Ref<GameMessage> message) { return Unbuilt<Routine>("Explosion"); }
[[gnu::weak]] Routine GameView::BounceAttack(Ref<GameMessage> message) { return Unbuilt<Routine>("BounceAttack"); }

// src/battle/view/sequences/card_skill.cpp
[[gnu::weak]] Routine GameView::CardSkill(Ref<GameMessage> message) { return Unbuilt<Routine>("CardSkill"); }

// src/battle/view/sequences/monster_damage.cpp
[[gnu::weak]] Routine GameView::ForceDamage(Ref<GameMessage> message) { return Unbuilt<Routine>("ForceDamage"); }
// Takes two nodes instead of a message, so it is a helper for other code and not an entry for the
// rows. Either node may be destroyed while the routine runs, so both need testing again after each
// wait.
[[gnu::weak]] Routine GameView::TraceNumEffect(Handle<Node> numEffect, Handle<Node> target) {
  return Unbuilt<Routine>("TraceNumEffect");
}

// src/battle/view/sequences/area_damage.cpp
[[gnu::weak]] Routine GameView::AllEnemyDamageOnTime(Ref<GameMessage> message) {
  return Unbuilt<Routine>("AllEnemyDamageOnTime");
}
[[gnu::weak]] Routine GameView::CounterAtk(Ref<GameMessage> message) { return Unbuilt<Routine>("CounterAtk"); }
[[gnu::weak]] Routine GameView::DamageAll(Ref<GameMessage> message) { return Unbuilt<Routine>("DamageAll"); }

// src/battle/view/sequences/player_health.cpp
[[gnu::weak]] Routine GameView::UserCutLife(Ref<GameMessage> message) { return Unbuilt<Routine>("UserCutLife"); }
// This is the routine that routine_rows.h uses as its example. A type may be claimed only once: a
// second row for it makes Claim log an error and abort when the program starts.
[[gnu::weak]] Routine GameView::Heal(Ref<GameMessage> message) { return Unbuilt<Routine>("Heal"); }
[[gnu::weak]] Routine GameView::UserForceDamaged(Ref<GameMessage> message) {
  return Unbuilt<Routine>("UserForceDamaged");
}
[[gnu::weak]] Routine GameView::UserEventDamaged(Ref<GameMessage> message) {
  return Unbuilt<Routine>("UserEventDamaged");
}
[[gnu::weak]] Routine GameView::DodgeActivated(Ref<GameMessage> message) { return Unbuilt<Routine>("DodgeActivated"); }
[[gnu::weak]] Routine GameView::MaxHPChange(Ref<GameMessage> message) { return Unbuilt<Routine>("MaxHPChange"); }
[[gnu::weak]] Routine GameView::ChangeHP(Ref<GameMessage> message) { return Unbuilt<Routine>("ChangeHP"); }

// src/battle/view/sequences/monster_turns.cpp
[[gnu::weak]] Routine GameView::MonTargetAttack(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonTargetAttack");
}
// The overload for the message loop. In a row the member pointer's type asks for a method that
// takes a GameMessage, so the compiler picks this one over the one that takes a MonsterInfo.
[[gnu::weak]] Routine GameView::MonsterAppear(Ref<GameMessage> message) { return Unbuilt<Routine>("MonsterAppear"); }
[[gnu::weak]] Routine GameView::SetFirstTarget(Ref<GameMessage> message) { return Unbuilt<Routine>("SetFirstTarget"); }
// This name and the next begin with a small letter, and the symbols depend on it. Both take plain
// values, so neither fits a row.
[[gnu::weak]] Routine GameView::monsterReady(int monsterID, bool toAttack) { return Unbuilt<Routine>("monsterReady"); }
[[gnu::weak]] Routine GameView::monsterTurnAction(int monsterID, int turnsToAttack) {
  return Unbuilt<Routine>("monsterTurnAction");
}
[[gnu::weak]] Routine GameView::MonsterAttackAction(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterAttackAction");
}
[[gnu::weak]] Routine GameView::MonsterNoAttackAction(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterNoAttackAction");
}

// src/battle/view/sequences/monster_skills.cpp
[[gnu::weak]] Routine GameView::MonsterSkill(Ref<GameMessage> message) { return Unbuilt<Routine>("MonsterSkill"); }
// The routine before this one has the same name as the class MonsterSkill. Inside GameView the
// method hides the class, so definitions in this group must write the class with leading colons.
[[gnu::weak]] Routine GameView::ChangeMonsterIdleAnim(Ref<GameMessage> message) {
  return Unbuilt<Routine>("ChangeMonsterIdleAnim");
}
[[gnu::weak]] Routine GameView::MonsterPlayAnimation(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterPlayAnimation");
}
[[gnu::weak]] Routine GameView::MonsterTalk(Ref<GameMessage> message) { return Unbuilt<Routine>("MonsterTalk"); }
[[gnu::weak]] Routine GameView::SetActiveMonAniParts(Ref<GameMessage> message) {
  return Unbuilt<Routine>("SetActiveMonAniParts");
}
[[gnu::weak]] Routine GameView::MonsterPartsScaleTween(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterPartsScaleTween");
}
[[gnu::weak]] Routine GameView::MonsterSkillToast(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterSkillToast");
}

// src/battle/view/sequences/monster_state.cpp
[[gnu::weak]] Routine GameView::MonsterStatChanged(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterStatChanged");
}
// RebuildMonsters destroys every monster view and empties monsterMap. A routine that was waiting
// meanwhile cannot rely on a view it fetched earlier and has to look the monster up again.
[[gnu::weak]] Routine GameView::MonsterDead(Ref<GameMessage> message) { return Unbuilt<Routine>("MonsterDead"); }
[[gnu::weak]] Routine GameView::MonsterDebuffed(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterDebuffed");
}
[[gnu::weak]] Routine GameView::Regen(Ref<GameMessage> message) { return Unbuilt<Routine>("Regen"); }
[[gnu::weak]] Routine GameView::MonsterRecoverHP(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterRecoverHP");
}
[[gnu::weak]] Routine GameView::HideMonster(Ref<GameMessage> message) { return Unbuilt<Routine>("HideMonster"); }
[[gnu::weak]] Routine GameView::MonsterLifeChanged(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterLifeChanged");
}
// Like the other routines with a message, it receives the Ref by value and so holds the message
// for itself while it runs.
[[gnu::weak]] Routine GameView::MonsterTransform(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MonsterTransform");
}
[[gnu::weak]] Routine GameView::AddMonsterItem(Ref<GameMessage> message) { return Unbuilt<Routine>("AddMonsterItem"); }
[[gnu::weak]] Routine GameView::RemoveMonsterItem(Ref<GameMessage> message) {
  return Unbuilt<Routine>("RemoveMonsterItem");
}

// src/battle/view/sequences/summons.cpp
[[gnu::weak]] Routine GameView::SummonByMonster(Ref<GameMessage> message) {
  return Unbuilt<Routine>("SummonByMonster");
}
[[gnu::weak]] Routine GameView::Summon(Ref<GameMessage> message) { return Unbuilt<Routine>("Summon"); }
// One monster and all monsters have separate routines with separate symbols, so writing one does
// not silence the other.
[[gnu::weak]] Routine GameView::RetreatMonster(Ref<GameMessage> message) { return Unbuilt<Routine>("RetreatMonster"); }
[[gnu::weak]] Routine GameView::RetreatAllMonster(Ref<GameMessage> message) {
  return Unbuilt<Routine>("RetreatAllMonster");
}
[[gnu::weak]] Routine GameView::UnsealMonster(Ref<GameMessage> message) { return Unbuilt<Routine>("UnsealMonster"); }
[[gnu::weak]] Routine GameView::SealMonster(Ref<GameMessage> message) { return Unbuilt<Routine>("SealMonster"); }
[[gnu::weak]] Routine GameView::MonsterSplit(Ref<GameMessage> message) { return Unbuilt<Routine>("MonsterSplit"); }
[[gnu::weak]] Routine GameView::SummonMonster(Ref<GameMessage> message) { return Unbuilt<Routine>("SummonMonster"); }

// src/battle/view/sequences/extra_components.cpp
[[gnu::weak]] Routine GameView::RetreatAll(Ref<GameMessage> message) { return Unbuilt<Routine>("RetreatAll"); }
// Serves as the example of a row by ComponentType. Those rows go to a table of their own, so a
// kind of rule and a message type never compete for a claim.
[[gnu::weak]] Routine GameView::Gas(Ref<GameMessage> message) { return Unbuilt<Routine>("Gas"); }
[[gnu::weak]] Routine GameView::GasFilter(Ref<GameMessage> message) { return Unbuilt<Routine>("GasFilter"); }
[[gnu::weak]] Routine GameView::Scorer(Ref<GameMessage> message) { return Unbuilt<Routine>("Scorer"); }
// The three names that begin like this are different methods. Replacing the shortest leaves the
// two longer ones here, as the linker compares whole symbols.
[[gnu::weak]] Routine GameView::TurnLimitCounter(Ref<GameMessage> message) {
  return Unbuilt<Routine>("TurnLimitCounter");
}
[[gnu::weak]] Routine GameView::TurnLimitCounterNoDead(Ref<GameMessage> message) {
  return Unbuilt<Routine>("TurnLimitCounterNoDead");
}
[[gnu::weak]] Routine GameView::TurnLimitCounterNoDeadLose(Ref<GameMessage> message) {
  return Unbuilt<Routine>("TurnLimitCounterNoDeadLose");
}
[[gnu::weak]] Routine GameView::StageRewardBox(Ref<GameMessage> message) { return Unbuilt<Routine>("StageRewardBox"); }
[[gnu::weak]] Routine GameView::PoisonLand(Ref<GameMessage> message) { return Unbuilt<Routine>("PoisonLand"); }
[[gnu::weak]] Routine GameView::PoisonGas(Ref<GameMessage> message) { return Unbuilt<Routine>("PoisonGas"); }
[[gnu::weak]] Routine GameView::RaiseDead(Ref<GameMessage> message) { return Unbuilt<Routine>("RaiseDead"); }
[[gnu::weak]] Routine GameView::ActivateMonDebuff(Ref<GameMessage> message) {
  return Unbuilt<Routine>("ActivateMonDebuff");
}
[[gnu::weak]] Routine GameView::ClearStageCondition(Ref<GameMessage> message) {
  return Unbuilt<Routine>("ClearStageCondition");
}
// Also a separate symbol from TurnLimitCounter, whose name it extends. Each of the four reports
// under its own full name.
[[gnu::weak]] Routine GameView::TurnLimitCounterUpdated(Ref<GameMessage> message) {
  return Unbuilt<Routine>("TurnLimitCounterUpdated");
}

// src/battle/view/sequences/buff_icons.cpp
[[gnu::weak]] Routine GameView::IncreaseCriticalChance(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseCriticalChance");
}
[[gnu::weak]] Routine GameView::IncreaseCriticalRatio(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseCriticalRatio");
}
// The names of the next few differ in a single word. A mismatch between a name and its text would
// only mislead the report, since linking goes by the method.
[[gnu::weak]] Routine GameView::IncreaseAttackFireRatio(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseAttackFireRatio");
}
[[gnu::weak]] Routine GameView::IncreaseAttackWaterRatio(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseAttackWaterRatio");
}
[[gnu::weak]] Routine GameView::IncreaseAttackEarthRatio(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseAttackEarthRatio");
}
[[gnu::weak]] Routine GameView::IncreaseAttackFixed(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseAttackFixed");
}
[[gnu::weak]] Routine GameView::IncreaseAttackRatio(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseAttackRatio");
}
[[gnu::weak]] Routine GameView::IncreaseAttackCnt(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseAttackCnt");
}
[[gnu::weak]] Routine GameView::ExplosionBoost(Ref<GameMessage> message) { return Unbuilt<Routine>("ExplosionBoost"); }
[[gnu::weak]] Routine GameView::WideAreaDamageBoost(Ref<GameMessage> message) {
  return Unbuilt<Routine>("WideAreaDamageBoost");
}
[[gnu::weak]] Routine GameView::PoisonBoost(Ref<GameMessage> message) { return Unbuilt<Routine>("PoisonBoost"); }
[[gnu::weak]] Routine GameView::IncreaseShieldAmount(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseShieldAmount");
}
[[gnu::weak]] Routine GameView::IncreaseShieldLifetime(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseShieldLifetime");
}
[[gnu::weak]] Routine GameView::IncreaseStatCreateInBattle(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseStatCreateInBattle");
}
[[gnu::weak]] Routine GameView::IncreaseStat(Ref<GameMessage> message) { return Unbuilt<Routine>("IncreaseStat"); }
[[gnu::weak]] Routine GameView::IncreaseStatOnlyField(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseStatOnlyField");
}
[[gnu::weak]] Routine GameView::OnEventIncreaseStat(Ref<GameMessage> message) {
  return Unbuilt<Routine>("OnEventIncreaseStat");
}
[[gnu::weak]] Routine GameView::BaseMultiplier(Ref<GameMessage> message) { return Unbuilt<Routine>("BaseMultiplier"); }
[[gnu::weak]] Routine GameView::RepeatSkillActive(Ref<GameMessage> message) {
  return Unbuilt<Routine>("RepeatSkillActive");
}
[[gnu::weak]] Routine GameView::IncreaseUseageSwapChance(Ref<GameMessage> message) {
  return Unbuilt<Routine>("IncreaseUseageSwapChance");
}
[[gnu::weak]] Routine GameView::GiveUserBuff(Ref<GameMessage> message) { return Unbuilt<Routine>("GiveUserBuff"); }
[[gnu::weak]] Routine GameView::ECIncreaseStat(Ref<GameMessage> message) { return Unbuilt<Routine>("ECIncreaseStat"); }
[[gnu::weak]] Routine GameView::ECRatio(Ref<GameMessage> message) { return Unbuilt<Routine>("ECRatio"); }
// Takes a component and two texts, so it fits no row and is for other routines to call. The texts
// are passed by value and stay valid while it runs.
[[gnu::weak]] Routine GameView::SetExtraComponentState(Ref<ExtraComponent> component, std::string iconValueFormat,
                                                       std::string iconKeyName) {
  return Unbuilt<Routine>("SetExtraComponentState");
}

// src/battle/view/sequences/gauges.cpp
[[gnu::weak]] Routine GameView::GainSnowmanWeight(Ref<GameMessage> message) {
  return Unbuilt<Routine>("GainSnowmanWeight");
}
[[gnu::weak]] Routine GameView::StartDamageGauge(Ref<GameMessage> message) {
  return Unbuilt<Routine>("StartDamageGauge");
}
[[gnu::weak]] Routine GameView::MineStoneStart(Ref<GameMessage> message) { return Unbuilt<Routine>("MineStoneStart"); }
[[gnu::weak]] Routine GameView::ItemDrop(Ref<GameMessage> message) { return Unbuilt<Routine>("ItemDrop"); }
[[gnu::weak]] Routine GameView::StatUpForMine(Ref<GameMessage> message) { return Unbuilt<Routine>("StatUpForMine"); }
[[gnu::weak]] Routine GameView::SweepItems(Ref<GameMessage> message) { return Unbuilt<Routine>("SweepItems"); }
[[gnu::weak]] Routine GameView::TakenItemChange(Ref<GameMessage> message) {
  return Unbuilt<Routine>("TakenItemChange");
}
[[gnu::weak]] Routine GameView::UpdateExtraGauge(Ref<GameMessage> message) {
  return Unbuilt<Routine>("UpdateExtraGauge");
}
// Shares its kind of subject with UpdateExtraGauge above, but nothing here orders the two: either
// message can be the first to arrive.
[[gnu::weak]] Routine GameView::SetActiveExtraGauge(Ref<GameMessage> message) {
  return Unbuilt<Routine>("SetActiveExtraGauge");
}

// src/battle/view/sequences/full_moon.cpp
[[gnu::weak]] Routine GameView::FullMoon(Ref<GameMessage> message) { return Unbuilt<Routine>("FullMoon"); }

// src/battle/view/sequences/pvp.cpp
[[gnu::weak]] Routine GameView::PvPDamageNexus(Ref<GameMessage> message) { return Unbuilt<Routine>("PvPDamageNexus"); }
[[gnu::weak]] Routine GameView::PvPMerge(Ref<GameMessage> message) { return Unbuilt<Routine>("PvPMerge"); }
[[gnu::weak]] Routine GameView::PvPMonPass(Ref<GameMessage> message) { return Unbuilt<Routine>("PvPMonPass"); }
[[gnu::weak]] Routine GameView::PvPMonArrive(Ref<GameMessage> message) { return Unbuilt<Routine>("PvPMonArrive"); }
[[gnu::weak]] Routine GameView::OnMyTurn(Ref<GameMessage> message) { return Unbuilt<Routine>("OnMyTurn"); }
[[gnu::weak]] Routine GameView::OnOpponentDie(Ref<GameMessage> message) { return Unbuilt<Routine>("OnOpponentDie"); }
[[gnu::weak]] Routine GameView::PvPMonArriveTooMany(Ref<GameMessage> message) {
  return Unbuilt<Routine>("PvPMonArriveTooMany");
}
// Named like a member of ComponentType, which causes no clash because the enum's members are
// written with ComponentType in front. RebuildExtraComponents tests that member to decide whether
// the nexus's life is shown.
[[gnu::weak]] Routine GameView::PvPInhibitor(Ref<GameMessage> message) { return Unbuilt<Routine>("PvPInhibitor"); }
[[gnu::weak]] Routine GameView::PvPNexus(Ref<GameMessage> message) { return Unbuilt<Routine>("PvPNexus"); }
// This one and the next take no arguments, so the message loop cannot find them through a row.
// They run only where code names them.
[[gnu::weak]] Routine GameView::NexusEndTest() { return Unbuilt<Routine>("NexusEndTest"); }
[[gnu::weak]] Routine GameView::PvPDamageTest() { return Unbuilt<Routine>("PvPDamageTest"); }

// src/battle/view/sequences/card_effects.cpp
[[gnu::weak]] Routine GameView::ChangeAtb(Ref<GameMessage> message) { return Unbuilt<Routine>("ChangeAtb"); }
[[gnu::weak]] Routine GameView::ChangeJob(Ref<GameMessage> message) { return Unbuilt<Routine>("ChangeJob"); }
[[gnu::weak]] Routine GameView::GiveCardSkill(Ref<GameMessage> message) { return Unbuilt<Routine>("GiveCardSkill"); }
[[gnu::weak]] Routine GameView::ChangeCardAtb(Ref<GameMessage> message) { return Unbuilt<Routine>("ChangeCardAtb"); }
[[gnu::weak]] Routine GameView::ScaleCharImg(Ref<GameMessage> message) { return Unbuilt<Routine>("ScaleCharImg"); }
[[gnu::weak]] Routine GameView::AttachEffToCard(Ref<GameMessage> message) {
  return Unbuilt<Routine>("AttachEffToCard");
}
[[gnu::weak]] Routine GameView::DetachEffFromCard(Ref<GameMessage> message) {
  return Unbuilt<Routine>("DetachEffFromCard");
}
[[gnu::weak]] Routine GameView::ChangeSaturation(Ref<GameMessage> message) {
  return Unbuilt<Routine>("ChangeSaturation");
}
[[gnu::weak]] Routine GameView::UpdateCardStat(Ref<GameMessage> message) { return Unbuilt<Routine>("UpdateCardStat"); }
[[gnu::weak]] Routine GameView::ChangeTier(Ref<GameMessage> message) { return Unbuilt<Routine>("ChangeTier"); }
[[gnu::weak]] Routine GameView::AddParticle(Ref<GameMessage> message) { return Unbuilt<Routine>("AddParticle"); }
// The routine form, found by its message. The method with the leading underscore is the direct one
// that the scene update uses, and each needs a definition of its own.
[[gnu::weak]] Routine GameView::ClearFieldSlotEffects(Ref<GameMessage> message) {
  return Unbuilt<Routine>("ClearFieldSlotEffects");
}
[[gnu::weak]] Routine GameView::MakeCardSkillParticle(Ref<GameMessage> message) {
  return Unbuilt<Routine>("MakeCardSkillParticle");
}
[[gnu::weak]] Routine GameView::PlayCardMotion(Ref<GameMessage> message) { return Unbuilt<Routine>("PlayCardMotion"); }
[[gnu::weak]] Routine GameView::MoveToCard(Ref<GameMessage> message) { return Unbuilt<Routine>("MoveToCard"); }
[[gnu::weak]] Routine GameView::ChangeCardImage(Ref<GameMessage> message) {
  return Unbuilt<Routine>("ChangeCardImage");
}
[[gnu::weak]] Routine GameView::ShowCardParts(Ref<GameMessage> message) { return Unbuilt<Routine>("ShowCardParts"); }
// Needs the card and a number instead of a message, so it is called directly. The card's view can
// be destroyed by a rebuild while it runs, when the card is no longer the player's.
[[gnu::weak]] Routine GameView::RollbackColor(Handle<CardViewer> card, int atb) {
  return Unbuilt<Routine>("RollbackColor");
}
[[gnu::weak]] Routine GameView::UpdateCardAtk(Ref<GameMessage> message) { return Unbuilt<Routine>("UpdateCardAtk"); }

// src/battle/view/sequences/highlights.cpp
[[gnu::weak]] Routine GameView::ShowIllustrationEff(Ref<GameMessage> message) {
  return Unbuilt<Routine>("ShowIllustrationEff");
}
[[gnu::weak]] Routine GameView::ShowMonsterIllustrationEff(Ref<GameMessage> message) {
  return Unbuilt<Routine>("ShowMonsterIllustrationEff");
}
// Highlight and UnHighlight are independent routines, and a rebuild between the two can replace
// the views that the first one touched.
[[gnu::weak]] Routine GameView::Highlight(Ref<GameMessage> message) { return Unbuilt<Routine>("Highlight"); }
[[gnu::weak]] Routine GameView::UnHighlight(Ref<GameMessage> message) { return Unbuilt<Routine>("UnHighlight"); }

// src/battle/view/sequences/artifacts.cpp
[[gnu::weak]] Routine GameView::OdinBless(Ref<GameMessage> message) { return Unbuilt<Routine>("OdinBless"); }
[[gnu::weak]] Routine GameView::Rapunzel(Ref<GameMessage> message) { return Unbuilt<Routine>("Rapunzel"); }
[[gnu::weak]] Routine GameView::AddArtifact(Ref<GameMessage> message) { return Unbuilt<Routine>("AddArtifact"); }
[[gnu::weak]] Routine GameView::AddArtifactByRune(Ref<GameMessage> message) {
  return Unbuilt<Routine>("AddArtifactByRune");
}
// Shares its name with a flag of BattleUser, which the scene update reads through the player. The
// two belong to different types, so neither hides the other.
[[gnu::weak]] Routine GameView::UseArtifactBag(Ref<GameMessage> message) { return Unbuilt<Routine>("UseArtifactBag"); }
