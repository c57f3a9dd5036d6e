/*
 * Converts both ways between Value, which carries its kind at run time, and plain storage
 * described by a TypeInfo. ReadValue switches on the described kind and goes down through
 * containers and fields, building lists and maps of values; ValueWriter goes down the same
 * descriptions and fills storage from a Value, carrying one Conversion along to say whether text
 * may be parsed. Numbers, flags, dates and enumerations sit in the Value itself, while text,
 * vectors, colours, lists and maps sit in a counted box that heap_ holds. The kind must be checked
 * before a box is opened, because opening one checks nothing.
 */
#include "base/value.h"

#include "base/base.h"
#include "base/shared_text.h"

// Explicit instantiation generates the members of these lists here, so all of them must compile
// for these element types, not just the ones in use.
template class List<Value>;
template class List<int>;
template class List<std::string>;

using reflection::At;

namespace {

// The kind's number is the index, so the names must stay in the order in which ValueKind declares
// its members, and a new kind needs its name at the same place.
std::string_view KindName(ValueKind kind) {
  constexpr std::string_view kNames[] = {"none",    "bool", "int32", "int64",       "float32",
                                         "float64", "text", "date",  "enumeration", "vector",
                                         "colour",  "list", "map",   "record",      "callback"};
  return kNames[static_cast<int>(kind)];
}

// The cast is unchecked: the caller must know from kind_ that the owner really is a Box of T. The
// reference points into the box and is good only while something holds that box.
template <class T>
T& Unbox(const Ref<Object>& heap) {
  return static_cast<Box<T>*>(heap.Owner())->value;
}

// The width of the storage chooses the type to read through. One byte is read as unsigned, so 200
// stays 200; the wider forms are read as signed.
int64_t ReadEnum(const TypeInfo& type, const void* storage) {
  switch (type.size) {
    case 1: return At<uint8_t>(storage);
    case 2: return At<int16_t>(storage);
    case 4: return At<int>(storage);
    default: return At<int64_t>(storage);
  }
}

// Writes exactly as many bytes as the enumeration takes up, so that whatever lies next to it in a
// record is left alone.
void WriteEnum(const TypeInfo& type, void* storage, int64_t value) {
  switch (type.size) {
    case 1: At<uint8_t>(storage) = static_cast<uint8_t>(value); break;
    case 2: At<int16_t>(storage) = static_cast<int16_t>(value); break;
    case 4: At<int>(storage) = static_cast<int>(value); break;
    default: At<int64_t>(storage) = value;
  }
}

// For the places that cannot go on without a class. ReadValue is milder: a struct that no header
// declares reads as none there.
const ClassInfo& RequireClass(const TypeInfo& type) {
  if (!type.Class()) throw CastError(Format("no header declares {0}", type.name));
  return *type.Class();
}

// A class's own toValue takes precedence. Otherwise the result is a map from field name to value,
// with nested structs turned into maps in the same way.
Value ReadStruct(const ClassInfo& info, const void* instance) {
  if (info.toValue) return info.toValue(instance);
  Dict fields;
  for (const FieldInfo& field : info.Fields()) fields.Set(field.name, ReadValue(*field.type, field.In(instance)));
  return fields;
}

// A value's own box, held by the value alone from the start: a reference copied into the value and the first one
// dropped would each have been a locked instruction.
template <class T>
Ref<Object> BoxOf(T value) {
  auto* box = new Box<T>(std::move(value));
  return Ref<Object>(box, box);
}

// A type has a single description, so comparing addresses compares types. Containers that pass
// this test can be shared between a Value and a field instead of being converted element by
// element.
bool HoldsValues(const TypeInfo& container) {
  return &container == &TypeOf<List<Value>>() || &container == &TypeOf<Dict>();
}

// A list of numbers or of records keeps them side by side (a list of flags does not), and the battle's messages are
// given such lists by the thousand: read from the first element on, each as ReadValue reads it, without asking the
// description for every element.
bool ReadsSideBySide(const TypeInfo& element) {
  switch (element.kind) {
    case TypeKind::Int32:
    case TypeKind::Int64:
    case TypeKind::Float:
    case TypeKind::Double: return true;
    // ReadEach steps by sizeof(RefBase), so references of any other size would be read from the
    // wrong addresses.
    case TypeKind::Record: return element.size == sizeof(RefBase);
    default: return false;
  }
}

// Element i lies i * sizeof(T) bytes after the first: the third int is at byte 8. T must therefore
// be exactly the stored type.
template <class T, class F>
void ReadEach(const char* first, int count, List<Value>& list, F read) {
  for (int i = 0; i < count; ++i) list.Add(read(At<T>(first + i * sizeof(T))));
}

// The cases here must match the kinds that ReadsSideBySide accepts; one accepted there but lacking
// here ends in the CastError below.
void ReadSideBySide(const TypeInfo& element, const void* firstElement, int count, List<Value>& list) {
  const char* first = static_cast<const char*>(firstElement);
  const auto same = [](auto item) { return Value(item); };
  switch (element.kind) {
    case TypeKind::Int32: return ReadEach<int>(first, count, list, same);
    case TypeKind::Int64: return ReadEach<int64_t>(first, count, list, same);
    case TypeKind::Float: return ReadEach<float>(first, count, list, same);
    case TypeKind::Double: return ReadEach<double>(first, count, list, same);
    case TypeKind::Record:
      return ReadEach<RefBase>(first, count, list, [](const RefBase& record) { return Value(record.Owner()); });
    default: throw CastError(Format("{0} is not read side by side", element.name));
  }
}

}  // namespace

