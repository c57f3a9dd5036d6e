#include "core/rooms/room_schema.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/errors.h"
#include "base/json.h"
#include "base/reflection.h"
#include "base/shared_text.h"

namespace {

Value EncodeStorage(const TypeInfo& type, const void* storage);

Value EncodeRecord(const Object& record) {
  const void* instance = InstanceOf(record);
  const std::vector<FieldInfo>& all = ClassOf(record).Fields();
  List<Value> fields;
  fields.Reserve(static_cast<int>(all.size()));
  for (const FieldInfo& field : all) fields.Add(EncodeStorage(*field.type, field.In(instance)));
  return Value(std::move(fields));
}

Value EncodeStorage(const TypeInfo& type, const void* storage) {
  switch (type.kind) {
    case TypeKind::Record: {
      const Ref<Object> record = ReadValue(type, storage).RecordIf<Object>();
      return record ? EncodeRecord(*record) : Value();
    }
    case TypeKind::List: {
      List<Value> elements;
      for (int i = 0, n = type.count(storage); i < n; ++i)
        elements.Add(EncodeStorage(*type.element, type.at(storage, i)));
      return Value(std::move(elements));
    }
    case TypeKind::Map: {
      Dict entries;
      for (int i = 0, n = type.count(storage); i < n; ++i) {
        entries.Set(ReadValue(*type.key, type.keyAt(storage, i)).ToString(),
                    EncodeStorage(*type.element, type.at(storage, i)));
      }
      return Value(std::move(entries));
    }
    case TypeKind::Bool:
    case TypeKind::Int32:
    case TypeKind::Int64:
    case TypeKind::Float:
    case TypeKind::Double:
    case TypeKind::Text: return ReadValue(type, storage);
    default: throw ArgumentError(Format("A room's state cannot hold a field of type {0}", type.name));
  }
}

// What EncodeStorage gives, and at the end of `json` the very text that writing it as JSON gives, in one walk: a record
// and the leaves that a new action or seat holds are written where they lie, and anything else from its value.
Value EncodeWriting(const TypeInfo& type, const void* storage, std::string& json) {
  switch (type.kind) {
    case TypeKind::Record: {
      const Object* record = static_cast<const RefBase*>(storage)->Owner();
      if (!record) {
        json.append("null");
        return Value();
      }
      const void* instance = InstanceOf(*record);
      const std::vector<FieldInfo>& all = ClassOf(*record).Fields();
      List<Value> fields;
      fields.Reserve(static_cast<int>(all.size()));
      json.push_back('[');
      for (size_t i = 0; i < all.size(); ++i) {
        if (i > 0) json.push_back(',');
        fields.Add(EncodeWriting(*all[i].type, all[i].In(instance), json));
      }
      json.push_back(']');
      return Value(std::move(fields));
    }
    case TypeKind::Text: {
      const std::string& text = reflection::TextAt(type, storage);
      AppendJsonText(json, text);
      return Value(text);
    }
    case TypeKind::Bool: {
      const bool flag = *static_cast<const bool*>(storage);
      json.append(flag ? "true" : "false");
      return Value(flag);
    }
    case TypeKind::Int32:
    case TypeKind::Int64: {
      const int64_t number =
          type.kind == TypeKind::Int32 ? *static_cast<const int*>(storage) : *static_cast<const int64_t*>(storage);
      char digits[24];
      json.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
      return type.kind == TypeKind::Int32 ? Value(static_cast<int>(number)) : Value(number);
    }
    default: {
      Value value = EncodeStorage(type, storage);
      AppendJson(json, value);
      return value;
    }
  }
}

void DecodeStorage(const TypeInfo& type, void* storage, const Value& wire);

void DecodeRecord(Object& record, const Value& wire) {
  if (!wire.IsList()) throw FormatError("A record of a room's state must come as a list");
  const std::vector<FieldInfo>& fields = ClassOf(record).Fields();
  const List<Value>& values = wire.AsList();
  void* instance = InstanceOf(record);
  for (int i = 0; i < values.Count() && i < static_cast<int>(fields.size()); ++i) {
    DecodeStorage(*fields[i].type, fields[i].In(instance), values[i]);
  }
}

// Records already held keep their identity, so that what the game holds of the state stays current.
void DecodeStorage(const TypeInfo& type, void* storage, const Value& wire) {
  switch (type.kind) {
    case TypeKind::Record: {
      if (wire.IsNone()) {
        WriteValue(type, storage, Value());
        return;
      }
      Ref<Object> record = ReadValue(type, storage).RecordIf<Object>();
      if (!record) {
        const ClassInfo* info = type.Class();
        if (!info) throw FormatError("A room's state names a record of no known class");
        record = info->Create();
        WriteValue(type, storage, Value(record.Get()));
      }
      DecodeRecord(*record, wire);
      return;
    }
    case TypeKind::List: {
      if (!wire.IsList()) throw FormatError("An array of a room's state must come as a list");
      List<Value> kept;
      for (int i = 0, n = type.count(storage); i < n; ++i) kept.Add(ReadValue(*type.element, type.at(storage, i)));
      const List<Value>& elements = wire.AsList();
      type.clear(storage, elements.Count());
      for (int i = 0; i < elements.Count(); ++i) {
        void* slot = type.add(storage);
        if (i < kept.Count() && type.element->kind == TypeKind::Record) WriteValue(*type.element, slot, kept[i]);
        DecodeStorage(*type.element, slot, elements[i]);
      }
      return;
    }
    case TypeKind::Map: {
      if (!wire.IsMap()) throw FormatError("A map of a room's state must come as an object");
      Dict kept;
      for (int i = 0, n = type.count(storage); i < n; ++i) {
        kept.Set(ReadValue(*type.key, type.keyAt(storage, i)).ToString(),
                 ReadValue(*type.element, type.at(storage, i)));
      }
      const Dict& entries = wire.AsMap();
      type.clear(storage, entries.Count());
      for (const auto& [key, value] : entries) {
        void* slot = type.addValueKey(storage, Value(key));
        if (const Value* old = kept.Find(key); old && type.element->kind == TypeKind::Record) {
          WriteValue(*type.element, slot, *old);
        }
        DecodeStorage(*type.element, slot, value);
      }
      return;
    }
    default: WriteValue(type, storage, wire, Conversion::Numeric);
  }
}

void DiffInto(const Value& before, const Value& after, List<Value>& path, List<Value>& changes) {
  const auto set = [&](const Value& value) { changes.Add(Value(Dict{{"p", Value(List<Value>(path))}, {"v", value}})); };
  if (before.IsList() && after.IsList()) {
    const List<Value>& old = before.AsList();
    const List<Value>& now = after.AsList();
    for (int i = 0; i < now.Count(); ++i) {
      path.Add(i);
      if (i < old.Count()) {
        DiffInto(old[i], now[i], path, changes);
      } else {
        set(now[i]);
      }
      path.RemoveAt(path.Count() - 1);
    }
    for (int i = old.Count() - 1; i >= now.Count(); --i) {  // from the end, so that each removal is the last element
      path.Add(i);
      changes.Add(Value(Dict{{"p", Value(List<Value>(path))}, {"d", true}}));
      path.RemoveAt(path.Count() - 1);
    }
    return;
  }
  if (before.IsMap() && after.IsMap()) {
    const Dict& old = before.AsMap();
    const Dict& now = after.AsMap();
    for (const auto& [key, value] : old) {
      if (now.Contains(key)) continue;
      path.Add(key);
      changes.Add(Value(Dict{{"p", Value(List<Value>(path))}, {"d", true}}));
      path.RemoveAt(path.Count() - 1);
    }
    for (const auto& [key, value] : now) {
      path.Add(key);
      if (const Value* was = old.Find(key)) {
        DiffInto(*was, value, path, changes);
      } else {
        set(value);
      }
      path.RemoveAt(path.Count() - 1);
    }
    return;
  }
  if (!(before == after)) set(after);
}

Value Copy(const Value& value) {  // a Value shares its containers; the mirror must not share the server's
  if (value.IsList()) return Value(value.AsList().Select(Copy));
  if (value.IsMap()) {
    Dict copy;
    for (const auto& [key, entry] : value.AsMap()) copy.Set(key, Copy(entry));
    return Value(std::move(copy));
  }
  return value;
}

// Lays one change on the state as it was sent: `value` at the end of `steps`, or the entry there removed. Answers
// whether a map's key was there before.
bool LayOnMirror(const Value& mirror, const List<Value>& steps, const Value& value, bool removal) {
  Value parent = mirror;
  for (int i = 0; i + 1 < steps.Count(); ++i) {
    const Value& step = steps[i];
    if (parent.IsList() && step.IsInteger() && step.As<int>() >= 0 && step.As<int>() < parent.AsList().Count()) {
      parent = parent.AsList()[step.As<int>()];
    } else if (parent.IsMap() && step.IsText() && parent.AsMap().Contains(step.AsText())) {
      parent = parent.AsMap()[step.AsText()];
    } else {
      throw FormatError("A change of a room's state leads nowhere");
    }
  }
  const Value& last = steps.Last();
  if (parent.IsList() && last.IsInteger()) {
    List<Value>& list = parent.AsList();
    const int at = last.As<int>();
    if (removal) {
      if (at != list.Count() - 1) throw FormatError("An array of a room's state shrinks only at its end");
      list.RemoveAt(at);
    } else if (at == list.Count()) {
      list.Add(Copy(value));
    } else if (at >= 0 && at < list.Count()) {
      list[at] = Copy(value);
    } else {
      throw FormatError("An array of a room's state grows only at its end");
    }
    return false;
  }
  if (parent.IsMap() && last.IsText()) {
    Dict& map = parent.AsMap();
    const bool keyWasThere = map.Contains(last.AsText());
    if (removal) {
      map.Remove(last.AsText());
    } else {
      map.Set(last.AsText(), Copy(value));
    }
    return keyWasThere;
  }
  throw FormatError("A change of a room's state leads nowhere");
}

// The change on the typed field, from the mirror's field `now`: the element that changed where that is plain, else
// the whole field.
void DecodeChange(const FieldInfo& field, void* storage, const List<Value>& steps, bool removal, const Value& now) {
  const TypeKind kind = field.type->kind;
  if (steps.Count() >= 2 && kind == TypeKind::List && !removal) {
    const int at = steps[1].As<int>();
    void* slot = at < field.type->count(storage) ? field.type->at(storage, at) : field.type->add(storage);
    DecodeStorage(*field.type->element, slot, now.AsList()[at]);
  } else if (steps.Count() >= 2 && kind == TypeKind::Map && !(removal && steps.Count() == 2)) {
    const std::string& key = steps[1].AsText();
    DecodeStorage(*field.type->element, field.type->addValueKey(storage, Value(key)), now.AsMap()[key]);
  } else {
    DecodeStorage(*field.type, storage, now);
  }
}

// A shadow lays out a field's leaves only while they stay this small: a longer text, a match's seeds say, is compared
// where it lies as before, since laying it out would cost what comparing it does.
constexpr size_t kLongestShadowedText = 256;
constexpr size_t kLargestShadowedField = 4096;

// The leaves laid end to end in a text that a shadow keeps from patch to patch: it only grows, and `used` is how much
// of it this patch has laid.
struct Layout {
  std::string& text;
  size_t used = 0;

