/*
 * Sets text in lines within a width, a height and a line count. For each size tried, a new
 * Typesetter breaks the whole text as it is constructed; if that does not fit and the size may
 * still go down, a smaller one is tried. Place then cuts surplus lines, takes the block's width
 * from those left and puts out the visible characters. Line widths have to be final before
 * placing, as alignment works from them.
 */
#include "platform/render/text/text_layout.h"

namespace {

constexpr char32_t kEllipsis = 0x2026;
constexpr float kTolerance = 0.01f;  // A text always fits the size it was measured at.

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }
// These take no width and no letter spacing and are left out of the layout, though they still
// count in the text's indices.
bool IsInvisible(char32_t c) { return (c < ' ' && c != '\t') || (c >= 0x200B && c <= 0x200F) || c == 0xFE0F; }
bool IsIdeograph(char32_t c) { return (c >= 0x3001 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60); }

bool CanBreakBetween(char32_t before, char32_t after) {
  constexpr std::u32string_view kNeverStartsLine = U"、。，！？）」』ー.,!?)";
  // Blanks stay with the line before them, where AddLine trims them, so a wrap does not leave a
  // blank at the start of a line.
  if (IsBlank(after)) return false;
  if (IsBlank(before)) return true;
  if (before == '-') return after > '9';           // Keeps a minus sign with its number.
  if (after == '(' && before != '(') return true;  // "Hero piece(Mossback)" may go on with "(Mossback)"
  return (IsIdeograph(before) || IsIdeograph(after)) && kNeverStartsLine.find(after) == std::u32string_view::npos;
}

// Sets one text at one size.
class Typesetter {
 public:
  // Text and format are kept by reference and have to outlive the typesetter.
  Typesetter(const std::vector<StyledChar>& text, const TextFormat& format, float size)
      : text_(text), format_(format), font_(Font::Get(format.weight)), size_(size) {
    BreakLines();
  }

  // A split word counts as not fitting, so a text that may shrink does so before it breaks a word.
  bool Fits() const { return !splitWord_ && lines_.size() <= LineLimit(); }

  TextLayout Place() {
    TextLayout layout;
    layout.size = size_;
    layout.truncated = lines_.size() > LineLimit();
    if (layout.truncated) Truncate();
    layout.lines = static_cast<int>(lines_.size());
    // The pitch includes the spacing below a line, which the last line does not have: three lines
    // have two spacings.
    layout.height = static_cast<float>(layout.lines) * LinePitch() - format_.spacingY;
    for (const Line& line : lines_) layout.width = std::max(layout.width, line.width);
    if (format_.alignment == TextAlignment::Justified && lines_.size() > 1) {
      layout.width = std::max(layout.width, format_.maxWidth);
    }
    float baseline = Font::kBaseline * size_;
    for (const Line& line : lines_) {
      PlaceLine(line, baseline, layout);
      baseline += LinePitch();
    }
    if (layout.truncated) {
      // The ellipsis takes the colour of its line's first character and the index where the shown
      // text stops.
      PlacedChar ellipsis{text_[lines_.back().begin], layout.end.x, layout.end.y, static_cast<int>(lines_.back().end)};
      ellipsis.character = kEllipsis;
      layout.characters.push_back(ellipsis);
    }
    return layout;
  }

 private:
  struct Line {
    size_t begin = 0;
    size_t end = 0;
    float width = 0;
    bool wrapped = false;  // Ended by the width, not by a line break or the end of the text.
  };

  float LinePitch() const { return Font::kLineHeight * size_ + format_.spacingY; }

  size_t LineLimit() const {
    double limit = format_.maxLines > 0 ? format_.maxLines : 1e6;
    if (format_.maxHeight > 0 && LinePitch() > 0) {
      // The empty leading above and below a line may stick out of the box.
      const float room = format_.maxHeight + format_.spacingY + (Font::kLineHeight - 1) * size_ + kTolerance;
      // A block of n lines has n - 1 spacings; the one added to the room lets a plain division
      // count the lines.
      limit = std::min<double>(limit, std::floor(room / LinePitch()));
    }
    return static_cast<size_t>(std::max(limit, 1.0));
  }

  float KerningBefore(size_t index, size_t lineBegin) const {
    return index > lineBegin ? font_.Kerning(text_[index - 1].character, text_[index].character) * size_ : 0;
  }

  float Advance(size_t index) const {
    const char32_t c = text_[index].character;
    return IsInvisible(c) ? 0 : font_.Advance(c == '\t' ? ' ' : c) * size_ + format_.spacingX;
  }

  float Measure(size_t begin, size_t end) const {
    float width = 0;
    for (size_t i = begin; i < end; ++i) width += KerningBefore(i, begin) + Advance(i);
    return end > begin ? width - format_.spacingX : 0;
  }