// Keeps only the owner of the given reference, as target and owner both. Unbox relies on this, and
// a record's typed address is worked out again when it is written back.
Value::Value(ValueKind kind, const RefBase& heap) : kind_(kind), heap_(heap.Owner(), heap.Owner()) {}
Value::Value(std::string value) : kind_(ValueKind::Text), heap_(BoxOf(std::move(value))) {}
Value::Value(std::string_view value) : Value(std::string(value)) {}
// A null pointer becomes none, not empty text.
Value::Value(const char* value) : Value(value ? Value(std::string(value)) : Value()) {}
Value::Value(Vec3 value) : kind_(ValueKind::Vector), heap_(BoxOf(value)) {}
Value::Value(Color value) : kind_(ValueKind::Color), heap_(BoxOf(value)) {}
Value::Value(List<Value> list) : kind_(ValueKind::List), heap_(BoxOf(std::move(list))) {}
Value::Value(Dict map) : kind_(ValueKind::Map), heap_(BoxOf(std::move(map))) {}
// A null record becomes none, so a value of kind Record has an object behind it.
Value::Value(const Object* record) : Value(record ? ValueKind::Record : ValueKind::None, Ref<const Object>(record)) {}

void Value::ThrowMismatch(std::string_view wanted) const {
  throw CastError(Format("expected {0}, found {1}", wanted, KindName(kind_)));
}

void Value::Require(ValueKind kind) const {
  if (kind_ != kind) ThrowMismatch(KindName(kind));
}

const std::string& Value::AsText() const {
  Require(ValueKind::Text);
  return Unbox<std::string>(heap_);
}

// Hands out the stored list itself, changeable even through a const Value. If the value was read
// from a shared field, that is the field's own list, and changes show there too.
List<Value>& Value::AsList() const {
  Require(ValueKind::List);
  return Unbox<List<Value>>(heap_);
}

Dict& Value::AsMap() const {
  Require(ValueKind::Map);
  return Unbox<Dict>(heap_);
}

Value Value::operator[](int index) const { return AsList()[index]; }
Value Value::operator[](std::string_view key) const { return AsMap()[key]; }
Value Value::Get(std::string_view key) const { return AsMap().GetOr(key); }
bool Value::Contains(std::string_view key) const { return AsMap().Contains(key); }

std::string Value::ToString() const {
  switch (kind_) {
    case ValueKind::None: return {};
    case ValueKind::Bool: return integer_ ? "True" : "False";
    case ValueKind::Int32:
    case ValueKind::Int64: return std::to_string(integer_);
    case ValueKind::Float:
    case ValueKind::Double: return FormatValue(*this, "G");
    case ValueKind::Text: return AsText();
    case ValueKind::Date: return DateTime::FromTicks(integer_).ToString();
    case ValueKind::Enum: return enumType_->Enum().NameOf(integer_);
    case ValueKind::Vector: {
      const Vec3 vector = Unbox<Vec3>(heap_);
      return Format("({0}, {1}, {2})", vector.x, vector.y, vector.z);
    }
    case ValueKind::Color: {
      const Color color = Unbox<Color>(heap_);
      // ToHex of a colour made from the alpha alone supplies two more digits, which go at the end.
      return "#" + color.ToHex() + Color{color.a}.ToHex().substr(0, 2);
    }
    case ValueKind::List:
    case ValueKind::Map: return ToJson(*this);
    case ValueKind::Record: {
      const Object& record = *heap_;
      return Demangle(typeid(record).name());
    }
    case ValueKind::Callback: return "callback";
  }
  return {};
}

