#pragma once

#include "platform/widgets/widget.h"

enum class Flip { Nothing, Horizontally, Vertically, Both };
enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom, Clockwise, CounterClockwise };
// Automatic: a picture with a nine-slice border stretches, any other keeps its proportions inside the rectangle.
enum class ImageFit { Automatic, Stretch, Contain, Cover, Tile };

// A colour, or a gradient from top to bottom.
struct Paint {
  Color top{0, 0, 0, 0};
  Color bottom{0, 0, 0, 0};

  static Paint Solid(Color color) { return {color, color}; }
  // "ink 0.5", "#ffe28c, #dd9a2b", or the name of one of the theme's gradients. Throws when unknown.
  static Paint Parse(std::string_view text);
  bool IsVisible() const { return top.a > 0 || bottom.a > 0; }
};

// What the widgets that show a picture share. A side that is not set follows the picture.
class BasicSprite : public Widget {
 public:
  ImageFit fit = ImageFit::Automatic;
  Flip flip = Flip::Nothing;
  float fillAmount = 1;
  FillDirection fillDirection = FillDirection::LeftToRight;
  bool applyGradient = false;  // gradient="top, bottom" sets all three
  Color gradientTop;
  Color gradientBottom;

  // Empty shows nothing.
  void SetTexture(Ref<Texture> texture) { texture_ = std::move(texture); }
  const Ref<Texture>& GetTexture() const { return texture_; }
  void MakePixelPerfect();  // takes the picture's own size

  bool SetAttribute(const SceneAttribute& attribute) override;
  void CopyFrom(const Component& original, const CopyMap& map) override;
  void Draw(Canvas& canvas) override;

 protected:
  BasicSprite() = default;
  std::optional<Vec2> ContentSize() const override;
  Paint Tint() const;

 private:
  Ref<Texture> texture_;
};

// Built-in art by name. An unknown name shows nothing.
class Sprite : public BasicSprite {
 public:
  // "name" or "Atlas/name". A bare name is looked for in this sprite's atlas first.
  void SetSprite(std::string_view name);
  const std::string& SpriteName() const { return name_; }
  void SetAtlas(std::string_view atlas);
  const std::string& Atlas() const { return atlas_; }

  bool SetAttribute(const SceneAttribute& attribute) override;
  void CopyFrom(const Component& original, const CopyMap& map) override;

 private:
  std::string name_;
  std::string atlas_;
};

// A texture that code hands it: a portrait, a download, a camera's target. texture="Atlas/name" in a scene.
class Picture : public BasicSprite {
 public:
  Rect uvRect{0, 0, 1, 1};  // the part that is shown

  bool SetAttribute(const SceneAttribute& attribute) override;
  void Draw(Canvas& canvas) override;
};

// A rounded rectangle, sharp at any size: panels, buttons, bars and pills. Given a sprite, it shows that instead.
class Plate : public Sprite {
 public:
  Paint fill;
  Paint stroke;
  float strokeWidth = 2;
  float radius = 0;  // at most half the shorter side
  float gloss = 0;   // the alpha of a light on its upper half
  Color shadow{0, 0, 0, 0};
  Vec2 shadowOffset{0, -4};
  float shadowBlur = 0;

  bool SetAttribute(const SceneAttribute& attribute) override;
  void Draw(Canvas& canvas) override;
};
