/*
 * Turns a tree of values into a compact byte string and back. Writer starts from the magic bytes
 * and appends each value as a one-letter tag followed by its content, calling itself for what
 * lists, maps and records hold. Reader takes the same layout off the front of a view that shrinks
 * as it goes, so a change to one side needs the matching change in the other. Both refuse input by
 * throwing, and Decode gives the reader's errors one type and one prefix.
 */
#include "core/services/saved_object.h"

#include <bit>

#include "battle/model/user_action.h"

namespace {

constexpr std::string_view kMagic = "VSAV\x01";
constexpr int kDeepestNesting = 64;
// An action's turn is private, yet a resumed battle needs it.
constexpr std::string_view kTurnField = "turn";

// These letters are in players' files.
enum class Tag : char {
  None = 'n',
  Bool = 'b',
  Int32 = 'i',
  Int64 = 'l',
  Float = 'f',
  Double = 'd',
  Text = 's',
  Date = 't',
  List = '[',
  Map = '{',
  Record = 'r',
};

// The only records that the game saves: a battle's actions.
const List<const ClassInfo*>& AdmittedClasses() {
  static const List<const ClassInfo*> classes{&ClassOf<UserAction>(), &ClassOf<MiddleManAction>()};
  return classes;
}

class Writer {
 public:
  std::string bytes{kMagic};

  // Depth counts the containers around a value: one inside 64 nested lists still passes, one level
  // more throws. The reader has the same limit, so nesting that is accepted here is accepted there
  // too, and the recursion stays bounded on both sides.
  void Write(const Value& value, int depth) {
    if (depth > kDeepestNesting) throw ArgumentError("The value to save is nested too deeply");
    switch (value.Kind()) {
      case ValueKind::None: return Put(Tag::None);
      case ValueKind::Bool: return Put(Tag::Bool, value.As<bool>());
      case ValueKind::Int32:
      case ValueKind::Enum: return Put(Tag::Int32, value.As<int>());
      case ValueKind::Int64: return Put(Tag::Int64, value.As<int64_t>());
      // The bit pattern is stored instead of a decimal text, so a fraction comes back exactly as
      // it was.
      case ValueKind::Float: return Put(Tag::Float, std::bit_cast<int>(value.As<float>()));
      case ValueKind::Double: return Put(Tag::Double, std::bit_cast<int64_t>(value.As<double>()));
      case ValueKind::Date: return Put(Tag::Date, value.As<DateTime>().ticks);
      case ValueKind::Text: Put(Tag::Text); return PutText(value.AsText());
      case ValueKind::List:
        Put(Tag::List, value.AsList().Count());
        for (const Value& item : value.AsList()) Write(item, depth + 1);
        return;
      case ValueKind::Map: Put(Tag::Map); return PutEntries(value.AsMap(), depth);
      case ValueKind::Record: return PutRecord(value.As<Ref<Object>>(), depth);
      default: throw ArgumentError("This kind of value cannot be saved");
    }
  }

 private:
  void Put(Tag tag) { bytes += static_cast<char>(tag); }
  void Put(Tag tag, int64_t number) {
    Put(tag);
    PutNumber(number);
  }

  // Zigzag, then seven bits a byte.
  void PutNumber(int64_t number) {
    // Zigzag moves the sign to the lowest bit, so small negative numbers stay short too: -3
    // becomes 5, one byte. 150 becomes 300, written as 0xAC 0x02: the low seven bits, 44, with the
    // top bit set to say that more follows, then 2. The shift is done unsigned so that large
    // numbers lose nothing to signed overflow.
    uint64_t bits = static_cast<uint64_t>(number) << 1 ^ static_cast<uint64_t>(number >> 63);
    for (; bits >= 0x80; bits >>= 7) bytes += static_cast<char>(bits | 0x80);
    bytes += static_cast<char>(bits);
  }

  void PutText(std::string_view text) {
    PutNumber(std::ssize(text));
    bytes += text;
  }

  void PutEntries(const Dict& entries, int depth) {
    PutNumber(entries.Count());
    for (const auto& [key, value] : entries.Items()) {
      PutText(key);
      Write(value, depth + 1);
    }
  }

