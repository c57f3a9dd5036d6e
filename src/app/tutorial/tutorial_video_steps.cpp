/*
 * Plays one film in a frame over the lesson and marks table cards at times of that film. ShowVideo
 * loads, sizes and starts the film, then leaves a routine behind that dims the picture when
 * playback ends. The marking is a second routine, which follows the player's clock until
 * HideVideoPanel or a further list of entries stops it. ShowVideo takes the picture's height from
 * the crop that SetVideoTexture stores, so the crop has to be set first.
 */
#include "app/hub/home/card_on_table.h"
#include "app/tutorial/highlight_card_info.h"
#include "app/tutorial/tutorial_system.h"
#include "core/json_binding.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/video_player.h"

// The steps of a lesson's film: a short one of the game's own, in a frame over the lesson, with the home table's cards
// marked at its times.
namespace {

constexpr float kVideoFadeSeconds = 0.15f;
constexpr Color kFinishedVideoColor{0.35f, 0.35f, 0.35f, 1};  // a film that has ended stays, dimmed
constexpr float kFrameMargin = 4;                             // the frame's edge around the film

// Spaces around the number are allowed; text that reads as infinity or NaN counts as unreadable,
// so that neither reaches a position or a crop.
std::optional<float> ReadFloat(const std::string& text) {
  const std::optional<double> read = Text::TryParseDouble(Text::Trim(text));
  return read && std::isfinite(*read) ? std::optional<float>(static_cast<float>(*read)) : std::nullopt;
}

void MarkCards(const List<Handle<CardOnTable>>& cards, bool on) {
  for (const Handle<CardOnTable>& card : cards) {
    if (card && card->highlight) card->highlight->SetActive(on);
  }
}

}  // namespace

// The parts are clip, x, y, z, width, frame height and loop mode, as in
// "intro,0,120,0,640,360,loop". The numbers are checked before anything is touched, so a bad
// parameter leaves the present film as it is.
Routine TutorialSystem::ShowVideo(std::string param) {
  const List<std::string> parts = Text::Split(param, ',');
  if (parts.Count() < 7) co_return Log::Error("Invalid parameter (ShowVideo - {0})", param);
  const std::optional<float> x = ReadFloat(parts[1]);
  const std::optional<float> y = ReadFloat(parts[2]);
  const std::optional<float> z = ReadFloat(parts[3]);
  const std::optional<int> width = Text::TryParseInt(Text::Trim(parts[4]));
  const std::optional<int> frameHeight = Text::TryParseInt(Text::Trim(parts[5]));
  if (!x || !y || !z || !width || !frameHeight) {
    co_return Log::Error("Invalid parameter (ShowVideo - {0})", param);
  }
  // An earlier film's watcher or dimming tween would otherwise darken the new one.
  StopRoutine("CheckVideoFinish");
  Tween::CancelAll(videoTexture);
  videoTexture->SetColor(Color{1, 1, 1, 1});

  // The height follows from the width and the crop: 640 wide with a crop height of 0.5625 gives
  // 360.
  const float shownHeight = static_cast<float>(RoundHalfEven(*width * videoTexture->uvRect.height));
  videoTexture->SetSize({static_cast<float>(*width), shownHeight});
  videoFrame->SetSize({*width + kFrameMargin, *frameHeight + kFrameMargin});

  videoPlayer->GetNode()->SetActive(true);
  videoPlayer->clip = VideoClip::Load(Text::Trim(parts[0]));
  videoPlayer->isLooping = Text::EqualsIgnoreCase(Text::Trim(parts[6]), "loop");
  videoPlayer->Stop();
  videoPlayer->Prepare();
  videoPlayer->GetNode()->SetLocalPosition({*x, *y, *z});
  videoPlayerRoot->SetAlpha(0);
  // Without its film the player never becomes ready: the step ends, and shows nothing.
  if (!videoPlayer->clip) co_return videoPlayer->GetNode()->SetActive(false);

  co_await Until([this] { return videoPlayer->IsPrepared(); });
  videoPlayer->Play();
  co_await NextFrame();
  Tween::Alpha(videoPlayerRoot, 1, kVideoFadeSeconds).Unscaled();
  // Started after Play and one further frame, since the watcher takes a player that is not playing
  // for a film that has ended.
  StartRoutine(CheckVideoFinish(), "CheckVideoFinish");
}

