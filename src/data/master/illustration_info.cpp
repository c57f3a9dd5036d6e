#include "data/master/illustration_info.h"

std::string IllustrationInfo::GetImageName(ImageType imageType) const {
  // The full view has an image of its own only where the throne view has one.
  if (ThroneImage.empty()) return Image;
  switch (imageType) {
    case ImageType::Throne: return ThroneImage;
    case ImageType::Full: return FullImage;
    default: return Image;
  }
}

std::string CharacterData::CharType() const { return IsMonster ? "mon_" + Type : Type; }

std::string CharacterData::MonsterSkin() const {
  constexpr int kSkinChoice = 12;  // its place in PartsInfo
  return IsMonster ? Text::Split(PartsInfo, ',').GetOr(kSkinChoice, "") : "";
}
