/*
 * Gives a deck slot its body on the table: the atlas cell on its faces, its mass, its physics and
 * its badges. SetCardInfo stores the slot number and derives attribute and job from it, and the
 * matching and badge code goes by these. The state decides whether the front shows and whether
 * physics moves the card, and Interact acts only while it does.
 */
#include "app/hub/home/card_on_table.h"

#include "app/hub/home/card_texture_bakery.h"
#include "battle/model/card_info.h"
#include "core/services/sound_manager.h"
#include "data/master/master_skill.h"
#include "data/player/user_info.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/widgets/label.h"

namespace {

constexpr float kHeavyMass = 5;

// Shows the same cell of the atlas on every face of the mesh.
void MapFaces(MeshRenderer& renderer, const List<Vec2>& cell) {
  // GetUVs lists lower left, lower right, upper left, upper right; this order walks them clockwise
  // from the lower left. Each run of four vertices is one face, so vertex 5 takes corner 1, the
  // upper left.
  constexpr int kClockwise[] = {0, 2, 3, 1};
  // The mesh is copied first, so that other cards sharing it keep their own picture.
  renderer.mesh = renderer.mesh->Copy();
  for (int corner = 0; corner < renderer.mesh->uv.Count(); ++corner) {
    renderer.mesh->uv[corner] = cell[kClockwise[corner % 4]];
  }
}

// The slot's job that announces a card which can stand in several.
Job FirstJobOf(Job job) {
  switch (job) {
    case Job::Sword:
    case Job::Wild: return Job::Knight;
    case Job::Magic: return Job::Shaman;
    case Job::Faith: return Job::Monk;
    default: return job;
  }
}

}  // namespace

void CardOnTable::OnCreate() {
  InteractObject::OnCreate();
  HideUI();
  highlight->SetActive(false);
}

void CardOnTable::SetMaterial(const Ref<Material>& atlas) {
  frontSide->material = backSide->material = atlas;
  for (Handle<MeshRenderer> wall : walls) wall->material = atlas;
}

List<Vec2> CardOnTable::GetUVs(Vec2 scale, Vec2 offset) {
  // A scale of (0.25, 0.5) at offset (0.5, 0) gives (0.5, 0), (0.75, 0), (0.5, 0.5) and (0.75,
  // 0.5).
  return {offset, offset + Vec2{scale.x, 0}, offset + Vec2{0, scale.y}, offset + scale};
}

void CardOnTable::SetCardInfo(const Ref<CardInfo>& card, int slot) {
  const Vec2 cell = CardTextureBakery::GetScale();
  MapFaces(*frontSide, GetUVs(cell, CardTextureBakery::GetOffset(slot)));
  // The back and the walls share the atlas cell at the origin, whatever the slot.
  MapFaces(*backSide, GetUVs(cell, {}));
  for (Handle<MeshRenderer> wall : walls) MapFaces(*wall, GetUVs(cell, {}));

  const bool heavy = card->GetMasterSkills(false).Any(
      [](const Ref<MasterSkill>& skill) { return skill->CardMagic == "HeavyCard" && skill->CardTarget == "Me"; });
  r->mass = heavy ? kHeavyMass : 1;
  cardIndex = slot;
  // Slot 14 gives attribute 1 and job 5. The myth slot 27 would give attribute 3 and job 0, so
  // Fits tells it by cardIndex instead.
  atb = static_cast<CardAttribute>(slot / kJobs);
  job = static_cast<Job>(slot % kJobs);
  cardTier = card->tier();
}

void CardOnTable::SetState(EState state) {
  if (state > EState::GoAround) return;
  frontSide->SetActive(state != EState::Deck);
  SetPhysicEnable(state == EState::Field);
}

void CardOnTable::SetPhysicEnable(bool on) {
  boxCollider->isTrigger = !on;
  r->isKinematic = !on;
  // Speed left over from the field would otherwise still be there when physics is turned on again.
  if (!on) r->velocity = r->angularVelocity = {};
}

void CardOnTable::Interact(Vec3 hitPoint, Vec3 force) {
  if (!r || r->isKinematic) return;
  flipsound = GetSfx();
  const Handle<SoundManager> sound = SoundManager::Instance();
  // The shuffle's loop drowns single cards.
  const bool loopBusy = sound && sound->Audio && (sound->Audio->clip == flipsound || sound->Audio->IsPlaying());
  if (flipsound && sound && !loopBusy) sound->PlaySfx(flipsound);
  Shoot(hitPoint, force);
}

// A Wild card of job Magic fits just the Fire slot of Shaman, so its new mark does not show on
// every slot it could fill.
bool CardOnTable::Fits(const CardInfo& card) const {
  if (card.tier() == kMythTier) return cardIndex == kMythSlot;
  if (cardIndex == kMythSlot) return false;
  return (card.atb == CardAttribute::Wild ? CardAttribute::Fire : card.atb) == atb && FirstJobOf(card.job) == job;
}

void CardOnTable::UpdateUI(const Ref<UserInfo>& user, int deckIndex, const List<int>& editCards, int editMythCard,
                           const Dict& editTrSkills) {
  const Ref<BattleSetting> deck = user->BattleSetting[deckIndex];
  int owned = 0;
  if (cardIndex == kMythSlot) {
    editing->SetActive(editMythCard != deck->MythCard);
    owned = user->allCards.Count([](const Ref<CardInfo>& card) { return card->tier() == kMythTier; });
  } else {
    const int saved = deck->CardList[cardIndex];
    const int trSkill = editTrSkills.GetOr(std::to_string(saved), 0).To<int>();
    // Marked as edited when the card differs from the saved one, or when the saved card's skill
    // does; a card without an entry in editTrSkills counts as skill 0.
    editing->SetActive(saved != editCards[cardIndex] || trSkill != deck->GetCardTrSkillIdx(saved));
    owned = user->GetCardsByIndex(cardIndex, editCards).Count();
  }
  cardCount->SetText(std::to_string(owned));
  newBlink->SetActive(user->NotiData->NewCards.Any([this](const Ref<CardInfo>& card) { return Fits(*card); }));
}

void CardOnTable::UpdateUserInfo(const Ref<UserInfo>& user, const List<int>& editCards) {
  // The new mark outranks the other two, so UpdateUI has to set it before this runs.
  const bool quiet = !newBlink->IsActive();
  mythFreeEnchant->SetActive(quiet && cardIndex == kMythSlot && user->IsShowFreeMythEnchantNoti());
  // The slot is checked before editCards is read, which keeps the myth slot from being used as an
  // index.
  canEvolve->SetActive(quiet && cardIndex < kMythSlot && user->IsShowCanEvolveNoti(editCards[cardIndex]));
}
