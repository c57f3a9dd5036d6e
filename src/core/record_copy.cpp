#include "core/record_copy.h"

#include "core/server_date_time.h"

namespace {

// Optional and shared fields follow the rules of what they hold.
const TypeInfo& Unwrapped(const TypeInfo& type) {
  return type.kind == TypeKind::Optional || type.kind == TypeKind::Shared ? *type.element : type;
}

[[noreturn]] void Refuse(const Value& value) {
  throw CastError(Format("'{0}' does not fit the field's type", Text::Utf16Substring(value.ToString(), 0, 80)));
}

template <class Number>
Value ConvertNumber(const Value& value) {
  if (value.IsBool()) return static_cast<Number>(value.As<bool>());
  if (!value.IsNumber() && !value.IsText() && !value.IsEnum()) Refuse(value);
  return value.To<Number>();
}

bool IsCollection(const Value& value) { return value.IsMap() || value.RecordIf<StoredObject>(); }

DateTime ConvertDate(const Value& value) {
  if (value.IsDate()) return value.As<DateTime>();
  if (value.IsText()) return DateTime::ParseUtc(value.AsText());
  if (const auto iso = BackendDateText(value)) return DateTime::ParseUtc(*iso);
  return {};
}

Value ConvertRecord(const Value& value, const TypeInfo& type) {
  const ClassInfo* info = type.Class();
  if (!info) Refuse(value);
  if (IsCollection(value)) {
    const Ref<Object> record = info->Create();
    Util::CopySameNameValues2(value, *record);
    return record;
  }
  if (!value.IsRecord() || !info->fromObject(value.As<Ref<Object>>().Get())) Refuse(value);
  return value;
}

// What a number, a flag or an enumeration holds when it is made new, as a map given to one makes it.
std::optional<Value> FreshScalar(const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::Bool: return Value(false);
    case TypeKind::Int32: return Value(0);
    case TypeKind::Int64: return Value(int64_t{0});
    case TypeKind::UInt32: return Value(uint32_t{0});
    case TypeKind::Float: return Value(0.0f);
    case TypeKind::Double: return Value(0.0);
    case TypeKind::Enum: return Value(type, 0);
    default: return std::nullopt;
  }
}

// A date on the device's wall clock: a value that is no date, a date text or the backend's date leaves the field a
// new date, as a nested map leaves a new record.
Value ConvertServerDate(const Value& value) {
  if (value.IsDate() || value.IsText() || BackendDateText(value)) return ServerDateTime::FromValue(value).ToValue();
  return ServerDateTime().ToValue();
}

// Converts before anything is written, so that a failure leaves the field as it was.
Value ConvertReplyValue(const Value& value, const TypeInfo& declared) {
  const TypeInfo& type = Unwrapped(declared);
  if (&type == &TypeOf<ServerDateTime>()) return ConvertServerDate(value);
  if (IsCollection(value)) {
    // A nested map makes the field's value new and fills it, and a plain value has no fields to fill.
    if (const auto fresh = FreshScalar(type)) return *fresh;
  }
  switch (type.kind) {
    case TypeKind::Date: return ConvertDate(value);
    case TypeKind::Record: return ConvertRecord(value, type);
    case TypeKind::List:
      if (IsCollection(value)) return List<Value>();
      if (type.element->kind == TypeKind::Any && value.IsList()) return value;
      return Util::ConvertList(value.AsList(), *type.element);
    case TypeKind::Map:
      if (!value.IsMap()) Refuse(value);
      // Only a map of plain values takes the entries; one of any other kind is left empty.
      return type.element->kind == TypeKind::Any ? value : Dict();
    default: return Util::ConvertValue(value, type);
  }
}

