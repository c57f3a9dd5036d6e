/*
 * Builds records from parsed JSON by way of their type information, and makes cleaned copies of
 * JSON trees. ToObject creates the record and gives each known key to FillField, which converts
 * plain values, fills lists through FillObjectList and returns to ToObject for nested records.
 * Fields that hold free-form data get a copy from JsonDataToObj instead. An error thrown midway
 * abandons the record being built.
 */
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/server_date_time.h"

namespace {

bool IsWrapper(const TypeInfo& type) { return type.kind == TypeKind::Optional || type.kind == TypeKind::Shared; }

// Data may name a class only where the field says what it has to derive from.
Value BuildRecord(const Value& data, const TypeInfo& type) {
  // The field's own class becomes the base for the nested record, which limits what its "Type" may
  // name.
  const ClassInfo* base = type.kind == TypeKind::Record ? type.Class() : nullptr;
  if (!base) throw CastError("a JSON object where no record is expected");
  return Util::ToObject(data, *base);
}

// Lists take their elements as they are: a list of int64 or of doubles refuses a plain 1.
bool IsExactly(const Value& element, const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::Bool: return element.IsBool();
    case TypeKind::Int32: return element.Kind() == ValueKind::Int32;
    case TypeKind::Int64: return element.Kind() == ValueKind::Int64;
    case TypeKind::Double: return element.Kind() == ValueKind::Double;
    case TypeKind::Text: return element.IsText();
    case TypeKind::Record: return element.IsRecord();
    // Neither a null nor a list inside the list is taken.
    case TypeKind::Any: return !element.IsNone() && !element.IsList();
    default: return false;
  }
}

void FillObjectList(const TypeInfo& type, void* list, const List<Value>& jsonData) {
  if (IsWrapper(type)) {
    // An empty array leaves the wrapper untouched, even one that holds nothing; any other array
    // needs a list that is already there.
    if (jsonData.Empty()) return;
    if (type.count(list) == 0) throw NullError("the field holds no list to append to");
    return FillObjectList(*type.element, type.at(list, 0), jsonData);
  }
  if (type.kind != TypeKind::List) throw CastError("a JSON array where no list is expected");
  // Each element is a copy, because a map is replaced by the record built from it.
  for (Value element : jsonData) {
    if (element.IsMap()) {
      if (!element.Contains("Type")) throw KeyError("an object in a list needs a \"Type\"");
      element = BuildRecord(element, *type.element);
    }
    // The check comes before add, so a refused element leaves no blank entry behind, though
    // earlier ones stay.
    if (!IsExactly(element, *type.element)) throw CastError(Format("the list does not take {0}", ToJson(element)));
    WriteValue(*type.element, type.add(list), element);
  }
}

void FillField(Object& record, const FieldInfo& field, const Value& value) {
  const TypeInfo& type = *field.type;
  void* storage = field.In(InstanceOf(record));
  if (value.IsNone()) throw NullError(Format("null for the field {0}", field.name));
  // Looks through one wrapper, so that an optional map is treated like a map.
  const TypeKind heldKind = IsWrapper(type) ? type.element->kind : type.kind;
  // A field of any kind takes whatever comes; a map field takes only a JSON object here, and other
  // values fall to the branches below.
  if (heldKind == TypeKind::Any || (heldKind == TypeKind::Map && value.IsMap())) {
    WriteValue(type, storage, Util::JsonDataToObj(value));
  } else if (value.IsMap()) {
    WriteValue(type, storage, BuildRecord(value, type));
  } else if (value.IsList()) {
    FillObjectList(type, storage, value.AsList());
  } else {
    WriteValue(type, storage, Util::ConvertValue(value, type));
  }
  // Runs after each field, not once per record, so it must cope with a record that is partly
  // filled.
  record.FieldsWrittenByName();
}

// A text, bool, float64, int32 or int64 as it is; a float32 gives nothing.
Value ToPrimitive(const Value& d) { return d.Kind() == ValueKind::Float ? Value() : d; }

}  // namespace

namespace Util {

Value ToObject(const Value& data, const ClassInfo& baseType) {
  if (data.IsList()) throw CastError("a JSON array cannot become a record");
  if (!data.IsMap()) return ToPrimitive(data);

  const Ref<Object> record =
      data.Contains("Type") ? CreateByName(data["Type"].ToString(), baseType) : baseType.Create();
  const ClassInfo& type = ClassOf(*record);
  for (const auto& [key, value] : data.AsMap().Items()) {
    // "Type" chooses the class and is never written to a field, even if the class has one of that
    // name.
    const FieldInfo* field = key == "Type" ? nullptr : type.FindField(key);
    if (field) FillField(*record, *field, value);
  }
  return record;
}

Value JsonDataToObj(const Value& data) {
  // Dates are tested first, so that one becomes text before the branches for maps and lists see
  // it.
  if (const auto iso = BackendDateText(data)) return *iso;
  if (data.IsMap()) return JsonDataToDic(data);
  if (data.IsList()) return JsonDataToList(data);
  // Real numbers leave as double, whatever width they came in.
  return data.IsReal() ? Value(data.As<double>()) : data;
}

Dict JsonDataToDic(const Value& data) {
  Dict map;
  for (const auto& [key, value] : data.AsMap().Items()) {
    if (!value.IsNone()) map.Set(key, JsonDataToObj(value));
  }
  return map;
}

List<Value> JsonDataToList(const Value& data) {
  // Dropping nulls moves later elements up: [1, null, 3] becomes [1, 3], so positions may differ
  // from the source.
  return data.AsList().Where([](const Value& element) { return !element.IsNone(); }).Select(JsonDataToObj);
}

}  // namespace Util