Routine TutorialSystem::CheckVideoFinish() {
  while (videoPlayer->GetNode()->IsActive() && videoPlayer->IsPlaying()) co_await NextFrame();
  videoTexture->SetColor(Color{1, 1, 1, 1});
  Tween::Tint(videoTexture, kFinishedVideoColor, kVideoFadeSeconds).Eased(Ease::OutSine).Unscaled();
}

Routine TutorialSystem::SetVideoTexture(std::string param) {
  const List<std::string> parts = Text::Split(param, ',');
  std::array<float, 4> rect{};
  for (size_t i = 0; i < rect.size(); ++i) {
    // A missing part fails like an unreadable one, and uvRect changes once all four are good;
    // further parts are ignored.
    const std::optional<float> part = parts.Count() > static_cast<int>(i) ? ReadFloat(parts[i]) : std::nullopt;
    if (!part) co_return Log::Error("Invalid parameter (SetVideoTexture - {0})", param);
    rect[i] = *part;
  }
  videoTexture->uvRect = {rect[0], rect[1], rect[2], rect[3]};
}

Routine TutorialSystem::HideVideo(std::string) {
  HideVideoPanel();
  co_return;
}

void TutorialSystem::HideVideoPanel() {
  videoPlayer->GetNode()->SetActive(false);
  videoPlayer->ReleaseTarget();
  ClearHighlightCardByVideoTime();
  // With the node off the watcher would see the film as ended and start dimming, so it is stopped
  // before the tint is cancelled.
  StopRoutine("CheckVideoFinish");
  Tween::CancelAll(videoTexture);
}

Routine TutorialSystem::HighlightCardByVideoTime(std::string entries) {
  // The old marks go before the new entries are read, so a malformed list leaves no card marked.
  ClearHighlightCardByVideoTime();
  List<Ref<HighlightCardInfo>> infos;
  try {
    infos = Util::DeserializeJson<List<Ref<HighlightCardInfo>>>("[" + entries + "]");
  } catch (const FormatError& error) {
    co_return Log::Error("Invalid parameter (HighlightCardByVideoTime - {0}): {1}", entries, error.what());
  }
  coroutineHighlightCardByVideoTime = StartRoutine(DoHighlightCardByVideoTime(std::move(infos)));
}

// Each entry marks its cards once the film reaches its time; a film that runs back, looping, starts over from the
// first. Of entries due in one frame the earliest is the one left marked.
Routine TutorialSystem::DoHighlightCardByVideoTime(List<Ref<HighlightCardInfo>> infos) {
  List<Ref<HighlightCardInfo>> remaining = infos;
  double lastTime = 0;
  while (true) {
    const double now = videoPlayer->Time();
    if (lastTime > now) remaining = infos;
    // Backwards, so that a removal does not shift the entries still to be visited. With entries at
    // 2 and 5 seconds, a jump to 6 marks the second's cards, then replaces them with the first's.
    for (int i = remaining.Count() - 1; i >= 0; --i) {
      if (!remaining[i] || remaining[i]->Time > now) continue;
      MarkCards(highlightCards, false);
      highlightCards = FindCard(remaining[i]->Cards);
      MarkCards(highlightCards, true);
      remaining.RemoveAt(i);
    }
    lastTime = now;
    co_await NextFrame();
  }
}

void TutorialSystem::ClearHighlightCardByVideoTime() {
  if (!coroutineHighlightCardByVideoTime.IsRunning()) return;
  MarkCards(highlightCards, false);
  highlightCards.Clear();
  coroutineHighlightCardByVideoTime.Stop();
  coroutineHighlightCardByVideoTime = {};
}
