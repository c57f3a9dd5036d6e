/*
 * Draws textures and rounded boxes into a canvas, and reads their settings from scene attributes.
 * The setters resolve names to a texture that BasicSprite holds; a missing one draws nothing,
 * except that a plate then draws its own box. DrawPicture picks the rectangle, the part of the
 * texture and the zoom from the fit, and PicturePainter cuts that into patches. Patches pass
 * through a FilledArea, which applies the fill amount. Rectangles have their origin at the bottom
 * left, with y going up.
 */
#include "platform/widgets/sprite.h"

#include "platform/render/canvas.h"
#include "platform/scene/attribute.h"
#include "platform/scene/scene_library.h"
#include "platform/scene/words.h"
#include "platform/widgets/filled_area.h"

namespace {

// Holds one picture to 64 * 64 = 4096 patches; tiles that would be smaller are enlarged to a 64th
// of the side.
constexpr int kMostTiles = 64;  // along one side

bool IsSliced(const Texture& texture) {
  const SpriteEntry::Border& border = texture.Border();
  return border.left + border.right + border.top + border.bottom > 0;
}

Rect Centered(Vec2 center, Vec2 size) { return {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y}; }

// What the whole picture can cover of the window when `part` of it lies over `rect`.
Vec2 WholeMost(const Canvas& canvas, const Rect& rect, const Rect& part) {
  // If half the texture's width can cover 100 pixels, the whole would cover 200. The part may be
  // mirrored, with a negative size, hence the absolute values; the floor keeps an empty part from
  // dividing by zero.
  const Vec2 shown = canvas.MostPixels(rect);
  return {shown.x / std::max(std::abs(part.width), 1e-6f), shown.y / std::max(std::abs(part.height), 1e-6f)};
}

// Lays one texture over one rectangle.
class PicturePainter {
 public:
  // `part` of the texture is shown, at `zoom` units to one of its own.
  PicturePainter(Canvas& canvas, const BasicSprite& widget, const Paint& tint, const Rect& rect, const Rect& part,
                 float zoom, float amount)
      : canvas_(canvas),
        area_(canvas.list, rect, widget.fillDirection, amount),
        placement_(widget.GetTexture()->Place(canvas.pixelsPerUnit * zoom, WholeMost(canvas, rect, part))),
        tint_(tint),
        rect_(rect),
        part_(part),
        flip_x_(widget.flip == Flip::Horizontally || widget.flip == Flip::Both),
        flip_y_(widget.flip == Flip::Vertically || widget.flip == Flip::Both) {}

  // Both rectangles are fractions: of the widget's rectangle and of the part shown.
  void Add(Rect to, Rect from) const {
    if (to.IsEmpty() || !placement_.surface) return;
    // A flip moves the patch to the opposite side and reads its source backwards: one at 0..0.25
    // lands on 0.75..1 with a negative source width. Both are needed, or a sliced or tiled picture
    // would have each patch mirrored in its old place.
    if (flip_x_) to.x = 1 - to.Right(), from = {from.Right(), from.y, -from.width, from.height};
    if (flip_y_) to.y = 1 - to.Top(), from = {from.x, from.Top(), from.width, -from.height};
    // The colours go by the patch's final height in the whole rectangle, so a gradient runs on
    // across patches and is not turned over by a flip.
    const Patch patch{Within(rect_, to), placement_.Uv(Within(part_, from)), ColorAt(to.Top()), ColorAt(to.Bottom())};
    area_.Add(patch, {Brush::kImage, placement_.surface});
  }

