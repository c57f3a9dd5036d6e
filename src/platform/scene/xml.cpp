/*
 * Parses XML text with pugixml and copies it into a tree of XmlElement that knows the line of each
 * tag and attribute. Parse works on its own copy of the text, and Converter turns positions in
 * that copy into lines. Syntax errors and broken rules of the format both end in a FormatError
 * that names the place.
 */
#include "platform/scene/xml.h"

#include <pugixml.hpp>
#include <set>

namespace {

constexpr int kMaxDepth = 100;

// Turns a document that was parsed in place, so that every name points into its text, into elements with lines.
class Converter {
 public:
  Converter(std::string_view text, const char* buffer, std::string_view file) : buffer_(buffer) {
    static std::set<std::string, std::less<>> file_names;
    // Elements of a std::set never move, so the view stays valid while later names are added.
    file_ = *file_names.emplace(file).first;
    for (size_t at = text.find('\n'); at != text.npos; at = text.find('\n', at + 1)) line_ends_.push_back(at);
  }

  SourcePlace PlaceAt(ptrdiff_t offset) const {
    return {file_, 1 + static_cast<int>(std::ranges::lower_bound(line_ends_, offset) - line_ends_.begin())};
  }

  XmlElement Convert(pugi::xml_node node, int depth) const {
    XmlElement element{node.name(), PlaceAt(node.name() - buffer_)};
    // Checked before descending, which bounds the recursion. The root has depth 0.
    if (depth > kMaxDepth) throw FormatError(element.place.Say("elements are nested too deeply"));
    for (pugi::xml_attribute attribute : node.attributes()) {
      const SourcePlace place = PlaceAt(attribute.name() - buffer_);
      if (element.Find(attribute.name()))
        throw FormatError(place.Say(Format("'{0}' is given twice", attribute.name())));
      element.attributes.push_back({attribute.name(), attribute.value(), place});
    }
    for (pugi::xml_node child : node.children()) {
      // With the default options pugixml drops comments, declarations and blank text, so what
      // remains here is text or CDATA.
      if (child.type() != pugi::node_element) throw FormatError(element.place.Say("text belongs in an attribute"));
      element.children.push_back(Convert(child, depth + 1));
    }
    return element;
  }

 private:
  const char* buffer_;
  std::string_view file_;
  // Ascending, as the binary search in PlaceAt needs.
  std::vector<ptrdiff_t> line_ends_;
};

}  // namespace

std::string SourcePlace::Say(std::string_view message) const { return Format("{0}:{1}: {2}", file, line, message); }

XmlElement XmlElement::Parse(std::string_view text, std::string_view file) {
  std::string buffer(text);
  // Takes the line ends from the untouched text, since parsing in place rewrites the buffer. It
  // exists before the parse so that a syntax error can be placed too.
  const Converter converter(text, buffer.data(), file);
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) throw FormatError(converter.PlaceAt(result.offset).Say(result.description()));
  return converter.Convert(document.document_element(), 0);
}

const XmlAttribute* XmlElement::Find(std::string_view name) const {
  const auto found = std::ranges::find(attributes, name, &XmlAttribute::name);
  return found == attributes.end() ? nullptr : &*found;
}

std::string_view XmlElement::ValueOf(std::string_view name) const {
  const XmlAttribute* attribute = Find(name);
  return attribute ? std::string_view(attribute->value) : std::string_view();
}
