// A skill's caster lifted to the middle of the board and put back, and the full-screen cut-ins of card and monster
// skills.
#include "battle/model/card_info_in_battle.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/sequences/strike_support.h"
#include "battle/view/widgets/card_place.h"
#include "core/services/game_settings.h"
#include "core/services/textures.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card.h"
#include "platform/audio/audio_clip.h"
#include "platform/physics/physics.h"
#include "platform/scene/clip.h"
#include "platform/scene/resources.h"
#include "platform/widgets/sprite.h"

namespace {

// Multiplies the record's own Scale for card cut-ins, both figure and flat picture: a record Scale
// of 0.8 is shown at 0.8 * 1.275 = 1.02. Monster cut-ins use their message's scale unchanged.
constexpr float kIllustrationScale = 1.275f;

// The clip that a cut-in plays: its first.
float ClipLength(const Handle<ClipPlayer>& anim) {
  // A missing player and a player without clips both count as length 0.
  if (!anim) return 0;
  const List<std::string> names = anim->ClipNames();
  return names.Empty() ? 0 : anim->Length(names.First());
}

// The panel comes on even when there is nothing to play, so a picture without an animation is
// still seen. Both callers switch the panel off and wait a frame first, which makes the activation
// here a real change from off to on.
void PlayCutIn(const Handle<Node>& panel, const Handle<ClipPlayer>& anim) {
  panel->SetActive(true);
  if (!anim) return;
  const List<std::string> names = anim->ClipNames();
  if (names.Empty()) return;
  // Rewinding first makes a repeated cut-in start from the clip's beginning instead of where the
  // last one stood.
  anim->Rewind();
  anim->Play(names.First());
}

// The size comes from the caller, not from the loaded texture, and the node's scale works on top
// of it: 400 by 600 at scale 1.275 covers 510 by 765. The position is relative to the picture's
// parent.
void ShowPicture(const Handle<Picture>& picture, const std::string& image, int width, int height, float scale, float x,
                 float y) {
  picture->GetNode()->SetActive(true);
  ClientUtil::LoadTexture(image, picture);
  picture->SetSize({static_cast<float>(width), static_cast<float>(height)});
  picture->GetNode()->SetLocalScale(scale);
  picture->GetNode()->SetLocalPosition({x, y, 0});
}

Routine Highlight(GameView& screen, Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(screen, message->CardID);
  // A second Highlight for a card that is already up ends here, so Lift is not run twice on it.
  if (strike::IsLifted(screen, card)) co_return;
  const Handle<Node> node = card->GetNode();
  // A card still driven by physics is taken over first: its position tweens stop, the body turns
  // kinematic so that forces no longer move it, and any tilt or scaling is cleared. Otherwise
  // these would compete with the lift.
  if (const Handle<RigidBody> body = card->Get<RigidBody>(); body && !body->isKinematic) {
    card->OffAllPositionTween();
    body->isKinematic = true;
    node->SetLocalRotation(Quat{});
    node->SetLocalScale(1);
  }
  // The focused depth is a minimum; a card whose panel already has a greater depth keeps its own.
  const int depth = std::max(GameView::FOCUSED_CARD_DEPTH, card->panelDepth());
  const Vec3 place = screen.fieldPlaces[1]->GetNode()->LocalPosition() + Vec3{0, 50, 0};
  co_await strike::Lift(screen, card, place, depth);
}

Routine UnHighlight(GameView& screen, Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(screen, message->CardID);
  // Mirrors the test in Highlight: a card that was not lifted has nothing to be put back from.
  if (!strike::IsLifted(screen, card)) co_return;
  co_await strike::PutBack(screen, card, message->CardID);
}

Routine ShowIllustrationEff(GameView& screen, Ref<GameMessage> message) {
  // With the setting off the routine ends before any pause, so the battle does not wait for an
  // unseen cut-in.
  if (!GameSettings::ShowIllustAnim) co_return;
  const Handle<CardViewer> card = SequenceLinks::CardOf(screen, message->CardID);
  // The card's own record is the default, and one carried by the message replaces it.
  Ref<IllustrationInfo> info = card->cib()->GetIllustrationInfo(true);
  if (message->Has("IllustrationInfo")) info = message->Get<Ref<IllustrationInfo>>("IllustrationInfo");
  if (!info) co_return;

  // Both kinds of picture are cleared first, because the new record may use the other kind and the
  // two share one panel. Image is considered only when TemplateName is empty.
  if (screen.illustrationLive2D) Destroy(screen.illustrationLive2D);
  screen.illustrationLive2D = nullptr;
  screen.illustrationImage->GetNode()->SetActive(false);
  if (!info->TemplateName.empty()) {
    if (const Handle<Node> original = Resources::LoadTemplate(info->TemplateName)) {
      screen.illustrationLive2D = Instantiate(original, screen.illustrationRoot);
      ClientUtil::InitTransform(screen.illustrationLive2D);
      screen.illustrationLive2D->SetLocalScale(info->Scale * kIllustrationScale);
      screen.illustrationLive2D->SetLocalPosition({info->PosX, info->PosY, 0});
      screen.illustrationLive2D->SetActive(true);
      // Parts that only the full card view shows.
      for (const std::string& part : info->FullModeShowParts) {
        if (const Handle<Node> found = screen.illustrationLive2D->FindDeep(part)) found->SetActive(false);
      }
    }
  } else if (!info->Image.empty()) {
    ShowPicture(screen.illustrationImage, info->Image, info->ImageWidth, info->ImageHeight,
                info->Scale * kIllustrationScale, info->PosX, info->PosY);
  }
  screen.illustrationPanel->SetActive(false);
  co_await NextFrame();

  PlayCutIn(screen.illustrationPanel, screen.illustrationAnim);
  if (const Ref<MasterCard> master = card->cib()->GetMasterCard()) {
    if (const Ref<AudioClip> voice = AudioClip::Load("Voice/InBattle_" + master->Img)) {
      board::PlaySound(voice);
    }
  }
  // The wait ends 0.2 seconds before the clip does, so the next step overlaps its tail: a clip of
  // 1.5 seconds holds the battle for 1.3.
  co_await Seconds(ClipLength(screen.illustrationAnim) - 0.2f);
}

Routine ShowMonsterIllustrationEff(GameView& screen, Ref<GameMessage> message) {
  // PreDelay and Delay count even without an Image, so such a message works as a plain pause. With
  // PreDelay 0.5, a clip of 1.2 and Delay 0.3, the whole takes 0.5 + 1.0 + 0.3 = 1.8 seconds and
  // one frame.
  if (message->Has("PreDelay")) co_await Seconds(message->GetFloat("PreDelay"));
  if (message->Has("Image")) {
    ShowPicture(screen.monsterIllustrationImage, message->GetString("Image"), message->GetInt("Width"),
                message->GetInt("Height"), message->GetFloat("Scale"), message->GetFloat("PosX"),
                message->GetFloat("PosY"));
    screen.monsterIllustrationPanel->SetActive(false);
    co_await NextFrame();
    PlayCutIn(screen.monsterIllustrationPanel, screen.monsterIllustrationAnim);
    co_await Seconds(ClipLength(screen.monsterIllustrationAnim) - 0.2f);
  }
  if (message->Has("Delay")) co_await Seconds(message->GetFloat("Delay"));
}

const RoutineRows rows{
    {MessageType::Highlight, &GameView::Play<&Highlight>},
    {MessageType::UnHighlight, &GameView::Play<&UnHighlight>},
    {MessageType::ShowIllustrationEff, &GameView::Play<&ShowIllustrationEff>},
    {MessageType::ShowMonsterIllustrationEff, &GameView::Play<&ShowMonsterIllustrationEff>},
};

}  // namespace