  void AddSliced(const Texture& texture, float zoom) const {
    const SpriteEntry::Border& border = texture.Border();
    // Cuts one side into border, middle and border, as fractions. With borders of 10, a side of
    // 100 gives 0, 0.1, 0.9, 1 and a texture side of 40 gives 0, 0.25, 0.75, 1, so the corners
    // keep their size and the middle stretches. Dividing the widget's side by `zoom` puts it in
    // the texture's units.
    const auto cuts = [](float low, float high, float side) {
      return std::array{0.0f, low / side, 1 - high / side, 1.0f};
    };
    const auto to_x = cuts(border.left, border.right, rect_.width / zoom);
    const auto to_y = cuts(border.bottom, border.top, rect_.height / zoom);
    const auto from_x = cuts(border.left, border.right, texture.Width());
    const auto from_y = cuts(border.bottom, border.top, texture.Height());
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) {
        Add(Rect::FromEdges(to_x[x], to_y[y], to_x[x + 1], to_y[y + 1]),
            Rect::FromEdges(from_x[x], from_y[y], from_x[x + 1], from_y[y + 1]));
      }
    }
  }

  void AddTiled(Vec2 tile) const {
    // One tile as a fraction of the rectangle.
    const Vec2 step{std::max(tile.x / rect_.width, 1.0f / kMostTiles),
                    std::max(tile.y / rect_.height, 1.0f / kMostTiles)};
    for (float y = 0; y < 1; y += step.y) {
      for (float x = 0; x < 1; x += step.x) {
        // The last tile is cut, not squeezed: tiles of 40 in a width of 100 step by 0.4, so the
        // third has 0.2 left and shows half of its picture.
        const Vec2 size{std::min(step.x, 1 - x), std::min(step.y, 1 - y)};
        Add({x, y, size.x, size.y}, {0, 0, size.x / step.x, size.y / step.y});
      }
    }
  }

 private:
  static Rect Within(const Rect& whole, const Rect& share) {
    return {whole.x + share.x * whole.width, whole.y + share.y * whole.height, share.width * whole.width,
            share.height * whole.height};
  }
  Rgba8 ColorAt(float height) const { return canvas_.Tinted(Lerp(tint_.bottom, tint_.top, height)); }

  Canvas& canvas_;
  FilledArea area_;
  Texture::Placement placement_;
  Paint tint_;
  Rect rect_;
  Rect part_;
  bool flip_x_, flip_y_;
};

void DrawPicture(Canvas& canvas, const BasicSprite& widget, const Paint& tint, Rect part) {
  constexpr Rect kAll{0, 0, 1, 1};
  const Texture* texture = widget.GetTexture().Get();
  Rect rect = widget.LocalRect();
  if (!texture || rect.IsEmpty() || widget.fillAmount <= 0) return;
  const Vec2 natural = texture->Size() * Vec2{std::abs(part.width), std::abs(part.height)};
  if (natural.x <= 0 || natural.y <= 0) return;
  // For a 100 by 50 picture in a 200 by 200 rectangle this is 2 and 4. Contain takes the 2 and
  // draws 200 by 100 in the middle; Cover takes the 4 and shows the middle half of the width.
  const Vec2 stretch{rect.width / natural.x, rect.height / natural.y};
  float zoom = std::max(stretch.x, stretch.y);
  float amount = widget.fillAmount;

  // The other fits ignore the border. A straight fill shortens the rectangle here, and the
  // exchange leaves `amount` at 1 so that the painter does not cut it a second time.
  if (IsSliced(*texture) && (widget.fit == ImageFit::Automatic || widget.fit == ImageFit::Stretch)) {
    // A bar keeps its rounded end as it shortens; corners shrink when there is no room for them.
    if (!FilledArea::IsRadial(widget.fillDirection))
      rect = FilledArea::Part(rect, widget.fillDirection, std::exchange(amount, 1));
    const SpriteEntry::Border& border = texture->Border();
    // Borders of 16 and 16 in a width of 20 give 0.625, so each corner shrinks to 10. An axis
    // without borders divides to infinity, which the minimum passes over.
    zoom = std::min({1.0f, rect.width / (border.left + border.right), rect.height / (border.top + border.bottom)});
    return PicturePainter(canvas, widget, tint, rect, part, zoom, amount).AddSliced(*texture, zoom);
  }
  if (widget.fit == ImageFit::Tile)
    return PicturePainter(canvas, widget, tint, rect, part, 1, amount).AddTiled(natural);
  if (widget.fit == ImageFit::Cover) {
    // The size keeps its sign, so a mirrored part stays mirrored.
    part = Centered(part.Center(), part.Size() * stretch / zoom);
  } else if (widget.fit != ImageFit::Stretch) {
    zoom = std::min(stretch.x, stretch.y);
    rect = Centered(rect.Center(), natural * zoom);
  }
  PicturePainter(canvas, widget, tint, rect, part, zoom, amount).Add(kAll, kAll);
}

