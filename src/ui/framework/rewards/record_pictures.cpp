/*
 * Puts the pictures and colours that master records name onto widgets. Where a name may have no
 * picture, the code sets it first and then asks the widget for its texture to learn whether it was
 * found, falling back to another name or source. Since widgets may be used again, scale, size and
 * tint are set anew and not assumed.
 */
#include "ui/framework/rewards/record_pictures.h"

#include "battle/model/enums.h"
#include "core/colors.h"
#include "core/services/game_settings.h"
#include "core/services/textures.h"
#include "data/master/master_records.h"
#include "platform/widgets/sprite.h"

void SetBoxImg(const MasterRandomBox& box, const Handle<Sprite>& sprite) {
  if (!box.Img.empty()) return sprite->SetSprite(box.Img);
  // Box 7 tries "RandomBox_7" first, then the common "RandomBox".
  sprite->SetSprite(Format("RandomBox_{0}", box.BoxID));
  if (!sprite->GetTexture()) sprite->SetSprite("RandomBox");
}

void SetImg(const std::string& img, const Handle<Picture>& texture) {
  if (img.empty()) return texture->SetTexture(nullptr);
  // The height is the fixed measure. Scale and width are reset, as an earlier card back or wide
  // picture may have changed them.
  const float height = texture->Height();
  texture->GetNode()->SetLocalScale(1);
  texture->SetSize({height, height});
  if (!Text::Contains(img, "/")) return ClientUtil::SetTexture(texture, "ShopIcon", img);

  ClientUtil::LoadTexture(img, texture);
  if (const Ref<Texture>& picture = texture->GetTexture()) {
    // At a height of 100, a picture of 200 by 300 gets a width of 66.7, rounded to 67. If none was
    // loaded, the square stays.
    texture->SetWidth(static_cast<float>(RoundHalfEven(height / picture->Height() * picture->Width())));
    texture->uvRect = {0, 0, 1, 1};
  }
  if (Text::Contains(img, "CardBack")) texture->GetNode()->SetLocalScale(0.75f);
}

void SetImg(const TitleCardInfo& card, const Handle<Picture>& texture) {
  // The prefix holds a "/", so this takes the path branch. It must run before the sizes below,
  // which it would overwrite.
  SetImg("CharImg/" + card.Img, texture);
  if (card.Height > 0) texture->SetHeight(static_cast<float>(card.Height));
  if (card.Width > 0) texture->SetWidth(static_cast<float>(card.Width));
}

void SetRewardIcon(const MasterTrialTowerReward& reward, const Handle<Sprite>& icon_sprite,
                   const Handle<Picture>& icon_tex) {
  bool found = false;
  if (icon_sprite) {
    icon_sprite->SetSprite(reward.RewardIcon);
    found = static_cast<bool>(icon_sprite->GetTexture());
    icon_sprite->SetActive(found);
  }
  if (!icon_tex) return;
  // An icon that the sprite's atlas lacks is a picture of the shop's.
  if (!found) ClientUtil::SetTexture(icon_tex, "ShopIcon", reward.RewardIcon);
  // Beside a sprite the picture stands in for it; alone, it shows only when the shop has that picture.
  const bool pictured = !reward.RewardIcon.empty() && icon_tex->GetTexture();
  icon_tex->SetActive(icon_sprite ? !found : pictured);
}

void SetCardInnerColor(const Handle<Sprite>& sprite, CardAttribute attribute) {
  const bool tinted = attribute == CardAttribute::Earth && GameSettings::ColorBlindMode;
  const bool white = tinted || attribute == CardAttribute::Wild;
  sprite->SetSprite("CardInner_" + (white ? "White" : ToText(attribute)));
  // Resetting the colour in the other cases removes a tint left by an earlier card.
  sprite->color = tinted ? ClientUtil::GetAttributeColor(attribute) : Color{};
}
