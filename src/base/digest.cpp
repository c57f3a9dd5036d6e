#include <cstring>
#include <unordered_map>

#include "base/base.h"
#include "base/change_digest.h"
#include "base/shared_text.h"

using reflection::At;

namespace {

// Visits every plain value below a record in a fixed order. It keeps the path only when asked to list the leaves.
class StateWalk {
 public:
  struct Leaf {
    std::string path;
    std::string text;
    uint64_t hashSoFar;
  };

  // FNV-1a a byte at a time is the state digest, which replays compare and which may never change. Word by word is
  // only for finding changes.
  enum class Mixing { Bytes, Words };

  StateWalk(const Object& root, const ClassInfo* shared, bool listLeaves, Mixing mixing = Mixing::Bytes)
      : shared_(shared), listLeaves_(listLeaves), mixing_(mixing) {
    VisitRecord(&root);
  }

  // The change digest of some of the root's own fields alone.
  StateWalk(const Object& root, std::span<const FieldInfo* const> fields)
      : shared_(nullptr), listLeaves_(false), mixing_(Mixing::Words) {
    AddText(ClassOf(root).name);
    open_.push_back(&root);
    const auto* base = static_cast<const char*>(InstanceOf(root));
    for (const FieldInfo* field : fields) {
      const TypeInfo& type = *field->type;
      const char* at = base + field->offset;
      if (type.kind == TypeKind::Text) {
        AddText(reflection::TextAt(type, at));
      } else if (IsPlainKind(type.kind) && type.size <= sizeof(uint64_t)) {
        MixSmall(at, type.size);
      } else {
        Visit(type, at);
      }
    }
  }

  uint64_t hash = 0xCBF29CE484222325;
  std::vector<Leaf> leaves;

 private:
  void Mix(const void* bytes, size_t size) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    if (mixing_ == Mixing::Bytes) {
      for (unsigned char byte : std::span(at, size)) hash = (hash ^ byte) * 0x100000001B3;
      return;
    }
    for (; size >= 8; at += 8, size -= 8) {
      uint64_t word;
      std::memcpy(&word, at, 8);
      MixWord(word);
    }
    if (size == 0) return;
    uint64_t rest = 0;
    for (size_t i = 0; i < size; ++i) rest |= uint64_t{at[i]} << (8 * i);
    MixWord(rest);
  }
  void MixWord(uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15;
    hash ^= hash >> 32;
  }
  template <class F>
  void AddLeaf(const void* bytes, size_t size, F describe) {
    Mix(&size, sizeof size);
    Mix(bytes, size);
    if (listLeaves_) leaves.push_back({path_, describe(), hash});
  }
  void AddText(std::string_view text) {
    AddLeaf(text.data(), text.size(), [&] { return std::string(text); });
  }

  // A plain value of a word or less, mixed as AddLeaf would mix it, without the reading and copying around it.
  void MixSmall(const void* bytes, size_t size) {
    MixWord(size);
    if (size != 0) MixWord(LoadSmall(bytes, size));
  }
  static uint64_t LoadSmall(const void* bytes, size_t size) {
    const auto load = [bytes]<class T>(T) {
      T value;
      std::memcpy(&value, bytes, sizeof value);
      return uint64_t{value};
    };
    switch (size) {
      case 1: return load(uint8_t{});
      case 2: return load(uint16_t{});
      case 4: return load(uint32_t{});
      case 8: return load(uint64_t{});
      default: {
        uint64_t word = 0;
        std::memcpy(&word, bytes, size);
        return word;
      }
    }
  }

  // What the walk of a class's fields does for each, worked out once per class for the change digest, which visits
  // every record of a player at each save. A plain value of a word or less and a text are mixed straight from their
  // place; any other field is visited.
  struct FieldStep {
    enum class Kind : uint8_t { Small, Text, Other };
    Kind kind;
    uint8_t size;
    size_t offset;
    const TypeInfo* type;
  };
  static const std::vector<FieldStep>& StepsOf(const ClassInfo& info) {
    thread_local std::unordered_map<const ClassInfo*, std::vector<FieldStep>> known;
    auto [place, added] = known.try_emplace(&info);
    if (!added) return place->second;
    for (const FieldInfo& field : info.Fields()) {
      if (field.tags & kNoDigestField) continue;
      const TypeInfo& type = *field.type;
      FieldStep step{FieldStep::Kind::Other, 0, field.offset, &type};
      if (type.kind == TypeKind::Text) {
        step.kind = FieldStep::Kind::Text;
      } else if (IsPlainKind(type.kind) && type.size <= sizeof(uint64_t)) {
        step.kind = FieldStep::Kind::Small;
        step.size = static_cast<uint8_t>(type.size);
      }
      place->second.push_back(step);
    }
    return place->second;
  }
  // The kinds that Visit mixes by their bytes.
  static bool IsPlainKind(TypeKind kind) {
    switch (kind) {
      case TypeKind::Text:
      case TypeKind::Any:
      case TypeKind::Record:
      case TypeKind::WeakRecord:
      case TypeKind::Callback:
      case TypeKind::List:
      case TypeKind::Map:
      case TypeKind::Optional:
      case TypeKind::Shared:
      case TypeKind::Struct:
      case TypeKind::Opaque: return false;
      default: return true;
    }
  }
  void VisitStepsOf(const ClassInfo& info, const void* instance) {
    const auto* base = static_cast<const char*>(instance);
    for (const FieldStep& step : StepsOf(info)) {
      const char* at = base + step.offset;
      switch (step.kind) {
        case FieldStep::Kind::Small: MixSmall(at, step.size); break;
        case FieldStep::Kind::Text: AddText(reflection::TextAt(*step.type, at)); break;
        case FieldStep::Kind::Other: Visit(*step.type, at); break;
      }
    }
  }
  bool QuickWalk() const { return !listLeaves_ && mixing_ == Mixing::Words; }
  // A list of plain values of four or eight bytes, which a List keeps in one array.
  static bool IsPackedList(const TypeInfo& type) {
    const TypeInfo& element = *type.element;
    return type.kind == TypeKind::List && element.trivial && IsPlainKind(element.kind) &&
           (element.size == 4 || element.size == 8);
  }

