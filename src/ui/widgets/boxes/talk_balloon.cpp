/*
 * Fills a balloon with a text or an emoticon, fits its size, and starts the routines that end it.
 * Plain text goes through the typewriter if one is bound, and the balloon is fitted again on each
 * frame of the typing. The end comes from a given time, from a time worked out from the typing, or
 * from a tap, and each path leads to End, which hides or destroys. OnCreate must run first,
 * because later showings start from the scene's values that it keeps.
 */
#include "ui/widgets/boxes/talk_balloon.h"

#include "base/localization.h"
#include "data/master/const_value.h"
#include "ui/widgets/optional_widgets.h"

namespace {

constexpr float kWidest = 400;
constexpr Vec2 kLeastTalk{70, 70};
constexpr float kLeastMiniWidth = 32;
constexpr const char* kCloseRoutine = "Close";

// From 1; 0 for any other text.
int EmoticonOf(const std::string& text) {
  // A missing text has index -1 and so gives 0, while "<!>" has index 4 and gives 5, the sprite
  // "story_emoticon05". The order of the list is therefore tied to the sprite numbers.
  return List<std::string>{"<...>", "<난감>", "<즐거움>", "<화남>", "<!>", "<?>"}.IndexOf(text) + 1;
}

// A label grows with its text on one line until the cap makes it wrap: from then on it is as wide as the cap and grows
// downwards. A width that its scene gave it goes too, a shout's as well: the label takes the size of its text.
void ResizeFreely(const Handle<Label>& text) {
  if (!text) return;
  text->maxWidth = 0;
  text->RestoreSides({});
}

// A cap of 0 means no cap. ResizeFreely clears it for each new text and LimitBalloonWidth sets it,
// so it also records whether the label has begun to wrap.
bool GrowsDownwards(const Label& text) { return text.maxWidth > 0; }

float WidthOf(const Label& text) { return GrowsDownwards(text) ? text.maxWidth : text.Width(); }

}  // namespace

void TalkBalloon::OnCreate() {
  if (arrow) oriArrowPos = arrow->GetNode()->LocalPosition();
  // The speed is kept once because StartTyping overwrites charsPerSecond; starting from the
  // current value would multiply the language ratio in again at each showing. With both
  // typewriters bound, the unseen one's speed counts for both.
  if (typeEffForAutoClose) {
    oriTypeEffSpeed = typeEffForAutoClose->charsPerSecond;
  } else if (typeEff) {
    oriTypeEffSpeed = typeEff->charsPerSecond;
  }
  if (typeEff) oriOnFinished = typeEff->onFinished;
}

void TalkBalloon::Show(const std::string& text, float time, bool destroy) {
  ShowIfBound(next, false);
  // A timed close of an earlier showing would cut this one short; its tap check and reading time run on.
  StopRoutine(kCloseRoutine);
  SetActive(true);
  ResizeFreely(label);
  ResizeFreely(labelForCalcWidth);
  if (emotion) {
    const int number = EmoticonOf(text);
    // Text and emoticon exclude each other, and 0 stands for plain text. An emoticon closes after
    // the given time or MIN_TIME, or earlier at a tap.
    label->SetActive(number == 0);
    emotion->SetActive(number != 0);
    if (number != 0) {
      emotion->SetSprite(Format("story_emoticon{0:D2}", number));
      balloon->SetSize(emotion->Size() + TALK_MINI_MARGIN);
      StartRoutine(CheckTap(0.4f, destroy));
      StartRoutine(CloseAfter(time > 0 ? time : MIN_TIME, destroy), kCloseRoutine);
      return;
    }
  }
  label->SetText(text);
  // The measuring copy holds the whole text and has no typewriter here, so a Talk balloon can have
  // its final width while the visible label is still being typed.
  if (labelForCalcWidth) labelForCalcWidth->SetText(text);
  RefreshBalloonSize();
  const bool selfClosing = time <= 0;
  // With no typing to time the reading by, a missing time becomes MIN_TIME, and no tap check is
  // started.
  if (!typeEff) {
    StartRoutine(CloseAfter(time > 0 ? time : MIN_TIME, destroy), kCloseRoutine);
    return;
  }
  StartTyping(selfClosing, destroy);
  // A self-closing balloon closes when it has been read, or at a tap.
  if (!selfClosing) StartRoutine(CloseAfter(time, destroy), kCloseRoutine);
}

void TalkBalloon::Show(const std::string& text, float time, float x, float y, float scale, const std::string& dir,
                       bool destroy) {
  // The text must be fitted before SetDir, which places the label and the arrow by the balloon's
  // size. An empty direction leaves the present one.
  Show(text, time, destroy);
  GetNode()->SetLocalPosition({x, y, 0});
  GetNode()->SetLocalScale(scale);
  if (!dir.empty()) SetDir(dir);
}

void TalkBalloon::StartTyping(bool selfClosing, bool destroy) {
  // Rounded up to a whole number: 25 characters a second at a ratio of 1.5 give 38.
  const float speed = std::ceil(GetTypeEffSpeed() * oriTypeEffSpeed);
  if (labelForAutoClose) {
    labelForAutoClose->SetText(label->GetText());
    if (typeEffForAutoClose) {
      typeEffForAutoClose->charsPerSecond = speed;
      typeEffForAutoClose->ResetToBeginning();
      if (selfClosing) StartRoutine(AutoClose(destroy));
    }
  }
  // The scene's finish actions are put back, so those added during an earlier showing do not fire
  // again.
  typeEff->onFinished = oriOnFinished;
  typeEff->charsPerSecond = speed;
  typeEff->ResetToBeginning();
  RestartRoutine(RefitWhileTyping(), "Refit");
  // Only a self-closing text listens for taps; one with a given time stays for that time.
  if (selfClosing) StartRoutine(CheckTap(0.2f, destroy));
}