  [[gnu::always_inline]] char* Take(size_t bytes) {
    if (used + bytes > text.size()) [[unlikely]] {
      Grow(bytes);
    }
    char* at = text.data() + used;
    used += bytes;
    return at;
  }
  [[gnu::noinline]] void Grow(size_t bytes) { text.resize(std::max(text.size() * 2, used + bytes + 256)); }
  template <class T>
  void Lay(const T& value) {
    std::memcpy(Take(sizeof value), &value, sizeof value);
  }
  bool LayText(const std::string& text) {
    if (text.size() > kLongestShadowedText) return false;
    Lay(static_cast<uint32_t>(text.size()));
    std::memcpy(Take(text.size()), text.data(), text.size());
    return true;
  }
};

// A leaf's bytes, where the storage is one: 1 when laid, 0 when it is not to be laid out (a long text, a number that is
// no number, which is never equal to itself, so that the walk sends it each time as it did), -1 when it is no leaf.
[[gnu::always_inline]] inline int LayLeaf(const TypeInfo& type, const void* storage, Layout& out) {
  switch (type.kind) {
    case TypeKind::Text: return out.LayText(reflection::TextAt(type, storage)) ? 1 : 0;
    case TypeKind::Bool: out.Lay(*static_cast<const bool*>(storage) ? '\1' : '\0'); return 1;
    case TypeKind::Int32: out.Lay(*static_cast<const int*>(storage)); return 1;
    case TypeKind::Int64: out.Lay(*static_cast<const int64_t*>(storage)); return 1;
    case TypeKind::Float: {
      const float number = *static_cast<const float*>(storage);
      if (std::isnan(number)) return 0;
      out.Lay(number);
      return 1;
    }
    case TypeKind::Double: {
      const double number = *static_cast<const double*>(storage);
      if (std::isnan(number)) return 0;
      out.Lay(number);
      return 1;
    }
    default: return -1;
  }
}

bool LayLeaves(const TypeInfo& type, const void* storage, Layout& out, size_t from);

// An element or a field: a leaf where it lies, anything else by the walk below.
[[gnu::always_inline]] inline bool LayOne(const TypeInfo& type, const void* storage, Layout& out, size_t from) {
  const int leaf = LayLeaf(type, storage, out);
  return leaf < 0 ? LayLeaves(type, storage, out, from) : leaf == 1 && out.used - from <= kLargestShadowedField;
}

// The leaves of a field as the state holds them, from `from` of `out`: two layouts of a field are the same only where
// encoding it gives the same (the record's class, each list's and map's count, each text's length and then its
// bytes). False for what is not laid out: a long text or a large field, a number that is no number, a map whose keys
// are not texts.
bool LayLeaves(const TypeInfo& type, const void* storage, Layout& out, size_t from) {
  if (const int leaf = LayLeaf(type, storage, out); leaf >= 0) return leaf == 1;
  if (out.used - from > kLargestShadowedField) return false;
  switch (type.kind) {
    case TypeKind::Record: {
      const Object* record = static_cast<const RefBase*>(storage)->Owner();
      if (!record) {
        out.Lay('\0');
        return true;
      }
      const ClassInfo* info = &ClassOf(*record);
      out.Lay('\1');
      out.Lay(info);
      const void* instance = InstanceOf(*record);
      for (const FieldInfo& field : info->Fields()) {
        if (!LayOne(*field.type, field.In(instance), out, from)) return false;
      }
      return true;
    }
    case TypeKind::List: {
      const int count = type.count(storage);
      out.Lay(count);
      for (int i = 0; i < count; ++i) {
        if (!LayOne(*type.element, type.at(storage, i), out, from)) return false;
      }
      return true;
    }
    case TypeKind::Map: {
      if (type.key->kind != TypeKind::Text) return false;
      const int count = type.count(storage);
      out.Lay(count);
      for (int i = 0; i < count; ++i) {
        if (!out.LayText(*static_cast<const std::string*>(type.keyAt(storage, i))) ||
            !LayOne(*type.element, type.at(storage, i), out, from)) {
          return false;
        }
      }
      return true;
    }
    default: return false;
  }
}

// Diff and Encode in one walk over the live state and its encoding as it was sent, which it brings up to date: only
// what changed is encoded, and a text is compared where it lies. The changes are Diff's, in Diff's order: as values,
// or, given a text, written straight into it as the JSON of that list.
class Patcher {
 public:
  explicit Patcher(std::string* text = nullptr) : text_(text) { path_.reserve(8); }  // deeper than a state goes

