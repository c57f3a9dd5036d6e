/*
 * Runs the parts that lie on or around the card table. Once a frame the camera rig switches the
 * table's camera with its leader and widens its view for narrow screens, while the swiper moves
 * the line-up under the finger and eases it to the selected page on release. The mastery and rune
 * boards redraw only when told to: the rune board first fills its sockets, then reads the runes
 * back from them to dim those in short supply.
 */
#include "app/hub/home/table_props.h"

#include <numbers>

#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_support.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/scene/resources.h"
#include "ui/framework/motion/ui_anim.h"
#include "ui/framework/parts/blur_control.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/deck_pictures.h"

// The order of the holders' children becomes the index that MoveCam takes. The designed angle is
// kept here because OnLateFrame overwrites the camera's own.
void TableCameraRig::OnCreate() {
  table->camHolderPos = holders->Children();
  designFieldOfView = table->cam->fieldOfView;
  if (leader) table->cam->SetActive(false);
}

void TableCameraRig::OnLateFrame() {
  if (leader) FollowLeader();
  // Turns whole degrees into half an angle in radians, and back when divided by.
  constexpr float kHalfAngle = std::numbers::pi_v<float> / 360;
  const Vec2 screen = table->cam->PixelSize();
  // The vertical angle that gives leastWidthAngle across: 30 degrees on a screen twice as high as
  // wide need 2 * atan(tan 15° * 2), about 56.4.
  const float needed = std::atan(std::tan(leastWidthAngle * kHalfAngle) * screen.y / screen.x) / kHalfAngle;
  table->cam->fieldOfView = std::max(designFieldOfView, needed);
}

void TableCameraRig::FollowLeader() {
  const int holder = table->camHolderPos.IndexOf(leader->GetNode()->Parent());
  const bool shown = holder >= 0 && leader->IsActiveInScene() && table->IsActive();
  // Jumps to the entrance while the camera is still off, so that the glide below starts there and
  // not where the camera last stood.
  if (shown && !table->cam->IsActive()) table->MoveCam(entrance, 0, Ease::Linear);
  table->cam->SetActive(shown);
  if (!shown) return;
  table->MoveCam(holder, glideSeconds, Ease::OutCubic);

  const Handle<BlurControl> blur = leader->Get<BlurControl>();
  const std::pair wanted{blur->isOn, blur->targetBrightness};
  // Only a change at the leader is passed on, not its state in each frame.
  if (std::exchange(leaderBlur, wanted) != wanted) table->blur->SetIsOn(wanted.first, wanted.second);
}

// Only cards on the table count, so a touch beside them gives no point and starts no drag.
std::optional<Vec3> CardTableDragCard::TouchPoint() const {
  const auto hit = Physics::CastRay(cam->ScreenRay(Input::Position()), 100, Layers::Mask({"CardOnTable"}));
  return hit ? std::optional(hit->point) : std::nullopt;
}

void CardTableDragCard::OnFrame() {
  const float x = target->LocalPosition().x;
  if (Input::WentDown() && (forceDrag || TableSupport::TouchFallsThrough())) {
    Tween::CancelAll(target);
    if (const auto touch = TouchPoint()) {
      dragging = true;
      dragTouchPos = dragStartPos = *touch;
    }
  } else if (!dragging) {
    // Covers a share of the remaining way: with a ratio of 10, a sixth in a frame of 1/60 s. The
    // clamp keeps a frame longer than 0.1 s from overshooting the page.
    target->SetLocalX(Lerp(x, indexes.GetOr(selected), Clamp01(FrameClock::Delta() * ratio)));
  } else if (const auto point = TouchPoint()) {
    float touch = point->x;
    // A one-way drag can be taken back as far as its start, but not past it.
    if (dragDirection == "Left") touch = std::min(touch, dragStartPos.x);
    if (dragDirection == "Right") touch = std::max(touch, dragStartPos.x);
    if (!Input::IsDown()) return Release(touch);
    const float step = touch - dragTouchPos.x;
    dragTouchPos = {touch, point->y, point->z};
    // With a dragRange of 1, a step of 0.1 moves the target from 1.2 to 1.25. The position alone
    // decides, so the way back is slowed as well.
    target->SetLocalX(x + (std::abs(x) > dragRange ? step / 2 : step));
  }
}

void CardTableDragCard::Release(float touchX) {
  dragging = false;
  const float x = target->LocalPosition().x;
  int nearest = 0;
  for (int page = 1; page < indexes.Count(); ++page) {
    if (std::abs(indexes[page] - x) < std::abs(indexes[nearest] - x)) nearest = page;
  }
  // A short swipe that is still moving turns the page too.
  if (nearest == selected) {
    const float total = touchX - dragStartPos.x;
    // dragTouchPos still holds the previous step, which shows whether the finger moves on. With
    // pages at -1, 0 and 1, page 1 selected and a minDrag of 0.1, a swipe of -0.2 leaves page 1
    // nearest, yet turns to page 0.
    if (total < -minDrag && touchX < dragTouchPos.x) {
      --nearest;
    } else if (total > minDrag && touchX > dragTouchPos.x) {
      ++nearest;
    }
  }
  // Taking the maximum last gives 0 even when there are no pages.
  selected = std::max(0, std::min(nearest, indexes.Count() - 1));
}

