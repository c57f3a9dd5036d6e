/*
 * Holds the process-wide registry of classes and enumerations and answers questions by name or by
 * run-time type from it. A class is registered with its own members alone; the first question
 * about inherited ones makes Flatten merge those of its bases, with offsets counted from the start
 * of the whole object. Reads, writes and calls by name then add such an offset to
 * InstanceOf(record). Registration has to be over before that first question, since a flattened
 * class is not merged again.
 */
#include "base/reflection.h"

#include <cxxabi.h>

#include <deque>
#include <unordered_map>

#include "base/base.h"
#include "base/reflection_builder.h"

namespace {

// Filled before main by the generated tables, and only read afterwards.
struct Registry {
  // A deque leaves its elements in place as it grows, which the pointers in the maps below depend
  // on.
  std::deque<ClassInfo> classes;
  std::deque<EnumInfo> enums;
  std::unordered_map<std::string_view, const ClassInfo*> classByName;
  // Keyed by the address of the type_info, so a lookup relies on a type having one such object in
  // the process.
  std::unordered_map<const std::type_info*, const ClassInfo*> classByType;
  std::unordered_map<std::string_view, const EnumInfo*> enumByName;
  // Recursive because flattening a class flattens its bases on the same thread, with the lock
  // already held.
  std::recursive_mutex flattening;

  Registry() {
    // Object is entered by hand, so that ClassOf(record) has a class to fall back on.
    ClassInfo& root = AddClass("Object", typeid(Object));
    root.fromObject = [](Object* record) -> void* { return record; };
  }

  ClassInfo& AddClass(std::string_view name, const std::type_info& type) {
    ClassInfo& info = classes.emplace_back();
    info.name = name;
    info.type = &type;
    // The maps and the info keep views of the name, not copies: its characters must live as long
    // as the registry.
    classByName[name] = classByType[&type] = &info;
    return info;
  }
};

Registry& TheRegistry() {
  static Registry& registry = *new Registry;  // never destroyed: destructors of statics may still reflect
  return registry;
}

template <class Table, class Key>
auto Lookup(const Table& table, const Key& key) {
  const auto found = table.find(key);
  return found == table.end() ? nullptr : found->second;
}

// Visits the nearest declared bases of a class with their offsets. The compiler's own type information knows
// them, also through templates and classes that no header declares.
template <class F>
void ForEachDeclaredBase(const std::type_info& type, size_t offset, const F& visit) {
  // An undeclared base is looked through, not reported: if D derives from an undeclared M and M
  // from a declared B, D's visitor gets B, at M's offset in D plus B's offset in M.
  const auto descend = [&](const std::type_info& base, size_t baseOffset) {
    if (const ClassInfo* info = FindClass(base)) {
      visit(*info, baseOffset);
    } else {
      ForEachDeclaredBase(base, baseOffset, visit);
    }
  };
  // This type information stands for a single, public, non-virtual base at offset 0; other forms
  // of inheritance use the one below. A class without bases matches neither, which ends the
  // descent.
  if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
    descend(*single->__base_type, offset);
  } else if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
    for (const auto& base : std::span(multiple->__base_info, multiple->__base_count)) {
      // The place of a virtual base depends on the complete object, so no fixed offset could be
      // recorded for it.
      if (!base.__is_virtual_p()) descend(*base.__base_type, offset + base.__offset());
    }
  }
}

template <class Member>
void AppendShifted(std::vector<Member>& all, const std::vector<Member>& own, size_t offset) {
  // A member at offset 8 of a base that itself lies at 16 is recorded at 24. The copy is shifted,
  // and the base's own list stays as it was.
  for (const Member& member : own) all.emplace_back(member).offset += offset;
}

const FieldInfo& RequireField(const Object& record, std::string_view name) {
  const ClassInfo& info = ClassOf(record);
  if (const FieldInfo* field = info.FindField(name)) return *field;
  throw KeyError(Format("{0} has no field \"{1}\"", info.name, name));
}

}  // namespace