  void AddLine(size_t begin, size_t end, bool wrapped) {
    while (wrapped && end > begin && IsBlank(text_[end - 1].character)) --end;
    lines_.push_back({begin, end, Measure(begin, end), wrapped});
  }

  // Fills each line until a character goes past the width, then ends it at the last possible break
  // and measures again from there. In "ab cd" with room for "ab c", the d overflows, the line
  // becomes "ab" and the scan returns to c. Even an empty text yields one line.
  void BreakLines() {
    size_t begin = 0;
    size_t lastBreak = 0;
    float pen = 0;
    for (size_t i = 0; i < text_.size();) {
      const char32_t c = text_[i].character;
      if (c == '\n') {
        AddLine(begin, i, false);
        begin = lastBreak = ++i;
        pen = 0;
        continue;
      }
      if (i > begin && CanBreakBetween(text_[i - 1].character, c)) lastBreak = i;
      pen += KerningBefore(i, begin) + Advance(i);
      const bool tooWide = format_.maxWidth > 0 && pen - format_.spacingX > format_.maxWidth + kTolerance;
      // The first character is taken however wide it is, otherwise the scan would never advance;
      // blanks may hang over the edge.
      if (!tooWide || i == begin || IsBlank(c)) {
        ++i;
        continue;
      }
      splitWord_ |= lastBreak == begin;
      if (lastBreak > begin) i = lastBreak;
      AddLine(begin, i, true);
      begin = lastBreak = i;
      pen = 0;
    }
    AddLine(begin, text_.size(), false);
  }

  // Drops the lines beyond the limit and makes room for an ellipsis on the last one. A last line that the width ended
  // goes on with as much of what follows as leaves room for the ellipsis: a word too long for the room left, a name
  // after a place's number say, shows its beginning rather than nothing.
  void Truncate() {
    lines_.resize(LineLimit());
    Line& last = lines_.back();
    const float ellipsis = font_.Advance(kEllipsis) * size_;
    if (last.wrapped && format_.maxWidth > 0) {
      while (last.end < text_.size() && text_[last.end].character != '\n' &&
             Measure(last.begin, last.end + 1) + ellipsis <= format_.maxWidth + kTolerance) {
        ++last.end;
      }
    }
    while (last.end > last.begin && format_.maxWidth > 0 &&
           (Measure(last.begin, last.end) + ellipsis > format_.maxWidth || IsBlank(text_[last.end - 1].character))) {
      --last.end;
    }
    last.width = Measure(last.begin, last.end) + ellipsis;
    // Keeps PlaceLine from stretching the blanks of the shortened line in justified text.
    last.wrapped = false;
  }

  void PlaceLine(const Line& line, float baseline, TextLayout& layout) const {
    const float slack = layout.width - line.width;
    float pen = 0;
    float blankStretch = 0;
    if (format_.alignment == TextAlignment::Right) {
      pen = slack;
    } else if (format_.alignment == TextAlignment::Justified) {
      const auto blanks = std::count_if(text_.begin() + static_cast<ptrdiff_t>(line.begin),
                                        text_.begin() + static_cast<ptrdiff_t>(line.end),
                                        [](const StyledChar& c) { return IsBlank(c.character); });
      // A slack of 12 over three blanks widens each by 4. Lines ended by a line break or the end
      // of the text keep their normal blanks.
      if (line.wrapped && blanks > 0) blankStretch = slack / static_cast<float>(blanks);
    } else if (format_.alignment != TextAlignment::Left) {
      pen = slack / 2;
    }
    for (size_t i = line.begin; i < line.end; ++i) {
      pen += KerningBefore(i, line.begin);
      if (IsBlank(text_[i].character)) {
        pen += blankStretch;
      } else if (!IsInvisible(text_[i].character)) {
        layout.characters.push_back({text_[i], pen, baseline, static_cast<int>(i)});
      }
      pen += Advance(i);
    }
    layout.end = {pen, baseline};
  }

  const std::vector<StyledChar>& text_;
  const TextFormat& format_;
  Font& font_;
  float size_;
  std::vector<Line> lines_;
  bool splitWord_ = false;
};

}  // namespace

TextLayout LayOutText(const std::vector<StyledChar>& text, const TextFormat& format) {
  constexpr float kShrinkStep = 0.95f;
  // Without a minimum both bounds equal the wanted size, so the first try is final.
  const float smallest = format.minSize > 0 ? std::min(format.minSize, format.size) : format.size;
  float size = format.size;
  // Starts no larger than the box is high, if the minimum allows: size 40 in a height of 30 with a
  // minimum of 20 begins at 30.
  if (format.maxHeight > 0) size = std::clamp(format.maxHeight, smallest, size);
  while (true) {
    Typesetter typesetter(text, format, size);
    if (!(size > smallest) || typesetter.Fits()) return typesetter.Place();
    // The last step lands exactly on the minimum, where the text is placed whether it fits or not.
    size = std::max(smallest, size * kShrinkStep);
  }
}
