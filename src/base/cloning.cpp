#include "base/cloning.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "base/base.h"
#include "base/shared_text.h"

using reflection::At;

namespace {

#ifdef NDEBUG
bool checkMarks = false;
#else
bool checkMarks = true;
#endif

void Assign(const TypeInfo& type, void* to, const void* from) {
  if (type.trivial) {
    std::memcpy(to, from, type.size);
  } else if (type.assign) {
    type.assign(to, from);
  } else {
    throw CastError(Format("{0} cannot be copied", type.name));
  }
}

// Points `to` at `copy` the way `from` points at its own record, which may be through an interface.
void PointAlike(RefBase& to, const RefBase& from, Object* copy) {
  const auto offset = static_cast<char*>(from.Target()) - reinterpret_cast<char*>(from.Owner());
  to = RefBase(reinterpret_cast<char*>(copy) + offset, copy);
}

// Refills a list, map or optional element by element.
template <class F>
void CopyElements(const TypeInfo& type, void* to, const void* from, F copy) {
  const int count = type.count(from);
  type.clear(to, count);
  for (int i = 0; i < count; ++i) {
    void* element = type.key ? type.addKey(to, type.keyAt(from, i)) : type.add(to);
    copy(*type.element, element, type.at(from, i));
  }
}

// Whether a copy of `b` made now would hold what `a` holds, as Assign copies: texts and numbers by their bytes, records
// shared by reference by whether they are the very same, containers element for element. A kind it cannot tell
// answers no, which only makes a clone where one could have been shared.
bool SameValue(const Value& a, const Value& b) {
  if (a.Kind() != b.Kind()) return false;
  switch (a.Kind()) {
    case ValueKind::Float:
    case ValueKind::Double: return std::bit_cast<uint64_t>(a.As<double>()) == std::bit_cast<uint64_t>(b.As<double>());
    case ValueKind::Vector:
    case ValueKind::Color: return false;
    default: return a == b;
  }
}

// The few bytes of a field or a run of fields, a word at a time: most runs are shorter than a call to memcmp.
inline bool SameBytes(const char* a, const char* b, size_t size) {
  for (; size >= 8; a += 8, b += 8, size -= 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; size > 0; ++a, ++b, --size) {
    if (*a != *b) return false;
  }
  return true;
}

inline bool SameReference(const RefBase& x, const RefBase& y) {
  return x.Owner() == y.Owner() && x.Target() == y.Target();
}

bool SameValue(const TypeInfo& type, const void* a, const void* b) {
  if (type.trivial) return SameBytes(static_cast<const char*>(a), static_cast<const char*>(b), type.size);
  switch (type.kind) {
    case TypeKind::Text: return reflection::TextAt(type, a) == reflection::TextAt(type, b);
    case TypeKind::Record:
    case TypeKind::Shared: return SameReference(At<RefBase>(a), At<RefBase>(b));
    case TypeKind::WeakRecord: {
      const WeakBase& x = At<WeakBase>(a);
      const WeakBase& y = At<WeakBase>(b);
      return x.Owner() == y.Owner() && x.RawTarget() == y.RawTarget();
    }
    case TypeKind::Any: return SameValue(At<Value>(a), At<Value>(b));
    case TypeKind::List:
    case TypeKind::Map:
    case TypeKind::Optional: {
      const int count = type.count(a);
      if (count != type.count(b)) return false;
      for (int i = 0; i < count; ++i) {
        if (type.key && !SameValue(*type.key, type.keyAt(a, i), type.keyAt(b, i))) return false;
        if (!SameValue(*type.element, type.at(a, i), type.at(b, i))) return false;
      }
      return true;
    }
    default: return false;
  }
}

class ClonePlan;
// The plan for records of the run-time class `type`, made when first asked for, on this thread.
const ClonePlan& PlanFor(const std::type_info& type, const ClassInfo& clonable);

// Which fields of a class are cloned and which are plainly copied, worked out once for each class.
class ClonePlan {
 public:
  ClonePlan(const ClassInfo& info, const ClassInfo& clonable) : info_(info), clonable_(clonable) {
    for (const FieldInfo& field : info.Fields()) {
      if (!field.type->trivial) {
        if (IsCloned(field)) {
          cloned_.push_back({&field, ShapeOf(*field.type), {}});
        } else {
          assigned_.push_back({AssignmentOf(*field.type), field.offset, field.type, ElementsOf(*field.type)});
        }
      } else if (!spans_.empty() && spans_.back().offset + spans_.back().size == field.offset) {
        spans_.back().size += field.type->size;
      } else {
        spans_.push_back({field.offset, field.type->size});
      }
    }
    byCopy_ = CopiesAlike(info);
    // The words that the runs of plain fields lie in, with the bytes of each that are theirs: padding and the other
    // fields' bytes are left out of a comparison.
    for (const auto [offset, size] : spans_) {
      for (size_t at = offset; at < offset + size; ++at) {
        const uint32_t word = static_cast<uint32_t>(at / 8 * 8);
        if (words_.empty() || words_.back().offset != word) words_.push_back({word, 0});
        words_.back().mask |= uint64_t{0xFF} << (at % 8 * 8);
      }
    }
    // Read two words at a time: a word and the one after it, whose bytes of other fields its mask leaves out, as long
    // as that one still lies within the words of the record. A last word alone is read by itself.
    std::vector<Word> alone;
    const uint32_t wordsEnd = words_.empty() ? 0 : words_.back().offset + 8;
    for (size_t i = 0; i < words_.size(); ++i) {
      const Word& word = words_[i];
      if (i + 1 < words_.size() && words_[i + 1].offset == word.offset + 8) {
        pairs_.push_back({word.offset, {word.mask, words_[i + 1].mask}});
        ++i;
      } else if (word.offset + 16 <= wordsEnd) {
        pairs_.push_back({word.offset, {word.mask, 0}});
      } else {
        alone.push_back(word);
      }
    }
    words_ = std::move(alone);
  }