  List<Value> changes;

  // The state's own record, with the fields of `settled` looked at only where they may have changed, and, with a
  // shadow, the others only where they no longer read as they did at its last patch.
  void Top(const Object& record, Value& sent, uint64_t settled, RoomSchema::Shadow* shadow) {
    if (!sent.IsList()) {
      if (shadow) shadow->Forget();
      return Replace(sent, EncodeRecord(record));
    }
    const void* instance = InstanceOf(record);
    const std::vector<FieldInfo>& fields = ClassOf(record).Fields();
    List<Value>& old = sent.AsList();
    const int n = std::min({static_cast<int>(fields.size()), old.Count(), 64});
    // Until the walk is over, the shadow holds nothing: one that throws leaves the next patch to look at every field.
    const uint64_t before = shadow ? std::exchange(shadow->kept, 0) : 0;
    // Laid out where each patch of the thread lays it, which stays in the cache; the shadow takes what changed.
    thread_local std::string laid;
    std::optional<Layout> leaves;
    if (shadow) leaves.emplace(laid);
    std::array<uint32_t, 64> ends{};
    uint64_t kept = 0;
    uint64_t same = 0;
    for (int i = 0; i < n; ++i) {
      const uint64_t bit = uint64_t{1} << i;
      const TypeInfo& type = *fields[i].type;
      if (settled & bit) {
        if (type.kind == TypeKind::Text && old[i].IsText()) {
          if (checks) CheckSettled(fields[i], Same(EncodeStorage(type, fields[i].In(instance)), old[i]));
          skipped_[i] = Skip::Whole;
        } else if (type.kind == TypeKind::List && old[i].IsList()) {
          const void* list = fields[i].In(instance);
          const List<Value>& was = old[i].AsList();
          const int held = std::min(type.count(list), was.Count());
          for (int at = 0; at < held && checks; ++at)
            CheckSettled(fields[i], Same(EncodeStorage(*type.element, type.at(list, at)), was[at]));
          skipped_[i] = Skip::SentElements;
        }
      } else if (leaves) {
        const size_t from = leaves->used;
        if (LayLeaves(type, fields[i].In(instance), *leaves, from)) {
          kept |= bit;
          if ((before & bit) && i < shadow->count) {
            if (SameLeaves(*shadow, i, *leaves, from)) {
              skipped_[i] = Skip::Whole;
              same |= bit;
            } else {
              skipped_[i] = Skip::Guided;  // beside the leaves, once all are laid
              guides_[i] = {i == 0 ? 0 : shadow->ends[i - 1], static_cast<uint32_t>(from)};
            }
          }
        } else {
          leaves->used = from;
        }
      }
      if (leaves) ends[i] = static_cast<uint32_t>(leaves->used);
    }
    if (shadow) {
      was_ = shadow->leaves.data();
      now_ = leaves->text.data();
    }
    Record(record, sent);
    if (shadow) Keep(*shadow, *leaves, ends, n, kept, same);
  }

