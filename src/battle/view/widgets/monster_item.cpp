/*
 * Dresses a monster's breakable piece with its sprites, places it from its item data and, once it
 * is broken off, lets it fall, fade and destroy itself. Apply keeps the body and collider off so
 * the piece stays where it was put; BreakItem turns them on after moving it to another parent.
 * Sprites and names are paired by index, and the surplus of the longer list is left alone.
 */
#include "battle/view/widgets/monster_item.h"

#include "battle/view/widgets/widget_support.h"

void MonsterItem::OnCreate() {
  for (int index = 0; index < std::min(parts.Count(), partSpriteNames.Count()); ++index) {
    parts[index]->sprite = CharacterManager::Instance()->GetSpritePart(partSpriteNames[index]);
  }
}

void MonsterItem::SetFalling(bool falling) {
  boxCollider->SetEnabled(falling);
  r->SetEnabled(falling);
}

void MonsterItem::Apply(const Ref<MonsterItemInfo>& item) {
  info = item;
  GetNode()->SetLocalPosition({item->X, item->Y, item->Z});
  GetNode()->SetLocalEuler({0, 0, item->Angle});
  GetNode()->SetLocalScale(item->Scale);
  SetFalling(false);
}

void MonsterItem::PlayStartAnim() {
  if (anim && anim->Play("Start")) anim->Rewind();
}

void MonsterItem::BreakItem(const Handle<Node>& parent) {
  GetNode()->SetParent(parent);
  SetFalling(true);
  // The spin, the two speeds and then the side, in that order: it flies left or right and spins the way it flies.
  float spin = RandomBetween(AngularVel.Min, AngularVel.Max);
  float across = RandomBetween(VelX.Min, VelX.Max);
  const float up = RandomBetween(VelY.Min, VelY.Max);
  if (Util::RandomUnit() > 0.5) {
    across = -across;
    spin = -spin;
  }
  r->angularVelocity = spin;
  r->velocity = {across, up, 0};
  // The fade from 1 to 0 starts after 2.5 seconds and its completion destroys the node, so nobody
  // has to look after the piece once it falls.
  Tween::Number(this, 1, 0, 1, [this](float alpha) { SetAlpha(alpha); }).Delay(2.5f).OnComplete(BindWeak([this] {
    Destroy(GetNode());
  }));
}

void MonsterItem::SetAlpha(float alpha) {
  for (const Handle<SpriteRenderer> part : parts) part->SetAlpha(alpha);
}

void MonsterItem::UpdatePartsWithPartSpriteNames(const List<Ref<Texture>>& sprites) {
  for (int index = 0; index < std::min(parts.Count(), partSpriteNames.Count()); ++index) {
    const std::string& name = partSpriteNames[index];
    parts[index]->sprite = sprites.Find([&](const Ref<Texture>& sprite) { return sprite->Name() == name; });
  }
}
