#include "base/json.h"

#include <fmt/compile.h>
#include <fmt/format.h>
#include <simdjson.h>

#include <bit>
#include <cstring>

#include "base/base.h"
#include "base/written_json.h"

namespace {

constexpr int kDeepest = 256;
constexpr size_t kKeptParserText = size_t{8} << 10;  // the longest text read by the thread's own parser

Value ToValue(simdjson::dom::element node) {
  using Type = simdjson::dom::element_type;
  switch (node.type()) {
    case Type::OBJECT: {
      Dict map;
      const simdjson::dom::object members = node.get_object().value_unsafe();
      map.Reserve(static_cast<int>(members.size()));
      for (const auto [key, member] : members) map.Set(key, ToValue(member));
      return map;
    }
    case Type::ARRAY: {
      List<Value> list;
      const simdjson::dom::array elements = node.get_array().value_unsafe();
      list.Reserve(static_cast<int>(elements.size()));
      for (const simdjson::dom::element element : elements) list.Add(ToValue(element));
      return list;
    }
    case Type::INT64: {
      const int64_t whole = node.get_int64().value_unsafe();
      return std::in_range<int>(whole) ? Value(static_cast<int>(whole)) : Value(whole);
    }
    case Type::UINT64:
    case Type::DOUBLE: return node.get_double().value_unsafe();
    case Type::STRING: return node.get_string().value_unsafe();
    case Type::BOOL: return node.get_bool().value_unsafe();
    case Type::NULL_VALUE: break;
  }
  return {};
}

// The parser says what is wrong but not where, so a refused text is walked once more to find the place.
class FaultFinder {
 public:
  explicit FaultFinder(std::string_view text) : text_(text) {}

  size_t Find() {
    if (SkipValue(0)) SkipSpace();
    return at_;
  }

 private:
  void SkipSpace() { at_ = std::min(text_.find_first_not_of(" \t\r\n", at_), text_.size()); }
  bool Take(char symbol) {
    SkipSpace();
    const bool found = at_ < text_.size() && text_[at_] == symbol;
    at_ += found;
    return found;
  }

  bool SkipValue(int depth) {
    const bool isObject = Take('{');
    if (!isObject && !Take('[')) return SkipScalar();
    const char closing = isObject ? '}' : ']';
    if (depth >= kDeepest) return false;
    if (Take(closing)) return true;
    do {
      if (isObject && !(SkipScalar() && Take(':'))) return false;
      if (!SkipValue(depth + 1)) return false;
    } while (Take(','));
    return Take(closing);
  }

  bool SkipScalar() {
    SkipSpace();
    size_t end = std::min(text_.find_first_of(",:]} \t\r\n", at_), text_.size());
    if (text_.substr(at_).starts_with('"')) {
      for (end = at_ + 1; end < text_.size() && text_[end] != '"';) end += text_[end] == '\\' ? 2 : 1;
      end = std::min(end + 1, text_.size());
    }
    if (parser_.parse(text_.data() + at_, end - at_).error()) return false;
    at_ = end;
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
  simdjson::dom::parser parser_;
};

class Writer {
 public:
  explicit Writer(bool pretty, const JsonReplacer* replace = nullptr, std::span<const WrittenMap> written = {})
      : pretty_(pretty), replace_(replace), written_(written), text_(own_) {}
  // Writes at the end of `text`.
  explicit Writer(std::string& text) : pretty_(false), replace_(nullptr), text_(text) {}

  std::string Finish(const Value& root) {
    Write(root);
    return std::move(text_);
  }
  void Append(const Value& value) { Write(value); }
  void AppendText(std::string_view raw) { WriteText(raw); }