  void Record(const Object& record, Value& sent) {
    if (!sent.IsList()) return Replace(sent, EncodeRecord(record));
    const void* instance = InstanceOf(record);
    const std::vector<FieldInfo>& fields = ClassOf(record).Fields();
    List<Value>& old = sent.AsList();
    const int count = static_cast<int>(fields.size());
    const bool top = path_.empty();
    path_.push_back({});  // the step of each field in turn: the walk below it leaves the path as deep as it found it
    for (int i = 0; i < count; ++i) {
      const Skip skip = top && i < 64 ? std::exchange(skipped_[i], Skip::None) : Skip::None;
      if (skip == Skip::Whole) continue;
      path_.back() = {i};
      if (skip == Skip::Guided) {
        Guide guide{was_ + guides_[i].was, now_ + guides_[i].now};
        Guided(*fields[i].type, fields[i].In(instance), old[i], guide);
      } else if (skip == Skip::SentElements) {
        Elements(*fields[i].type, fields[i].In(instance), old[i].AsList(), old[i].AsList().Count());
      } else if (i < old.Count()) {
        Storage(*fields[i].type, fields[i].In(instance), old[i]);
      } else {
        old.Add(Added(*fields[i].type, fields[i].In(instance)));
      }
    }
    path_.pop_back();
    RemoveAfter(old, count);
  }

