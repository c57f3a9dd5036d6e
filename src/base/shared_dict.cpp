/*
 * Gives equal dictionaries one shared copy. Pooled checks that a dictionary holds only plain
 * values, hashes it, and under the pool's lock looks for an equal one, adding a copy when there is
 * none. HashOf and Same must agree: whatever Same calls equal has to hash alike, or duplicates
 * enter the pool. The writing paths go through Edit, which gives the record a dictionary of its
 * own, so pooled ones stay unchanged for their other holders.
 */
#include "base/shared_dict.h"

#include <bit>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace {

// Only these kinds are pooled: two values of them are the same when their kinds and contents are.
bool IsPoolable(const Value& value) {
  switch (value.Kind()) {
    case ValueKind::None:
    case ValueKind::Bool:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Float:
    case ValueKind::Double:
    case ValueKind::Text: return true;
    case ValueKind::List:
      for (const Value& element : value.AsList().Items()) {
        if (!IsPoolable(element)) return false;
      }
      return true;
    case ValueKind::Map:
      for (const auto& entry : value.AsMap().Items()) {
        if (!IsPoolable(entry.second)) return false;
      }
      return true;
    default: return false;
  }
}

// The earlier hash is shifted into each step, so the order of the parts counts: [1, 2] and [2, 1]
// mix differently.
void Mix(size_t& hash, size_t part) { hash ^= part + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2); }

size_t HashOf(const Dict& dict);

// Starts from the kind, so an Int32 5 and an Int64 5 part here just as they do in Same.
size_t HashOf(const Value& value) {
  size_t hash = static_cast<size_t>(value.Kind());
  switch (value.Kind()) {
    case ValueKind::Bool: Mix(hash, value.As<bool>() ? 1 : 0); break;
    case ValueKind::Int32:
    case ValueKind::Int64: Mix(hash, static_cast<size_t>(value.As<int64_t>())); break;
    case ValueKind::Float:
    // Hashes the bits, as Same compares them: 0.0 and -0.0 stay two values, and a NaN equals one
    // with the same bits. With == a dictionary holding a NaN would never be found again.
    case ValueKind::Double: Mix(hash, std::bit_cast<uint64_t>(value.As<double>())); break;
    case ValueKind::Text: Mix(hash, std::hash<std::string_view>()(value.AsText())); break;
    case ValueKind::List:
      for (const Value& element : value.AsList().Items()) Mix(hash, HashOf(element));
      break;
    case ValueKind::Map: Mix(hash, HashOf(value.AsMap())); break;
    default: break;
  }
  return hash;
}

size_t HashOf(const Dict& dict) {
  size_t hash = dict.Items().size();
  for (const auto& [key, value] : dict.Items()) {
    Mix(hash, std::hash<std::string_view>()(key));
    Mix(hash, HashOf(value));
  }
  return hash;
}

bool Same(const Dict& a, const Dict& b);

bool Same(const Value& a, const Value& b) {
  if (a.Kind() != b.Kind()) return false;
  switch (a.Kind()) {
    case ValueKind::None: return true;
    case ValueKind::Bool: return a.As<bool>() == b.As<bool>();
    case ValueKind::Int32:
    case ValueKind::Int64: return a.As<int64_t>() == b.As<int64_t>();
    case ValueKind::Float:
    case ValueKind::Double: return std::bit_cast<uint64_t>(a.As<double>()) == std::bit_cast<uint64_t>(b.As<double>());
    case ValueKind::Text: return a.AsText() == b.AsText();
    case ValueKind::List: {
      const auto& x = a.AsList().Items();
      const auto& y = b.AsList().Items();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!Same(x[i], y[i])) return false;
      }
      return true;
    }
    case ValueKind::Map: return Same(a.AsMap(), b.AsMap());
    default: return false;
  }
}

// Compares by position, so the same entries in another order make another dictionary; HashOf
// depends on the order too.
bool Same(const Dict& a, const Dict& b) {
  const auto& x = a.Items();
  const auto& y = b.Items();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i].first != y[i].first || !Same(x[i].second, y[i].second)) return false;
  }
  return true;
}

// The pool's dictionaries never move and are never freed: records freed at exit may still read them.
struct Pool {
  std::mutex lock;
  // Keyed by the hash alone. Different dictionaries may share a hash, hence a multimap, with Same
  // deciding among them.
  std::unordered_multimap<size_t, const Dict*> dicts;
};

Pool& ThePool() {
  static Pool* pool = new Pool();
  return *pool;
}

}  // namespace

const Dict SharedDict::kEmpty;

// An empty dictionary allocates nothing and shares kEmpty. Otherwise the caller owns the new Dict
// through the marked bits, and Release must delete it.
uintptr_t SharedDict::Own(Dict&& dict) {
  if (dict.Empty()) return EmptyBits();
  return reinterpret_cast<uintptr_t>(new Dict(std::move(dict))) | kOwnBit;
}

Dict& SharedDict::Edit() {
  // The old bits need no release, since they point to the pool or to kEmpty. A dictionary already
  // owned is written in place.
  if (!IsOwn()) bits_ = reinterpret_cast<uintptr_t>(new Dict(dict())) | kOwnBit;
  return const_cast<Dict&>(dict());
}

SharedDict SharedDict::Pooled(const Dict& dict) {
  SharedDict pooled;
  if (dict.Empty()) return pooled;
  for (const auto& entry : dict.Items()) {
    if (!IsPoolable(entry.second)) return SharedDict(dict);
  }
  // Hashed before the lock is taken, so other threads wait only for the lookup and a possible
  // copy.
  const size_t hash = HashOf(dict);
  Pool& pool = ThePool();
  const std::lock_guard hold(pool.lock);
  const Dict* found = nullptr;
  for (auto [place, end] = pool.dicts.equal_range(hash); place != end && !found; ++place) {
    if (Same(*place->second, dict)) found = place->second;
  }
  if (!found) found = pool.dicts.emplace(hash, new Dict(dict))->second;
  // Stored without kOwnBit: copies then share the pointer and Release leaves it alone.
  pooled.bits_ = reinterpret_cast<uintptr_t>(found);
  return pooled;
}

const TypeInfo reflection::Described<SharedDict>::info = {
    TypeKind::Map,
    false,
    sizeof(SharedDict),
    {},
    &Described<Value>::info,
    &Described<std::string>::info,
    [](void* to, const void* from) { At<SharedDict>(to) = At<SharedDict>(from); },
    [](const void* map) { return At<SharedDict>(map).Count(); },
    [](const void* map, int index) -> void* { return const_cast<Value*>(&At<SharedDict>(map).Items()[index].second); },
    [](void* map, int expected) {
      SharedDict& shared = At<SharedDict>(map);
      // Drops the old contents first. With nothing expected the map stays on the shared empty
      // dictionary; Edit would allocate one even for zero entries.
      shared = Dict();
      if (expected > 0) shared.Edit().Reserve(expected);
    },
    nullptr,
    [](const void* map, int index) -> const void* { return &At<SharedDict>(map).Items()[index].first; },
    [](void* map, const void* key) -> void* { return &At<SharedDict>(map).Edit().GetOrAdd(At<std::string>(key)); },
    [](void* map, const Value& value) -> void* {
      std::string key;
      reflection::ConvertKey(Described<std::string>::info, &key, value);
      return &At<SharedDict>(map).Edit().GetOrAdd(key);
    }};
