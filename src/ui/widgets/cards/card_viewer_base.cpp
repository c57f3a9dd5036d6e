/*
 * Supplies what the card views share: loading a character's picture, placing and scaling it,
 * turning a card over, and filling the parts of its face. A card's picture takes its name and
 * scale from the master row and the card together, then passes through the image helper, as does
 * its shadow. Most widgets are optional and are skipped when unbound.
 */
#include "ui/widgets/cards/card_viewer_base.h"

#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "data/master/master_card.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

namespace {

// A hero stands a little off the middle of its picture, which leaves room for the weapon.
float PictureOffset(const Picture& tex, const std::string& img) {
  const std::string name = Text::ToLower(img);
  // Monsters and names ending in "char" stay centred. Others move 12 to the left, or to the right
  // when the picture is flipped.
  if (name.starts_with("monster") || name.starts_with("pvp_monster") || name.ends_with("char")) return 0;
  return tex.flip == Flip::Horizontally ? 12 : -12;
}

}  // namespace

void CardCharacterImageHelper::ApplyCharacterImage(const Handle<Picture>& tex, const std::string& img,
                                                   bool updateAspectRatio) {
  if (!tex) return;
  const Ref<Texture> texture = CharacterManager::Instance()->LoadCharacterTexture(img);
  // Set even when nothing was found, so that the picture of an earlier card does not remain.
  tex->SetTexture(texture);
  if (!texture) {
    Log::Info("<color=red>Character Image not found</color> " + img);
    return;
  }
  // The height stays and the width follows the texture: 256 x 512 at a height of 101 gives 50.5,
  // rounded down to 50.
  if (updateAspectRatio) tex->SetWidth(std::floor(texture->Size().x / texture->Size().y * tex->Height()));
}

void CardCharacterImageHelper::ApplyCardImage(const Handle<Picture>& tex, const std::string& img,
                                              bool useCardImgOffset) {
  if (!tex) return;
  // No aspect fitting here, because MakePixelPerfect sets the size afterwards.
  ApplyCharacterImage(tex, img, false);
  if (useCardImgOffset) tex->GetNode()->SetLocalPosition({PictureOffset(*tex, img), 0, 0});
  if (tex->GetTexture()) tex->MakePixelPerfect();
}

void CardMarks::ShowStats(const CardInfo& card) {
  attack->SetText(ToText(card.attack()));
  recover->SetText(ToText(card.recover()));
}

// The enum's names are part of the sprite names, so renaming a value also changes which sprite is
// looked up.
void CardMarks::ShowElement(CardAttribute attribute) { element->SetSprite("element_" + EnumName(attribute)); }

void CardViewerBase::SetCardImage(const std::string& imageString, float imageScale, const Handle<Picture>& cardImage,
                                  const Handle<Picture>& cardShadow) {
  CardCharacterImageHelper::ApplyCardImage(cardImage, imageString, true);
  CardCharacterImageHelper::ApplyCardImage(cardShadow, imageString, false);
  // Needs a bound cardImage, although the helper calls above accept none; the shadow may be
  // missing.
  cardImage->GetNode()->Parent()->SetLocalScale(imageScale);
}

void CardViewerBase::UpdateCardImage(const Ref<CardInfo>& ci, bool show, Color col) {
  // An id beyond the table leaves the widgets as they were.
  if (!cardImage || ci->MasterCardID >= MasterTable::Instance().MasterCard.Count()) return;
  const Ref<MasterCard> master = ci->GetMasterCard();
  SetCardImage(CardInfo::GetCardImageString(master, ci, ci->SkinID),
               master->ImageScale * static_cast<float>(ci->CharImgScale), cardImage, cardImageShadow);
  cardImage->SetActive(show);
  ShowIfBound(cardImageShadow, show);
  cardImage->color = col;
}

Vec3 CardFlip::TargetAngles(bool toFront, float range) {
  if (toFront) return {0, 0, 0};
  // The random unit is stretched to run from -1 to 1: 0.75 with a range of 10 gives 5 degrees.
  return {0, 180, range * static_cast<float>(2 * Util::RandomUnit() - 1)};
}

// Forward z is near 1 face up and near -1 face down, and the limit allows about a quarter of a
// degree. A roll about z does not change it, so a card lying askew still counts as turned.
bool CardFlip::IsTurned(const Node& card, bool toFront) { return card.Forward().z * (toFront ? 1 : -1) > 0.99999f; }

void CardFlip::TurnAtOnce(Node& card, bool toFront) {
  // Only y is replaced, so the card keeps its tilt.
  Vec3 angles = card.LocalEuler();
  angles.y = toFront ? 0 : 180;
  card.SetLocalEuler(angles);
}

int DeckSlotOf(const CardInfo& card, const List<int>& startingCards) { return startingCards.IndexOf(card.ID); }

void CardFaceParts::ShowElement(CardAttribute element) const {
  MenuCardViewer::SetColor(color, element);
  if (marks) marks->ShowElement(element);
}

// The format's parts are for positive, negative and zero: 3 is written as "+3", while 0 leaves a
// blank.
void CardFaceParts::ShowPlus(const CardInfo& card) const { WriteIfBound(plus, FormatValue(card.Plus, "+#; ; ")); }

// Has to come after SetCardLevel, which sets both the gradient and the colour again.
void CardFaceParts::GreyLevelIfNotOwned(const CardInfo& card) const {
  if (!level || card.ID != CardInfo::NOT_OWNED_ID) return;
  level->applyGradient = false;
  level->color = ViewColor::kGrey;
}