void CardTableMastery::Apply(const List<int>& mastery) {
  // Goes by the tokens, so surplus entries in the list are ignored.
  for (int index = 0; index < masterys.Count(); ++index) masterys[index]->Apply(mastery.GetOr(index), index);
}

void CardTableMastery::ShowUpgradeEff(const List<int>& changed) {
  for (int index : changed) {
    if (!masterys.HasIndex(index)) continue;
    // Off and on again, so that an effect still showing starts anew.
    masterys[index]->upgradeEff->SetActive(false);
    masterys[index]->upgradeEff->SetActive(true);
  }
}

void CardTableRuneImg::Apply(const Ref<RuneInfo>& rune, const Ref<RuneInfo>& saved) {
  info = rune;
  for (Handle<SpriteRenderer> image : {stoneImg, runeImg}) {
    if (image) image->SetActive(false);
  }
  if (rune) LoadTexture(rune, 1);
  // Marks a rune that differs from the saved one or fills a socket saved as empty; an emptied
  // socket gets no mark.
  editing->SetActive(rune && (!saved || saved->objectId != rune->objectId));
}

// Leaves info alone, so GetData still returns the rune of the last Apply.
void CardTableRuneImg::LoadTexture(const Ref<RuneInfo>& rune, float alpha) {
  const Ref<MasterRune> master = rune->GetMasterRune();
  for (auto [image, name] : {std::pair{stoneImg, master->StoneImg()}, {runeImg, master->Img}}) {
    if (!image) continue;  // a socket may show the rune alone, or the stone alone
    image->SetActive(true);
    image->sprite = ClientUtil::GetSprite("MasteryAtlas", name);
    image->SetAlpha(alpha);
  }
}

void CardTableRuneImg::SetBrightness(float brightness) {
  for (Handle<SpriteRenderer> image : {stoneImg, runeImg}) {
    if (image) image->color = {brightness, brightness, brightness, 1};
  }
}

void CardTableRuneImg::ShowEquipEffect() {
  if (!info) return;
  // The rune's own effect comes first, "Default" second; the first one found is spawned and ends
  // the search.
  for (const std::string& name : {info->GetMasterRune()->EquipEff, std::string("Default")}) {
    if (const Handle<Node> effect = equipEffList.Find([&](const Handle<Node>& each) { return each->Name() == name; })) {
      TableSupport::Spawn(effect, this);
      return;
    }
  }
}

void CardTableRuneBoard::Apply(const Ref<UserInfo>& user, const List<std::string>& setting,
                               const std::optional<List<std::string>>& before) {
  List<Ref<RuneInfo>> setRunes;
  for (int slot = 0; slot < runes.Count(); ++slot) {
    const Ref<RuneInfo> rune = user->GetRuneInfo(setting.GetOr(slot));
    // Without an earlier setting the rune is compared with itself, which keeps the editing mark
    // off.
    runes[slot]->Apply(rune, before ? user->GetRuneInfo(before->GetOr(slot)) : rune);
    if (rune) setRunes.Add(rune);
  }
  UpdateRuneCount();
  const Ref<MasterRuneCombination> combination = UserInfo::GetRuneCombination(setRunes);
  ShowCombination(combination ? combination->RuneBoardParticle : "");
}

void CardTableRuneBoard::UpdateRuneCount() {
  Map<std::string, int> used;
  for (Handle<CardTableRuneImg> socket : runes) {
    const Ref<RuneInfo> rune = socket->GetData();
    if (!rune) continue;
    // Sockets claim copies in board order: with one copy in three sockets, the first stays bright
    // and the other two drop to 0.5. A UseCount below 1 exempts the rune.
    const int needed = used.GetOr(rune->objectId, 0) + 1;
    used.Set(rune->objectId, needed);
    socket->SetBrightness(rune->GetMasterRune()->UseCount >= 1 && rune->Count < needed ? 0.5f : 1);
  }
}

void CardTableRuneBoard::ShowCombination(const std::string& particle) {
  // The same combination plays on undisturbed when the board is applied again. An empty name
  // removes the effect.
  if (std::exchange(playingParticle, particle) == particle) return;
  if (playingRuneCombiEffect) Destroy(playingRuneCombiEffect);
  playingRuneCombiEffect =
      particle.empty() ? Handle<Node>() : Resources::Spawn("ParticleEffect/" + particle, runeFullEquipEff);
  if (!playingRuneCombiEffect) return;
  playingRuneCombiEffect->SetLayerWithChildren(GetNode()->Layer());
  playingRuneCombiEffect->ResetLocalPose();
}

void UIDeckInfoBar::Show(bool show) {
  for (Handle<UIAnimShowHide> part : Parts()) part->Show(show);
}

bool UIDeckInfoBar::onAnimate() const {
  return Parts().Any([](const Handle<UIAnimShowHide>& part) { return part->onAnimate(); });
}

Routine UIDeckInfoBar::IHide() {
  // Waits until the slowest of the four parts has come to rest.
  Show(false);
  while (onAnimate()) co_await NextFixedStep();
}
