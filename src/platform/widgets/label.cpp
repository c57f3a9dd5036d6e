/*
 * Lays out and draws a label's text, and types it out over time. The work is cached in steps:
 * GetText resolves a text key, Layout runs again when text, format or markup has changed,
 * RefreshQuads when the layout or the glyph cache has, and Draw paints the quads in passes. Each
 * step calls the one before it, and text_changed_ and glyph_generation_ mark the later ones as
 * stale. Typewriter changes nothing in the label but visibleCharacters, which only Draw reads
 * here, so typing causes no new layout.
 */
#include "platform/widgets/label.h"

#include "platform/render/canvas.h"
#include "platform/render/text/glyph_cache.h"
#include "platform/scene/attribute.h"
#include "platform/widgets/sprite.h"

namespace {

constexpr float kCapitalHeight = 0.72f;  // ems
constexpr float kWidestOutline = GlyphCache::kSpread * 0.85f;
constexpr float kItalicLean = 0.2f;  // across for each unit up from the baseline, about 11 degrees
// Shrinking to fit stops at the least size any text of the game is drawn at: past it a label ends in an ellipsis.
constexpr float kLeastFontSize = 14;

// The tint without the label's own colour, for the characters that have a colour of their own.
Color Inherited(Color tint, Color own) {
  // A tint of 0.4 that holds an own colour of 0.5 gives back 0.8. An own channel of 0 cannot be
  // divided out and gives 1.
  const auto ratio = [](float product, float factor) { return factor > 0 ? product / factor : 1; };
  return {ratio(tint.r, own.r), ratio(tint.g, own.g), ratio(tint.b, own.b), tint.a};
}

}  // namespace

void Label::SetText(std::string text) {
  // Plain text ends the tie to a key even when the words are the same, so a later change of
  // language leaves it alone.
  key_.clear();
  if (text == text_) return;
  text_ = std::move(text);
  text_changed_ = true;
}

void Label::SetTextKey(std::string key) {
  if (key.empty()) return SetText({});
  key_ = std::move(key);
  // Makes the next GetText look the key up; nothing is fetched here.
  key_revision_ = -1;
}

const std::string& Label::GetText() const {
  // The revision is compared at each read, so a label needs no notice when the texts change.
  if (!key_.empty() && key_revision_ != Localization::Revision()) {
    key_revision_ = Localization::Revision();
    text_ = Localization::Get(key_);
    text_changed_ = true;
  }
  return text_;
}

TextAlignment Label::Alignment() const {
  if (alignment != TextAlignment::Automatic) return alignment;
  const float side = PivotFraction(pivot).x;
  // Text keeps to the side that is held. A centred pivot with only the right anchor in use aligns
  // right; with both anchors in use it stays centred.
  if (side == 0 || (anchors.left.used && !anchors.right.used)) return TextAlignment::Left;
  if (side == 1 || (anchors.right.used && !anchors.left.used)) return TextAlignment::Right;
  return TextAlignment::Center;
}

const TextLayout& Label::Layout() const {
  // Read first, because it may set text_changed_, which is tested below.
  const std::string& text = GetText();
  const TextFormat format{weight,
                          fontSize,
                          spacingX,
                          spacingY,
                          Alignment(),
                          FixedWidth().value_or(maxWidth),
                          FixedHeight().value_or(0),
                          maxLines,
                          std::max(minFontSize, kLeastFontSize)};
  if (text_changed_ || format != format_ || markup != laid_out_markup_) {
    layout_ = LayOutText(ParseMarkup(text, markup), format);
    format_ = format;
    laid_out_markup_ = markup;
    text_changed_ = false;
    // New positions make the quads stale, whatever the glyph cache says.
    glyph_generation_ = -1;
  }
  return layout_;
}

Vec2 Label::PrintedSize() const {
  const TextLayout& layout = Layout();
  return {layout.width, layout.height};
}

float Label::PrintedFontSize() const { return Layout().size; }

int Label::CharacterCount() const { return static_cast<int>(ParseMarkup(GetText(), markup).size()); }

std::string Label::ShownText() const { return markup ? StripMarkup(GetText()) : GetText(); }