ClassInfo& reflection::AddClass(std::string_view name, const std::type_info& type) {
  return TheRegistry().AddClass(name, type);
}

void reflection::AddEnum(std::string_view name, std::span<const EnumInfo::Entry> entries) {
  Registry& registry = TheRegistry();
  registry.enumByName[name] = &registry.enums.emplace_back(EnumInfo{name, {entries.begin(), entries.end()}});
}

const ClassInfo* TypeInfo::Class() const {
  const void* info = resolved.load(std::memory_order_relaxed);
  // Relaxed order is enough: threads that race here find and store the same pointer. A failed
  // lookup stores null and is therefore repeated next time. Class and Enum share this slot, so a
  // TypeInfo must be asked only for the one that it names.
  if (!info) resolved.store(info = FindClass(name), std::memory_order_relaxed);
  return static_cast<const ClassInfo*>(info);
}

const EnumInfo& TypeInfo::Enum() const {
  const void* info = resolved.load(std::memory_order_relaxed);
  if (!info) resolved.store(info = Lookup(TheRegistry().enumByName, name), std::memory_order_relaxed);
  if (!info) throw KeyError(Format("no header declares the enumeration {0}", name));
  return *static_cast<const EnumInfo*>(info);
}

std::string EnumInfo::NameOf(int64_t value) const {
  // Where two names share a value, the first one listed is given. A value without a name comes out
  // as a decimal number, which TryParse accepts back.
  const auto entry = std::ranges::find(entries, value, &Entry::value);
  return entry == entries.end() ? std::to_string(value) : std::string(entry->name);
}

std::optional<int64_t> EnumInfo::TryParse(std::string_view text, bool ignoreCase) const {
  const std::string trimmed = Text::Trim(text);
  for (const Entry& entry : entries) {
    if (ignoreCase ? Text::EqualsIgnoreCase(entry.name, trimmed) : entry.name == trimmed) return entry.value;
  }
  // Names are tried before numbers, and a number is taken even if no entry has that value.
  return Text::TryParseInt64(trimmed);
}

int64_t EnumInfo::Parse(std::string_view text, bool ignoreCase) const {
  if (const auto value = TryParse(text, ignoreCase)) return *value;
  throw FormatError(Format("\"{0}\" is not a {1}", text, name));
}

Value FieldInfo::Read(const Object& record) const { return ReadValue(*type, In(InstanceOf(record))); }

void FieldInfo::Write(Object& record, const Value& value, Conversion conversion) const {
  // The offset counts from the whole object, so this FieldInfo must come from the Fields of the
  // record's class, not from the ownFields of a base.
  WriteValue(*type, In(InstanceOf(record)), value, conversion);
  record.FieldsWrittenByName();
}

Value MethodInfo::Call(Object& record, std::span<const Value> arguments) const {
  // The invoker reads arguments by index without a check of its own, so the count has to be right
  // here.
  if (arguments.size() != parameters.size()) {
    throw ArgumentError(Format("{0} takes {1} arguments, not {2}", name, parameters.size(), arguments.size()));
  }
  return invoke(*this, static_cast<char*>(InstanceOf(record)) + offset, arguments.data());
}

const ClassInfo::Members& ClassInfo::Flattened() const {
  // Pairs with the release store at the end of Flatten: whoever sees the flag set also sees
  // members_ complete, and reads it without the lock.
  if (!flattened_.load(std::memory_order_acquire)) Flatten();
  return members_;
}