// Kinds must match before contents count, so an Int32 of 1 and an Int64 of 1 differ.
bool Value::operator==(const Value& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case ValueKind::Float:
    case ValueKind::Double: return real_ == other.real_;
    case ValueKind::Text: return AsText() == other.AsText();
    case ValueKind::Vector: return Unbox<Vec3>(heap_) == Unbox<Vec3>(other.heap_);
    case ValueKind::Color: return Unbox<Color>(heap_) == Unbox<Color>(other.heap_);
    // Lists, maps and records are compared by their reference, not their contents: two separate
    // lists with the same elements are unequal. Enumerations need the same type as well as the
    // same number.
    default: return integer_ == other.integer_ && enumType_ == other.enumType_ && heap_ == other.heap_;
  }
}

Value ReadValue(const TypeInfo& type, const void* storage) {
  switch (type.kind) {
    case TypeKind::Bool: return At<bool>(storage);
    case TypeKind::Int32: return At<int>(storage);
    case TypeKind::Int64: return At<int64_t>(storage);
    case TypeKind::UInt32: return At<uint32_t>(storage);
    case TypeKind::Float: return At<float>(storage);
    case TypeKind::Double: return At<double>(storage);
    case TypeKind::Text: return reflection::TextAt(type, storage);
    case TypeKind::Date: return At<DateTime>(storage);
    case TypeKind::Enum: return Value(type, ReadEnum(type, storage));
    case TypeKind::Vec2: return At<Vec2>(storage);
    case TypeKind::Vec3: return At<Vec3>(storage);
    case TypeKind::Color: return At<Color>(storage);
    case TypeKind::Any: return At<Value>(storage);
    case TypeKind::Record: return At<RefBase>(storage).Owner();
    case TypeKind::WeakRecord: return At<WeakBase>(storage).Owner();
    case TypeKind::Struct: return type.Class() ? ReadStruct(*type.Class(), storage) : Value();
    case TypeKind::List: {
      List<Value> list;
      const int count = type.count(storage);
      list.Reserve(count);
      // The count is tested first because at(storage, 0) needs an element to point at.
      if (count > 0 && ReadsSideBySide(*type.element)) {
        ReadSideBySide(*type.element, type.at(storage, 0), count, list);
      } else {
        for (int i = 0; i < count; ++i) list.Add(ReadValue(*type.element, type.at(storage, i)));
      }
      return list;
    }
    case TypeKind::Map: {
      Dict map;
      const int count = type.count(storage);
      map.Reserve(count);
      for (int i = 0; i < count; ++i) {
        // Keys of a Dict are text, so whatever the key type, its ToString form is used: an int key
        // 7 becomes "7".
        map.Set(ReadValue(*type.key, type.keyAt(storage, i)).ToString(), ReadValue(*type.element, type.at(storage, i)));
      }
      return map;
    }
    case TypeKind::Shared:
      // A shared List<Value> or Dict is taken over without copying, so the value and the field
      // then refer to one container. Other shared containers are converted into new ones below,
      // and a null reference has a count of 0 and reads as none.
      if (type.count(storage) && HoldsValues(*type.element)) {
        return Value(type.element->kind == TypeKind::List ? ValueKind::List : ValueKind::Map, At<RefBase>(storage));
      }
      [[fallthrough]];
    case TypeKind::Optional: return type.count(storage) ? ReadValue(*type.element, type.at(storage, 0)) : Value();
    case TypeKind::Callback:
    case TypeKind::Opaque: return {};
  }
  return {};
}

// Fits one Value to storage of a described type.
class ValueWriter {
 public:
  ValueWriter(const Value& value, Conversion conversion) : value_(value), conversion_(conversion) {}