Vec2 Label::TextOrigin() const {
  const Rect rect = LocalRect();
  const Vec2 spare = rect.Size() - PrintedSize();
  const TextAlignment side = Alignment();
  const float across = side == TextAlignment::Center ? 0.5f : side == TextAlignment::Right ? 1 : 0;
  // The upper left corner of the text. In a width of 100, a centred text of 60 starts 20 from the
  // left. A pivot at the top leaves the spare height below the text, one at the bottom puts it
  // above.
  return {rect.Left() + spare.x * across, rect.Top() - spare.y * (1 - PivotFraction(pivot).y)};
}

Rect Label::PrintedRect() const {
  const Vec2 origin = TextOrigin();
  const Vec2 size = PrintedSize();
  return {origin.x, origin.y - size.y, size.x, size.y};
}

// The layout counts y downwards and the widget upwards, hence the -1.
Vec2 Label::EndOfText() const { return TextOrigin() + Layout().end * Vec2{1, -1}; }

bool Label::SetAttribute(const SceneAttribute& attribute) {
  const std::string& value = attribute.Text();
  // A lone '@' is plain text; with more behind it, the rest is a key.
  if (attribute.Is("text") && value.size() > 1 && value[0] == '@') {
    SetTextKey(value.substr(1));
    if (attribute.IsChecking() && !Localization::Exists(key_)) throw KeyError(Format("there is no text '{0}'", key_));
  } else if (attribute.Is("text")) {
    SetText(Text::Replace(value, "\\n", "\n"));
  } else if (attribute.Is("gradient")) {
    const Paint paint = Paint::Parse(value);
    applyGradient = paint.IsVisible();
    gradientTop = paint.top;
    gradientBottom = paint.bottom;
    if (applyGradient) color = Color().WithAlpha(color.a);
  } else {
    return Widget::SetAttribute(attribute);
  }
  return true;
}

void Label::CopyFrom(const Component& original, const CopyMap& map) {
  Widget::CopyFrom(original, map);
  key_ = static_cast<const Label&>(original).key_;
  text_ = static_cast<const Label&>(original).text_;
}

void Label::RefreshQuads() {
  const TextLayout& layout = Layout();
  GlyphCache& glyphs = GlyphCache::Shared();
  // The generation is noted before glyphs are fetched. Should fetching change it, the next draw
  // builds the quads again.
  if (std::exchange(glyph_generation_, glyphs.Generation()) == glyphs.Generation()) return;
  quads_.clear();
  for (const PlacedChar& placed : layout.characters) {
    const GlyphCache::Glyph glyph = glyphs.Get(weight, placed.character);
    // Blanks such as a space get no quad, so each quad keeps the index of its character and Draw
    // can count characters.
    if (glyph.right <= glyph.left) continue;
    quads_.push_back({Rect::FromEdges(placed.x + glyph.left * layout.size, glyph.bottom * layout.size - placed.y,
                                      placed.x + glyph.right * layout.size, glyph.top * layout.size - placed.y),
                      Rect::FromEdges(glyph.u0, glyph.v1, glyph.u1, glyph.v0), -placed.y, placed, placed.index});
  }
}

