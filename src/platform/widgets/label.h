#pragma once

#include "platform/render/text/text_layout.h"
#include "platform/scene/signal.h"
#include "platform/widgets/widget.h"

// Text, coloured by "[RRGGBB]...[-]". With no size it is as large as its text. With a width it wraps; where `maxLines`
// or a height still leave no room it shrinks, down to `minFontSize`, and then ends in an ellipsis.
class Label : public Widget {
 public:
  float fontSize = 18;
  float minFontSize = 11;
  FontWeight weight = FontWeight::Bold;
  bool italic = false;                                 // each character leans right about its baseline
  TextAlignment alignment = TextAlignment::Automatic;  // follows a left or right pivot or anchor; else centred
  int maxLines = 0;
  float maxWidth = 0;  // for a label without a width: it grows up to this
  float spacingX = 0;
  float spacingY = 0;
  bool markup = true;
  bool applyGradient = false;  // gradient="top, bottom" sets all three, and the colour to white
  Color gradientTop;
  Color gradientBottom;
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;  // 0 suits it to the font size
  Color shadow{0, 0, 0, 0};
  Vec2 shadowOffset{0, -2};
  int visibleCharacters = -1;  // all of them when negative; the layout stays that of the whole text

  void SetText(std::string text);
  // Shows the localised text, and follows the language until the next SetText. text="@KEY" in a scene.
  void SetTextKey(std::string key);
  const std::string& GetText() const;

  Vec2 PrintedSize() const;
  Rect PrintedRect() const;       // where its words stand, in its node's space
  float PrintedFontSize() const;  // after it shrank to fit
  int CharacterCount() const;     // without the markup
  bool IsTruncated() const { return Layout().truncated; }
  Vec2 EndOfText() const;  // on the baseline, in its node's space

  std::string ShownText() const override;
  bool SetAttribute(const SceneAttribute& attribute) override;
  void CopyFrom(const Component& original, const CopyMap& map) override;
  void Draw(Canvas& canvas) override;

 protected:
  std::optional<Vec2> ContentSize() const override { return PrintedSize(); }

 private:
  struct Quad {
    Rect place;  // from the upper left corner of the text
    Rect uv;
    float baseline;
    StyledChar style;
    int index;
  };

  const TextLayout& Layout() const;
  TextAlignment Alignment() const;
  Vec2 TextOrigin() const;
  void RefreshQuads();

  std::string key_;
  mutable std::string text_;
  mutable int key_revision_ = -1;
  mutable bool text_changed_ = true;
  mutable bool laid_out_markup_ = true;
  mutable TextFormat format_;
  mutable TextLayout layout_;
  mutable int glyph_generation_ = -1;  // of `quads_`
  std::vector<Quad> quads_;
};

// Reveals the label on its node character by character, and starts again whenever the text changes.
class Typewriter : public Component {
 public:
  float charsPerSecond = 30;
  bool ignoreTimeScale = false;
  Signal<> onFinished;

  void ResetToBeginning();
  void Finish();
  bool IsTyping() const;

 protected:
  void OnEnable() override { ResetToBeginning(); }
  void OnDisable() override;
  void OnDestroy() override { onFinished.Clear(); }

 private:
  void OnLateFrame() override;

  std::string text_;
  float typed_ = 0;
  bool typing_ = false;
};