  void PutRecord(const Ref<Object>& record, int depth) {
    const ClassInfo& type = ClassOf(*record);
    // The class must be listed itself: the comparison is by the address of its ClassInfo, so being
    // derived from a listed class is not enough.
    if (!AdmittedClasses().Contains(&type)) throw ArgumentError(Format("A {0} cannot be saved", type.name));
    Dict fields;
    for (const FieldInfo& field : type.Fields()) fields.Set(field.name, field.Read(*record));
    // Joins the other fields under its own key, which TakeRecord looks up again after filling the
    // record.
    if (const auto action = record.As<UserAction>()) fields.Set(kTurnField, action->GetTurn());
    Put(Tag::Record);
    PutText(type.name);
    PutEntries(fields, depth);
  }
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  Value ReadAll() {
    if (Take(std::ssize(kMagic)) != kMagic) throw FormatError("it is of another format");
    Value value = Read(0);
    // Bytes left over mean that the data is not what Writer made, even if a whole value could be
    // read from it.
    if (!rest_.empty()) throw FormatError("it goes on after its end");
    return value;
  }

 private:
  Value Read(int depth) {
    if (depth > kDeepestNesting) throw FormatError("it is nested too deeply");
    switch (static_cast<Tag>(Take(1)[0])) {
      case Tag::None: return {};
      case Tag::Bool: return TakeNumber() != 0;
      case Tag::Int32: return WrapToInt32(TakeNumber());
      case Tag::Int64: return TakeNumber();
      case Tag::Float: return std::bit_cast<float>(WrapToInt32(TakeNumber()));
      case Tag::Double: return std::bit_cast<double>(TakeNumber());
      case Tag::Date: return DateTime::FromTicks(TakeNumber());
      case Tag::Text: return TakeText();
      case Tag::List: {
        List<Value> items;
        // The count is not trusted for reserving memory. Each item takes at least its tag byte, so
        // a count that is too large ends in Take's error, and one of zero or less gives an empty
        // list.
        for (int64_t left = TakeNumber(); left > 0; --left) items.Add(Read(depth + 1));
        return items;
      }
      case Tag::Map: return TakeEntries(depth);
      case Tag::Record: return TakeRecord(depth);
    }
    throw FormatError("it holds an unknown kind of value");
  }

  std::string_view Take(int64_t count) {
    if (count < 0 || count > std::ssize(rest_)) throw FormatError("it is cut short");
    // The returned view points into the caller's bytes, so those must outlive the reader. The
    // exchange moves rest_ past the part taken and yields the old view, of which the first `count`
    // bytes are returned.
    return std::exchange(rest_, rest_.substr(count)).substr(0, count);
  }

  int64_t TakeNumber() {
    uint64_t bits = 0;
    // At most ten bytes are read, at shifts 0 to 63. If the tenth still announces another, the
    // number is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t byte = Take(1)[0];
      bits |= uint64_t{byte & 0x7Fu} << shift;
      if (byte < 0x80) return static_cast<int64_t>(bits >> 1 ^ -(bits & 1));
    }
    throw FormatError("a number has no end");
  }

  std::string_view TakeText() { return Take(TakeNumber()); }

  Dict TakeEntries(int depth) {
    Dict entries;
    for (int64_t left = TakeNumber(); left > 0; --left) {
      // Taken in a statement of its own, because C++ leaves the order of evaluating call arguments
      // open and the key must leave the stream before its value.
      const std::string_view key = TakeText();
      entries.Set(key, Read(depth + 1));
    }
    return entries;
  }

  Value TakeRecord(int depth) {
    const std::string_view name = TakeText();
    const ClassInfo* type = AdmittedClasses().Find([name](const ClassInfo* each) { return each->name == name; });
    if (!type) throw FormatError("it names a class that is never saved");
    const Ref<Object> record = type->Create();
    const Dict fields = TakeEntries(depth);
    // Fields that another version of the game wrote, or did not write, are passed over.
    for (const FieldInfo& field : type->Fields()) {
      if (const Value* value = fields.Find(field.name)) field.Write(*record, *value, Conversion::Numeric);
    }
    // A record without a stored turn gets -1.
    if (const auto action = record.As<UserAction>()) action->SetTurn(fields.GetOr(kTurnField, -1).As<int>());
    return record;
  }

  std::string_view rest_;
};

}  // namespace

std::string SavedObject::Encode(const Value& value) {
  Writer writer;
  writer.Write(value, 0);
  // A member of a local object is not moved by a plain return, so without std::move the whole
  // buffer would be copied.
  return std::move(writer.bytes);
}

Value SavedObject::Decode(std::string_view bytes) {
  try {
    return Reader(bytes).ReadAll();
  } catch (const Error& error) {
    throw FormatError(Format("The saved data cannot be read: {0}", error.what()));
  }
}