// Call it after the texture is set. An empty name is a valid way to show nothing, and outside of
// checking an unknown one is let through.
void RequireFound(const BasicSprite& widget, const SceneAttribute& attribute) {
  if (!widget.GetTexture() && !attribute.Text().empty() && attribute.IsChecking()) {
    throw KeyError(Format("there is no sprite '{0}'", attribute.Text()));
  }
}

}  // namespace

Paint Paint::Parse(std::string_view text) {
  const std::vector<std::string_view> colors = SplitPieces(text, ',');
  if (colors.empty() || text == "none") return {};
  if (colors.size() > 2) throw FormatError(Format("'{0}' has more than two colours", text));
  if (colors.size() == 2) return {ThemeColor(colors[0]), ThemeColor(colors[1])};

  const std::string name(SplitWords(colors[0]).front());
  // A single name is a gradient if the theme has its ".top" colour. What follows the name goes to
  // both ends: "gold 0.5" becomes "gold.top 0.5" and "gold.bottom 0.5".
  if (!SceneLibrary::Get().FindColor(name + ".top")) return Solid(ThemeColor(colors[0]));
  const std::string alpha(colors[0].substr(name.size()));
  return {ThemeColor(name + ".top" + alpha), ThemeColor(name + ".bottom" + alpha)};
}

void BasicSprite::MakePixelPerfect() {
  if (texture_) SetSize(texture_->Size());
}

std::optional<Vec2> BasicSprite::ContentSize() const {
  if (!texture_) return std::nullopt;
  const Vec2 size = texture_->Size();
  if (IsSliced(*texture_)) return size;
  // One fixed side scales the other: 100 by 50 with a fixed width of 200 gives 200 by 100. The
  // width wins if both are fixed. A sliced picture skips this, as its middle can stretch.
  return size * (FixedWidth() ? *FixedWidth() / size.x : FixedHeight() ? *FixedHeight() / size.y : 1);
}

Paint BasicSprite::Tint() const { return applyGradient ? Paint{gradientTop, gradientBottom} : Paint::Solid({}); }

bool BasicSprite::SetAttribute(const SceneAttribute& attribute) {
  if (!attribute.Is("gradient")) return Widget::SetAttribute(attribute);
  const Paint paint = Paint::Parse(attribute.Text());
  // "none" parses to a transparent paint, which switches the gradient off.
  applyGradient = paint.IsVisible();
  gradientTop = paint.top;
  gradientBottom = paint.bottom;
  return true;
}

void BasicSprite::CopyFrom(const Component& original, const CopyMap& map) {
  Widget::CopyFrom(original, map);
  texture_ = static_cast<const BasicSprite&>(original).texture_;
}

void BasicSprite::Draw(Canvas& canvas) { DrawPicture(canvas, *this, Tint(), {0, 0, 1, 1}); }

void Sprite::SetSprite(std::string_view name) {
  // The name is kept even when nothing is found, so that SetAtlas can look it up again. `name` may
  // be a view of `name_` itself.
  name_ = std::string(name);
  const Ref<Texture> own = atlas_.empty() || name_.empty() ? nullptr : Texture::Load(atlas_, name_);
  SetTexture(own || name_.empty() ? own : Texture::Load(name_));
}

void Sprite::SetAtlas(std::string_view atlas) {
  atlas_ = std::string(atlas);
  SetSprite(name_);
}

