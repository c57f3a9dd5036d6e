/*
 * Turns an anchor text such as "top-left 10 20" into Anchors. Parse splits it into words, Margins
 * reads those after the first as numbers, and Read matches the name together with how many numbers
 * follow it. A name or count that fits no form gives nullopt, which Parse turns into a
 * FormatError; a word that is not a number already throws in Margins.
 */
#include "platform/scene/words.h"
#include "platform/widgets/widget.h"

namespace {

AnchorLine FromStart(float margin) { return {true, 0, margin}; }
// Margins count inwards, so 10 from the right or top edge is stored as -10.
AnchorLine FromEnd(float margin) { return {true, 1, -margin}; }
AnchorLine FromMiddle(float shift) { return {true, 0.5f, shift}; }

// Returns false for an unknown edge and then leaves the anchors as they were.
bool SetEdge(Anchors& anchors, std::string_view edge, float margin) {
  if (edge == "left") anchors.left = FromStart(margin);
  if (edge == "right") anchors.right = FromEnd(margin);
  if (edge == "bottom") anchors.bottom = FromStart(margin);
  if (edge == "top") anchors.top = FromEnd(margin);
  return edge == "left" || edge == "right" || edge == "bottom" || edge == "top";
}

// The numbers after an anchor's name.
class Margins {
 public:
  explicit Margins(std::span<const std::string_view> words) {
    for (std::string_view word : words) values_.push_back(ReadNumber(word));
  }

  size_t Count() const { return values_.size(); }
  float At(size_t index, float fallback = 0) const { return index < values_.size() ? values_[index] : fallback; }
  // Two margins from `index` on; the second defaults to the first.
  void StretchX(Anchors& anchors, size_t index) const {
    anchors.left = FromStart(At(index));
    anchors.right = FromEnd(At(index + 1, At(index)));
  }
  void StretchY(Anchors& anchors, size_t index) const {
    anchors.top = FromEnd(At(index));
    anchors.bottom = FromStart(At(index + 1, At(index)));
  }

 private:
  std::vector<float> values_;
};

std::optional<Anchors> Read(std::string_view name, const Margins& margins) {
  Anchors anchors;
  const size_t count = margins.Count();
  if (name == "none" && count == 0) return anchors;
  if (name == "center" && count <= 2) {
    anchors.centerX = FromMiddle(margins.At(0));
    anchors.centerY = FromMiddle(margins.At(1));
    return anchors;
  }
  // "fill 8" puts 8 on all sides, and "fill 8 4" puts 8 left and right and 4 at top and bottom.
  // Four numbers go left, top, right, bottom; three are refused.
  if (name == "fill" && (count <= 2 || count == 4)) {
    const float left = margins.At(0);
    const float top = margins.At(1, left);
    anchors.left = FromStart(left);
    anchors.top = FromEnd(top);
    anchors.right = FromEnd(margins.At(2, left));
    anchors.bottom = FromStart(margins.At(3, top));
    return anchors;
  }
  if ((name == "fill-x" || name == "fill-y") && count <= 2) {
    name == "fill-x" ? margins.StretchX(anchors, 0) : margins.StretchY(anchors, 0);
    return anchors;
  }

  const size_t dash = name.find('-');
  // Without a dash the length is npos, so the edge is the whole name.
  const std::string_view edge = name.substr(0, dash);
  const std::string_view rest = dash == name.npos ? "" : name.substr(dash + 1);
  const bool runs_across = edge == "top" || edge == "bottom";
  if (!SetEdge(anchors, edge, margins.At(0))) return std::nullopt;
  // "top 10 5" lies 10 below the top edge and 5 to the right of the middle.
  if (rest.empty() && count <= 2) {
    (runs_across ? anchors.centerX : anchors.centerY) = FromMiddle(margins.At(1));
  } else if (rest == "fill" && count <= 3) {
    // The first number belongs to the named edge, the others to the stretched direction: "top-fill
    // 10 20" keeps 10 from the top and 20 from both sides.
    runs_across ? margins.StretchX(anchors, 1) : margins.StretchY(anchors, 1);
  } else if (runs_across && (rest == "left" || rest == "right") && count <= 2) {
    // In a corner the sideways margin comes first, so the edge set above from the first number is
    // set again. "top-left 10 20" means 10 from the left and 20 from the top; a single number
    // serves both.
    SetEdge(anchors, rest, margins.At(0));
    SetEdge(anchors, edge, margins.At(1, margins.At(0)));
  } else {
    return std::nullopt;
  }
  return anchors;
}

}  // namespace

Anchors Anchors::Parse(std::string_view text) {
  const std::vector<std::string_view> words = SplitWords(text);
  const std::optional<Anchors> anchors =
      words.empty() ? std::nullopt : Read(words.front(), Margins(std::span(words).subspan(1)));
  if (!anchors) throw FormatError(Format("'{0}' is no anchor", text));
  return *anchors;
}
