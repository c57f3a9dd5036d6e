#pragma once

#include "platform/render/sprite_catalogue.h"
#include "platform/scene/geometry.h"

class Surface;

enum class FilterMode { Point, Bilinear };

// A picture: built-in vector art, decoded pixels, a camera's target, or a part of any of these. Sizes are design units,
// which for pixels is one to a pixel. Main thread only.
class Texture final : public Object {
 public:
  // Built-in art by "Atlas/name" or bare name, else a PNG or JPEG file of the assets (the extension may be left out).
  // Empty when there is none. The same path gives the same texture while anything holds it.
  static Ref<Texture> Load(std::string_view path);
  static Ref<Texture> Load(std::string_view atlas, std::string_view name);
  static Ref<Texture> FromImage(const Image& image, FilterMode filter = FilterMode::Bilinear);
  // Forgets the loaded pictures that nothing else holds; the same path loads them again.
  static void ReleaseUnused();
  // Transparent; for Camera::target.
  static Ref<Texture> Blank(int width, int height, std::string name = {});
  // A rectangle of this picture, in its units from the lower left corner.
  Ref<Texture> Cut(const Rect& part) const;

  const std::string& Name() const { return name_; }
  float Width() const { return size_.x; }
  float Height() const { return size_.y; }
  Vec2 Size() const { return size_; }
  const SpriteEntry::Border& Border() const { return border_; }
  FilterMode Filter() const;

  // Where the pixels are, for drawing at about `scale` pixels to a unit, over a rectangle of at most `most` pixels on
  // the picture drawn (none where it is not known), which no larger pixels of vector art would sharpen. Good until the
  // end of the frame.
  struct Placement {  // [no-reflect]
    Surface* surface = nullptr;
    Rect uv;

    // `part` is in fractions of the picture from its lower left corner.
    Rect Uv(const Rect& part) const {
      return {uv.x + part.x * uv.width, uv.y + part.y * uv.height, part.width * uv.width, part.height * uv.height};
    }
  };
  Placement Place(float scale, Vec2 most = {}) const;
  // Its own pixels; null for vector art.
  Surface* Pixels() const { return surface_.get(); }

 private:
  std::string name_;
  Vec2 size_;
  SpriteEntry::Border border_;
  const SpriteEntry* art_ = nullptr;
  std::shared_ptr<Surface> surface_;
  Rect part_{0, 0, 1, 1};
};
