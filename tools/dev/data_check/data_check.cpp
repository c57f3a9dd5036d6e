#include "dev/data_check/data_check.h"

#include "data/master/master_source.h"
#include "data/master/master_table.h"
#include "dev/data_check/row_check.h"
#include "platform/render/sprite_catalogue.h"
#include "server/calls/shop_goods.h"

namespace {

bool IsEnabled(const Value& row) { return row["Enabled"].As<bool>(); }

void Collect(const Value& value, std::string_view path, List<Value>& found) {
  if (value.IsList()) {
    for (const Value& element : value.AsList()) Collect(element, path, found);
  } else if (path.empty()) {
    found.Add(value);
  } else if (const std::string_view field = path.substr(0, path.find('.')); value.IsMap() && value.Contains(field)) {
    Collect(value[field], path.substr(std::min(path.size(), field.size() + 1)), found);
  }
}

}  // namespace

List<Value> RowCheck::At(std::string_view path) const {
  List<Value> found;
  Collect(row, path, found);
  return found;
}

void RowCheck::Report(const std::string& fault) const {
  faults.Add(Format("{0}.json, row {1}: {2}", table, row["ID"], fault));
}

void RowCheck::RequireRow(std::string_view path, std::string_view targetTable, int id) const {
  const auto isWanted = [id](const Value& other) { return other["ID"].As<int>() == id && IsEnabled(other); };
  for (const CheckedTable& other : tables) {
    if (other.name == targetTable && other.rows.Any(isWanted)) return;
  }
  Report(Format("{0}: {1} has no row {2}", path, targetTable, id));
}

void RowCheck::RequireText(std::string_view path, const std::string& key) const {
  if (!Localization::Exists(key)) Report(Format("{0}: no text has the key \"{1}\"", path, key));
}

void RowCheck::RequireSprite(std::string_view path, const std::string& sprite) const {
  if (!SpriteCatalogue::BuiltIn().Find(sprite)) Report(Format("{0}: there is no picture \"{1}\"", path, sprite));
}

List<std::string> CheckMasterData(const MasterSource& source, const Map<std::string, List<Value>>& shopGoods) {
  const auto rowType = [](const ClassInfo& store, std::string_view name) {
    return store.FindField(name)->type->element;
  };
  List<CheckedTable> tables;
  for (const MasterSource::Table& table : source.Tables().Items()) {
    tables.Add({table.name, table.rows, rowType(ClassOf<MasterTable>(), table.name)});
  }
  for (const auto& [name, rows] : shopGoods) tables.Add({name, rows, rowType(ClassOf<ShopGoods>(), name)});

  List<std::string> faults;
  for (const CheckedTable& table : tables) {
    for (const Value& row : table.rows.Where(IsEnabled)) {
      const RowCheck check{tables, table.name, *table.rowType, row, faults};
      for (const auto examine : {CheckFields, CheckLinks, CheckWords, CheckResources}) {
        try {
          examine(check);
        } catch (const Error& error) {
          check.Report(error.what());
        }
      }
    }
  }
  CheckChargingStations(tables, faults);
  return faults;
}

List<std::string> CheckTextFiles(const std::string& folder) {
  List<std::string> faults;
  Map<std::string, std::string> firstPlaces;  // by language and key
  for (const std::string& file : File::ListFilesRecursive(folder)) {
    if (!file.ends_with(".csv")) continue;
    const List<List<std::string>> rows = ParseCsv(File::Read(folder + "/" + file));
    for (int index = 1; index < rows.Count(); ++index) {
      const std::string key = rows[index].GetOr(0);
      if (key.empty()) continue;
      const std::string place = Format("{0}, row {1}", file, index + 1);
      if (rows[index].Count() > rows[0].Count()) faults.Add(place + ": a text with a comma needs quotes");
      std::string& first = firstPlaces.GetOrAdd(rows[0].GetOr(1) + "/" + key);
      if (first.empty()) {
        first = place;
      } else {
        faults.Add(Format("{0}: the key \"{1}\" is in {2} too", place, key, first));
      }
    }
  }
  return faults;
}
