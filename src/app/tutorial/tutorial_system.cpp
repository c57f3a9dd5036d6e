/*
 * Runs tutorial lessons row by row over the hub or a battle. StartTutorial stops what is playing
 * and starts a routine that gathers the enabled rows of a group and hands them to PlayStep in
 * table order; each row puts up its blocks, words, highlights and guide, awaits its function and
 * clears them away. Both a finished and a broken-off lesson end in StopTutorial, which undoes what
 * steps may have left half done, since a stopped routine never reaches its own clean-up. Incoming
 * messages and events strike entries off the lists of what is still awaited.
 */
#include "app/tutorial/tutorial_system.h"

#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/main_menu.h"
#include "app/world_map/world_map.h"
#include "battle/model/battle_model.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/scene/clip.h"
#include "platform/scene/main_queue.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/video_player.h"
#include "ui/framework/gestures/gestures.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kFullScreen = "#FullScreen";  // among the highlights: nothing is dimmed
constexpr float kFadeSeconds = 0.33f;
constexpr float kTouchBlockSeconds = 0.1f;  // The touch that ended one text must not skip the next.

Ref<TutorialStep> FindTagged(const std::string& tag) {
  return FindRow(MasterTable::Instance().TutorialStep, [&](const TutorialStep& step) { return step.Tag == tag; });
}

// Tutorials go on while they hold the game still.
bool IsGamePaused() { return FrameClock::Scale() <= 0; }
float FrameSeconds() { return IsGamePaused() ? FrameClock::UnscaledDelta() : FrameClock::Delta(); }

// Steps may hold the line-up to one direction, or let it be touched through the blocker.
void FreeCardTable() {
  const Handle<MainCardTable> table = MainCardTable::Instance;
  if (!table) return;
  // Puts back what DragCardList and WaitCardClick set while they wait, in case the lesson stopped
  // before they could.
  table->dragCard->SetDragDirection("All");
  table->dragCard->SetForceDrag(false);
  table->dragCard->SetEnabled(true);
  table->forceCardClick = false;
}

void UpdateMapGuide() {
  if (WorldMap::Instance) WorldMap::Instance->UpdateOutpostGuide();
}

}  // namespace

void TutorialSystem::TutorialPanel::Init() {
  // Rollback returns to these values, so they are taken in OnCreate, before a step can change
  // them.
  oriSortingLayerName = panel->sortingLayer;
  oriSortingOrder = panel->sortingOrder;
  oriDepth = panel->depth;
  oriLayer = panel->GetNode()->Layer();
}

void TutorialSystem::TutorialPanel::Rollback() const {
  ChangeSortingLayerName(oriSortingLayerName);
  ChangeSortingOrder(oriSortingOrder);
  ChangeDepth(oriDepth);
  ChangeLayer(oriLayer);
}

void TutorialSystem::TutorialPanel::ChangeSortingLayerName(const std::string& name) const {
  panel->sortingLayer = name;
}

void TutorialSystem::TutorialPanel::ChangeSortingOrder(int order) const { panel->sortingOrder = order; }

void TutorialSystem::TutorialPanel::ChangeDepth(int depth) const { panel->depth = depth; }

// The children take the layer too, and in Rollback they all get the panel's recorded one.
void TutorialSystem::TutorialPanel::ChangeLayer(int layer) const { panel->GetNode()->SetLayerWithChildren(layer); }

// The hub asks for it from its own OnCreate on.
void TutorialSystem::OnLoaded() { Instance = this; }

void TutorialSystem::OnCreate() {
  root->SetActive(false);
  holderPrefab->SetActive(false);
  videoPlayer->GetNode()->SetActive(false);
  for (const Handle<Node>& guide : guideRoot->Children()) guide->SetActive(false);
  for (const Ref<TutorialPanel>& panel : OwnPanels()) panel->Init();
  // ShowText starts the typing sound; it ends here, whether the text ran out or was cut short by
  // Finish.
  typeEff->onFinished.Add([] { SoundManager::Instance()->StopSfx(); });
}

