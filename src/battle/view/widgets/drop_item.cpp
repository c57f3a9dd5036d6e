/*
 * Turns a reward into a falling picture with its own bounce sound and later sends it to a target.
 * Drop derives one name from the reward, uses it for both sound and texture, and throws the body
 * with the homing missile switched off. Gather sets the missile's target and, after a delay,
 * switches it on to steer the same body.
 */
#include "battle/view/widgets/drop_item.h"

#include "battle/view/widgets/homing_missile.h"
#include "battle/view/widgets/widget_support.h"
#include "core/services/sound_manager.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "platform/render/texture.h"
#include "platform/scene/attribute.h"
#include "platform/widgets/sprite.h"

void DropItemSound::Apply(const std::string& assetName) {
  // Cleared first, so a name without an entry plays nothing instead of the previous sound. The
  // first matching entry wins.
  curSound.reset();
  for (const DropItemSoundInfo& sound : dropItemSounds) {
    if (sound.assetName != assetName) continue;
    curSound = sound;
    return;
  }
}

void DropItemSound::OnContactBegin(const Collision&) {
  if (curSound) SoundManager::Instance()->PlaySfx(curSound->clip);
}

bool DropItemSound::SetAttribute(const SceneAttribute& attribute) {
  if (!attribute.Is("dropItemSounds")) return false;
  dropItemSounds.Clear();
  for (const std::string_view word : attribute.AsWords()) {
    // Splits at the first colon, so "Gold:Sound/coin" gives the name Gold and the clip Sound/coin.
    const size_t colon = word.find(':');
    if (colon == std::string_view::npos) throw ArgumentError("name:clip expected, not " + std::string(word));
    dropItemSounds.Add({std::string(word.substr(0, colon)), AudioClip::Load(word.substr(colon + 1))});
  }
  return true;
}

void DropItemSound::CopyFrom(const Component& original, const CopyMap&) {
  dropItemSounds = static_cast<const DropItemSound&>(original).dropItemSounds;
}

// A CardPiece of a tier 3 card gives "CardPiece3"; with an unknown card or tier 0 it is plain
// "CardPiece". Other types take Extra as a suffix only if it is not -1 and the type is not addable
// or is listed in useExtraDropItemType.
std::string DropItem::ImageName(const GeneralReward& reward) const {
  const std::string& type = reward.RewardType;
  if (type == "RandomCard") return type + std::to_string(reward.RewardValue);
  if (type == "CardPiece") {
    const auto& cards = MasterTable::Instance().MasterCard;
    const int tier = cards.HasIndex(reward.Extra) && cards[reward.Extra] ? cards[reward.Extra]->Tier : 0;
    return tier > 0 ? type + std::to_string(tier) : type;
  }
  const bool withExtra = !reward.IsAddableType() || useExtraDropItemType.Contains(type);
  return reward.Extra != -1 && withExtra ? type + std::to_string(reward.Extra) : type;
}

void DropItem::OnCreate() {
  if (!r) r = Get<RigidBody2D>();
  if (!dropSound) dropSound = Get<DropItemSound>();
  if (!missile) missile = Get<HomingMissile>();
  // Relies on r being filled in above, so that the missile moves this item's body.
  if (!missile->missile) missile->missile = r;
}

void DropItem::Drop(const Ref<GeneralReward>& reward) {
  SetActive(true);
  const std::string name = ImageName(*reward);
  dropSound->Apply(name);
  Ref<Texture> picture = Texture::Load("DropItem/" + name);
  if (!picture) {
    // Without a plain picture, collects name_0, name_1 and so on up to the first gap. The index is
    // capped because the random value may equal the count: with three variants, 3 becomes 2.
    List<Ref<Texture>> variants;
    while (const Ref<Texture> variant = Texture::Load(Format("DropItem/{0}_{1}", name, variants.Count()))) {
      variants.Add(variant);
    }
    if (!variants.Empty())
      picture = variants[std::min(static_cast<int>(RandomBetween(0, variants.Count())), variants.Count() - 1)];
  }
  if (picture) icon->SetTexture(picture);
  // An active missile would overwrite the velocity set below once it steers.
  missile->SetEnabled(false);
  float across = RandomBetween(0.2f, 0.7f);
  if (RandomBetween(0, 1) > 0.5f) across = -across;
  const float up = 1.2f + 0.4f * RandomBetween(0, 1);
  r->velocity = {across, up, 0};
}

void DropItem::Gather(const Handle<Node>& target, float delay) {
  missile->target = target;
  After(delay, &DropItem::StartHomming);
}

void DropItem::StartHomming() {
  // With no baby time left, steering starts at the next fixed step.
  missile->babyTime = 0;
  missile->SetEnabled(true);
  r->isKinematic = false;
  // Without its collider the item flies to the target without bumping into anything.
  if (const auto collider = r->Get<Collider2D>()) collider->SetEnabled(false);
}

void DropItem::OnFrame() {
  if (r && icon && icon->GetNode() != r->GetNode()) icon->GetNode()->SetWorldPosition(r->GetNode()->WorldPosition());
}