 private:
  void Write(const Value& value) {
    if (replace_ && recordDepth_ == 0 && (value.IsDate() || value.IsRecord())) {
      if (std::optional<Value> instead = (*replace_)(value)) return Write(*instead);
    }
    switch (value.Kind()) {
      case ValueKind::None:
      case ValueKind::Callback: text_ += "null"; break;
      case ValueKind::Bool: text_ += value.As<bool>() ? "true" : "false"; break;
      case ValueKind::Int32:
      case ValueKind::Int64:
      case ValueKind::Enum: text_ += std::to_string(value.As<int64_t>()); break;
      case ValueKind::Float: WriteReal(value.As<float>()); break;
      case ValueKind::Double: WriteReal(value.As<double>()); break;
      case ValueKind::Text: WriteText(value.AsText()); break;
      case ValueKind::Date: WriteText(value.As<DateTime>().ToString("o")); break;
      case ValueKind::Color: WriteText(value.ToString()); break;
      case ValueKind::Vector: {
        const Vec3 vector = value.As<Vec3>();
        WriteList({vector.x, vector.y, vector.z});
        break;
      }
      case ValueKind::List: WriteList(value.AsList()); break;
      case ValueKind::Map: WriteMap(value.AsMap()); break;
      case ValueKind::Record: WriteRecord(*value.As<Ref<Object>>());
    }
  }

  template <class T>
  void WriteReal(T real) {
    const std::string digits = std::isfinite(real) ? fmt::format(FMT_COMPILE("{}"), real) : "null";
    text_ += digits;
    if (digits.find_first_not_of("-0123456789") == digits.npos) text_ += ".0";
  }

  // Plain ASCII with nothing to escape, as nearly every key and most texts are: it is written as it stands.
  static bool IsPlain(std::string_view text) {
    size_t at = 0;
    for (uint64_t word = 0; at + 8 <= text.size(); at += 8) {
      std::memcpy(&word, text.data() + at, 8);
      if ((word & 0x8080808080808080) || !NeedsNoEscape(word)) return false;
    }
    for (; at < text.size(); ++at) {
      const auto symbol = static_cast<unsigned char>(text[at]);
      if (symbol < ' ' || symbol >= 0x80 || symbol == '"' || symbol == '\\') return false;
    }
    return true;
  }

  void WriteText(std::string_view raw) {
    if (IsPlain(raw)) {
      text_.append(1, '"').append(raw).append(1, '"');
      return;
    }
    if (!Text::IsValid(raw)) return WriteValidText(Text::Repair(raw));
    WriteValidText(raw);
  }

  // True when none of the eight bytes is a quote, a backslash or a control character. A false answer may be wrong in
  // the safe direction only: the bytes are then looked at one by one.
  static bool NeedsNoEscape(uint64_t word) { return MayNeedEscape(word) == 0; }

  // The bytes of a word that may need an escape, each as its high bit. The lowest is always one that does: a byte
  // above one that does may be marked wrongly, never one below.
  static uint64_t MayNeedEscape(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const auto hasByte = [&](uint64_t bytes) { return (bytes - ones) & ~bytes & highs; };
    const uint64_t control = (word - 0x20 * ones) & ~word & highs;
    return control | hasByte(word ^ ('"' * ones)) | hasByte(word ^ ('\\' * ones));
  }

  // Written through a buffer on the stack, eight bytes at a time where none of them needs an escape: a text of JSON,
  // such as a match's seeds, has one every few bytes, and the look at each word goes straight to the first of them.
  void WriteValidText(std::string_view text) {
    char chunk[2048];
    size_t used = 0;
    text_ += '"';
    for (size_t at = 0; at < text.size();) {
      if (used + 16 > sizeof chunk) text_.append(chunk, std::exchange(used, 0));  // room for a word and an escape
      if (at + 8 <= text.size()) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        const uint64_t marked = MayNeedEscape(word);
        size_t clean = 0;  // the bytes before the first that may need an escape
        if (marked == 0) {
          clean = 8;
        } else if constexpr (std::endian::native == std::endian::little) {
          clean = static_cast<size_t>(std::countr_zero(marked)) / 8;  // the first of the eight bytes is the lowest
        }
        std::memcpy(chunk + used, &word, 8);  // all eight, of which the clean ones count
        used += clean;
        at += clean;
        if (clean == 8) continue;
      }
      const char symbol = text[at++];
      if (symbol != '"' && symbol != '\\' && static_cast<unsigned char>(symbol) >= ' ') {
        chunk[used++] = symbol;
      } else if (symbol == '"' || symbol == '\\') {
        chunk[used++] = '\\';
        chunk[used++] = symbol;
      } else if (symbol == '\n') {
        chunk[used++] = '\\';
        chunk[used++] = 'n';
      } else {
        constexpr char kHex[] = "0123456789abcdef";
        const auto code = static_cast<unsigned char>(symbol);
        for (const char each : {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 15]}) chunk[used++] = each;
      }
    }
    text_.append(chunk, used);
    text_ += '"';
  }

