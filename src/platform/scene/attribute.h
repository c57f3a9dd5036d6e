#pragma once

#include "platform/scene/signal.h"

class SceneBuilder;
struct XmlAttribute;

// One attribute of a scene file on its way to a component. The readers throw for a text they cannot read; the loader
// adds the file and line.
class SceneAttribute {
 public:
  SceneAttribute(const XmlAttribute& source, std::string_view name, Node& node, SceneBuilder& builder);

  std::string_view Name() const { return name_; }
  const std::string& Text() const;
  bool Is(std::string_view name) const { return name_ == name; }

  bool AsBool() const;
  float AsFloat() const;
  std::vector<std::string_view> AsWords() const;  // split at spaces
  std::vector<float> AsNumbers() const;
  Vec2 AsVec2() const;             // "x y", or one number for both
  Vec3 AsVec3(float z = 0) const;  // "x y z", "x y" with the given z, or one number for all
  Color AsColor() const;           // "#RRGGBB", "#RRGGBBAA" or a theme colour, then an optional alpha: "ink 0.5"
  uint32_t AsLayerMask() const;    // layer names, or "all" and "-Name" to leave one out
  // The value's name in any letter case.
  int EnumValue(const EnumInfo& type) const;

  // Wires the handlers that the text names, once the file is built. `signal` must belong to the component being set.
  void Connect(SignalBase& signal) const;
  // True under `vorendal-dev check-content`, where a missing sprite or text key should be an error.
  bool IsChecking() const;

 private:
  const XmlAttribute& source_;
  std::string_view name_;
  Node& node_;
  SceneBuilder& builder_;
};

// "#RRGGBB", "#RRGGBBAA" or the name of a colour of assets/theme.xml, then an optional alpha. Throws when unknown.
Color ThemeColor(std::string_view text);
