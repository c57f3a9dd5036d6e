/*
 * Shows, types and hides the pieces laid over a tutorial, and lifts scene objects onto a panel and
 * back. Showing and hiding are routines that restart a tweener and wait frame by frame while it
 * stays enabled; the title and the label have their own idea of what still counts as showing. The
 * label types a first line in place, then queues further ones and pushes the earlier lines up. The
 * highlighter keeps a helper for each lifted object, which notes its parent, layer and active
 * state so that RemoveObject can put them back.
 */
#include "app/tutorial/tutorial_tweens.h"

#include "base/numbers.h"
#include "battle/view/widgets/card_place.h"
#include "core/local_text.h"
#include "core/services/sound_manager.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderers.h"
#include "platform/scene/clip.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/widget.h"

namespace {

constexpr float kTouchBlockSeconds = 0.1f;
// Both the rise of the old lines and the wait before typing take this long, so the new line starts
// once the others are in place.
constexpr float kLineSeconds = 0.25f;
constexpr float kLineGap = 7;

void Off(const Handle<Tweener>& tween) {
  if (tween) tween->SetEnabled(false);
}
void Restart(const Handle<Tweener>& tween) {
  if (!tween) return;
  tween->ResetToBeginning();
  tween->SetEnabled(true);
}
// Show and Hide wait on this, so they rely on a tweener switching itself off at its end; one that
// loops would keep them waiting. A missing tweener counts as finished.
bool Running(const Handle<Tweener>& tween) { return tween && tween->IsEnabled(); }

// The node and those below it that stand on layer `from` go to layer `to`.
void MoveLayer(const Handle<Node>& node, int from, int to) {
  if (node->Layer() == from) node->SetLayer(to);
  // The walk goes on below a node of another layer: that node keeps its layer, but descendants on
  // `from` still move.
  for (const Handle<Node>& child : node->Children()) MoveLayer(child, from, to);
}

}  // namespace

// ---- The fading panel ----

void TutorialTweenAdvise::OnCreate() {
  Off(twShow);
  Off(twHide);
}

bool TutorialTweenAdvise::onShowing() const { return Running(twShow); }

void TutorialTweenAdvise::PrepareShow() { Restart(twShow); }

Routine TutorialTweenAdvise::Show() {
  // On a node that is already active nothing is restarted; the call only waits out a tween still
  // running.
  if (!GetNode()->IsActive()) {
    GetNode()->SetActive(true);
    PrepareShow();
  }
  while (onShowing()) co_await NextFrame();
}

Routine TutorialTweenAdvise::Hide() {
  if (!GetNode()->IsActive()) co_return;
  Restart(twHide);
  while (Running(twHide)) co_await NextFrame();
  // The node goes off only after the tween has ended, or the hiding would not be seen.
  GetNode()->SetActive(false);
}

// ---- The element markers ----

void TutorialTweenAttr::OnCreate() {
  TutorialTweenAdvise::OnCreate();
  for (const Handle<PositionTweener>& marker : {twFireMove, twWaterMove, twEarthMove}) {
    if (!marker) continue;
    Off(marker);  // until the bonus is shown
    // A tweener that is off does not place its node, so the marker is put at the start of its path
    // by hand.
    marker->GetNode()->SetLocalPosition(marker->from);
  }
}

void TutorialTweenAttr::ShowBonus() {
  for (const Handle<PositionTweener>& marker : {twFireMove, twWaterMove, twEarthMove}) Restart(marker);
}

// ---- The title ----

void TutorialTweenTitle::OnCreate() {
  TutorialTweenAdvise::OnCreate();
  Off(twShowScale);
  Off(twTextShow);
}

void TutorialTweenTitle::OnDisable() {
  if (uiLabel) uiLabel->SetText("");
}

bool TutorialTweenTitle::onShowing() const {
  return TutorialTweenAdvise::onShowing() || Running(twShowScale) || Running(twTextShow);
}