  void WriteList(const List<Value>& list) {
    Open('[');
    for (const Value& element : list.Items()) {
      NextItem();
      Write(element);
    }
    Close(']');
  }

  void WriteMap(const Dict& map) {
    if (!written_.empty() && recordDepth_ == 0) {
      const auto text = std::ranges::find(written_, &map, &WrittenMap::map);
      if (text != written_.end()) {
        text_ += text->text;
        return;
      }
    }
    Open('{');
    for (const auto& [key, value] : map.Items()) WriteMember(key, value);
    Close('}');
  }

  void WriteRecord(const Object& record) {
    const ClassInfo& info = ClassOf(record);
    const void* instance = InstanceOf(record);
    ++recordDepth_;
    const ScopeExit leave([this] { --recordDepth_; });
    if (info.toValue) return Write(info.toValue(instance));
    Open('{');
    for (const FieldInfo& field : info.Fields()) {
      const TypeKind kind = field.type->kind;
      if (kind == TypeKind::WeakRecord || kind == TypeKind::Callback || kind == TypeKind::Opaque) continue;
      WriteMember(field.name, ReadValue(*field.type, field.In(instance)));
    }
    for (const PropertyInfo& property : info.Properties()) WriteMember(property.name, property.Read(instance));
    Close('}');
  }

  void WriteMember(std::string_view key, const Value& value) {
    NextItem();
    WriteText(key);
    text_ += pretty_ ? ": " : ":";
    Write(value);
  }

  void Open(char bracket) {
    if (++depth_ > kDeepest) throw FormatError("the value is too deep to write as JSON, or holds itself");
    text_ += bracket;
    empty_ = true;
  }
  void NextItem() {
    if (!std::exchange(empty_, false)) text_ += ',';
    BreakLine();
  }
  void Close(char bracket) {
    --depth_;
    if (!std::exchange(empty_, false)) BreakLine();
    text_ += bracket;
  }
  void BreakLine() {
    if (pretty_) text_.append("\n").append(2 * depth_, ' ');
  }

  const bool pretty_;
  const JsonReplacer* replace_;
  const std::span<const WrittenMap> written_;
  int recordDepth_ = 0;  // the replacer is not asked inside a record
  std::string own_;
  std::string& text_;
  int depth_ = 0;
  bool empty_ = false;
};

}  // namespace

Value ParseJson(std::string_view text) {
  if (text.empty()) throw FormatError("invalid JSON: the text is empty");
  // The short texts that come many times a second, a room's frames among them, are read by a parser of the thread,
  // which keeps its buffers: they grow to the longest such text and are not made again for each.
  thread_local simdjson::dom::parser kept;
  simdjson::dom::parser fresh;
  simdjson::dom::parser& parser = text.size() <= kKeptParserText ? kept : fresh;
  simdjson::error_code error = simdjson::SUCCESS;
  if (parser.capacity() < text.size() || parser.max_depth() != kDeepest) error = parser.allocate(text.size(), kDeepest);
  simdjson::dom::element root;
  if (!error) error = parser.parse(text.data(), text.size()).get(root);
  if (!error) return ToValue(root);

  const size_t place = FaultFinder(text).Find();
  const auto line = 1 + std::ranges::count(text.substr(0, place), '\n');
  throw FormatError(Format("invalid JSON at line {0}, byte {1}: {2}", line, place, simdjson::error_message(error)));
}

std::string ToJson(const Value& value) { return Writer(false).Finish(value); }
void AppendJson(std::string& text, const Value& value) { Writer(text).Append(value); }
void AppendJsonText(std::string& text, std::string_view raw) { Writer(text).AppendText(raw); }
std::string ToPrettyJson(const Value& value) { return Writer(true).Finish(value); }
std::string ToJson(const Value& value, const JsonReplacer& replace) { return Writer(false, &replace).Finish(value); }
std::string ToJson(const Value& value, const JsonReplacer& replace, std::span<const WrittenMap> written) {
  return Writer(false, &replace, written).Finish(value);
}
