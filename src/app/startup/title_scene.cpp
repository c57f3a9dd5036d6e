/*
 * Runs the title screen: the version line, the progress text with its moving dots, the art, and
 * the exit. The first frame writes the texts and then applies the layout stored in the
 * preferences, which may replace the scene's art with a set of cards or one illustration. Whatever
 * that layout lacks or cannot load stays as the scene has it. Off plays the closing animation and
 * destroys the node, so it comes last.
 */
#include "app/startup/title_scene.h"

#include "app/startup/my_version.h"
#include "core/record_copy.h"
#include "core/services/scene_settings.h"
#include "core/services/textures.h"
#include "data/master/illustration_info.h"
#include "platform/device/preferences.h"
#include "platform/render/particle_system.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_illustration.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kDotSeconds = 0.5f;

// A record that cannot be read leaves the scene's own art.
Ref<TitleSceneInfo> StoredLayout() {
  if (!Preferences::HasKey("TitleSceneInfo")) return nullptr;
  try {
    return Util::RecordFrom<TitleSceneInfo>(ParseJson(Preferences::GetString("TitleSceneInfo")));
  } catch (const Error& error) {
    Log::Warning("The stored title art is unreadable: {0}", error.what());
    return nullptr;
  }
}

// Without a texture the slot keeps its art. A width or height of 0 keeps the picture's own size in
// that direction.
void ShowInSlot(const Handle<Node>& slot, const Ref<Texture>& texture, const std::string& imgName, int width,
                int height) {
  if (!slot || !texture) return;
  for (const Handle<Picture>& picture : slot->GetAllInChildren<Picture>()) {
    picture->SetTexture(texture);
    if (width > 0) picture->SetWidth(width);
    if (height > 0) picture->SetHeight(height);
  }
  // Pictures whose name starts with "monster", in upper or lower case, are centred: x becomes 0
  // and the height stays.
  if (Text::ToLower(imgName).starts_with("monster")) slot->SetLocalPosition({0, slot->LocalPosition().y, 0});
}

}  // namespace

void TitleScene::OnCreate() { obj = this; }

void TitleScene::OnFirstFrame() {
  const std::string buildTime = GlobalValues::buildTime.empty() ? "unknown" : GlobalValues::buildTime;
  versionText->SetText(
      Format("{0} Premium ({1})", GetLocalStr("CODE_COPYRIGHT_VERSION", false, MyVersion::version()), buildTime));
  SetProgress(GetLocalStr("INITIALIZING"), true);
  ApplyStoredLayout();
}

void TitleScene::SetProgress(const std::string& text, bool doDot) {
  requiredText = text;
  dots.clear();
  // The earlier timer has to go before a new one starts; two running at once would add dots twice
  // as fast.
  CancelCalls("dots");
  processText->SetText(text);
  if (doDot) Every(kDotSeconds, kDotSeconds, &TitleScene::UpdateDots).Named("dots");
}

void TitleScene::UpdateDots() {
  if (processText->GetText().empty()) return;
  // Goes from none through one and two to three dots and back to none. At half a second a step, a
  // round takes two seconds.
  dots = dots.size() > 2 ? "" : dots + ".";
  processText->SetText(requiredText + dots);
}

void TitleScene::ApplyStoredLayout() {
  const Ref<TitleSceneInfo> info = StoredLayout();
  if (!info) return;
  // Only the height comes from the record; the title keeps its x and z.
  Vec3 place = mainTitle->LocalPosition();
  place.y = info->TitleY;
  mainTitle->SetLocalPosition(place);
  // A card set wins over an illustration when the record holds both.
  if (!info->CardSet.Empty()) {
    ShowCardSet(info->CardSet);
  } else if (info->Illustration) {
    ShowIllustration(info->Illustration);
  }
}

void TitleScene::ShowCardSet(const List<Ref<TitleCardInfo>>& cards) {
  cardRoot->SetActive(true);
  illustrationRoot->SetActive(false);
  // Cards and slots are paired by position up to the shorter list: five cards for three slots fill
  // three. An empty entry still uses up its place, and that slot keeps its art.
  for (int i = 0; i < std::min(cardImages.Count(), cards.Count()); ++i) {
    const Ref<TitleCardInfo> card = cards[i];
    if (!card || card->Img.empty()) continue;
    const Handle<Node> slot = cardImages[i];
    // "RepCard" is not a picture's name but a marker for the card named in the preferences. With
    // none stored there, the slot is left alone.
    if (card->Img != "RepCard") {
      ShowInSlot(slot, Texture::Load("CharImg/" + card->Img), card->Img, card->Width, card->Height);
    } else if (const std::string own = Preferences::GetString("TitleRepCard"); !own.empty()) {
      // The player's own card comes when its picture has loaded; one that fails leaves the slot's art.
      StartRoutine(ClientUtil::LoadTexture(
          "CharImg/" + own, [slot, own](const Ref<Texture>& texture) { ShowInSlot(slot, texture, own, 0, 0); },
          FilterMode::Point));
    }
  }
}

void TitleScene::ShowIllustration(const Ref<IllustrationInfo>& info) {
  cardRoot->SetActive(false);
  illustrationRoot->SetActive(true);
  illustration->Apply(info, false, CardIllustration::ImageType::Default);
  // The colour is stored without its "#". One that cannot be parsed gives a fully transparent
  // background.
  illustrationBG->SetColor(Color::TryParse("#" + info->BGColor).value_or(Color{0, 0, 0, 0}));
}

void TitleScene::Off() {
  for (int i = 0; i < fakeCards.Count(); ++i) {
    // Card i starts i times the gap after the first, so the cards leave one after another; turning
    // has a gap of its own.
    Tween::Move(fakeCards[i], movePos, moveTime).Eased(Ease::Spring).Delay(i * delayGap);
    Tween::Rotate(fakeCards[i], rot, rotTime).Delay(i * rotDelayGap);
  }
  loadingEff->SetActive(false);
  for (const auto& particles : mainTitle->GetAllInChildren<ParticleSystem>()) particles->SetActive(false);

  Tween::Alpha(processText, 0, 0.25f);
  Tween::Alpha(versionText, 0, 0.25f);
  Tween::Alpha(illustrationRoot, 0, 0.5f).Delay(1.0f);
  Tween::Alpha(subTitle, 0, 0.5f).Delay(1.2f);
  Tween::Alpha(mainTitle, 0, 0.5f).Delay(1.5f);
  // Touches pass through to what lies beneath after half a second, well before the fades are over.
  After(0.5f, [this] { blocker->touchable = false; });
  // Matches the last fade, the main title's, which starts at 1.5 seconds and takes 0.5. A longer
  // fade needs a later end here, or it is cut short.
  DestroyAfter(GetNode(), 2);
}