void Label::Draw(Canvas& canvas) {
  RefreshQuads();
  const float size = layout_.size;
  // Written this way round it also stops a size that is not a number; the size is a divisor below.
  if (quads_.empty() || !(size > 0)) return;
  const Vec2 origin = TextOrigin();
  const Color inherited = Inherited(canvas.tint, color);

  // Whole passes, so that no character's outline covers its neighbour. `grown` is in ems.
  const auto pass = [&](Vec2 offset, float grown, const auto& inks) {
    // Plain glyphs are cut at 0.5, wider ones lower. The widest outline gives 0.5 - 0.425 = 0.075;
    // a full kSpread would reach 0.
    const Brush brush{Brush::kGlyph, nullptr, {0.5f - grown / (2 * GlyphCache::kSpread)}};
    for (const Quad& quad : quads_) {
      // A negative count shows everything. Stopping here relies on the quads being in the order of
      // their index.
      if (visibleCharacters >= 0 && quad.index >= visibleCharacters) break;
      auto [top, bottom] = inks(quad);
      top.a = static_cast<uint8_t>(top.a * quad.style.alpha / 255);
      bottom.a = static_cast<uint8_t>(bottom.a * quad.style.alpha / 255);
      const Rect place{quad.place.x + offset.x, quad.place.y + offset.y, quad.place.width, quad.place.height};
      const float lean = italic ? kItalicLean : 0;
      // Both edges lean by their height over the baseline: 14 above it moves 2.8 to the right, 5
      // below it 1 to the left.
      canvas.list.Add({place, quad.uv, top, bottom}, brush, lean * (quad.place.Bottom() - quad.baseline),
                      lean * (quad.place.Top() - quad.baseline));
    }
  };
  const auto flat = [&inherited](Color ink) {
    return [ink = Rgba8::From(ink * inherited)](const Quad&) { return std::pair(ink, ink); };
  };

  // Without a set width the rim follows the size: at 20 it is 0.7 + 1.1 = 1.8, or 0.09 ems.
  const float rim = outlineWidth > 0 ? outlineWidth : 0.7f + size * 0.055f;
  const float grown = outline.a > 0 ? std::min(rim / size, kWidestOutline) : 0;
  // Uses the outline's growth, so that the shadow matches the outlined shape.
  if (shadow.a > 0) pass(origin + shadowOffset, grown, flat(shadow));
  if (outline.a > 0) pass(origin, grown, flat(outline));
  pass(origin, 0, [&, plain = canvas.Tinted()](const Quad& quad) {
    if (quad.style.colored) {
      return flat(Color::Rgb(quad.style.red << 16 | quad.style.green << 8 | quad.style.blue))(quad);
    }
    if (!applyGradient) return std::pair(plain, plain);
    // The gradient runs over the height of a capital, whatever the glyph's own.
    const auto at = [&](float y) {
      // At size 50 a capital is 36 high, so an edge 18 above the baseline takes the middle of the
      // gradient.
      return canvas.Tinted(Lerp(gradientBottom, gradientTop, (y - quad.baseline) / (size * kCapitalHeight)));
    };
    return std::pair(at(quad.place.Top()), at(quad.place.Bottom()));
  });
}

void Typewriter::ResetToBeginning() {
  const Handle<Label> label = Get<Label>();
  if (!label) return;
  // Remembers which text is being typed; a different one in the label starts the typing over.
  text_ = label->GetText();
  typed_ = 0;
  typing_ = !text_.empty();
  label->visibleCharacters = IsEnabled() ? 0 : -1;
}

void Typewriter::Finish() {
  const Handle<Label> label = Get<Label>();
  if (!label) return;
  // Asked before text_ changes, since IsTyping compares it with the label's text.
  const bool was_typing = IsTyping();
  text_ = label->GetText();
  typing_ = false;
  label->visibleCharacters = -1;
  // Comes last, so that a listener can start the next text without having it undone here.
  if (was_typing) onFinished();
}

bool Typewriter::IsTyping() const {
  const Handle<Label> label = IsRunning() ? Get<Label>() : nullptr;
  // A text set since the last late frame already counts as typing, unless it is empty.
  return label && (label->GetText() == text_ ? typing_ : !label->GetText().empty());
}

void Typewriter::OnDisable() {
  // Typing that is cut off here shows the whole text but does not call onFinished.
  typing_ = false;
  if (const Handle<Label> label = Get<Label>()) label->visibleCharacters = -1;
}

void Typewriter::OnLateFrame() {
  const Handle<Label> label = Get<Label>();
  if (label && label->GetText() != text_) ResetToBeginning();
  if (!label || !typing_) return;
  // Keeps the fraction: 20 characters a second at 60 frames add a third of a character per frame.
  typed_ += charsPerSecond * (ignoreTimeScale ? FrameClock::UnscaledDelta() : FrameClock::Delta());
  label->visibleCharacters = SaturateToInt32(typed_);
  if (label->visibleCharacters >= label->CharacterCount()) Finish();
}
