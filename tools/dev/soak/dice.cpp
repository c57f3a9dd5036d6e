/*
 * Draws numbers from a seed and turns patterns into random JSON and filled records. Write walks a
 * pattern and hands each bracketed part to WriteChoice, which calls Write again on the option it
 * picks; Fill and WriteObject build on Write. All draws move one shared state, so one more draw
 * anywhere shifts the results that follow it.
 */
#include "dev/soak/dice.h"

#include "core/json_binding.h"

namespace Soak {
namespace {

// The position of the first `wanted` outside any brackets, or the end of the text.
size_t FindUnbracketed(std::string_view text, char wanted) {
  // The test comes before the depth changes, so in `0|0|<1..3000>>` the first '>' is passed at
  // depth 1 and the second is found at depth 0.
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (depth == 0 && text[i] == wanted) return i;
    depth += (text[i] == '<') - (text[i] == '>');
  }
  return text.size();
}

std::string PatternForType(const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::Bool: return "<true|false>";
    case TypeKind::Int32:
    case TypeKind::Int64: return "<1..3>";
    case TypeKind::Double: return "0.<1..5>";
    case TypeKind::Enum: {
      List<std::string> names;
      for (const auto& entry : type.Enum().entries) names.Add(std::string(entry.name));
      return "'<" + Text::Join(names, "|") + ">'";
    }
    default: return "";
  }
}

}  // namespace

uint64_t Dice::Next() {  // SplitMix64
  uint64_t bits = state_ += 0x9E3779B97F4A7C15;
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EB;
  return bits ^ (bits >> 31);
}

int Dice::Between(int least, int most) {
  // A reversed range gives `least`, since the divisor is held to at least 1. Between(1, 5) adds a
  // remainder of 0 to 4.
  return least + static_cast<int>(Next() % static_cast<uint64_t>(std::max(most - least + 1, 1)));
}

void Author::DefineRange(std::string_view name, int first, int count) {
  Define(name, {Format("<{0}..{1}>", first, first + count - 1)});
}

std::string Author::Write(std::string_view pattern) {
  std::string text;
  while (!pattern.empty()) {
    const char next = pattern.front();
    pattern.remove_prefix(1);
    if (next == '<') {
      const size_t end = FindUnbracketed(pattern, '>');
      text += WriteChoice(pattern.substr(0, end));
      pattern = pattern.substr(end + 1);
    } else if (next == '$') {
      // A name is the longest run of letters, so in `$stage<|, $stage>` the first one ends at the
      // bracket.
      const size_t length = std::ranges::find_if_not(pattern, [](char c) { return std::isalpha(c); }) - pattern.begin();
      text += Write(Pick(names_[pattern.substr(0, length)]));
      pattern.remove_prefix(length);
    } else {
      text += next == '\'' ? '"' : next;
    }
  }
  return text;
}

std::string Author::WriteChoice(std::string_view choices) {
  List<std::string_view> options;
  // Only bars outside inner brackets part the options, and empty ones count: `<||$card>` writes
  // nothing in two of three draws.
  for (size_t bar; (bar = FindUnbracketed(choices, '|')) < choices.size(); choices.remove_prefix(bar + 1)) {
    options.Add(choices.substr(0, bar));
  }
  options.Add(choices);
  if (options.Count() > 1) return Write(Pick(options));
  const List<int> bounds = Text::Split(choices, "..").Select(Text::ParseInt);
  return std::to_string(Between(bounds[0], bounds[1]));
}

void Author::Fill(Object& record, std::string_view fields) {
  const std::string json = "{" + Write(fields) + "}";
  const Value tree = ParseJson(json);
  const ClassInfo& type = ClassOf(record);
  for (const auto& [name, value] : tree.AsMap().Items()) {
    // Checked before anything is read into the record, so an unknown name throws with the record
    // unchanged. Only the outermost names are looked at.
    if (!type.FindField(name)) throw KeyError(Format("{0} has no field {1}", type.name, name));
  }
  Util::ReadJson(json, record);
}

std::string Author::WriteObject(const std::string& className, const Map<std::string, std::string>& patterns) {
  std::string object = "{'Type': '" + className + "'";
  for (const FieldInfo& field : FindClass(className)->Fields()) {
    const std::string name(field.name);
    const std::string* known = patterns.Find(className + "." + name);
    if (!known) known = patterns.Find(name);
    const std::string value = Write(known ? *known : PatternForType(*field.type));
    // A pattern that writes nothing leaves the field out of the object.
    if (!value.empty()) object += ", '" + name + "': " + value;
  }
  return object + "}";
}

}  // namespace Soak
