#include "ui/widgets/cards/tr_bg_selector.h"

#include "battle/model/card_info.h"
#include "platform/widgets/sprite.h"

void SpriteChangeInfo::Change(bool change) {
  // A button draws the sprite it sits on, so the new picture also stays after a press.
  if (sprite) sprite->SetSprite(change ? changeSpriteName : originalSpriteName);
}

void ColorChangeInfo::Change(bool change) {
  for (const Handle<Sprite>& each : sprites) {
    if (each) each->SetColor(change ? changeCol : originalCol);
  }
}

void TrBGSelector::Apply(const Ref<CardInfo>& ci) {
  const bool change = ci && (ci->IsTr || ci->TrGrade >= 0);
  for (const Ref<SpriteChangeInfo>& info : spriteInfos) info->Change(change);
  for (const Ref<ColorChangeInfo>& info : changeInfos) info->Change(change);
}