// A value of the very kind that a plain field holds, as nearly every value of a reply is, needs no converting first.
bool IsExactly(const Value& value, const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::Bool: return value.IsBool();
    case TypeKind::Int32: return value.Kind() == ValueKind::Int32;
    case TypeKind::Int64: return value.IsInteger();
    case TypeKind::Double: return value.Kind() == ValueKind::Double;
    case TypeKind::Text: return value.IsText();
    case TypeKind::Date: return value.IsDate();
    default: return false;
  }
}

void CopyPair(std::string_view key, const Value& value, const ClassInfo& type, void* instance) {
  const FieldInfo* field = type.FindField(key);
  if (!field || value.IsNone()) return;
  if (IsExactly(value, *field->type)) return WriteValue(*field->type, field->In(instance), value, Conversion::Numeric);
  WriteValue(*field->type, field->In(instance), ConvertReplyValue(value, *field->type));
}

void CopyIdentity(const StoredObject& from, Object& to) {
  const ClassInfo& type = ClassOf(to);
  const FieldInfo* createdAt = type.FindField("createdAt");
  if (!from.createdAt && createdAt && createdAt->type == &TypeOf<ServerDateTime>()) {
    throw NullError("the stored object has no creation time");
  }
  CopyPair("objectId", from.objectId, type, InstanceOf(to));
  CopyPair("createdAt", from.createdAt, type, InstanceOf(to));
  CopyPair("updatedAt", from.updatedAt, type, InstanceOf(to));
}

bool FitsUnconverted(const Value& value, const TypeInfo& type) {
  switch (Unwrapped(type).kind) {
    case TypeKind::Bool: return value.IsBool();
    case TypeKind::Int32: return value.Kind() == ValueKind::Int32;
    case TypeKind::Int64:
    case TypeKind::UInt32: return value.IsInteger();
    case TypeKind::Float: return value.IsInteger() || value.Kind() == ValueKind::Float;
    case TypeKind::Double: return value.IsNumber();
    case TypeKind::Text: return value.IsText();
    default: return true;  // WriteValue refuses every other mismatch by itself.
  }
}

void WriteUnconverted(Object& record, const FieldInfo& field, const Value& value) {
  const TypeInfo& type = *field.type;
  if (value.IsNone() && type.clear) return type.clear(field.In(InstanceOf(record)), 0);
  if (!FitsUnconverted(value, type)) throw CastError(Format("'{0}' does not fit the field {1}", value, field.name));
  field.Write(record, value, Conversion::Numeric);
}

}  // namespace

Dict StoredObject::ToDic() const {
  Dict all = values;
  all.Set("createdAt", createdAt);
  all.Set("updatedAt", updatedAt);
  all.Set("objectId", objectId);
  return all;
}

