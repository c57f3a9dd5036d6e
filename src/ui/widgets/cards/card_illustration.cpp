/*
 * Shows a card's illustration as a still picture or as a spawned animated template, never both.
 * Each Apply first clears what the last one left, then places the new form and shifts the glow to
 * match. For a reveal, GachaReady darkens and shifts the form that Apply has set up, and FadeIn
 * brings it back, so they must be called in that order.
 */
#include "ui/widgets/cards/card_illustration.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "platform/render/particle_system.h"
#include "platform/scene/resources.h"
#include "ui/widgets/optional_widgets.h"

void CardIllustration::Apply(const Ref<MasterCard>& mc, bool HideParts, ImageType imageType, int skinID) {
  // A skin returns here, so the glow's colour, the name and the chosen background stay as the
  // card's own Apply left them.
  if (skinID >= 1) return Apply(CardInfo::GetIllustrationInfo(mc, skinID), HideParts, imageType);
  Apply(mc->Illustration, HideParts, imageType);
  const Color element = ClientUtil::GetAttributeColor(ParseEnum<CardAttribute>(mc->Element));
  atb->color = {element.r * 1.5f, element.g * 1.5f, element.b * 1.5f, atb->color.a};
  cardName->SetTextKey(mc->Name);
  for (const Handle<Node>& background : BI->Children()) {
    // Backgrounds are chosen by node name; a card without an illustration turns them all off.
    // Their holder stays hidden until FadeIn.
    background->SetActive(mc->Illustration && background->Name() == mc->Illustration->BI);
  }
  BI->SetActive(false);
  cardName->SetActive(false);
}

void CardIllustration::Apply(const Ref<IllustrationInfo>& info, bool HideParts, ImageType imageType) {
  if (live2D) Destroy(live2D);
  live2D = nullptr;
  // These lists belong to the destroyed form and must be emptied with it, or Light would go on to
  // its sprites.
  live2DSprites.Clear();
  live2DColors.Clear();
  imageRoot->SetActive(false);
  scrollRoot->SetActive(false);
  root->SetLocalPosition({});
  if (info) info->TemplateName.empty() ? ShowStill(*info, imageType) : ShowAnimated(*info, HideParts, imageType);
  // Comes after the form is placed, as an animated one moves root: with root at (30, -20) the glow
  // goes to (-30, 20).
  atb->GetNode()->SetLocalPosition(-root->LocalPosition());
}

void CardIllustration::ShowStill(const IllustrationInfo& info, ImageType imageType) {
  if (const std::string name = info.GetImageName(imageType); !name.empty()) {
    imageRoot->SetActive(true);
    ClientUtil::LoadTexture(name, image);
    image->SetSize({static_cast<float>(info.ImageWidth), static_cast<float>(info.ImageHeight)});
    imageRoot->SetLocalScale(info.Scale);
    imageRoot->SetLocalPosition(imageType == ImageType::Throne ? Vec3{info.ThronePosX, info.ThronePosY, 0}
                                                               : Vec3{info.PosX, info.PosY, 0});
  }
  if (info.Scroll.empty()) return;
  scrollRoot->SetActive(true);
  ClientUtil::LoadTexture(info.Scroll, scrollImg);
  // The height is kept once, so that repeated calls lower it by 20 in all and not by 20 each time.
  if (!oriBIPosY) oriBIPosY = BIRoot->LocalPosition().y;
  BIRoot->SetLocalY(*oriBIPosY - 20);
}

void CardIllustration::ShowAnimated(const IllustrationInfo& info, bool hideParts, ImageType imageType) {
  live2D = Resources::Spawn(info.TemplateName, root);
  if (!live2D) return;
  live2D->SetLocalScale(info.FullScale);
  live2D->MoveToFirst();
  root->SetLocalPosition({info.PosX, info.PosY, 0});
  live2DSprites = live2D->GetAllInChildren<Sprite>(Search::WithInactive);
  // Runs parallel to live2DSprites, index by index. Light needs these original colours, since a
  // sprite turned black no longer holds its own.
  live2DColors = live2DSprites.Select([](const Handle<Sprite>& sprite) { return sprite->color; });
  if (hideParts) {
    for (const std::string& path : info.HideParts) ShowIfBound(live2D->Find(path), false);
  }
  if (imageType == ImageType::Throne) {
    for (const auto& effect : live2D->GetAllInChildren<ParticleSystem>(Search::WithInactive)) effect->SetActive(false);
  }
}

List<Handle<Node>> CardIllustration::ShownForms() const {
  List<Handle<Node>> forms;
  if (live2D) forms.Add(live2D);
  // The picture moves and not imageRoot, which carries the offset from the illustration's record.
  if (imageRoot->IsActive()) forms.Add(image->GetNode());
  return forms;
}

void CardIllustration::Light(float amount) {
  for (int i = 0; i < live2DSprites.Count(); ++i) {
    const Color own = live2DColors[i];
    // At 0 a sprite is black and opaque, at 1 it has its own colour. Red 0.8 and alpha 0.5 at an
    // amount of 0.5 give 0.4 and 0.75.
    live2DSprites[i]->color = {own.r * amount, own.g * amount, own.b * amount, std::lerp(1.f, own.a, amount)};
  }
  if (imageRoot->IsActive()) image->color = {amount, amount, amount, 1};
}

void CardIllustration::GachaReady() {
  // FadeIn does not turn root on again; that is left to the caller.
  root->SetActive(false);
  BI->SetActive(false);
  cardName->SetActive(false);
  Light(0);
  for (const Handle<Node>& form : ShownForms()) form->SetLocalPosition({-5, 0, 0});
}

void CardIllustration::FadeIn() {
  constexpr float kSeconds = 0.6f;
  Tween::Number(this, 0, 1, kSeconds, [this](float amount) { Light(amount); }).Eased(Ease::OutQuad);
  for (const Handle<Node>& form : ShownForms()) Tween::Move(form, {}, kSeconds).Eased(Ease::OutQuad);
  BI->SetActive(true);
  cardName->SetActive(true);
}