void ClassInfo::Flatten() const {
  const std::lock_guard lock(TheRegistry().flattening);
  // Another thread may have done the work while this one waited for the lock.
  if (flattened_) return;
  ForEachDeclaredBase(*type, 0, [&](const ClassInfo& base, size_t offset) {
    // The first base visited counts as the base; further ones add to the lineage only.
    if (!members_.base) members_.base = &base;
    AppendShifted(members_.lineage, base.Flattened().lineage, offset);
  });
  // The class goes in last, which puts inherited members first and lets FindMethod meet the most
  // derived ones by walking backwards.
  members_.lineage.push_back({this, 0});
  for (const auto& [info, offset] : members_.lineage) {
    AppendShifted(members_.fields, info->ownFields, offset);
    AppendShifted(members_.properties, info->ownProperties, offset);
    AppendShifted(members_.methods, info->ownMethods, offset);
  }
  int index = 0;
  for (const FieldInfo& field : members_.fields) members_.fieldIndex.Set(field.name, index++);
  // Set last, because readers stop taking the lock from here on.
  flattened_.store(true, std::memory_order_release);
}

const ClassInfo* ClassInfo::Base() const { return Flattened().base; }

bool ClassInfo::IsA(const ClassInfo& ancestor) const {
  for (const Ancestor& candidate : Flattened().lineage) {
    if (candidate.info == &ancestor) return true;
  }
  return false;
}

Ref<Object> ClassInfo::Create() const {
  if (!create) throw ArgumentError(Format("{0} cannot be made without arguments", name));
  return create();
}

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
  const int* index = Flattened().fieldIndex.Find(fieldName);
  return index ? &members_.fields[*index] : nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view methodName, int argumentCount) const {
  const std::vector<MethodInfo>& methods = Flattened().methods;
  for (auto method = methods.rbegin(); method != methods.rend(); ++method) {  // a subclass hides its base
    // Overloads are told apart by their number of arguments alone; of two that agree in it, the
    // one added later is found.
    if (method->name == methodName && std::ssize(method->parameters) == argumentCount) return &*method;
  }
  return nullptr;
}

void ClassInfo::CopyHiddenFields(void* to, const void* from) const {
  // Each class of the lineage copies its own part, so both pointers must be the starts of whole
  // objects of this class.
  for (const auto& [info, offset] : Flattened().lineage) {
    if (info->assignHidden)
      info->assignHidden(static_cast<char*>(to) + offset, static_cast<const char*>(from) + offset);
  }
}

const ClassInfo* FindClass(std::string_view name) { return Lookup(TheRegistry().classByName, name); }
const ClassInfo* FindClass(const std::type_info& type) { return Lookup(TheRegistry().classByType, &type); }

const ClassInfo& ClassOf(const std::type_info& type) {
  if (const ClassInfo* info = FindClass(type)) return *info;
  throw KeyError("no header declares " + Demangle(type.name()));
}

const ClassInfo& ClassOf(const Object& record) {
  const ClassInfo* info = FindClass(typeid(record));
  if (info) return *info;
  ForEachDeclaredBase(typeid(record), 0, [&](const ClassInfo& base, size_t offset) {
    // Field offsets count from the start of the whole object, so a base that lies further in would
    // give wrong addresses for this record.
    if (offset == 0) info = &base;
  });
  return info ? *info : ClassOf<Object>();
}

List<const ClassInfo*> AllClasses() {
  List<const ClassInfo*> all;
  for (const ClassInfo& info : TheRegistry().classes) all.Add(&info);
  all.SortBy(&ClassInfo::name);
  return all;
}

Ref<Object> CreateByName(std::string_view className, const ClassInfo& base) {
  const ClassInfo* info = FindClass(className);
  // Checked before Create, so a wrong name in the data runs no constructor.
  if (!info || !info->IsA(base)) throw KeyError(Format("\"{0}\" is not a kind of {1}", className, base.name));
  return info->Create();
}

Value GetField(const Object& record, std::string_view name) { return RequireField(record, name).Read(record); }

void SetField(Object& record, std::string_view name, const Value& value) {
  RequireField(record, name).Write(record, value);
}

std::string Demangle(const char* symbol) {
  // The demangled text is allocated with malloc and must go back through free. It is null for a
  // symbol that cannot be read, which is then returned unchanged.
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, nullptr),
                                                         std::free);
  return name ? name.get() : symbol;
}
