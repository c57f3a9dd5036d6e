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