  const ClassInfo& Clonable() const { return clonable_; }

  // With `earlier`, a clone of a record of this class made before: each record of a list of clonable records that
  // reads there as the source's record in the same place is taken over from it (ReadsAlike).
  Ref<Object> Run(const Object& source, const Object* earlier = nullptr) const {
    const char* from = static_cast<const char*>(InstanceOf(source));
    Ref<Object> clone = byCopy_ ? info_.copy(from) : info_.Create();
    char* to = static_cast<char*>(InstanceOf(*clone));
    const char* before = earlier ? static_cast<const char*>(InstanceOf(*earlier)) : nullptr;
    if (!byCopy_) {
      for (const auto [offset, size] : spans_) std::memcpy(to + offset, from + offset, size);
      for (const Assignment& field : assigned_) field.Run(to + field.offset, from + field.offset);
    }
    for (size_t i = 0; i < cloned_.size(); ++i) {
      const auto& [field, shape, held] = cloned_[i];
      const TypeInfo& type = *field->type;
      char* target = to + field->offset;
      const char* source = from + field->offset;
      if (before && shape == Shape::Records) {
        CloneRecordsAfter(type, target, source, before + field->offset, held);
      } else if (byCopy_ && refills_[i] && !At<RefBase>(source)) {
        type.add(target);
      } else if (shape == Shape::Record) {
        CloneHeld(At<RefBase>(target), At<RefBase>(source), held);
      } else if (shape == Shape::Records && byCopy_) {
        // The copy holds the source's very records, in the same places: each is swapped for its clone where it lies.
        // A list of records keeps them side by side, so the walk steps from the first rather than asking for each.
        if (const int count = type.count(source)) {
          const size_t step = type.element->size;
          char* into = static_cast<char*>(type.at(target, 0));
          const char* of = static_cast<const char*>(type.at(source, 0));
          for (int index = 0; index < count; ++index, into += step, of += step) {
            CloneHeld(At<RefBase>(into), At<RefBase>(of), held);
          }
        }
      } else if (shape == Shape::SharedRecords) {
        if (type.count(source)) CloneRecords(*type.element, type.add(target), type.at(source, 0), held);
      } else {
        CloneField(type, target, source);
      }
    }
    return clone;
  }

  // Whether a clone of the record at `from` made now would read as the clone at `copy` does: the same bytes, texts and
  // shared records, and clones of their own that read alike in turn. A clone that could differ, or a field that this
  // cannot tell, answers no.
  bool ReadsAlike(const char* from, const char* copy) const {
    return FieldsReadAlike(from, copy) && HeldReadAlike(from, copy);
  }

