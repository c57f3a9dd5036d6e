/*
 * Lays out text letter by letter from copies of a template, and reveals a label through a moving
 * clip. The wave text destroys and rebuilds its letters on each Apply; its first letter is tweened
 * and the others follow it frame by frame. The circle text reuses its letters and turns each about
 * the centre, then turns the whole so that the arc is balanced. The clipping text runs as a
 * routine that is started at each enabling.
 */
#include "ui/framework/display/text_effects.h"

#include <numbers>

#include "core/local_text.h"
#include "core/math_util.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "ui/framework/motion/followers.h"

namespace {

List<std::string> LettersOf(const std::string& text) {
  List<std::string> letters;
  for (char32_t letter : Text::ToCodePoints(text)) letters.Add(Text::FromCodePoints({&letter, 1}));
  return letters;
}

// A blank prints nothing, yet takes room.
float Advance(const Handle<Label>& letter) { return std::max(letter->fontSize * 0.33f, letter->Width()); }

}  // namespace

void WaveText::OnCreate() { letterTemplate->SetActive(false); }

float WaveText::Width() const { return created.Sum(Advance); }

void WaveText::Apply(const std::string& text) {
  for (Handle<Label> letter : std::exchange(created, {})) DestroyNow(letter->GetNode());
  float x = 0;
  for (std::string character : LettersOf(text)) {
    const Handle<Label> letter = Instantiate(letterTemplate, this);
    // The template was switched off in OnCreate, so its copy has to be switched on.
    letter->SetActive(true);
    letter->SetText(character);
    letter->GetNode()->ResetLocalPose();
    letter->GetNode()->SetLocalX(x);
    x += Advance(letter);
    created.Add(letter);
    // A letter's spring starts from the list as it stands: the entries of earlier texts come first.
    curPosList.Add(letter->GetNode()->LocalPosition());
  }
  if (created.Empty()) return;
  // Only the first letter gets a tween; OnFrame passes its movement on to the rest.
  const Handle<PositionTweener> bob = created.First()->Add<PositionTweener>();
  bob->to = {0, movePosY, 0};
  bob->repeat = TweenStyle::Loop;
  bob->curve = animCurve;
  bob->duration = animTime;
}

void WaveText::OnFrame() {
  float x = 0;
  for (int i = 1; i < created.Count(); ++i) {
    // The place along the line is worked out anew from the widths in every frame. Own position and
    // goal share this x, so the damping acts on the height alone: each letter chases the one
    // before it, and the lag grows along the text.
    x += Advance(created[i - 1]);
    const Vec3 own = created[i]->GetNode()->LocalPosition();
    const Vec3 ahead = created[i - 1]->GetNode()->LocalPosition();
    created[i]->GetNode()->SetLocalPosition(
        SmoothDamp({x, own.y, own.z}, {x, ahead.y, ahead.z}, curPosList[i], damping, FrameClock::Delta()));
  }
}

void CircleText::OnEnable() {
  if (!localizeKey.empty()) SetText(ClientUtil::GetLocalStr(localizeKey));
}

void CircleText::OnFrame() {
  // The stored revision is updated and its old value compared, so the text is laid out again once
  // per change of revision and not in every frame.
  if (std::exchange(text_revision_, Localization::Revision()) == Localization::Revision()) return;
  SetText(localizeKey.empty() ? str : ClientUtil::GetLocalStr(localizeKey));
}

void CircleText::SetLocalizeKey(const std::string& key) {
  localizeKey = key;
  SetText(ClientUtil::GetLocalStr(key));
}

void CircleText::SetText(const std::string& text) {
  str = text;
  const List<std::string> letters = LettersOf(str);
  // The pool of letters only grows. After "HELLO", the text "HI" keeps five nodes and switches
  // three of them off.
  while (createdChars.Count() < letters.Count()) {
    createdChars.Add(Instantiate(charTemplate, this));
    createdChars.Last()->ResetLocalPose();
  }
  for (int i = 0; i < createdChars.Count(); ++i) createdChars[i]->SetActive(i < letters.Count());
  if (letters.Empty()) return;

  // Degrees, clockwise being negative.
  float angle = 0;
  float overhang = 0;  // of the first letter to the left, less that of the last to the right
  float previousWidth = 0;
  for (int i = 0; i < letters.Count(); ++i) {
    const Handle<Label> label = createdChars[i]->GetInChildren<Label>();
    label->SetText(letters[i]);
    const float width = label->Width();
    // An arc's angle is its length divided by the radius, here in degrees. At a radius of 100 and
    // a ratio of 1, one unit of width takes about 0.573 degrees. The label's height must not be
    // zero.
    const float degreesPerUnit = 180 / std::numbers::pi_v<float> / label->GetNode()->LocalPosition().y * angleRatio;
    if (i == 0) {
      overhang += width / 2 * degreesPerUnit;
    } else {
      // Neighbouring centres lie half of both widths apart, so wide and narrow letters get even
      // spacing.
      angle -= (previousWidth + width) / 2 * degreesPerUnit;
      if (i == letters.Count() - 1) overhang -= width / 2 * degreesPerUnit;
    }
    createdChars[i]->SetLocalEuler({0, 0, angle});
    if (randomTweenDelay) RandomizeTween(*createdChars[i]);
    previousWidth = width;
  }
  // Centres the text by its outer edges, not by its letters' middles. With widths 20 and 30 at
  // radius 100, `angle` is -14.3 and `overhang` -2.9, so the node turns by 8.6 and both edges end
  // up 14.3 degrees from the top.
  GetNode()->SetLocalEuler({0, 0, -(angle + overhang) / 2});
}

void CircleText::RandomizeTween(const Node& letter) const {
  const Handle<Tweener> tweener = letter.GetInChildren<Tweener>();
  // The template is inactive, hence the wider search. Reading the duration there, not from the
  // letter, keeps repeated calls from scaling an already changed value.
  const float usual = charTemplate->GetInChildren<Tweener>(Search::WithInactive)->duration;
  tweener->delay = usual * static_cast<float>(Util::RandomUnit());
  tweener->duration = usual * Lerp(0.85f, 1.15f, static_cast<float>(Util::RandomUnit()));
  tweener->Replay();
}

void IntroClippingText::Init() {
  clipping->SetWidth(0.01f);
  thumb->SetActive(false);
}

Routine IntroClippingText::Reveal() {
  // Hides the text again before the wait, since an earlier showing leaves the clip fully open.
  Init();
  Tween::CancelAll(this);
  co_await Seconds(delay);
  const float width = text->Width();
  const float edges = 2 * clipping->softness.x;
  thumb->SetActive(true);
  co_await Tween::Number(this, 0, 1, time, [this, width, edges](float shown) {
    // The clip is widened and shifted together, so that its left side stays near the start of the
    // text. With a width of 200 and a softness of 10, half way gives an offset of -55 and a width
    // of 120: the clip spans -115 to 5, and the thumb stands at 0.
    clipping->clipOffset.x = -(edges + width) / 2 * (1 - shown);
    clipping->SetWidth(edges + width * shown);
    thumb->SetLocalX(width * (shown - 0.5f));
  }).Eased(Ease::InSine);
  for (Handle<Tweener> tweener : thumb->GetAllInChildren<Tweener>()) tweener->PlayReverse();
}