 private:
  void Storage(const TypeInfo& type, const void* storage, Value& sent) {
    switch (type.kind) {
      case TypeKind::Record:
        // The record as the field holds it, which the state keeps alive for the walk: no value is made of it.
        if (const Object* record = static_cast<const RefBase*>(storage)->Owner()) return Record(*record, sent);
        if (!sent.IsNone()) Replace(sent, Value());
        return;
      case TypeKind::List:
        if (!sent.IsList()) return Replace(sent, EncodeStorage(type, storage));
        return Elements(type, storage, sent.AsList(), 0);
      case TypeKind::Map: return Map(type, storage, sent);
      case TypeKind::Text: {
        const std::string& text = reflection::TextAt(type, storage);
        if (!sent.IsText() || sent.AsText() != text) Replace(sent, Value(text));
        return;
      }
      // A number or flag as it was sent is compared as a value of its own kind, which holds no more than the number:
      // the sent one came from the same field.
      case TypeKind::Bool:
        if (sent == Value(*static_cast<const bool*>(storage))) return;
        break;
      case TypeKind::Int32:
        if (sent == Value(*static_cast<const int*>(storage))) return;
        break;
      case TypeKind::Int64:
        if (sent == Value(*static_cast<const int64_t*>(storage))) return;
        break;
      case TypeKind::Float:
        if (sent == Value(*static_cast<const float*>(storage))) return;
        break;
      default: break;
    }
    Value now = EncodeStorage(type, storage);
    if (!(sent == now)) Replace(sent, std::move(now));
  }

  // A field that no longer reads as it did at the shadow's patch, walked beside its leaves as the shadow holds them and
  // as this patch laid them: a leaf that reads as it did is passed by without a look at what was sent of it, which is
  // what the shadow holds of it. Where the two stop having the same shape (a record of another class or none, a list
  // or map of another count, another key), the rest of the field is walked as ever.
  struct Guide {
    const char* was;  // the shadow's leaves, at this step
    const char* now;  // this patch's
    bool lost = false;
  };
  void Guided(const TypeInfo& type, const void* storage, Value& sent, Guide& guide) {
    if (guide.lost) return Storage(type, storage, sent);
    switch (type.kind) {
      case TypeKind::Text: {
        uint32_t was = 0;
        uint32_t now = 0;
        std::memcpy(&was, guide.was, sizeof was);
        std::memcpy(&now, guide.now, sizeof now);
        const bool same = was == now && std::memcmp(guide.was + sizeof was, guide.now + sizeof now, now) == 0;
        guide.was += sizeof was + was;
        guide.now += sizeof now + now;
        if (!same) Storage(type, storage, sent);
        return;
      }
      case TypeKind::Bool: return GuidedLeaf(1, type, storage, sent, guide);
      case TypeKind::Int32: return GuidedLeaf(sizeof(int), type, storage, sent, guide);
      case TypeKind::Int64: return GuidedLeaf(sizeof(int64_t), type, storage, sent, guide);
      case TypeKind::Float: return GuidedLeaf(sizeof(float), type, storage, sent, guide);
      case TypeKind::Double: return GuidedLeaf(sizeof(double), type, storage, sent, guide);
      case TypeKind::Record: {
        const Object* record = static_cast<const RefBase*>(storage)->Owner();
        const size_t head = record ? 1 + sizeof(const ClassInfo*) : 1;
        if (guide.was[0] != guide.now[0] || std::memcmp(guide.was, guide.now, head) != 0) break;
        guide.was += head;
        guide.now += head;
        if (!record) return;  // none, as was sent
        const std::vector<FieldInfo>& fields = ClassOf(*record).Fields();
        if (!sent.IsList() || sent.AsList().Count() != static_cast<int>(fields.size())) break;
        List<Value>& old = sent.AsList();
        const void* instance = InstanceOf(*record);
        path_.push_back({});
        for (size_t i = 0; i < fields.size(); ++i) {
          path_.back() = {static_cast<int>(i)};
          Guided(*fields[i].type, fields[i].In(instance), old[static_cast<int>(i)], guide);
        }
        path_.pop_back();
        return;
      }
      case TypeKind::List: {
        const int count = type.count(storage);
        if (std::memcmp(guide.was, guide.now, sizeof count) != 0 || !sent.IsList() || sent.AsList().Count() != count) {
          break;
        }
        guide.was += sizeof count;
        guide.now += sizeof count;
        List<Value>& old = sent.AsList();
        for (int i = 0; i < count; ++i) {
          path_.push_back({i});
          Guided(*type.element, type.at(storage, i), old[i], guide);
          path_.pop_back();
        }
        return;
      }
      case TypeKind::Map: {
        const int count = type.count(storage);
        if (type.key->kind != TypeKind::Text || std::memcmp(guide.was, guide.now, sizeof count) != 0 || !sent.IsMap() ||
            sent.AsMap().Count() != count) {
          break;
        }
        Dict& old = sent.AsMap();
        const auto keyAt = [&](int i) -> const std::string& {
          return *static_cast<const std::string*>(type.keyAt(storage, i));
        };
        // Another key, or the same keys in another order, is patched with the removals first: the whole map is walked
        // as ever before any entry is.
        for (int i = 0; i < count; ++i) {
          if (old.Items()[i].first != keyAt(i)) {
            guide.lost = true;
            return Map(type, storage, sent);
          }
        }
        guide.was += sizeof count;
        guide.now += sizeof count;
        for (int i = 0; i < count; ++i) {
          const std::string& key = keyAt(i);
          if (!guide.lost) {
            uint32_t was = 0;
            std::memcpy(&was, guide.was, sizeof was);
            if (was != key.size() || std::memcmp(guide.was + sizeof was, key.data(), key.size()) != 0) {
              guide.lost = true;  // the rest of the entries are walked as ever
            } else {
              guide.was += sizeof was + was;
              guide.now += sizeof was + was;
            }
          }
          path_.push_back({0, &key});
          Guided(*type.element, type.at(storage, i), *old.Find(key), guide);
          path_.pop_back();
        }
        return;
      }
      default: break;
    }
    guide.lost = true;
    Storage(type, storage, sent);
  }
  void GuidedLeaf(size_t bytes, const TypeInfo& type, const void* storage, Value& sent, Guide& guide) {
    const bool same = std::memcmp(guide.was, guide.now, bytes) == 0;
    guide.was += bytes;
    guide.now += bytes;
    if (!same) Storage(type, storage, sent);
  }