void TutorialTweenTitle::PrepareShow() {
  TutorialTweenAdvise::PrepareShow();
  Restart(twShowScale);
  Restart(twTextShow);
}

void TutorialTweenTitle::SetText(const std::string& key) { uiLabel->SetText(ClientUtil::GetLocalStr(key)); }

// ---- The speaking label ----

void TutorialTweenLabel::OnCreate() {
  TutorialTweenAdvise::OnCreate();
  Clear();
}

void TutorialTweenLabel::OnDisable() {
  Clear();
  routExtraLabel.Stop();
  routExtraLabel = {};
}

void TutorialTweenLabel::Clear() {
  for (const Handle<Label>& label : {uiLabel, uiLabelMoveUp, uiLabelFadeout}) {
    if (label) label->SetText("");
  }
  for (const Handle<Label>& label : {uiLabelMoveUp, uiLabelFadeout}) {
    // ShowQueuedLines reads an inactive uiLabelMoveUp as a sign that no earlier line stands above
    // yet.
    if (label) label->SetActive(false);
  }
  addtiveStr.Clear();
}

bool TutorialTweenLabel::IsTyping() const { return typeEff && typeEff->IsTyping(); }

bool TutorialTweenLabel::onShowing() const { return routExtraLabel.IsRunning() || IsTyping(); }

Routine TutorialTweenLabel::Show() {
  GetNode()->SetActive(true);
  // This label has no opening tween to wait for: it is opaque at once, and the words appear by
  // typing.
  if (const Handle<Widget> shown = GetNode()->Get<Widget>()) shown->SetAlpha(1);
  co_await NextFrame();
}

void TutorialTweenLabel::UpdateTypeSpeed() {
  // The label's own speed is read once, while the stored value is negative, so that repeated calls
  // do not compound. With a speed of 20 and a factor of 1.5 each call gives 30, where scaling the
  // current value would give 45 the second time. Halves round to the even number: 2.5 becomes 2.
  if (oriTypeEffSpeed < 0) oriTypeEffSpeed = typeEff->charsPerSecond;
  const float factor = MasterTable::Const()->TypeWriterEffSpeed.GetOr(Localization::Language(), 1).To<float>();
  typeEff->charsPerSecond = static_cast<float>(RoundHalfEven(factor * oriTypeEffSpeed));
}

void TutorialTweenLabel::Type(const std::string& words) {
  uiLabel->SetText(words);
  uiLabel->SetAlpha(1);
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlaySfx(typeSound, false);
  // Handlers left from the line before are dropped, or each line would add one more. Whatever
  // others have added to onFinished goes too.
  typeEff->onFinished.Clear();
  typeEff->ResetToBeginning();
  typeEff->onFinished.Add([] {
    if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->StopSfx();
  });
  StartRoutine(WatchTyping());
}

// Words already on the label are ignored. An empty label, or a call that is not additive, types at
// once at posY; otherwise the key joins the queue and posY is not used.
void TutorialTweenLabel::SetText(const std::string& key, float posY, bool additive) {
  const std::string words = ClientUtil::GetLocalStr(key);
  if (uiLabel->GetText() == words) return;
  if (uiLabel->GetText().empty() || !additive) {
    _labelPos = {0, posY, 0};
    uiLabel->GetNode()->SetLocalPosition(_labelPos);
    return Type(words);
  }
  // Only the last waiting key is compared: with B and C queued, another C is dropped but another B
  // is added.
  if (!addtiveStr.Empty() && addtiveStr.Last() == key) return;
  addtiveStr.Add(key);
  if (!routExtraLabel.IsRunning()) routExtraLabel = StartRoutine(ShowQueuedLines());
}

// A touch in the first moment of a line is the one that asked for it; a later one shows the whole line.
Routine TutorialTweenLabel::WatchTyping() {
  // The time is unscaled, so a paused game does not hold it up. With frames of 0.03 s the value
  // runs 0.1, 0.07, 0.04, 0.01, -0.02, and the fifth check is the first to accept a touch.
  for (float blocked = kTouchBlockSeconds; IsTyping(); blocked -= FrameClock::UnscaledDelta()) {
    if (Input::WentDown() && blocked < 0) typeEff->Finish();
    co_await NextFrame();
  }
}

