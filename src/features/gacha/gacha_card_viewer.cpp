/*
 * Carries one drawn card through its stages: Apply sets it up with its effect hidden, Move fans it
 * out among its siblings, Reposition puts it into the three-column grid, and GoToHome turns it
 * over, flies it away and destroys it. The moves are tweens that outlast the call, so the closing
 * step of the last two hangs on the completion of their scale tween.
 */
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "features/gacha/gacha_screens.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

namespace {

constexpr float kLayoutSeconds = 0.3f;
constexpr float kColumnGap = 140;
constexpr float kRowGap = 200;
constexpr float kLabelShift = 28;
constexpr float kLabelTilt = 1.5f;

}  // namespace

void GachaCardViewer::OnCreate() {
  SetBtnEnable(false);
  backSide->SetActive(false);
  sameCountLabel->GetNode()->SetActive(false);
  // Keeps cards from floating in step: a draw of 0.5 leaves the duration as it was, a draw of 0
  // cuts it to 0.9 of that.
  if (floating) floating->duration *= static_cast<float>(0.9 + 0.2 * Util::RandomUnit());
}

void GachaCardViewer::Apply(int gachaIndex, const Ref<CardInfo>& card, const NodeLike& parent, const NodeLike& cv,
                            const Handle<Node>& effTemplate, bool simpleEff) {
  ci = card;
  const Handle<Node> node = GetNode();
  node->SetActive(true);
  const Handle<Node> place = cv->GetNode();
  node->SetParent(place->Parent(), Keep::LocalPose);
  node->ResetLocalPose();
  // Set after the reset, so that the reset cannot undo it.
  node->SetLocalScale(place->LocalScale());
  node->SetParent(parent);
  effRoot->SetActive(false);
  if (!effTemplate) return;
  const Handle<Node> effect = Instantiate(effTemplate, effRoot);
  effect->SetActive(true);
  effect->ResetLocalPose();
  if (!simpleEff) return;
  for (const Handle<Node>& child : effect->Children()) {
    // Looks at direct children only and ignores case: "CardGlow" stays on, "Smoke" goes off.
    if (Text::ToLower(child->Name()).find("card") == std::string::npos) child->SetActive(false);
  }
}

int GachaCardViewer::GetMasterCardID() const { return ci ? ci->MasterCardID : -1; }

float GachaCardViewer::FanAngle(int index, int count) {
  if (count < 2) return 0;
  // Seven cards lean from 12.5 to -12.5 degrees. Three get a spread of 12.5 * 2 / 6, about 4.17,
  // and lean 4.17, 0 and -4.17. The early return also keeps count - 1 from being a zero divisor.
  const float spread = 12.5f * static_cast<float>(count - 1) / (MAX_COUNT - 1);
  return spread - 2 * spread * std::clamp(static_cast<float>(index) / static_cast<float>(count - 1), 0.f, 1.f);
}

void GachaCardViewer::Move() {
  const Handle<Node> holder = GetNode()->Parent();
  // The index is the holder's, not the card's, so each card of the row needs a holder of its own.
  const int i = holder->SiblingIndex();
  int n = 0;
  if (const Handle<Node> row = holder->Parent()) {
    for (const Handle<Node>& child : row->Children()) {
      if (const auto viewer = child->GetInChildren<GachaCardViewer>(); viewer && viewer->IsActiveInScene()) ++n;
    }
  }
  const float lift = static_cast<float>(n) / 2 - static_cast<float>(i);
  Tween::Move(this, {0, -2 * lift * lift, -0.5f * static_cast<float>(i)}, kLayoutSeconds).Eased(Ease::InSine);
  Tween::Scale(this, Vec3{1, 1, 1}, kLayoutSeconds).Eased(Ease::OutSine);
  if (n >= 2) Tween::Rotate(this, {0, 0, FanAngle(i, n)}, kLayoutSeconds).Eased(Ease::OutSine);
}

void GachaCardViewer::Reposition(int gachaIndex, const NodeLike& parent) {
  GetNode()->SetParent(parent);
  // Index 5 falls in column 5 % 3 - 1 = 1 and row 5 / 3 - 1 = 0, which is x 140, y 0; index 4 is
  // the centre.
  const Vec3 place{static_cast<float>(gachaIndex % 3 - 1) * kColumnGap,
                   static_cast<float>(gachaIndex / 3 - 1) * -kRowGap, 0};
  Tween::Move(this, place, kLayoutSeconds).Eased(Ease::OutSine);
  Tween::Rotate(this, {0, 0, 0}, kLayoutSeconds);
  Tween::Scale(this, Vec3{1.1f, 1.1f, 1.1f}, kLayoutSeconds).Eased(Ease::OutSine).OnComplete([this] {
    RepositionTweenComplete();
  });
}

void GachaCardViewer::RepositionTweenComplete() { effRoot->SetActive(true); }

void GachaCardViewer::GoToHome(Vec3 worldPos, float delay) {
  backSide->SetActive(true);
  effRoot->SetActive(false);
  SetBtnEnable(false);
  Tween::Rotate(this, {0, 180, 0}, 0.2f).Eased(Ease::OutSine).Delay(delay);
  Tween::MoveWorld(this, worldPos, 0.33f).Eased(Ease::OutCubic).Delay(delay + 0.12f);
  // Without a delay the turn ends at 0.2 s and this at 0.12 + 0.33 = 0.45 s, together with the
  // flight. Destroying the card on its completion therefore cuts neither short.
  Tween::Scale(this, 0.4f, 0.33f).Eased(Ease::OutCubic).Delay(delay + 0.12f).OnComplete([this] {
    GoToCardBookTweenComplete();
  });
}

void GachaCardViewer::GoToCardBookTweenComplete() { Destroy(GetNode()); }

void GachaCardViewer::SetSameCountSibling(const List<Handle<GachaCardViewer>>& siblings) {
  if (siblings.Empty()) return;
  const Handle<Node> label = sameCountLabel->GetNode();
  Vec3 position = label->LocalPosition();
  Vec3 angles = label->LocalEuler();
  const int count = siblings.Count();
  // The label moves to the middle sibling's parent: index 1 of four, index 0 of two. Its position
  // and angles were read before this, as offsets from the old parent, and are tweened to under the
  // new one.
  label->SetParent(siblings[(count - 1) / 2]->sameCountLabel->GetNode()->Parent());
  if (count > 2 && count % 2 == 1) {
    position.x -= kLabelShift;
    angles.z += kLabelTilt;
  } else if (count % 2 == 0) {
    position.x += kLabelShift;
    angles.z -= kLabelTilt;
  }
  Tween::Move(label, position, kLayoutSeconds).Delay(0.1f);
  Tween::Rotate(label, angles, kLayoutSeconds).Delay(0.1f);
}

void GachaCardViewer::SetBtnEnable(bool enable) {
  button->SetInteractable(enable);
  // A scale of 1 means that a shut button does not shrink when pressed.
  button->pressScale = enable ? buttonScale : 1;
}