  // Only when the leaves are listed: a walk that only mixes visits without a path.
  void VisitAt(std::string_view step, const TypeInfo& type, const void* storage) {
    const size_t length = path_.size();
    path_ += step;
    Visit(type, storage);
    path_.resize(length);
  }

  void Visit(const TypeInfo& type, const void* storage) {
    switch (type.kind) {
      case TypeKind::Text: return AddText(reflection::TextAt(type, storage));
      case TypeKind::Any: return VisitValue(At<Value>(storage));
      case TypeKind::Record: return VisitRecord(At<RefBase>(storage).Owner());
      case TypeKind::WeakRecord:
      case TypeKind::Callback: return;
      case TypeKind::List:
      case TypeKind::Map: return VisitElements(type, storage);
      case TypeKind::Optional:
      case TypeKind::Shared: return type.count(storage) ? Visit(*type.element, type.at(storage, 0)) : AddText("null");
      case TypeKind::Struct:
        if (type.Class() && QuickWalk()) return VisitStepsOf(*type.Class(), storage);
        if (type.Class()) return VisitFields(type.Class()->Fields(), storage);
        [[fallthrough]];
      case TypeKind::Opaque: throw CastError(Format("a digest cannot look into {0}", type.name));
      default: {
        if (!listLeaves_ && mixing_ == Mixing::Words && type.size <= sizeof(uint64_t)) {
          return MixSmall(storage, type.size);
        }
        const Value value = listLeaves_ ? ReadValue(type, storage) : Value();
        AddLeaf(storage, type.size, [&] { return FormatValue(value, value.IsReal() ? "R" : ""); });
      }
    }
  }

  void VisitElements(const TypeInfo& type, const void* container) {
    const int count = type.count(container);
    AddLeaf(&count, sizeof count, [&] { return Format("{0} elements", count); });
    if (QuickWalk() && count > 0 && IsPackedList(type)) {
      // The elements stand side by side: a list of numbers is mixed as the bytes it holds.
      return Mix(type.at(container, 0), size_t{type.element->size} * count);
    }
    for (int i = 0; i < count; ++i) {
      if (!listLeaves_) {
        if (type.key) Visit(*type.key, type.keyAt(container, i));
        Visit(*type.element, type.at(container, i));
        continue;
      }
      const std::string step = Format("[{0}]", i);
      if (type.key) VisitAt(step + ".key", *type.key, type.keyAt(container, i));
      VisitAt(step, *type.element, type.at(container, i));
    }
  }

  void VisitValue(const Value& value) {
    if (value.IsRecord()) return VisitRecord(value.As<Ref<Object>>().Get());
    if (value.IsList()) return Visit(TypeOf<List<Value>>(), &value.AsList());
    if (value.IsMap()) return Visit(TypeOf<Dict>(), &value.AsMap());
    AddText(ToJson(value));
  }

  void VisitRecord(const Object* record) {
    if (!record) return AddText("null");
    if (std::ranges::find(open_, record) != open_.end()) return AddText("a record that holds it");
    const ClassInfo& info = ClassOf(*record);
    AddText(info.name);
    std::span<const FieldInfo> fields = info.Fields();
    if (shared_ && info.IsA(*shared_) && !fields.empty()) fields = fields.first(1);
    open_.push_back(record);
    if (QuickWalk() && !shared_) {
      VisitStepsOf(info, InstanceOf(*record));
    } else {
      VisitFields(fields, InstanceOf(*record));
    }
    open_.pop_back();
  }

  void VisitFields(std::span<const FieldInfo> fields, const void* instance) {
    for (const FieldInfo& field : fields) {
      if (field.tags & kNoDigestField) continue;
      if (!listLeaves_) {
        Visit(*field.type, field.In(instance));
        continue;
      }
      VisitAt((path_.empty() ? "" : ".") + std::string(field.name), *field.type, field.In(instance));
    }
  }

  const ClassInfo* shared_;
  const bool listLeaves_;
  const Mixing mixing_;
  std::string path_;
  std::vector<const Object*> open_;
};

}  // namespace

uint64_t DigestOf(const Object& record, const ClassInfo* shared) { return StateWalk(record, shared, false).hash; }

uint64_t ChangeDigestOf(const Object& record) {
  return StateWalk(record, nullptr, false, StateWalk::Mixing::Words).hash;
}

uint64_t ChangeDigestOf(const Object& record, std::span<const FieldInfo* const> fields) {
  return StateWalk(record, fields).hash;
}

std::optional<std::string> FirstDifference(const Object& a, const Object& b, const ClassInfo* shared) {
  if (DigestOf(a, shared) == DigestOf(b, shared)) return std::nullopt;
  const StateWalk left(a, shared, true);
  const StateWalk right(b, shared, true);
  const auto [inA, inB] =
      std::ranges::mismatch(left.leaves, right.leaves, {}, &StateWalk::Leaf::hashSoFar, &StateWalk::Leaf::hashSoFar);
  if (inA == left.leaves.end() || inB == right.leaves.end()) return "one record holds more than the other";
  return Format("{0}: {1} vs {2}", inA->path, inA->text, inB->text);
}
