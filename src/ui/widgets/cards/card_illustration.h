#pragma once

#include "data/master/illustration_info.h"
#include "platform/scene/node.h"

class Label;
class Picture;
class Sprite;
class Widget;
struct MasterCard;

// The large picture of a card or skin, still or animated, before a glow of its element: the template
// "Cards/Illustration".
class CardIllustration : public Component {
 public:
  using ImageType = IllustrationInfo::ImageType;

  Handle<Node> root;
  Handle<Node> BIRoot;
  Handle<Node> BI;  // holds one child for each background
  Handle<Sprite> atb;
  Handle<Label> cardName;
  Handle<Widget> scrollRoot;
  Handle<Picture> scrollImg;
  Handle<Node> imageRoot;
  Handle<Picture> image;
  Handle<Node> live2D;                 // [optional] the animated form
  List<Handle<Sprite>> live2DSprites;  // [optional]
  List<Color> live2DColors;

  // A skin changes the picture alone.
  void Apply(const Ref<MasterCard>& mc, bool HideParts, ImageType imageType, int skinID = -1);
  void Apply(const Ref<IllustrationInfo>& info, bool HideParts, ImageType imageType);
  void GachaReady();  // hides it, and turns it black for FadeIn
  void FadeIn();

 private:
  void ShowStill(const IllustrationInfo& info, ImageType imageType);
  void ShowAnimated(const IllustrationInfo& info, bool hideParts, ImageType imageType);
  void Light(float amount);
  List<Handle<Node>> ShownForms() const;

  std::optional<float> oriBIPosY;
};