// Fits the balloon to the text as it stands, and can be called repeatedly. A Talk text 500 wide
// asks for 524, is capped at 400, and its labels wrap at 376; the next call gets 376 + 24 = 400
// and changes nothing. A Shout keeps its size.
void TalkBalloon::RefreshBalloonSize() {
  if (type == Type::Shout || !balloon) return;
  if (type == Type::Talk) {
    const Handle<Label> measure = labelForCalcWidth ? labelForCalcWidth : label;
    balloon->SetWidth(std::max(WidthOf(*measure) + TALK_MARGIN.x, kLeastTalk.x));
    LimitBalloonWidth(kWidest, TALK_MARGIN.x, {label, labelForCalcWidth});
    // Read only after the cap is applied, since wrapping makes the label taller.
    balloon->SetHeight(std::max(label->Height() + TALK_MARGIN.y, kLeastTalk.y));
    const Vec3 at = label->GetNode()->LocalPosition();
    label->GetNode()->SetLocalPosition({-WidthOf(*measure) / 2, balloon->Height() / 2 - 3, at.z});
  } else if (label->IsActive()) {
    balloon->SetWidth(std::max(WidthOf(*label) + TALK_MINI_MARGIN.x, kLeastMiniWidth));
    LimitBalloonWidth(kWidest, TALK_MINI_MARGIN.x, {label});
    balloon->SetHeight(label->Height() + TALK_MINI_MARGIN.y);
  }
}

void TalkBalloon::LimitBalloonWidth(float maxWidth, float margin, const List<Handle<Label>>& labels) {
  if (balloon->Width() <= maxWidth) return;
  balloon->SetWidth(maxWidth);
  for (const Handle<Label>& text : labels) {
    if (text && !GrowsDownwards(*text)) text->maxWidth = maxWidth - margin;
  }
}

void TalkBalloon::SetDir(const std::string& dir) {
  const std::string upper = Text::ToUpper(dir);
  // "R" is tested first, so a text with both letters counts as right.
  const float side = Text::Contains(upper, "R") ? 1 : Text::Contains(upper, "L") ? -1 : 0;
  // The chosen corner stays on the node: with BottomRight the balloon grows upwards and to the
  // left.
  balloon->pivot = side > 0 ? Pivot::BottomRight : side < 0 ? Pivot::BottomLeft : Pivot::Bottom;
  balloon->GetNode()->SetLocalPosition({});
  const Vec3 at = label->GetNode()->LocalPosition();
  if (side == 0) {
    label->pivot = Pivot::Center;
    label->GetNode()->SetLocalPosition({0, at.y, at.z});
    if (arrow) {
      arrow->GetNode()->SetLocalEuler({});
      arrow->GetNode()->SetLocalPosition(oriArrowPos);
    }
    return;
  }
  label->pivot = side > 0 ? Pivot::Right : Pivot::Left;
  // Half of the spare width: a balloon of 124 around a text of 100 gives 12, so the label sits at
  // x = -12 for the right side.
  const float inset = type == Type::Talk ? (balloon->Width() - WidthOf(*label)) / 2 : 9;
  label->GetNode()->SetLocalPosition({-side * inset, at.y, at.z});
  if (arrow) {
    arrow->GetNode()->SetLocalEuler({0, 0, 90 * side});
    arrow->GetNode()->SetLocalPosition({side * (arrow->Height() / 2 - 2), 0.45f * balloon->Height(), 0});
  }
}

// Multiplies the present speed, so two calls with 2 make it four times as fast. The next typed
// showing sets the speed anew.
void TalkBalloon::SetSpeed(float factor) {
  for (const Handle<Typewriter>& writer : {typeEff, typeEffForAutoClose}) {
    if (writer) writer->charsPerSecond = std::ceil(writer->charsPerSecond * factor);
  }
}

float TalkBalloon::GetTypeEffSpeed() {
  const auto constants = MasterTable::Const();
  return constants->FastTypeEffLanguages.Contains(Localization::Language()) ? constants->FastTypeEffSpeedRatio : 1;
}

void TalkBalloon::End(bool destroy) { destroy ? Destroy(GetNode()) : Hide(); }

Routine TalkBalloon::CloseAfter(float seconds, bool destroy) {
  co_await Seconds(seconds);
  End(destroy);
}

// The unseen copy is never hurried by a tap, so the reading time is that of the whole typing.
Routine TalkBalloon::AutoClose(bool destroy) {
  const double start = FrameClock::Now();
  while (typeEffForAutoClose && typeEffForAutoClose->IsTyping()) co_await NextFrame();
  const float typing = static_cast<float>(FrameClock::Now() - start);
  // The delay starts when the typing is over: 2 s of typing add 2.2 s, and 0.3 s count as 0.75 and
  // add 0.825 s.
  StartRoutine(CloseAfter(std::max(typing, MIN_TIME) * AFTER_DELAY_RATIO, destroy), kCloseRoutine);
}

Routine TalkBalloon::RefitWhileTyping() {
  while (typeEff && typeEff->IsTyping()) {
    RefreshBalloonSize();
    co_await NextFrame();
  }
  // Catches what was typed after the last fit in the loop.
  RefreshBalloonSize();
}

Routine TalkBalloon::CheckTap(float firstWait, bool destroy) {
  co_await Seconds(0.05f);
  while (typeEff && typeEff->IsTyping()) {
    // This tap only completes the text. The wait that follows keeps the same tap from closing the
    // balloon as well.
    if (Input::WentDown()) typeEff->Finish();
    co_await NextFrame();
  }
  co_await Seconds(firstWait);
  ShowIfBound(next, true);
  while (!Input::WentDown()) co_await NextFrame();
  End(destroy);
}