void TutorialSystem::Init(const Ref<UserInfo>& player, const Handle<MainMenu>& hub) {
  user = player;
  mainMenu = hub;
  waitMailFetch = showEvolveCardTutorial = showEnchantSkillTutorial = false;
}

bool* TutorialSystem::OfferedOnce(const std::string& tag) {
  // Hands out the flag itself, so that the caller can both read and set it. Other tags have none
  // and get null.
  if (tag == "EvolveCard") return &showEvolveCardTutorial;
  if (tag == "EnchantCardSkill") return &showEnchantSkillTutorial;
  return nullptr;
}

std::string TutorialSystem::NowPlaying() const {
  if (!IsShowing()) return "";
  if (!curStep) return Format("group {0}", curGroupID);
  // Reads like "group 12, step 3: WaitForSeconds(2)".
  return Format("group {0}, step {1}: {2}({3})", curGroupID, curStep->ID, curStep->Func, curStep->FuncParam);
}

bool TutorialSystem::IsShowing(const std::string& tag) const {
  // The tag only leads to its group: any step of that group counts, not just the tagged row.
  const Ref<TutorialStep> step = FindTagged(tag);
  return step && IsShowing() && step->GroupID == curGroupID;
}

void TutorialSystem::StartTutorial(const std::string& tag, const Handle<Component>& battleView) {
  const Ref<TutorialStep> step = FindTagged(tag);
  // Nothing has been stopped yet, so with an unknown tag the running lesson goes on.
  if (!step) return Log::Error("Can not found TutorialStep (Tag: {0})", tag);
  StartTutorial(step->GroupID, battleView);
}

void TutorialSystem::StartTutorial(int groupID, const Handle<Component>& battleView) {
  StartTutorial(groupID, battleView, static_cast<bool>(battleView));
}

void TutorialSystem::StartTutorial(int groupID, const Handle<Component>& battleView, bool stopsWithBattle) {
  StopTutorial();
  // A negative value means that the original speed has not been kept yet. It is kept once, because
  // charsPerSecond is overwritten below: from 20 with a factor of 1.5 each lesson types at 30,
  // whereas scaling the last result would make the second one 45.
  if (oriTypeEffSpeed < 0) oriTypeEffSpeed = typeEff->charsPerSecond;
  const float factor = MasterTable::Const()->TypeWriterEffSpeed.GetOr(Localization::Language(), 1).To<float>();
  // Halves go to the even number: 25 with a factor of 0.5 gives 12.5 and so 12.
  typeEff->charsPerSecond = static_cast<float>(RoundHalfEven(factor * oriTypeEffSpeed));
  gameView = battleView;
  StartRoutine(StartTutorialStep(groupID));
  stopWhenBattleEnd = stopsWithBattle;
}

Routine TutorialSystem::StartTutorialStep(int groupID) {
  while (IsDiaryOpen()) co_await NextFrame();
  // Reached only once the diary is closed, so until then the group is neither reported nor shown.
  UserActionAnalyzer::Instance().OnCustomEvent(Format("TutorialStep{0}", groupID));
  curGroupID = groupID;
  text->SetActive(false);
  next->SetActive(false);
  if (introSkip) introSkip->SetActive(false);
  root->SetActive(true);
  blocker->SetActive(true);
  // A fade left running would go on changing the alpha after it is set to 0.
  Tween::CancelAll(black);
  black->SetAlpha(0);
  UpdateMapGuide();

  const List<Ref<TutorialStep>> steps = MasterTable::Instance().TutorialStep.Where(
      [groupID](const Ref<TutorialStep>& step) { return step && step->Enabled && step->GroupID == groupID; });
  for (const Ref<TutorialStep>& step : steps) co_await PlayStep(step);
  // Comes last because it ends the runner's routines, this one included.
  StopTutorial();
}