  // The storage must already hold a live object of the described type, since the cases assign to
  // it or clear and refill it.
  void Write(const TypeInfo& type, void* storage) const {
    switch (type.kind) {
      case TypeKind::Bool: At<bool>(storage) = Bool(); break;
      case TypeKind::Int32: At<int>(storage) = Narrow<int>(); break;
      case TypeKind::Int64: At<int64_t>(storage) = Integer(); break;
      case TypeKind::UInt32: At<uint32_t>(storage) = Narrow<uint32_t>(); break;
      case TypeKind::Float: At<float>(storage) = static_cast<float>(Real()); break;
      case TypeKind::Double: At<double>(storage) = Real(); break;
      case TypeKind::Text: reflection::SetText(type, storage, String()); break;
      case TypeKind::Date: At<DateTime>(storage) = Date(); break;
      case TypeKind::Enum:
        // Under Textual, text may be a member's name or a whole number. Anything else goes through
        // Integer, as for the number kinds.
        WriteEnum(type, storage, IsReadableText() ? type.Enum().Parse(value_.AsText()) : Integer());
        break;
      case TypeKind::Vec2: At<Vec2>(storage) = Vector().XY(); break;
      case TypeKind::Vec3: At<Vec3>(storage) = Vector(); break;
      case TypeKind::Color: At<Color>(storage) = Colour(); break;
      case TypeKind::Any: At<Value>(storage) = value_; break;
      case TypeKind::Record: At<RefBase>(storage) = Record(type); break;
      case TypeKind::WeakRecord: At<WeakBase>(storage) = WeakBase(Record(type)); break;
      case TypeKind::Struct: WriteStruct(RequireClass(type), storage); break;
      case TypeKind::List: WriteList(type, storage); break;
      case TypeKind::Map: WriteMap(type, storage); break;
      case TypeKind::Optional:
      case TypeKind::Shared: WriteSlot(type, storage); break;
      case TypeKind::Callback:
      case TypeKind::Opaque: value_.ThrowMismatch(type.name);
    }
  }

 private:
  bool IsTextual() const { return conversion_ == Conversion::Textual; }
  bool IsReadableText() const { return IsTextual() && value_.IsText(); }
  // A flag counts as 0 or 1 only under Textual; otherwise writing it to a number is a mismatch.
  bool HoldsInteger() const { return value_.IsInteger() || value_.IsEnum() || (value_.IsBool() && IsTextual()); }
  [[noreturn]] void ThrowOutOfRange() const { throw ArithmeticError(value_.ToString() + " is out of range"); }

  bool Bool() const {
    if (IsReadableText()) return Text::ParseBool(value_.AsText());
    // Goes through Real rather than Integer, so 0.5 is true instead of being rounded to 0 first.
    if (IsTextual() && value_.IsNumber()) return Real() != 0;
    value_.Require(ValueKind::Bool);
    return value_.integer_ != 0;
  }

  int64_t Integer() const {
    // Whole numbers return before any double is involved, because a double cannot hold every
    // integer beyond 2^53.
    if (HoldsInteger()) return value_.integer_;
    if (IsReadableText()) return Text::ParseInt64(value_.AsText());
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text never gets here, so "2.5"
    // fails in ParseInt64 instead.
    const double rounded = RoundHalfEven(Real());
    // The test is written as a negation so that NaN, for which both comparisons are false, throws
    // as well. The upper bound is excluded because 2^63 is one more than an int64_t can hold.
    if (!(rounded >= -0x1p63 && rounded < 0x1p63)) ThrowOutOfRange();
    return static_cast<int64_t>(rounded);
  }

  template <class T>
  T Narrow() const {
    const int64_t wide = Integer();
    // 3000000000 throws for an int but fits a uint32_t, and -1 the other way round.
    if (!std::in_range<T>(wide)) ThrowOutOfRange();
    return static_cast<T>(wide);
  }

  double Real() const {
    if (value_.IsReal()) return value_.real_;
    if (HoldsInteger()) return static_cast<double>(value_.integer_);
    if (!IsReadableText()) value_.ThrowMismatch("a number");
    return Text::ParseDouble(value_.AsText());
  }

  // Under Textual, a value without a box is written out, so 5 becomes "5" and none becomes empty
  // text. One with a box must be text: AsText throws for a list or a record.
  std::string String() const { return IsTextual() && !value_.heap_ ? value_.ToString() : value_.AsText(); }

  DateTime Date() const {
    if (IsReadableText()) return DateTime::Parse(value_.AsText());
    value_.Require(ValueKind::Date);
    return DateTime::FromTicks(value_.integer_);
  }