namespace Util {

Value ConvertValue(const Value& value, const TypeInfo& declared) {
  const TypeInfo& type = Unwrapped(declared);
  switch (type.kind) {
    case TypeKind::Bool:
      if (!value.IsBool() && !value.IsText()) Refuse(value);
      return value.To<bool>();
    case TypeKind::Int32: return ConvertNumber<int>(value);
    case TypeKind::Int64: return ConvertNumber<int64_t>(value);
    case TypeKind::UInt32: return ConvertNumber<uint32_t>(value);
    case TypeKind::Float: return ConvertNumber<float>(value);
    case TypeKind::Double: return ConvertNumber<double>(value);
    case TypeKind::Text:
      if (value.IsList() || value.IsMap() || value.IsRecord()) Refuse(value);
      return value.IsText() ? value : Value(value.ToString());
    case TypeKind::Enum:
      if (value.IsText()) return Value(type, type.Enum().Parse(value.AsText()));
      if (!value.IsInteger() && !value.IsEnum()) Refuse(value);
      return Value(type, value.As<int64_t>());
    default: return value;  // Left to the type's own reading of a Value.
  }
}

List<Value> ConvertList(const List<Value>& source, const TypeInfo& elementType) {
  const TypeKind kind = Unwrapped(elementType).kind;
  List<Value> converted;
  converted.Reserve(source.Count());
  for (const Value& element : source.Items()) {
    if (element.IsNone()) continue;
    if (kind == TypeKind::List) {
      converted.Add(ConvertList(element.AsList(), *Unwrapped(elementType).element));
    } else if (kind == TypeKind::Any && element.IsList()) {
      converted.Add(ConvertList(element.AsList(), elementType));
    } else if ((kind == TypeKind::Any || kind == TypeKind::Map) && IsCollection(element)) {
      converted.Add(Dict());  // Inside a list only records are filled from maps.
    } else {
      converted.Add(ConvertReplyValue(element, elementType));
    }
  }
  return converted;
}

void CopySameNameValues(const Dict& from, Object& to) {
  const ClassInfo& type = ClassOf(to);
  void* instance = InstanceOf(to);
  for (int i = 0; i < from.Count(); ++i) {
    const auto& [key, value] = from.Items()[i];
    try {
      CopyPair(key, value, type, instance);
    } catch (const Error& error) {
      Log::Error(error.what());
      Log::Error("{0} : {1}", key, value);
    }
  }
  to.FieldsWrittenByName();
}

void CopySameNameValues(const Dict& from, const Ref<Object>& to) { CopySameNameValues(from, *to); }

void CopySameNameValues2(const Value& from, Object& to) {
  const Ref<StoredObject> stored = from.RecordIf<StoredObject>();
  if (stored) CopyIdentity(*stored, to);
  CopySameNameValues(stored ? stored->values : from.AsMap(), to);
}

void CopySameNameValues(const Value& from, const Ref<Object>& to) { CopySameNameValues2(from, *to); }

void CopySameNameValues(const StoredObject& from, const Ref<Object>& to) {
  for (const auto& [key, value] : from.values) {
    // Here only a plain map is a nested record: a stored object is a value that no record field takes.
    if (value.RecordIf<StoredObject>()) {
      const FieldInfo* field = ClassOf(*to).FindField(key);
      if (field && Unwrapped(*field->type).kind == TypeKind::Record) Refuse(value);
    }
    CopyPair(key, value, ClassOf(*to), InstanceOf(*to));
  }
  // Here the id comes first, so that it stands even when the creation time is missing.
  CopyPair("objectId", from.objectId, ClassOf(*to), InstanceOf(*to));
  CopyIdentity(from, *to);
  to->FieldsWrittenByName();
}

void Copy(const Ref<Object>& from, const Ref<Object>& to) {
  const ClassInfo& targetClass = ClassOf(*to);
  for (const FieldInfo& source : ClassOf(*from).Fields()) {
    const FieldInfo* target = targetClass.FindField(source.name);
    if (!target) continue;
    if (target->type == source.type && source.type->assign) {
      source.type->assign(target->In(InstanceOf(*to)), source.In(InstanceOf(*from)));
    } else {
      WriteUnconverted(*to, *target, source.Read(*from));
    }
  }
  to->FieldsWrittenByName();
}

void Copy2(const Dict& from, const Ref<Object>& to) {
  for (const auto& [key, value] : from) {
    const FieldInfo* field = ClassOf(*to).FindField(key);
    if (!field) continue;
    // An enumeration is named by the value's text, so 3, 3.0 and "3" name the same member.
    const bool named = field->type->kind == TypeKind::Enum;
    WriteUnconverted(*to, *field,
                     named ? ConvertValue(value.IsText() ? value : Value(value.ToString()), *field->type) : value);
  }
}

Dict ObjectToDic(const Ref<Object>& record) {
  Dict fields;
  for (const FieldInfo& field : ClassOf(*record).Fields()) fields.Set(field.name, field.Read(*record));
  return fields;
}

List<Dict> ListObjToListDic(const List<Value>& records) {
  return records.Select([](const Value& record) { return ObjectToDic(record.As<Ref<Object>>()); });
}

}  // namespace Util