Routine TutorialSystem::PlayStep(Ref<TutorialStep> step) {
  curStep = step;
  // Blocks go up before the delay, so they already hold while it runs.
  for (const std::string& path : step->BlockObjects) SetBlock(path);
  if (step->Wait > 0) co_await (IsGamePaused() ? RealSeconds(step->Wait) : Seconds(step->Wait));
  // During free play the blocker is off and the screen stays clear. The full-screen fade on the
  // next line replaces this one, since each new fade cancels the last.
  if (blocker->IsActive()) TweenBlackAlpha(0.5f, kFadeSeconds, 0.05f);
  if (step->HighlightObjects.Contains(kFullScreen)) TweenBlackAlpha(0, kFadeSeconds, 0);
  const bool highlights = step->HighlightObjects.Any([](const std::string& path) { return path != kFullScreen; });

  // A row with words and nothing to highlight waits for a touch. With highlights, ShowText ends as
  // soon as the typing does, so that the objects can be lifted.
  if (!step->Text.empty()) co_await ShowText(step, !highlights);
  // The hub's bars slide away as it is entered and come back a moment later. A button of theirs is lifted once they
  // stand in place again, or the lift would hold it where the slide had taken it, off the screen.
  if (highlights) co_await Until([this, step] { return !OnHubBarsAway(step->HighlightObjects); });
  for (const std::string& path : step->HighlightObjects) {
    if (path != kFullScreen) SetHighlight(path);
  }
  const Handle<Node> guide = step->Guide ? ShowGuide(*step->Guide) : Handle<Node>();
  // The function decides how much longer the row lasts; without one it goes straight to the
  // clean-up.
  if (!step->Func.empty()) co_await CallStepFunction(step);

  if (!step->Text.empty()) text->SetActive(false);
  ReleaseHighlights();
  ReleaseBlock();
  if (guide) guide->SetActive(false);
  TweenBlackAlpha(0, kFadeSeconds, 0);
}

bool TutorialSystem::OnHubBarsAway(const List<std::string>& paths) const {
  if (!mainMenu || mainMenu->BarsInPlace()) return false;
  for (const Handle<Node>& bar : {mainMenu->emersiveMoveTop, mainMenu->emersiveMoveBottom}) {
    if (!bar) continue;
    for (const std::string& path : paths) {
      if (path == kFullScreen) continue;
      for (const Handle<Node>& node : FindObject(path)) {
        // Climbs from the node, itself included, to the top of its tree, so a button nested deep
        // inside a bar is still found to belong to it.
        for (Handle<Node> above = node; above; above = above->Parent()) {
          if (above == bar) return true;
        }
      }
    }
  }
  return false;
}

Routine TutorialSystem::CallStepFunction(Ref<TutorialStep> step) {
  const StepFunction function = FindStepFunction(step->Func);
  if (!function) co_return Log::Error("Can not found Func ({0})", step->Func);
  co_await (this->*function)(step->FuncParam);
}

Routine TutorialSystem::ShowText(Ref<TutorialStep> step, bool needTouch) {
  const std::string words = ClientUtil::GetLocalStr(step->Text);
  // Rows that follow each other with the same words at the same height read as one: the later one
  // shows its text whole, with no typing, sound or wait for a touch. A Wait above 0 has the words
  // typed again.
  const bool carriesOn =
      text->GetText() == words && text->GetNode()->LocalPosition().y == step->TextPosY && step->Wait <= 0;
  text->SetActive(true);
  if (carriesOn) co_return typeEff->Finish();

  text->SetText(words);
  text->GetNode()->SetLocalPosition({0, step->TextPosY, 0});
  SoundManager::Instance()->PlaySfx(typeSound, false);
  typeEff->ignoreTimeScale = IsGamePaused();
  typeEff->ResetToBeginning();
  co_await WaitTypeEff(needTouch);
}

Routine TutorialSystem::WaitTypeEff(bool needTouch) {
  // A touch counts once the block is below 0: with frames of 0.04 seconds it runs 0.1, 0.06, 0.02,
  // -0.02, so from the fourth frame on. Such a touch completes the text but does not leave it.
  for (float blocked = kTouchBlockSeconds; typeEff->IsTyping(); blocked -= FrameSeconds()) {
    if (Input::WentDown() && blocked < 0) typeEff->Finish();
    co_await NextFrame();
  }
  if (!needTouch) co_return;

  next->SetActive(true);
  bool touched = false;
  // The block starts afresh, so going on takes another touch. The frame of that touch is waited
  // out, which keeps the next step from seeing it again.
  for (float blocked = kTouchBlockSeconds; !touched; blocked -= FrameSeconds()) {
    touched = Input::WentDown() && blocked < 0;
    co_await NextFrame();
  }
  next->SetActive(false);
}