  // Whether `copy`, a record of this plan's class, reads as a clone of `source` made now would.
  [[gnu::always_inline]] bool RecordReadsAlike(const Object& source, const Object& copy) const {
    const char* from = static_cast<const char*>(InstanceOf(source));
    const char* to = static_cast<const char*>(InstanceOf(copy));
    // A record that keeps a mark of its writes and holds the clone's mark has written nothing since: only the records
    // that it holds clones of are left to compare.
    const uint64_t mark = source.FieldsMark();
    if (mark != 0 && mark == copy.FieldsMark()) {
      if (checkMarks && !FieldsReadAlike(from, to)) {
        throw Error(Format("A {0} was written past its mark of writes: {1}", ClassOf(source).name,
                           FirstDifference(source, copy).value_or("a field outside the digest")));
      }
      return HeldReadAlike(from, to);
    }
    if (!ReadsAlike(from, to)) return false;
    // Written back to what the clone holds: the next comparison goes by the mark again.
    if (mark != 0) copy.TakeFieldsMark(source);
    return true;
  }

  // The plain fields and those copied, of the same bytes, texts and shared records: what a mark of writes vouches for.
  bool FieldsReadAlike(const char* from, const char* copy) const {
    // Nearly every record compared reads alike, so every word is read, two at a time, with one test at the end.
    uint64_t first = 0;
    uint64_t second = 0;
    for (const Pair& pair : pairs_) {
      uint64_t a[2];
      uint64_t b[2];
      std::memcpy(a, from + pair.offset, 16);
      std::memcpy(b, copy + pair.offset, 16);
      first |= (a[0] ^ b[0]) & pair.mask[0];
      second |= (a[1] ^ b[1]) & pair.mask[1];
    }
    for (const auto [offset, mask] : words_) {
      uint64_t a;
      uint64_t b;
      std::memcpy(&a, from + offset, 8);
      std::memcpy(&b, copy + offset, 8);
      first |= (a ^ b) & mask;
    }
    if (first | second) return false;
    for (const Assignment& field : assigned_) {
      if (!field.Same(from + field.offset, copy + field.offset)) return false;
    }
    return true;
  }

  // The records that the clone holds clones of, which read alike in turn.
  bool HeldReadAlike(const char* from, const char* copy) const {
    for (const auto& [field, shape, held] : cloned_) {
      const TypeInfo& type = *field->type;
      const char* source = from + field->offset;
      const char* clone = copy + field->offset;
      switch (shape) {
        case Shape::Record:
          if (!CloneReadsAlike(At<RefBase>(source), At<RefBase>(clone), held)) return false;
          break;
        case Shape::Records:
          if (!ListsReadAlike(type, source, clone, held)) return false;
          break;
        case Shape::SharedRecords: {
          // The clone's list is its own: one the source holds too, or none where the source has one, is not a clone.
          const RefBase& list = At<RefBase>(source);
          const RefBase& cloned = At<RefBase>(clone);
          if (!list || !cloned || list.Owner() == cloned.Owner()) return false;
          if (!ListsReadAlike(*type.element, list.Target(), cloned.Target(), held)) return false;
          break;
        }
        case Shape::Other: return false;
      }
    }
    return true;
  }

 private:
  struct Span {
    size_t offset;
    size_t size;
  };

  // How a cloned field holds its clonable records, worked out with the plan so that a clone asks no class what it
  // derives from: one record, a list of them, a shared list of them, or any other way (through `CloneField`).
  enum class Shape : uint8_t { Record, Records, SharedRecords, Other };
  // The plan of the class of the records a field last held. The records of one field are nearly always of one
  // class, and then a clone of each goes straight to its plan without asking for it by the class.
  struct HeldPlan {
    const std::type_info* type = nullptr;
    const ClonePlan* plan = nullptr;
  };
  struct ClonedField {
    const FieldInfo* field;
    Shape shape;
    mutable HeldPlan held;
  };
  Shape ShapeOf(const TypeInfo& type) const {
    if (type.kind == TypeKind::Record) return Shape::Record;
    if (type.kind == TypeKind::List && IsClonable(*type.element)) return Shape::Records;
    if (type.kind == TypeKind::Shared && type.element->kind == TypeKind::List && IsClonable(*type.element->element)) {
      return Shape::SharedRecords;
    }
    return Shape::Other;
  }