bool Sprite::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("atlas")) {
    SetAtlas(attribute.Text());
  } else if (attribute.Is("sprite")) {
    SetSprite(attribute.Text());
    // While checking, a name that only the atlas can resolve needs the atlas set before it,
    // because the check is made at once.
    RequireFound(*this, attribute);
  } else {
    return BasicSprite::SetAttribute(attribute);
  }
  return true;
}

void Sprite::CopyFrom(const Component& original, const CopyMap& map) {
  BasicSprite::CopyFrom(original, map);
  name_ = static_cast<const Sprite&>(original).name_;
  atlas_ = static_cast<const Sprite&>(original).atlas_;
}

bool Picture::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("texture")) {
    SetTexture(Texture::Load(attribute.Text()));
    RequireFound(*this, attribute);
  } else if (attribute.Is("uvRect")) {
    const std::vector<float> numbers = attribute.AsNumbers();
    if (numbers.size() != 4) throw FormatError("'uvRect' takes x, y, width and height");
    // In fractions of the texture; DrawPicture multiplies them by its size.
    uvRect = {numbers[0], numbers[1], numbers[2], numbers[3]};
  } else {
    return BasicSprite::SetAttribute(attribute);
  }
  return true;
}

void Picture::Draw(Canvas& canvas) { DrawPicture(canvas, *this, Tint(), uvRect); }

bool Plate::SetAttribute(const SceneAttribute& attribute) {
  if (!attribute.Is("fill") && !attribute.Is("stroke")) return Sprite::SetAttribute(attribute);
  (attribute.Is("fill") ? fill : stroke) = Paint::Parse(attribute.Text());
  return true;
}

void Plate::Draw(Canvas& canvas) {
  if (GetTexture()) return Sprite::Draw(canvas);
  // A straight fill shortens the box, so its corners are rounded at the shortened end too; a
  // radial one is left to the area.
  const Rect rect = FilledArea::Part(LocalRect(), fillDirection, fillAmount);
  if (rect.IsEmpty()) return;
  const FilledArea area(canvas.list, rect, fillDirection, FilledArea::IsRadial(fillDirection) ? fillAmount : 1);
  const Paint tint = Tint();
  // `edge` is the width of a stroke, or below 0 that of a blur.
  const auto add = [&](const Rect& box, float corner, const Paint& paint, float edge) {
    if (!paint.IsVisible() || box.IsEmpty()) return;
    const Rgba8 top = canvas.Tinted(paint.top * tint.top);
    const Rgba8 bottom = canvas.Tinted(paint.bottom * tint.bottom);
    // A sharp, unblurred box needs no brush and no margin.
    if (corner <= 0 && edge == 0) return area.Add({box, {}, top, bottom}, {});
    const float margin = 1 + std::max(-edge, 0.0f);
    // The quad is larger than the box to leave room for the soft edge, and its coordinates count
    // from the centre. A box of 100 by 40 without blur gets a quad of 102 by 42, half sizes of 50
    // and 20, and a corner of at most 20.
    const Rect quad = box.Grown(margin, margin);
    const Vec2 half = box.Size() / 2;
    area.Add({quad, Centered({}, quad.Size()), top, bottom},
             {Brush::kBox, nullptr, {half.x, half.y, std::min({corner, half.x, half.y}), edge}});
  };

  // Later layers cover earlier ones: shadow, fill, gloss, stroke.
  add(Centered(rect.Center() + shadowOffset, rect.Size()), radius, Paint::Solid(shadow), -shadowBlur);
  add(rect, radius, fill, 0);
  if (gloss > 0) {
    // A height of 14 gives an inset of 2; from 21 up it stays at 3. The radius shrinks by as much,
    // so the light's corners follow the plate's.
    const float inset = std::min(3.0f, rect.height / 7);
    const Rect upper = Rect::FromEdges(rect.Left() + inset, rect.Center().y, rect.Right() - inset, rect.Top() - inset);
    add(upper, radius - inset, {Color().WithAlpha(gloss), Color().WithAlpha(gloss / 6)}, 0);
  }
  if (strokeWidth > 0) add(rect, radius, stroke, strokeWidth);
}