  Vec3 Vector() const {
    if (!IsTextual() || value_.kind_ == ValueKind::Vector) {
      value_.Require(ValueKind::Vector);
      return Unbox<Vec3>(value_.heap_);
    }
    // Splitting at blanks, commas and brackets reads back what ToString writes: "(1, 2, 3)" gives
    // the pieces 1, 2 and 3. A value that is not text must convert to a list of floats.
    const auto numbers = (value_.IsText() ? Value(Text::Tokens(value_.AsText(), " ,()")) : value_).To<List<float>>();
    if (numbers.Count() < 2 || numbers.Count() > 3) throw FormatError(value_.ToString() + " is not a vector");
    // Two numbers are enough, as for a Vec2, whose case in Write then keeps only x and y.
    return {numbers[0], numbers[1], numbers.GetOr(2)};
  }

  Color Colour() const {
    if (IsReadableText()) {
      if (const auto color = Color::TryParse(value_.AsText())) return *color;
      throw FormatError(value_.AsText() + " is not a colour");
    }
    value_.Require(ValueKind::Color);
    return Unbox<Color>(value_.heap_);
  }

  // None gives an empty reference. Otherwise fromObject finds the described class within the
  // object, or null if the object is not one, which throws.
  RefBase Record(const TypeInfo& type) const {
    if (value_.IsNone()) return {};
    value_.Require(ValueKind::Record);
    Object* record = value_.heap_.Owner();
    const ClassInfo& info = RequireClass(type);
    void* target = info.fromObject ? info.fromObject(record) : nullptr;
    if (!target) throw CastError(Format("{0} is not a {1}", value_, type.name));
    // The target may lie at another address than the object itself, so both are kept: one to point
    // at, the other to count references on.
    return {target, record};
  }

  void WriteStruct(const ClassInfo& info, void* instance) const {
    if (info.fromValue) return info.fromValue(instance, value_);
    // Driven by the map's entries: a name without a field is ignored, and a field without an entry
    // keeps the value it had.
    for (const auto& [name, member] : value_.AsMap()) {
      if (const FieldInfo* field = info.FindField(name))
        WriteValue(*field->type, field->In(instance), member, conversion_);
    }
  }

  void WriteList(const TypeInfo& type, void* storage) const {
    const List<Value>& source = value_.AsList();
    // Must come before clear, which would empty the source when a list is written onto itself.
    if (&source == storage) return;
    type.clear(storage, source.Count());
    // Elements are added one at a time and filled in place, so if one fails to convert, the list
    // keeps those before it and the one just added.
    for (const Value& element : source) WriteValue(*type.element, type.add(storage), element, conversion_);
  }

  void WriteMap(const TypeInfo& type, void* storage) const {
    const Dict& source = value_.AsMap();
    if (&source == storage) return;
    type.clear(storage, source.Count());
    // Two keys that convert to the same key share one entry, and the later element is written over
    // the earlier.
    for (const auto& [key, element] : source)
      WriteValue(*type.element, type.addValueKey(storage, key), element, conversion_);
  }

  // None empties the slot, so an optional loses its element and a shared reference becomes null.
  void WriteSlot(const TypeInfo& type, void* storage) const {
    if (value_.IsNone()) {
      type.clear(storage, 0);
    } else if (type.kind == TypeKind::Shared && HoldsValues(*type.element)) {
      void* container = type.element->kind == TypeKind::List ? static_cast<void*>(&value_.AsList()) : &value_.AsMap();
      // Points at the container inside the value's box and counts on the box, so the field shares
      // the container instead of copying it.
      At<RefBase>(storage) = RefBase(container, value_.heap_.Owner());
    } else {
      // The same value is written one description deeper. For a shared container, add first points
      // the slot at a new one, so other holders of the old container see no change.
      Write(*type.element, type.add(storage));
    }
  }

  const Value& value_;
  Conversion conversion_;
};

void WriteValue(const TypeInfo& type, void* storage, const Value& value, Conversion conversion) {
  ValueWriter(value, conversion).Write(type, storage);
}

// The map descriptions are templates in a header that only forward-declares Value, so they reach
// the writer through this function. The key must already be constructed.
void reflection::ConvertKey(const TypeInfo& type, void* key, const Value& value) { WriteValue(type, key, value); }
