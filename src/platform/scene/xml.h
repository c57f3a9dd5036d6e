#pragma once

#include "base/base.h"

// Where something was written. The file name lives as long as the process.
struct SourcePlace {
  std::string_view file;
  int line = 0;

  std::string Say(std::string_view message) const;  // "file:line: message"
};

struct XmlAttribute {
  std::string name;
  std::string value;
  SourcePlace place;
};

// An element of a scene, template, theme or clip file.
struct XmlElement {
  std::string tag;
  SourcePlace place;
  std::vector<XmlAttribute> attributes;
  std::vector<XmlElement> children;

  // The root element. Throws FormatError with the file and line.
  static XmlElement Parse(std::string_view text, std::string_view file);

  const XmlAttribute* Find(std::string_view name) const;
  std::string_view ValueOf(std::string_view name) const;  // empty when absent
};