Routine TutorialTweenLabel::ShowQueuedLines() {
  if (!uiLabelMoveUp) co_return;
  while (!addtiveStr.Empty()) {
    const std::string key = addtiveStr[0];
    // The texts are handed on from the oldest, since each step overwrites the next one's source.
    // After A, adding B leaves A above B; adding C then puts A on the fading label, B above and C
    // below.
    if (uiLabelFadeout) uiLabelFadeout->SetText(uiLabelMoveUp->GetText());
    uiLabelMoveUp->SetText(uiLabel->GetText());
    uiLabel->SetText(ClientUtil::GetLocalStr(key));
    // The new words are set now so that their height can be measured, but stay unseen until Type
    // makes the label opaque again.
    uiLabel->SetAlpha(0);
    // Half of each line's height plus the gap: heights of 30 and 50 give 7 + 40 = 47.
    const float rise = kLineGap + (uiLabelMoveUp->PrintedSize().y + uiLabel->PrintedSize().y) / 2;
    if (uiLabelMoveUp->IsActive() && uiLabelFadeout) {
      const Handle<Node> fading = uiLabelFadeout->GetNode();
      uiLabelFadeout->SetActive(true);
      fading->SetLocalPosition(uiLabelMoveUp->GetNode()->LocalPosition());
      Tween::CancelAll(fading);
      Tween::MoveY(fading, fading->LocalPosition().y + rise, kLineSeconds).Unscaled();
      if (twLabelFadeout) twLabelFadeout->Replay();
    } else {
      uiLabelMoveUp->SetActive(true);
    }
    const Handle<Node> moving = uiLabelMoveUp->GetNode();
    moving->SetLocalPosition(_labelPos);
    Tween::CancelAll(moving);
    Tween::MoveY(moving, uiLabel->GetNode()->LocalPosition().y + rise, kLineSeconds).Unscaled();
    if (twLabelMoveUp) twLabelMoveUp->Replay();
    co_await RealSeconds(kLineSeconds);
    Type(ClientUtil::GetLocalStr(key));
    addtiveStr.RemoveAt(0);
  }
  routExtraLabel = {};
}

// ---- The highlighter ----

TutorialTweenHighlight::HighlightHelper::HighlightHelper(const Handle<Node>& lifted, const Handle<Node>& parent,
                                                         const Handle<Node>& effectTemplate, Vec3 effectOffset)
    : target(lifted),
      oriParent(lifted->Parent()),
      oriLayer(lifted->Layer()),
      widget(lifted->Get<Widget>()),
      panel(lifted->Get<Panel>()),
      cardPlace(lifted->Get<CardPlace>()) {
  target->SetParent(parent, Keep::WorldPose);
  // Those below it that share its layer move with it to the panel's.
  MoveLayer(target, oriLayer, parent->Layer());
  oriActive = target->IsActive();
  if (oriActive) {
    target->SetActive(false);
    // Switching it off and on makes its components go through disabling and enabling again under
    // the new parent.
    target->SetActive(true);
  }
  if (effectTemplate) {
    eff = Instantiate(effectTemplate, target);
    eff->SetLocalPosition({});
    eff->SetLocalScale({1, 1, 1});
    // Undoes the target's own turn: on a target turned by 30 degrees the effect gets -30 and
    // stands straight.
    eff->SetLocalRotation(target->LocalRotation().Inverse());
    if (eff->Name() == "TouchGuide") {
      if (const Handle<ClipPlayer> clips = eff->Get<ClipPlayer>()) clips->Play("Touch");
    }
    // The offset is taken from the widget's middle, wherever its pivot stands.
    if (widget) {
      const Vec2 pivot = PivotFraction(widget->pivot);
      effectOffset += Vec3{(pivot.x - 0.5f) * widget->Width(), (pivot.y - 0.5f) * -widget->Height(), 0};
    }
    eff->SetLocalPosition(effectOffset);
    if (cardPlace && cardPlace->superDiscardPreEff) {
      oriEffLayer = cardPlace->superDiscardPreEff->Layer();
      cardPlace->superDiscardPreEff->SetLayerWithChildren(parent->Layer());
    }
    eff->SetLayerWithChildren(parent->Layer());
  }
  // A sprite that plays its own clip holds its pose while it is shown up here.
  if (target->Get<SpriteRenderer>()) {
    if (const Handle<ClipPlayer> player = target->Get<ClipPlayer>()) player->SetEnabled(false);
  }
}

