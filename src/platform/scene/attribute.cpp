/*
 * Reads the text of one scene attribute as the type that a component asks for. The number readers
 * build on each other: AsWords splits the text, AsNumbers reads each word, and the vector readers
 * check the count and fill in the missing parts. The vector, mask and enum readers throw when the
 * text does not fit. Connect reads nothing at once and leaves its work to the builder.
 */
#include "platform/scene/attribute.h"

#include "platform/scene/scene_builder.h"
#include "platform/scene/words.h"

SceneAttribute::SceneAttribute(const XmlAttribute& source, std::string_view name, Node& node, SceneBuilder& builder)
    : source_(source), name_(name), node_(node), builder_(builder) {}

const std::string& SceneAttribute::Text() const { return source_.value; }
bool SceneAttribute::AsBool() const { return Text::ParseBool(source_.value); }
float SceneAttribute::AsFloat() const { return ReadNumber(TrimSpaces(source_.value)); }
std::vector<std::string_view> SceneAttribute::AsWords() const { return SplitWords(source_.value); }
Color SceneAttribute::AsColor() const { return ThemeColor(source_.value); }
bool SceneAttribute::IsChecking() const { return builder_.purpose_ == SceneBuilder::Purpose::Check; }

std::vector<float> SceneAttribute::AsNumbers() const {
  std::vector<float> numbers;
  for (std::string_view word : AsWords()) numbers.push_back(ReadNumber(word));
  return numbers;
}

Vec2 SceneAttribute::AsVec2() const {
  const std::vector<float> numbers = AsNumbers();
  if (numbers.empty() || numbers.size() > 2) throw FormatError(Format("'{0}' takes one or two numbers", name_));
  // With a single number, front and back are the same element: "3" gives {3, 3} and "3 4" gives
  // {3, 4}.
  return {numbers.front(), numbers.back()};
}

Vec3 SceneAttribute::AsVec3(float z) const {
  const std::vector<float> numbers = AsNumbers();
  if (numbers.empty() || numbers.size() > 3) throw FormatError(Format("'{0}' takes one to three numbers", name_));
  // With z = 1, "2 3" gives {2, 3, 1}, but "2" gives {2, 2, 2} and ignores z.
  return numbers.size() == 1 ? Vec3::All(numbers[0])
                             : Vec3{numbers[0], numbers[1], numbers.size() == 3 ? numbers[2] : z};
}

uint32_t SceneAttribute::AsLayerMask() const {
  uint32_t mask = 0;
  for (std::string_view word : AsWords()) {
    const bool left_out = word.starts_with('-');
    if (left_out) word.remove_prefix(1);
    const uint32_t bits = word == "all" ? Layers::kAll : Layers::Mask({word});
    if (!bits) throw KeyError(Format("there is no layer '{0}'", word));
    // Words apply from left to right to an empty mask: "all -A" leaves out A, "-A all" does not,
    // and "-A" alone gives 0.
    mask = left_out ? mask & ~bits : mask | bits;
  }
  return mask;
}

int SceneAttribute::EnumValue(const EnumInfo& type) const {
  for (const EnumInfo::Entry& entry : type.entries) {
    if (SameLetters(entry.name, source_.value)) return static_cast<int>(entry.value);
  }
  throw FormatError(Format("'{0}' is not a value of {1}", source_.value, type.name));
}

void SceneAttribute::Connect(SignalBase& signal) const {
  // The callback keeps references, not copies, so the signal, source, node and builder must all
  // still exist when the builder runs it.
  builder_.Defer(source_, [&signal, &builder = builder_, &source = source_, &node = node_] {
    for (std::string_view call : SplitPieces(source.value, ';')) builder.Wire(signal, call, node);
  });
}
