#pragma once

#include "base/base.h"
#include "platform/render/text/font.h"
#include "platform/render/text/markup.h"

// `Automatic` is for the label to decide from its pivot; the layout treats it as `Center`.
enum class TextAlignment { Automatic, Left, Center, Right, Justified };

// How a text is set. Lengths are design units; a limit of 0 is no limit.
struct TextFormat {
  FontWeight weight = FontWeight::Bold;
  float size = 18;
  float spacingX = 0;
  float spacingY = 0;
  TextAlignment alignment = TextAlignment::Left;
  float maxWidth = 0;
  float maxHeight = 0;
  int maxLines = 0;
  float minSize = 0;  // Above 0, the text shrinks as far as this to keep within the limits.

  bool operator==(const TextFormat&) const = default;
};

// A character at its pen position: x from the left edge of the block, y the baseline below the block's top.
struct PlacedChar : StyledChar {
  float x = 0;
  float y = 0;
  int index = 0;  // Position in the parsed text.
};

struct TextLayout {
  std::vector<PlacedChar> characters;  // Blanks are left out.
  float size = 0;                      // After shrinking.
  float width = 0;                     // Of the longest line.
  float height = 0;
  int lines = 0;
  Vec2 end;                // The pen after the last character, where a caret goes.
  bool truncated = false;  // What did not fit was replaced by an ellipsis.
};

// Breaks lines at blanks, after hyphens and between ideographs; a word longer than a line is split. Lines are aligned
// within the longest one.
TextLayout LayOutText(const std::vector<StyledChar>& text, const TextFormat& format);