  // A list's elements from `from` on: those that were sent compared, the new ones added, and those past its end
  // removed.
  void Elements(const TypeInfo& type, const void* storage, List<Value>& old, int from) {
    const int count = type.count(storage);
    for (int i = from; i < count; ++i) {
      path_.push_back({i});
      if (i < old.Count()) {
        Storage(*type.element, type.at(storage, i), old[i]);
      } else {
        old.Add(Added(*type.element, type.at(storage, i)));
      }
      path_.pop_back();
    }
    RemoveAfter(old, count);
  }

  // Removals first, in the order the keys were sent; then each entry in the map's own order.
  void Map(const TypeInfo& type, const void* storage, Value& sent) {
    if (!sent.IsMap()) return Replace(sent, EncodeStorage(type, storage));
    const int count = type.count(storage);
    Dict& old = sent.AsMap();
    // Mostly the keys are texts, those that were sent and in the same order: each entry is compared where it lies.
    if (type.key->kind == TypeKind::Text && old.Count() == count) {
      const auto keyAt = [&](int i) -> const std::string& {
        return *static_cast<const std::string*>(type.keyAt(storage, i));
      };
      bool sameKeys = true;
      for (int i = 0; i < count && sameKeys; ++i) sameKeys = old.Items()[i].first == keyAt(i);
      if (sameKeys) {
        for (int i = 0; i < count; ++i) {
          path_.push_back({0, &keyAt(i)});
          Storage(*type.element, type.at(storage, i), *old.Find(keyAt(i)));
          path_.pop_back();
        }
        return;
      }
    }
    List<std::string> keys;
    for (int i = 0; i < count; ++i) keys.Add(ReadValue(*type.key, type.keyAt(storage, i)).ToString());
    for (const auto& [key, value] : old) {
      if (keys.Contains(key)) continue;
      path_.push_back({0, &key});
      Remove();
      path_.pop_back();
    }
    Dict now;
    for (int i = 0; i < count; ++i) {
      path_.push_back({0, &keys[i]});
      if (Value* was = old.Find(keys[i])) {
        Storage(*type.element, type.at(storage, i), *was);
        now.Set(keys[i], *was);
      } else {
        now.Set(keys[i], Added(*type.element, type.at(storage, i)));
      }
      path_.pop_back();
    }
    sent = Value(std::move(now));
  }

  // What was not sent at all, as a value for `sent`: its change written as it is encoded.
  Value Added(const TypeInfo& type, const void* storage) {
    if (!text_) {
      Value added = EncodeStorage(type, storage);
      Set(added);
      return added;
    }
    WritePath();
    text_->append(",\"v\":");
    Value added = EncodeWriting(type, storage, *text_);
    text_->push_back('}');
    return added;
  }
  void Replace(Value& sent, Value now) {
    sent = std::move(now);
    Set(sent);
  }
  void RemoveAfter(List<Value>& old, int count) {
    for (int i = old.Count() - 1; i >= count; --i) {  // from the end, so that each removal is the last element
      path_.push_back({i});
      Remove();
      path_.pop_back();
      old.RemoveAt(i);
    }
  }
#ifdef NDEBUG
  static constexpr bool checks = false;
#else
  static constexpr bool checks = true;
#endif
  static bool Same(const Value& now, const Value& sent) {
    List<Value> path;
    List<Value> differences;
    DiffInto(sent, now, path, differences);
    return differences.Empty();
  }
  // What this patch laid out, into the shadow: where every field's leaves take as many bytes as they did, only the
  // fields that changed are written over, so that a patch writes as little of the shadow as it reads of `sent`.
  static void Keep(RoomSchema::Shadow& shadow, const Layout& leaves, const std::array<uint32_t, 64>& ends, int count,
                   uint64_t kept, uint64_t same) {
    const bool inPlace = shadow.count == count && shadow.leaves.size() >= leaves.used &&
                         std::equal(ends.begin(), ends.begin() + count, shadow.ends.begin());
    if (inPlace) {
      for (int i = 0; i < count; ++i) {
        if (!(kept >> i & 1) || (same >> i & 1)) continue;
        const size_t begin = i == 0 ? 0 : ends[i - 1];
        std::memcpy(shadow.leaves.data() + begin, leaves.text.data() + begin, ends[i] - begin);
      }
    } else {
      shadow.leaves.assign(leaves.text.data(), leaves.used);
      shadow.ends = ends;
      shadow.count = count;
    }
    shadow.kept = kept;
  }
  // The field's leaves, from `from` of `leaves`, as the shadow holds them.
  static bool SameLeaves(const RoomSchema::Shadow& shadow, int field, const Layout& leaves, size_t from) {
    const size_t begin = field == 0 ? 0 : shadow.ends[field - 1];
    const size_t size = shadow.ends[field] - begin;
    return size == leaves.used - from &&
           std::memcmp(shadow.leaves.data() + begin, leaves.text.data() + from, size) == 0;
  }
  // Only a build with checks compares what the caller vouched for.
  static void CheckSettled(const FieldInfo& field, bool same) {
    if (checks && !same)
      throw RoomSchema::UnsettledField(Format("The settled field {0} of a room's state changed", field.name));
  }