// A lifted object is found from the place it was lifted from (FindObject), so the guide points at it after the lift.
Handle<Node> TutorialSystem::ShowGuide(const TutorialStepGuide& guide) {
  const Handle<Node> node = guideRoot->Find(guide.Type);
  if (!node) {
    Log::Error("Can not found GuideObject ({0})", guide.Type);
    return {};
  }
  Handle<Node> target;
  if (guide.Target.empty()) {
    node->SetLocalPosition({0, 0, 0});
  } else {
    const List<Handle<Node>> found = FindObject(guide.Target);
    if (found.Empty() || !found[0]) {
      Log::Error("Can not found GuideTarget ({0})", guide.Target);
      return {};
    }
    target = found[0];
    // The target is matched in world space, as it may sit under another parent. The row's offsets
    // are in local units and are added afterwards.
    node->SetWorldPosition(target->WorldPosition());
  }
  node->SetLocalPosition(node->LocalPosition() + Vec3{guide.X, guide.Y, 0});
  node->SetLocalRotation(Quat::FromEuler({0, 0, guide.Angle}));
  node->SetActive(true);

  // The step's own offsets keep the hand off what it points at and off the step's words.
  const Handle<Sprite> hand = node->GetInChildren<Sprite>(Search::WithInactive);
  hand->flip = guide.Flip ? Flip::Horizontally : Flip::Nothing;
  Vec3 place = hand->GetNode()->LocalPosition();
  // The sign is set, not turned over, because later steps use the same node: an x of 40 becomes
  // -40 when flipped and 40 again when not, whatever it was before.
  place.x = std::copysign(place.x, guide.Flip ? -1.f : 1.f);
  hand->GetNode()->SetLocalPosition(place);

  if (const Handle<FingerGuide> drag = node->Get<FingerGuide>()) {
    const Vec3 scale = root->WorldScale();
    // The offsets are scaled from the root's units to world units: at a world scale of 0.01 an
    // OffsetX of 300 gives 3. If DragTo is found, the way to it is added; otherwise the offsets
    // alone make the drag.
    Vec3 vector{guide.OffsetX * scale.x, guide.OffsetY * scale.y, 0};
    const List<Handle<Node>> dragTo = guide.DragTo.empty() ? List<Handle<Node>>() : FindObject(guide.DragTo);
    if (!dragTo.Empty() && dragTo[0]) vector = vector + (dragTo[0]->WorldPosition() - node->WorldPosition());
    drag->StartDragGuide(drag->finger->Parent(), vector, "Drag");
  }
  const Handle<ClipPlayer> clips = node->Get<ClipPlayer>();
  // With no AnimName the first clip plays, so a guide needs at least one.
  clips->Play(guide.AnimName.empty() ? clips->ClipNames()[0] : guide.AnimName);
  return node;
}

void TutorialSystem::TweenBlackAlpha(float alpha, float time, float delay) {
  Tween::CancelAll(black);
  const Tween fade = Tween::Alpha(black, alpha, time).Eased(Ease::OutSine).Delay(delay);
  // On game time the fade would not move in a held game. This is settled as the fade starts.
  if (IsGamePaused()) fade.Unscaled();
}

