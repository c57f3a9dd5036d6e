#include "ui/widgets/boxes/talk_balloon.h"

#include "base/localization.h"
#include "data/master/const_value.h"
#include "ui/widgets/optional_widgets.h"

namespace {

constexpr float kWidest = 400;

// From 1; 0 for any other text.
int EmoticonOf(const std::string& text) {
  return List<std::string>{"<...>", "<난감>", "<즐거움>", "<화남>", "<!>", "<?>"}.IndexOf(text) + 1;
}

}  // namespace

void TalkBalloon::OnCreate() {
  if (arrow) oriArrowPos = arrow->GetNode()->LocalPosition();
  if (typeEff) oriTypeEffSpeed = typeEff->charsPerSecond;
}

void TalkBalloon::Show(const std::string& text, float time, bool destroy) {
  StopAllRoutines();
  ShowIfBound(next, false);
  SetActive(true);
  const float fixedTime = time > 0 ? time : MIN_TIME;
  if (ShowEmoticon(text)) {
    StartRoutine(CheckTap(0.4f, destroy));
    StartRoutine(CloseAfter(fixedTime, destroy));
    return;
  }
  label->SetText(text);
  RefreshBalloonSize();
  if (typeEff) {
    typeEff->charsPerSecond = std::ceil(GetTypeEffSpeed() * oriTypeEffSpeed);
    typeEff->ResetToBeginning();
  }
  if (typeEff && time <= 0) {
    StartRoutine(CloseWhenRead(destroy));
    StartRoutine(CheckTap(0.2f, destroy));
  } else {
    StartRoutine(CloseAfter(fixedTime, destroy));
  }
}

void TalkBalloon::Show(const std::string& text, float time, float x, float y, float scale, const std::string& dir,
                       bool destroy) {
  Show(text, time, destroy);
  GetNode()->SetLocalPosition({x, y, 0});
  GetNode()->SetLocalScale(scale);
  if (!dir.empty()) SetDir(dir);
}

bool TalkBalloon::ShowEmoticon(const std::string& text) {
  if (!emotion) return false;
  const int number = EmoticonOf(text);
  label->SetActive(number == 0);
  emotion->SetActive(number != 0);
  if (number == 0) return false;
  emotion->SetSprite(Format("story_emoticon{0:D2}", number));
  balloon->SetSize(emotion->Size() + TALK_MINI_MARGIN);
  PlaceArrow();
  return true;
}

// A label is laid out for its whole text while it is being typed, so one fitting is enough.
void TalkBalloon::RefreshBalloonSize() {
  if (type == Type::Shout || !label->IsActive()) return;
  const Vec2 margin = type == Type::Talk ? TALK_MARGIN : TALK_MINI_MARGIN;
  const Vec2 least = type == Type::Talk ? Vec2{70, 70} : Vec2{32, 0};
  LimitBalloonWidth(kWidest, margin.x, *label);
  const Vec2 wanted = label->Size() + margin;
  balloon->SetSize({std::max(wanted.x, least.x), std::max(wanted.y, least.y)});
  PlaceArrow();
}

void TalkBalloon::LimitBalloonWidth(float maxWidth, float margin, Label& text) { text.maxWidth = maxWidth - margin; }

void TalkBalloon::SetDir(const std::string& dir) {
  const std::string upper = Text::ToUpper(dir);
  side_ = Text::Contains(upper, "R") ? 1 : Text::Contains(upper, "L") ? -1 : 0;
  balloon->pivot = side_ > 0 ? Pivot::BottomRight : side_ < 0 ? Pivot::BottomLeft : Pivot::Bottom;
  balloon->GetNode()->SetLocalPosition({});
  PlaceArrow();
}

void TalkBalloon::PlaceArrow() {
  if (!arrow) return;
  arrow->GetNode()->SetLocalEuler({0, 0, 90 * side_});
  arrow->GetNode()->SetLocalPosition(
      side_ == 0 ? oriArrowPos : Vec3{side_ * (arrow->Height() / 2 - 2), 0.45f * balloon->Height(), 0});
}

void TalkBalloon::SetSpeed(float factor) {
  if (typeEff) typeEff->charsPerSecond = std::ceil(typeEff->charsPerSecond * factor);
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

// Counts the letters for itself, so that a tap which hurries the typing leaves the time for reading as it is.
Routine TalkBalloon::CloseWhenRead(bool destroy) {
  float seconds = 0;
  for (float typed = 0; typed < static_cast<float>(label->CharacterCount());) {
    co_await NextFrame();
    seconds += FrameClock::Delta();
    typed += FrameClock::Delta() * typeEff->charsPerSecond;
  }
  co_await CloseAfter(std::max(seconds, MIN_TIME) * AFTER_DELAY_RATIO, destroy);
}

Routine TalkBalloon::CheckTap(float firstWait, bool destroy) {
  co_await Seconds(0.05f);
  while (typeEff && label->IsActive() && typeEff->IsTyping()) {
    if (Input::WentDown()) typeEff->Finish();
    co_await NextFrame();
  }
  co_await Seconds(firstWait);
  ShowIfBound(next, true);
  while (!Input::WentDown()) co_await NextFrame();
  End(destroy);
}