void TutorialTweenHighlight::HighlightHelper::Rollback() {
  if (!target) return;
  if (oriParent) {
    // Read before the move, because MoveLayer shifts only the nodes that share the target's
    // present layer.
    const int now = target->Layer();
    target->SetParent(oriParent, Keep::WorldPose);
    // Under a parent that is hidden by its layer, it takes that layer.
    const int back = Layers::NameOf(oriParent->Layer()) == "Invisible" ? oriParent->Layer() : oriLayer;
    MoveLayer(target, now, back);
  }
  // oriEffLayer is noted only when an effect was made, so this asks for eff and has to come before
  // its destruction.
  if (eff && cardPlace && cardPlace->superDiscardPreEff)
    cardPlace->superDiscardPreEff->SetLayerWithChildren(oriEffLayer);
  if (eff) Destroy(eff);
  AfterRollback();
  // With no parent to return to, the object is destroyed rather than left on the panel. This comes
  // last because AfterRollback still uses it.
  if (!oriParent) Destroy(target);
}

void TutorialTweenHighlight::HighlightHelper::AfterRollback() {
  // An object that was inactive when lifted ends inactive, even if something showed it meanwhile.
  target->SetActive(false);
  if (oriActive) target->SetActive(true);
}

Routine TutorialTweenHighlight::HighlightHelper::SetEffLifeTime(float seconds) {
  co_await Seconds(seconds);
  // A rollback during the wait may have destroyed the effect.
  if (!eff) co_return;
  const List<Handle<ParticleSystem>> particles = eff->GetAllInChildren<ParticleSystem>();
  if (particles.Empty()) co_return eff->SetActive(false);
  for (const Handle<ParticleSystem>& particle : particles) particle->Stop();
}

void TutorialTweenHighlight::AddObject(const List<Handle<Node>>& objects) {
  for (const Handle<Node>& target : objects) {
    if (!target) {
      Log::Error("target object is null");
      continue;
    }
    highlights_.Add(New<HighlightHelper>(target, panelRoot, Handle<Node>(), Vec3{}));
  }
}

void TutorialTweenHighlight::CopyObject(const List<Handle<Node>>& objects) {
  for (const Handle<Node>& original : objects) {
    if (!original) continue;
    const Handle<Node> copy = Instantiate(original);
    copy->SetLocalPosition({});
    copy->SetLocalRotation({});
    copy->SetLocalScale({1, 1, 1});
    copy->SetParent(original->Parent(), Keep::WorldPose);
    // Keeping the world pose rewrites the local values, so the original's are copied after the
    // parent is set. The parent is the one the original has at this moment; once AddObject has
    // lifted it, that is the panel.
    copy->SetLocalPosition(original->LocalPosition());
    copy->SetLocalRotation(original->LocalRotation());
    copy->SetLocalScale(original->LocalScale());
    copiedObjects_.Add(copy);
  }
}

void TutorialTweenHighlight::RemoveObject() {
  for (const Ref<HighlightHelper>& lifted : highlights_) lifted->Rollback();
  highlights_.Clear();
  for (const Handle<Node>& copy : copiedObjects_) {
    // A copy may already have gone together with its parent.
    if (copy) DestroyNow(copy);
  }
  copiedObjects_.Clear();
}