  // Most fields that are copied are texts, shared records and lists, and most of them are empty in the record and in
  // its fresh clone alike: those are told apart here rather than behind the type's own copy.
  // A list of numbers or of shared references, which keeps its elements side by side, is told apart as the plan is
  // made, so that a comparison walks it without asking its type again.
  enum class Way : uint8_t { Text, Reference, Container, Other };
  enum class Elements : uint8_t { Other, Plain, References };
  struct Assignment {
    Way way;
    size_t offset;
    const TypeInfo* type;
    Elements elements;

    void Run(char* to, const char* from) const {
      switch (way) {
        case Way::Text: {
          if (reflection::IsSharedText(*type)) {
            At<SharedText>(to) = At<SharedText>(from);
            break;
          }
          const auto& text = At<std::string>(from);
          auto& copy = At<std::string>(to);
          if (!text.empty() || !copy.empty()) copy = text;
          break;
        }
        case Way::Reference: {
          const RefBase& record = At<RefBase>(from);
          RefBase& copy = At<RefBase>(to);
          if (record.Owner() != copy.Owner() || record.Target() != copy.Target()) copy = record;
          break;
        }
        case Way::Container:
          if (type->count(from) == 0 && type->count(to) == 0) break;
          [[fallthrough]];
        case Way::Other: Assign(*type, to, from); break;
      }
    }

    // Whether the copy at `copy` holds what Run would give it from `from` (ReadsAlike).
    bool Same(const char* from, const char* copy) const {
      switch (way) {
        case Way::Text: return reflection::TextAt(*type, from) == reflection::TextAt(*type, copy);
        case Way::Reference: return SameReference(At<RefBase>(from), At<RefBase>(copy));
        case Way::Container:
          if (elements != Elements::Other) {
            // Numbers are compared as their bytes, records by which they are.
            const int count = type->count(from);
            if (count != type->count(copy)) return false;
            if (count == 0) return true;
            const char* a = static_cast<const char*>(type->at(from, 0));
            const char* b = static_cast<const char*>(type->at(copy, 0));
            if (elements == Elements::Plain) return SameBytes(a, b, count * type->element->size);
            for (int i = 0; i < count; ++i, a += sizeof(RefBase), b += sizeof(RefBase)) {
              if (!SameReference(At<RefBase>(a), At<RefBase>(b))) return false;
            }
            return true;
          }
          [[fallthrough]];
        case Way::Other: return SameValue(*type, from, copy);
      }
      return false;
    }
  };
  static bool IsReference(const TypeInfo& type) {
    return (type.kind == TypeKind::Record || type.kind == TypeKind::Shared) && type.size == sizeof(RefBase);
  }
  static Elements ElementsOf(const TypeInfo& type) {
    if (type.kind != TypeKind::List || !type.element) return Elements::Other;
    if (type.element->trivial) return Elements::Plain;
    return IsReference(*type.element) ? Elements::References : Elements::Other;
  }
  static Way AssignmentOf(const TypeInfo& type) {
    switch (type.kind) {
      case TypeKind::Text: return Way::Text;
      case TypeKind::Record:
      case TypeKind::Shared: return Way::Reference;
      case TypeKind::List:
      case TypeKind::Map: return type.count && type.assign ? Way::Container : Way::Other;
      default: return Way::Other;
    }
  }

  // A copy by the class's constructor holds what the walk of its fields gives, but for the cloned fields, which it
  // shares with the source until they are cloned over it. That clone leaves an empty record, list or map as the copy
  // has it, where the walk leaves what the constructor put there: the two agree when the constructor puts nothing
  // there, or, for a shared list or map, a fresh empty one, which the copy is given again where the source has none.
  // An optional would be cloned into the copy's own: not by copy.
  bool CopiesAlike(const ClassInfo& info) {
    if (!info.copy || !info.create) return false;
    const Ref<Object> fresh = info.Create();
    const char* made = static_cast<const char*>(InstanceOf(*fresh));
    for (const auto& [field, shape, held] : cloned_) {
      const TypeInfo& type = *field->type;
      const void* value = made + field->offset;
      bool refill = false;
      if (type.kind == TypeKind::Record) {
        if (At<RefBase>(value)) return false;
      } else if (type.kind == TypeKind::Shared) {
        if (const RefBase& held = At<RefBase>(value)) {
          if (!type.element->count || type.element->count(held.Target()) != 0) return false;
          refill = true;
        }
      } else if (!IsCollection(type) || type.count(value) != 0) {
        return false;
      }
      refills_.push_back(refill);
    }
    return true;
  }

