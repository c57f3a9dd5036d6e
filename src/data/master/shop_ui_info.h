#pragma once

#include "base/base.h"

// Overrides the look of one widget of a screen from data. The defaults change nothing; colours are hexadecimal.
struct ShopUIInfo : Object {
  static constexpr float kNotSet = std::numeric_limits<float>::lowest();

  std::string FieldName;  // the screen's widget field
  std::string GradationTop;
  std::string GradationBottom;
  std::string Color;
  std::string OutLine;
  std::string LabelText;  // text key
  std::string TextAlignment;
  std::string SpriteName;
  std::string SpriteAtlasName;
  std::string TexturePath;
  std::string Pivot;
  float PosX = kNotSet;
  float PosY = kNotSet;
  float Scale = kNotSet;
  int Width = -1;
  int Height = -1;
  int GridWidth = -1;
  int GridHeight = -1;
  int GridLinePerCell = -1;
  int FontSize = std::numeric_limits<int>::min();
  int SpacingX = -1;
  int SpacingY = -1;
  bool Hide = false;
  std::string FlipType;
};