void TutorialSystem::StopTutorial() {
  // Counted on every call, even when nothing is playing, so EndUnfinished can tell whether another
  // stop came first.
  ++stops;
  if (IsShowing() && typeEff->IsTyping()) typeEff->Finish();  // which ends its sound
  root->SetActive(false);
  // The steps end where they stand; what they would have undone themselves is undone from here on.
  StopAllRoutines();
  ReleaseHighlights();
  ReleaseBlock();
  if (targetBtn) targetBtn->onClick = targetBtnOriEvents;
  targetBtn = {};
  targetBtnOriEvents = {};
  FreeCardTable();
  for (const Handle<Node>& guide : guideRoot->Children()) guide->SetActive(false);
  for (const Handle<CardOnTable>& card : blockedCards) {
    // Cards and clones may have gone with their screen, so each is checked.
    if (card) card->interactable = true;
  }
  blockedCards.Clear();
  ClearHighlightCards();
  for (const Handle<Node>& clone : clonedObjects) {
    if (clone) Destroy(clone);
  }
  clonedObjects.Clear();
  if (clonedCardMenuHead) Destroy(clonedCardMenuHead);
  clonedCardMenuHead = {};
  ClearCardHighlights();
  HideVideoPanel();
  videoTexture->uvRect = {0, 0, 1, 1};
  next->SetActive(false);
  RestoreHub();
  for (const Ref<TutorialPanel>& panel : OwnPanels()) panel->Rollback();
  waitEvents.Clear();
  waitMessages.Clear();
  text->SetText("");
  UpdateMapGuide();
  waitMailFetch = false;
}

Ref<TutorialStep> TutorialSystem::NextStepOfGroup() const {
  bool passed = false;
  for (const Ref<TutorialStep>& step : MasterTable::Instance().TutorialStep) {
    if (!step || !step->Enabled || step->GroupID != curGroupID) continue;
    if (passed) return step;
    // Compares the row itself, not its ID. With rows 1, 2 and 3, of which 2 is disabled, standing
    // on 1 gives 3 and standing on 3 gives null.
    passed = step == curStep;
  }
  return nullptr;
}

// The stop comes from outside the routine that it ends. It spares a lesson started before it comes, even the same one
// standing on the same step again: the runner has stopped since.
Routine TutorialSystem::EndUnfinished() {
  // The count is copied at posting: if it was 4 and another stop has made it 5, the posted call
  // does nothing.
  MainQueue::Post([self = Handle<TutorialSystem>(this), stops = stops] {
    if (self && self->stops == stops) self->StopTutorial();
  });
  co_await Until([] { return false; });
}

// The diary, or a screen that it opened over the hub, such as the myth trail or a reward it pays.
bool TutorialSystem::IsDiaryOpen() const {
  const Handle<SlidePanelMenu> diary = mainMenu ? mainMenu->diaryMenu : Handle<SlidePanelMenu>();
  return diary && (diary->slider->IsOpen() || diary->ExistPopup());
}

bool TutorialSystem::IsTopPopupOneOf(const std::string& names) const {
  // The top screen's name is looked for in the list, so one row can name several screens. Without
  // a hub the answer is false.
  return mainMenu && Text::Contains(names, mainMenu->GetTop()->GetName());
}

void TutorialSystem::RestoreHub() {
  for (const Handle<Node>& button : mainMenuButtons) button->SetActive(true);
  if (!mainMenu) return;
  mainMenu->hideLeftSlideButton = false;
  mainMenu->UpdateLeftSideButtons();
  for (const Handle<SlidePanelMenu>& menu : {mainMenu->diaryMenu, mainMenu->passMenu}) {
    if (menu) menu->ShowButton(true);
  }
  // The chat button stays away until the player has a nickname.
  if (mainMenu->chatMenu) mainMenu->chatMenu->ShowButton(!user->Nickname.empty());
}

void TutorialSystem::ListenMessage(const Ref<GameMessage>& message) {
  const std::string type(EnumName(message->Type));
  waitMessages.Remove(type);
  if (message->Type != MessageType::NewCombination || !message->Has("Combos")) return;
  for (const auto& combo : message->Get<List<Ref<CardCombinationInfo>>>("Combos")) {
    // Besides the plain type, a step can wait for one combination, written as "NewCombination|"
    // and the name of its type; a message strikes off each one it carries.
    waitMessages.Remove(Format("{0}|{1}", type, EnumName(combo->Type)));
  }
}

// Only the name of the event counts; what comes with it is ignored.
void TutorialSystem::OnEvent(const std::string& evt, int64_t, int64_t, const std::string&) { waitEvents.Remove(evt); }