  bool IsClonable(const TypeInfo& type) const {
    if (type.kind != TypeKind::Record) return false;
    const ClassInfo* declared = type.Class();
    return declared && declared != &clonable_ && declared->IsA(clonable_);
  }
  static bool IsCollection(const TypeInfo& type) { return type.kind == TypeKind::List || type.kind == TypeKind::Map; }
  bool IsCloned(const FieldInfo& field) const {
    const TypeInfo& type = *field.type;
    if (field.tags & kSharedField) return false;
    return IsClonable(type) || (type.element && IsCollection(type) ? IsClonable(*type.element)
                                                                   : type.element && IsCollection(*type.element));
  }

  // Points `to` at a clone of what `record` holds; an empty one leaves `to` as it is.
  void CloneHeld(RefBase& to, const RefBase& record, HeldPlan& held) const {
    if (!record) return;
    const Object& source = *record.Owner();
    const std::type_info& type = typeid(source);
    if (held.type != &type) held = {&type, &PlanFor(type, clonable_)};
    Ref<Object> copy = held.plan->Run(source);
    // A reference straight to its record takes the copy's hold over, rather than adding one and dropping another.
    if (record.Target() == record.Owner()) {
      to = std::move(copy);
    } else {
      PointAlike(to, record, copy.Get());
    }
  }

  // Whether `clone` holds what a clone of `record` made now would: none for none, else a record of its own of the same
  // class, held the same way, that reads alike.
  bool CloneReadsAlike(const RefBase& record, const RefBase& clone, HeldPlan& held) const {
    if (!record || !clone) return !record && !clone;
    const Object& source = *record.Owner();
    const Object& copy = *clone.Owner();
    const std::type_info& type = typeid(source);
    if (&source == &copy || typeid(copy) != type) return false;
    if (static_cast<const char*>(record.Target()) - reinterpret_cast<const char*>(&source) !=
        static_cast<const char*>(clone.Target()) - reinterpret_cast<const char*>(&copy)) {
      return false;
    }
    if (held.type != &type) held = {&type, &PlanFor(type, clonable_)};
    return held.plan->RecordReadsAlike(source, copy);
  }

  bool ListsReadAlike(const TypeInfo& list, const void* from, const void* copy, HeldPlan& held) const {
    const int count = list.count(from);
    if (count != list.count(copy)) return false;
    if (count == 0) return true;
    const size_t step = list.element->size;
    const char* of = static_cast<const char*>(list.at(from, 0));
    const char* to = static_cast<const char*>(list.at(copy, 0));
    for (int index = 0; index < count; ++index, of += step, to += step) {
      if (!CloneReadsAlike(At<RefBase>(of), At<RefBase>(to), held)) return false;
    }
    return true;
  }

  // Fills the list `to` with clones of the records of the list `from`, as CloneField does, but takes over each record
  // of the list `earlier`, of an earlier clone, that reads as the source's record in the same place.
  void CloneRecordsAfter(const TypeInfo& list, void* to, const void* from, const void* earlier, HeldPlan& held) const {
    const int count = list.count(from);
    const int before = list.count(earlier);
    if (count == 0) return CloneField(list, to, from);
    list.clear(to, count);
    const size_t step = list.element->size;
    const char* of = static_cast<const char*>(list.at(from, 0));
    const char* kept = before ? static_cast<const char*>(list.at(earlier, 0)) : nullptr;
    for (int index = 0; index < count; ++index, of += step) {
      RefBase& into = At<RefBase>(list.add(to));
      const RefBase& record = At<RefBase>(of);
      if (index < before && record && CloneReadsAlike(record, At<RefBase>(kept + index * step), held)) {
        into = At<RefBase>(kept + index * step);
      } else {
        CloneHeld(into, record, held);
      }
    }
  }

  // Fills the list `to` with clones of the records of the list `from`, of clonable records.
  void CloneRecords(const TypeInfo& list, void* to, const void* from, HeldPlan& held) const {
    const int count = list.count(from);
    list.clear(to, count);
    if (count == 0) return;
    const size_t step = list.element->size;
    const char* of = static_cast<const char*>(list.at(from, 0));
    for (int index = 0; index < count; ++index, of += step) CloneHeld(At<RefBase>(list.add(to)), At<RefBase>(of), held);
  }

