#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "core/gzip_util.h"
#include "data/master/master_package.h"
#include "data/master/master_records.h"

namespace {

constexpr size_t kPackageBytes = 20'000'000;

// Rows in which every field is set, to values that differ from row to row as real data does.
class RowMaker {
 public:
  Value Make(const TypeInfo& type, std::string_view name) {
    switch (type.kind) {
      case TypeKind::Bool: return Draw(2) == 0;
      case TypeKind::Int32:
      case TypeKind::Int64: return Draw(1000);
      case TypeKind::Float:
      case TypeKind::Double: return Draw(10000) / 100.0;
      case TypeKind::Text: return Draw(2) == 0 ? "None" : Format("{0}_{1}", name, Draw(1000));
      case TypeKind::Struct: return DateTime(2024, 1, 1).AddHours(Draw(10000)).ToString("o");
      case TypeKind::Any: return Dict{{"Type", Format("Effect{0}", Draw(50))}, {"Amount", Draw(100)}};
      case TypeKind::Map: return Dict{{"Setting", Draw(100)}};
      case TypeKind::List: return MakeList(*type.element, name);
      case TypeKind::Record: return MakeRecord(*type.Class());
      default: return {};
    }
  }

 private:
  int Draw(int range) {
    state_ = state_ * 1664525 + 1013904223;
    return static_cast<int>(state_ >> 8) % range;
  }

  Value MakeList(const TypeInfo& element, std::string_view name) {
    List<Value> items;
    for (int count = Draw(element.kind == TypeKind::Record || element.kind == TypeKind::Any ? 3 : 8); count > 0;
         --count) {
      items.Add(Make(element, name));
    }
    return items;
  }

  Value MakeRecord(const ClassInfo& type) {
    Dict fields;
    for (const FieldInfo& field : type.Fields()) {
      // Battle rules refer to live battle state, which no package holds.
      if (field.name != "ExtraComponent") fields.Set(field.name, Make(*field.type, field.name));
    }
    return fields;
  }

  uint32_t state_ = 1;
};

// The tables that make up most of a real package, in equal parts.
const std::string& EncodedPackage() {
  static const std::string encoded = [] {
    const List<std::string> tables = {"MasterCard", "MasterSkill", "MasterMonster", "MasterOutpostDungeon",
                                      "MasterQuest"};
    RowMaker maker;
    Dict members;
    for (const std::string& table : tables) {
      const TypeInfo& rowType = *ClassOf<MasterTable>().FindField(table)->type->element;
      std::string rows;
      while (rows.size() < kPackageBytes / tables.Count())
        rows += (rows.empty() ? "[" : ",") + ToJson(maker.Make(rowType, table));
      members.Set(table, rows + "]");
      members.Set(table + "_Ver", "1");
    }
    return GzipUtil::Zip(ToJson(members));
  }();
  return encoded;
}

// What no reader can avoid: Base64, inflate, and parsing the package and the table texts inside it.
void ParseOnly(const std::string& encoded) {
  const std::string json = Gzip::Decompress(Base64::Decode(encoded));
  simdjson::dom::parser packageParser;
  simdjson::dom::parser tableParser;
  for (const auto member : packageParser.parse(json).get_object().value()) {
    const std::string_view text = member.value.get_string().value();
    benchmark::DoNotOptimize(tableParser.parse(text.data(), text.size()).value());
  }
}

// From Base64 to typed rows in the store. The aim is at most 3 times the bare parse.
void MasterPackageLoad(benchmark::State& state) {
  const std::string& encoded = EncodedPackage();
  double parseSeconds = 0;
  double loadSeconds = 0;
  for (auto _ : state) {
    MasterTable store;
    const double start = Clock::MonotonicSeconds();
    ParseOnly(encoded);
    const double parsed = Clock::MonotonicSeconds();
    MasterPackage::Decode(encoded).ApplyTo(store);
    const double elapsed = Clock::MonotonicSeconds() - parsed;

    if (store.version.Count() != 5) state.SkipWithError("a table did not load");
    state.SetIterationTime(elapsed);
    parseSeconds += parsed - start;
    loadSeconds += elapsed;
  }
  state.counters["times_bare_parse"] = loadSeconds / parseSeconds;
}
BENCHMARK(MasterPackageLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