  void Set(const Value& value) {
    if (!text_) return changes.Add(Value(Dict{{"p", Path()}, {"v", value}}));
    WritePath();
    text_->append(",\"v\":");
    AppendJson(*text_, value);
    text_->push_back('}');
  }
  void Remove() {
    if (!text_) return changes.Add(Value(Dict{{"p", Path()}, {"d", true}}));
    WritePath();
    text_->append(",\"d\":true}");
  }
  // The start of a change as ToJson writes {"p": path, ...} in a list of them.
  void WritePath() {
    std::string& text = *text_;
    text.append(text.empty() ? "[{\"p\":[" : ",{\"p\":[");
    for (size_t i = 0; i < path_.size(); ++i) {
      if (i > 0) text.push_back(',');
      if (path_[i].key) {
        AppendJsonText(text, *path_[i].key);
      } else {
        char digits[12];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, path_[i].index).ptr);
      }
    }
    text.push_back(']');
  }

  // A step of the walk: a key of a map, which outlives the step, or else a place. Made a path of values only for a
  // change, which few of the steps lead to.
  struct Step {
    int index = 0;
    const std::string* key = nullptr;
  };
  Value Path() const {
    List<Value> path;
    path.Reserve(static_cast<int>(path_.size()));
    for (const Step& step : path_) path.Add(step.key ? Value(*step.key) : Value(step.index));
    return Value(std::move(path));
  }

  std::string* text_;
  std::vector<Step> path_;
  enum class Skip : uint8_t { None, Whole, SentElements, Guided };
  std::array<Skip, 64> skipped_{};  // of the state's own fields, for the walk that follows Top's look
  struct GuideFrom {
    uint32_t was = 0;  // in the shadow's leaves
    uint32_t now = 0;  // in this patch's
  };
  std::array<GuideFrom, 64> guides_;  // of the fields to walk beside their leaves
  const char* was_ = nullptr;         // the shadow's leaves and this patch's, while the walk runs
  const char* now_ = nullptr;
};

}  // namespace

Value RoomSchema::Encode(const Object& record) { return EncodeRecord(record); }

void RoomSchema::Lay(Value& state, const Value& change) {
  const Value path = change.Get("p");
  if (!path.IsList() || path.AsList().Empty()) throw FormatError("A change of a room's state has no path");
  LayOnMirror(state, path.AsList(), change.Get("v"), change.Contains("d"));
}

List<Value> RoomSchema::Patch(const Object& record, Value& sent, uint64_t settled) {
  Patcher patcher;
  patcher.Top(record, sent, settled, nullptr);
  return std::move(patcher.changes);
}

std::string RoomSchema::PatchJson(const Object& record, Value& sent, uint64_t settled, Shadow* shadow) {
  std::string text;
  text.reserve(256);  // a move's patch, and most others
  Patcher patcher(&text);
  patcher.Top(record, sent, settled, shadow);
  if (!text.empty()) text.push_back(']');
  return text;
}

List<Value> RoomSchema::Diff(const Value& before, const Value& after) {
  List<Value> path;
  List<Value> changes;
  DiffInto(before, after, path, changes);
  return changes;
}

struct RoomStateSync::Notices {
  List<int> fields;  // wire indices of the state record, in the order first changed
  struct Entry {
    int field;
    std::string key;
    RoomMapChange change;
  };
  List<Entry> entries;
  List<std::pair<int, int>> added;  // field and index
};

RoomStateSync::RoomStateSync(Ref<Object> state) : state_(std::move(state)), mirror_(RoomSchema::Encode(*state_)) {}

void RoomStateSync::ApplyFull(const Value& wire) { Apply(RoomSchema::Diff(mirror_, wire), true); }