  void CloneField(const TypeInfo& type, void* to, const void* from) const {
    if (type.kind == TypeKind::Record) {
      HeldPlan held;
      CloneHeld(At<RefBase>(to), At<RefBase>(from), held);
    } else if (!IsCollection(type)) {
      if (type.count(from)) CloneField(*type.element, type.add(to), type.at(from, 0));
    } else if (IsClonable(*type.element)) {
      CopyElements(type, to, from, [&](const TypeInfo& element, void* a, const void* b) { CloneField(element, a, b); });
    } else {
      Assign(type, to, from);
    }
  }

  const ClassInfo& info_;
  const ClassInfo& clonable_;
  std::vector<Span> spans_;
  struct Word {
    uint32_t offset;  // a multiple of 8, from the start of the record, which is at least as aligned
    uint64_t mask;    // of the bytes that are plain fields'
  };
  struct Pair {
    uint32_t offset;
    uint64_t mask[2];  // of the word at the offset and of the one after it
  };
  std::vector<Pair> pairs_;
  std::vector<Word> words_;  // the last word, where it is not read with the one before it
  std::vector<Assignment> assigned_;
  std::vector<ClonedField> cloned_;
  bool byCopy_ = false;
  std::vector<bool> refills_;  // for each cloned field of a copy: a fresh shared list where the source has none
};

class GraphCopier {
 public:
  explicit GraphCopier(const ClassInfo* shared) : shared_(shared) {}

  void Copy(const TypeInfo& type, void* to, const void* from) {
    if (!HoldsReferences(type)) return Assign(type, to, from);
    switch (type.kind) {
      case TypeKind::Any: At<Value>(to) = CopyValue(At<Value>(from)); break;
      case TypeKind::Record:
        At<RefBase>(to) = {};
        if (const RefBase& record = At<RefBase>(from))
          PointAlike(At<RefBase>(to), record, CopyRecord(*record.Owner()).Get());
        break;
      case TypeKind::Shared: CopyShared(type, At<RefBase>(to), At<RefBase>(from)); break;
      case TypeKind::Struct:
        Assign(type, to, from);
        if (type.Class()) CopyFields(*type.Class(), to, from);
        break;
      default:
        CopyElements(type, to, from, [&](const TypeInfo& element, void* a, const void* b) { Copy(element, a, b); });
    }
  }

  Ref<Object> CopyRecord(const Object& source) {
    const ClassInfo& info = ClassOf(source);
    if (shared_ && info.IsA(*shared_)) return const_cast<Object*>(&source);
    if (const auto known = copies_.find(&source); known != copies_.end()) return known->second.Owner();
    const Ref<Object> copy = ClassOf(typeid(source)).Create();
    copies_[&source] = copy;
    info.CopyHiddenFields(InstanceOf(*copy), InstanceOf(source));
    CopyFields(info, InstanceOf(*copy), InstanceOf(source));
    return copy;
  }

  // A back link follows its record into the copy, if that record was copied.
  void RedirectWeakLinks() {
    for (WeakBase* link : weakLinks_) {
      const auto copy = copies_.find(link->Owner());
      if (copy == copies_.end()) continue;
      RefBase redirected;
      PointAlike(redirected, RefBase(link->RawTarget(), link->Owner()), copy->second.Owner());
      *link = WeakBase(redirected);
    }
  }

 private:
  static bool HoldsReferences(const TypeInfo& type) {
    if (type.trivial) return false;
    if (type.kind == TypeKind::Shared) return true;
    if (type.element) return HoldsReferences(*type.element);
    return type.kind == TypeKind::Any || type.kind == TypeKind::Record || type.kind == TypeKind::Struct;
  }

  void CopyFields(const ClassInfo& info, void* to, const void* from) {
    for (const FieldInfo& field : info.Fields()) {
      Copy(*field.type, field.In(to), field.In(from));
      if (field.type->kind == TypeKind::WeakRecord) weakLinks_.push_back(&At<WeakBase>(field.In(to)));
    }
  }

  void CopyShared(const TypeInfo& type, RefBase& to, const RefBase& from) {
    if (!from) {
      to = {};
    } else if (const auto known = copies_.find(from.Owner()); known != copies_.end()) {
      to = known->second;
    } else {
      void* container = type.add(&to);
      copies_[from.Owner()] = to;
      Copy(*type.element, container, from.Target());
    }
  }

