/*
 * Fills a reusable box with one reward. SetBox undoes what the previous kind changed, has
 * RewardPainter dress the widgets and sets the tooltip; the overload for a GeneralReward then lays
 * the reward's own name, picture and size on top. Whoever changes a size, font or colour first
 * keeps the original in an optional, from which UndoPreviousKind restores it. A card back's
 * picture arrives later, so its record stays reserved until a load for it succeeds.
 */
#include "ui/framework/rewards/item_box.h"

#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "ui/framework/rewards/reward_painter.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

constexpr float kCardWidthToHeight = 0.62f;

void Hide(const NodeLike& optionalWidget) {
  if (optionalWidget) optionalWidget->SetActive(false);
}

void Empty(const Handle<Picture>& picture, std::optional<Vec2>& formerSize) {
  if (!picture) return;
  picture->SetTexture(nullptr);
  picture->GetNode()->SetLocalPosition({});
  picture->uvRect = {0, 0, 1, 1};
  // The exchange restores the size and forgets it in one go, so the next change saves afresh.
  if (formerSize) picture->SetSize(*std::exchange(formerSize, {}));
}

}  // namespace

void ItemBox::SetBox(const std::string& rewardType, int value, int extra) {
  // Set before painting, because the painter picks its method by this type.
  type = rewardType;
  // Comes before the activation, whose OnEnable would otherwise load the card back of the previous
  // reward.
  UndoPreviousKind();
  SetActive(true);
  RewardPainter(*this, value, extra).Paint();
  SetRewardTooltip(tooltip, type, value, extra);
}

void ItemBox::SetBox(const std::string& title, const std::string& rewardType, int value, int extra) {
  if (titleLabel) titleLabel->SetText(title);
  SetBox(rewardType, value, extra);
}

void ItemBox::SetBox(const Ref<GeneralReward>& reward) {
  SetBox(reward->RewardType, reward->RewardValue, reward->Extra);
  // An active itemLabel means that TextMode moved the name there; otherwise the name is in gemNum.
  if (!reward->OverrideName.empty()) {
    (itemLabel && itemLabel->IsActive() ? itemLabel : gemNum)->SetText(GetLocalStr(reward->OverrideName));
  }
  if (!reward->OverrideImg.empty()) {
    gemImg->SetSprite(reward->OverrideImg);
    if (shopIconImg) shopIconImg->SetSprite(reward->OverrideImg);
  }
  if (!tex1) return;
  if (!reward->OverrideTex1.empty()) {
    ClientUtil::SetTexture(tex1, "ShopIcon", reward->OverrideTex1);
    // The icon gives way only once the picture is really there.
    if (tex1->GetTexture()) {
      Hide(gemImg);
      tex1->SetActive(true);
    }
  }
  const auto resize = [&](Vec2 size) {
    ResizePicture(size);
    if (cardShadowTex) cardShadowTex->SetSize(size);
  };
  if (const auto side = static_cast<float>(reward->OverrideTexSize); side > 0) resize({side, side});
  // A scale other than 1 wins over the fixed size set just before: a texture of 100 by 80 at 0.5
  // becomes 50 by 40.
  if (reward->OverrideTexScale != 1 && tex1->GetTexture()) {
    resize(RoundedSize(tex1->GetTexture()->Size() * reward->OverrideTexScale));
  }
}

void ItemBox::UndoPreviousKind() {
  Empty(tex1, tex1OriSize);
  Empty(tex2, tex2OriSize);
  for (const NodeLike& widget :
       std::initializer_list<NodeLike>{cardFrame, cardFrameInner, shopIconImg, itemLabel, cardShadowTex}) {
    Hide(widget);
  }
  gemImg->SetActive(true);
  // With the reservation gone, ShowCardBack ignores a picture that still arrives for the old
  // reward.
  reservedCardBack = nullptr;
  cardBackLoadRoutine.Stop();
  if (oriGemImgSize) gemImg->SetWidth(*std::exchange(oriGemImgSize, {}));
  if (oriGemNumFontSize) gemNum->fontSize = *std::exchange(oriGemNumFontSize, {});
  if (oriGemNumColor) gemNum->color = *std::exchange(oriGemNumColor, {});
}

void ItemBox::ResizePicture(Vec2 size) {
  // Only the first resize saves, or a second one would record an already altered size as the
  // original.
  if (!tex1OriSize) tex1OriSize = tex1->Size();
  tex1->SetSize(size);
}

void ItemBox::NarrowIcon(float widthToHeight, bool truncate) {
  if (!oriGemImgSize) oriGemImgSize = gemImg->Width();
  const float width = gemImg->Height() * widthToHeight;
  // A height of 50 at 0.75 makes 37.5, which truncates to 37 and rounds to 38.
  gemImg->SetWidth(truncate ? std::trunc(width) : static_cast<float>(RoundHalfEven(width)));
}

void ItemBox::TextMode(int fontSize) {
  // The caller must have put the text in gemNum already, since it is moved from there. Without an
  // itemLabel it stays and only its font and alignment change.
  if (itemLabel) {
    itemLabel->SetActive(true);
    itemLabel->SetText(gemNum->GetText());
    gemNum->SetText("");
    return;
  }
  if (!oriGemNumFontSize) oriGemNumFontSize = gemNum->fontSize;
  gemNum->fontSize = static_cast<float>(fontSize);
  gemNum->alignment = TextAlignment::Center;
}

void ItemBox::SetPackageBox() {
  if (tooltip) tooltip->SetEnabled(false);
  UndoPreviousKind();
  SetActive(true);
  gemImg->SetSprite("mail_02");
  gemNum->SetText("");
}

void ItemBox::Acquired(bool acquired) {
  if (acquiredImg) acquiredImg->SetActive(acquired);
  gemImg->color = Color{}.WithAlpha(acquired ? 0.5f : 1);
  if (tex1) tex1->color = gemImg->color;
  if (tex2) tex2->color = gemImg->color;
}

void ItemBox::SetTexture(const std::string& atlasName, const std::string& spriteName) {
  if (!tex1) return;
  Hide(gemImg);
  Hide(tex2);
  tex1->SetActive(true);
  ClientUtil::SetTexture(tex1, atlasName, spriteName);
}

void ItemBox::SetRandomCardIcon() {
  Hide(tex1);
  gemImg->SetActive(true);
  gemImg->SetSprite("card_back");
  NarrowIcon(kCardWidthToHeight);
}

void ItemBox::LoadCardBackImg() {
  // In an inactive box the record stays reserved, and OnEnable tries again.
  if (!reservedCardBack || reservedCardBack->Img.empty() || !IsActiveInScene()) return;
  cardBackLoadRoutine.Stop();
  const std::string address = ClientUtil::ReplaceCDN(reservedCardBack->Img);
  cardBackLoadRoutine = StartRoutine(
      ClientUtil::LoadTexture(address, BindWeak(&ItemBox::ShowCardBack, reservedCardBack), FilterMode::Bilinear));
}

void ItemBox::ShowCardBack(const Ref<MasterCardBack>& wanted, const Ref<Texture>& texture) {
  // The record bound at the start of the load must still be the one wanted. A failed load keeps
  // the reservation, so the next enabling repeats it.
  if (!texture || wanted != reservedCardBack) return;
  reservedCardBack = nullptr;
  tex1->SetActive(true);
  tex1->SetTexture(texture);
  // The height is kept; only the width follows the picture, cut to whole units.
  ResizePicture({std::trunc(texture->Width() / texture->Height() * tex1->Height()), tex1->Height()});
}