void RoomStateSync::ApplyPatch(const List<Value>& changes) { Apply(changes, false); }

void RoomStateSync::Apply(const List<Value>& changes, bool first) {
  Notices notices;
  try {
    for (const Value& change : changes) ApplyOne(change, notices);
  } catch (const Error& error) {
    // A change that does not fit is the wire's fault. The mirror is made again from the typed state, so that the
    // two still agree for the patches that follow.
    mirror_ = RoomSchema::Encode(*state_);
    if (dynamic_cast<const FormatError*>(&error)) throw;
    throw FormatError(Format("A change of a room's state does not fit: {0}", error.what()));
  }

  const std::vector<FieldInfo>& fields = ClassOf(*state_).Fields();
  if (onStateChange) onStateChange(first);
  if (onFieldChanges && !notices.fields.Empty()) {
    List<std::pair<std::string, Value>> changed;
    for (const int field : notices.fields) {
      changed.Add(
          {std::string(fields[field].name), ReadValue(*fields[field].type, fields[field].In(InstanceOf(*state_)))});
    }
    onFieldChanges(changed);
  }
  if (onMapChange) {
    for (const Notices::Entry& entry : notices.entries) {
      const FieldInfo& field = fields[entry.field];
      void* map = field.In(InstanceOf(*state_));
      Ref<Object> record;
      for (int i = 0, n = field.type->count(map); i < n && entry.change != RoomMapChange::Removed; ++i) {
        if (ReadValue(*field.type->key, field.type->keyAt(map, i)).ToString() == entry.key) {
          record = ReadValue(*field.type->element, field.type->at(map, i)).RecordIf<Object>();
        }
      }
      onMapChange(std::string(field.name), entry.key, record, entry.change);
    }
  }
  if (onArrayAdd) {
    for (const auto& [field, index] : notices.added) {
      const FieldInfo& info = fields[field];
      const void* list = info.In(InstanceOf(*state_));
      if (index < info.type->count(list)) {
        onArrayAdd(std::string(info.name), index, ReadValue(*info.type->element, info.type->at(list, index)));
      }
    }
  }
}

void RoomStateSync::ApplyOne(const Value& change, Notices& notices) {
  const Value path = change.Get("p");
  if (!path.IsList() || path.AsList().Empty()) throw FormatError("A change of a room's state has no path");
  const List<Value>& steps = path.AsList();
  const bool removal = change.Contains("d");
  const std::vector<FieldInfo>& fields = ClassOf(*state_).Fields();
  if (!steps[0].IsInteger() || steps[0].As<int>() < 0 || steps[0].As<int>() >= static_cast<int>(fields.size())) {
    throw FormatError("A change of a room's state names no field");
  }
  const int root = steps[0].As<int>();
  const FieldInfo& field = fields[root];
  if (removal && steps.Count() == 1) throw FormatError("A field of a room's state is never removed");

  // Lay the change on the mirror, then on the typed state.
  const Value before = mirror_.AsList()[root];
  const int oldCount = before.IsList() ? before.AsList().Count() : 0;
  const bool keyWasThere = LayOnMirror(mirror_, steps, change.Get("v"), removal);
  const Value now = mirror_.AsList()[root];
  const TypeKind kind = field.type->kind;
  DecodeChange(field, field.In(InstanceOf(*state_)), steps, removal, now);

  if (!notices.fields.Contains(root)) notices.fields.Add(root);
  const auto noteEntry = [&](const std::string& key, RoomMapChange what) {
    for (int i = 0; i < notices.entries.Count(); ++i) {
      Notices::Entry& entry = notices.entries[i];
      if (entry.field != root || entry.key != key) continue;
      if (what == RoomMapChange::Removed || entry.change == RoomMapChange::Removed) entry.change = what;
      return;
    }
    notices.entries.Add({root, key, what});
  };
  if (kind == TypeKind::Map) {
    if (steps.Count() >= 2) {
      const std::string& key = steps[1].AsText();
      const bool added = steps.Count() == 2 && !removal && !keyWasThere;
      noteEntry(key, steps.Count() == 2 && removal ? RoomMapChange::Removed
                     : added                       ? RoomMapChange::Added
                                                   : RoomMapChange::Changed);
    } else {
      const Dict old = before.IsMap() ? before.AsMap() : Dict();
      for (const auto& [key, value] : old) {
        if (!now.AsMap().Contains(key)) noteEntry(key, RoomMapChange::Removed);
      }
      for (const auto& [key, value] : now.AsMap()) {
        if (!old.Contains(key)) {
          noteEntry(key, RoomMapChange::Added);
        } else if (!(*old.Find(key) == value)) {
          noteEntry(key, RoomMapChange::Changed);
        }
      }
    }
  } else if (kind == TypeKind::List) {
    const int count = now.AsList().Count();
    const int from = steps.Count() >= 2 ? steps[1].As<int>() : oldCount;
    const int to = steps.Count() == 2 && !removal ? from + 1 : (steps.Count() == 1 ? count : from);
    for (int i = std::max(from, oldCount); i < to; ++i) notices.added.Add({root, i});
  }
}