  template <class T>
  Value CopyHeld(const Value& value) {
    const T source = value.As<T>();
    T copy;
    Copy(TypeOf<T>(), &copy, &source);
    return copy;
  }
  Value CopyValue(const Value& value) {
    if (value.IsRecord()) return CopyHeld<Ref<Object>>(value);
    if (value.IsList()) return CopyHeld<Ref<List<Value>>>(value);
    return value.IsMap() ? CopyHeld<Ref<Dict>>(value) : value;
  }

  const ClassInfo* shared_;
  std::unordered_map<const Object*, RefBase> copies_;
  std::vector<WeakBase*> weakLinks_;
};

const ClonePlan& PlanFor(const std::type_info& type, const ClassInfo& clonable) {
  // A battle clones a few dozen classes over and over: a small table in front of the plans spares the hash
  // division on almost every record. The plans live in nodes, which stay where they are as the map grows.
  struct Recent {
    const std::type_info* type = nullptr;
    const ClassInfo* clonable = nullptr;
    const ClonePlan* plan = nullptr;
  };
  constexpr size_t kRecent = 64;
  thread_local std::unordered_multimap<const std::type_info*, ClonePlan> plans;
  thread_local Recent recent[kRecent];

  const uintptr_t key = reinterpret_cast<uintptr_t>(&type) >> 4 ^ reinterpret_cast<uintptr_t>(&clonable) >> 6;
  Recent& slot = recent[key % kRecent];
  if (slot.type == &type && slot.clonable == &clonable) return *slot.plan;

  const ClonePlan* found = nullptr;
  for (auto plan = plans.find(&type); plan != plans.end() && plan->first == &type; ++plan) {
    if (&plan->second.Clonable() == &clonable) {
      found = &plan->second;
      break;
    }
  }
  if (!found) found = &plans.emplace(&type, ClonePlan(ClassOf(type), clonable))->second;
  slot = {&type, &clonable, found};
  return *found;
}

}  // namespace

uint64_t NewFieldsMark() {
  // Each thread hands out marks of its own, under a number of its own in the high bits: no two records that were
  // written apart share a mark, whichever threads wrote them, and a mark costs no locked instruction.
  constexpr uint64_t kOwnBits = 40;
  static std::atomic<uint64_t> threads{0};
  thread_local uint64_t next = 0;
  if ((next & ((uint64_t{1} << kOwnBits) - 1)) == 0)
    next = (threads.fetch_add(1, std::memory_order_relaxed) + 1) << kOwnBits;
  return next++;
}

void CheckFieldsMarks(bool on) { checkMarks = on; }
bool ChecksFieldsMarks() { return checkMarks; }

Ref<Object> CloneRecord(const Object& source, const ClassInfo& clonable) {
  return PlanFor(typeid(source), clonable).Run(source);
}

Ref<Object> CloneRecordAfter(const Object& source, const Object* earlier, const ClassInfo& clonable) {
  const std::type_info& type = typeid(source);
  if (earlier == &source || (earlier && typeid(*earlier) != type)) earlier = nullptr;
  return PlanFor(type, clonable).Run(source, earlier);
}

bool ReadsAsClone(const Object& source, const Object& clone, const ClassInfo& clonable) {
  const std::type_info& type = typeid(source);
  if (&source == &clone || typeid(clone) != type) return false;
  return PlanFor(type, clonable)
      .ReadsAlike(static_cast<const char*>(InstanceOf(source)), static_cast<const char*>(InstanceOf(clone)));
}

bool StillReadsAsClone(const Object& source, const Object& clone, const ClassInfo& clonable) {
  const std::type_info& type = typeid(source);
  if (&source == &clone || typeid(clone) != type) return false;
  return PlanFor(type, clonable).RecordReadsAlike(source, clone);
}

Ref<Object> CopyGraph(const Object& source, const ClassInfo* shared) {
  GraphCopier copier(shared);
  Ref<Object> copy = copier.CopyRecord(source);
  copier.RedirectWeakLinks();
  return copy;
}

void CopyGraph(const TypeInfo& type, void* to, const void* from, const ClassInfo* shared) {
  GraphCopier copier(shared);
  copier.Copy(type, to, from);
  copier.RedirectWeakLinks();
}
