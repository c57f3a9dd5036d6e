/*
 * Loads the goods tables in two steps, raw rows by table name and then a typed ShopGoods, and
 * draws from such rows by weight. The field names of ShopGoods serve as file names and as keys of
 * the map between the steps, so renaming a field renames its file.
 */
#include "server/calls/shop_goods.h"

#include "core/json_binding.h"
#include "data/master/master_source.h"
#include "server/accounts/secrets.h"

Map<std::string, List<Value>> ShopGoods::ReadFiles(const std::string& folder) {
  Map<std::string, List<Value>> files;
  for (const FieldInfo& field : ClassOf<ShopGoods>().Fields()) {
    const std::string name(field.name);
    const std::string path = Format("{0}/{1}.json", folder, name);
    if (!File::Exists(path)) continue;
    try {
      files.Set(name, MasterSource::ReadRows(name, ParseJson(File::Read(path))));
    } catch (const Error& error) {
      throw FormatError(Format("{0}.json: {1}", name, error.what()));
    }
  }
  return files;
}

ShopGoods ShopGoods::From(const Map<std::string, List<Value>>& files) {
  ShopGoods goods;
  for (const auto& [name, rows] : files) {
    const FieldInfo* field = ClassOf<ShopGoods>().FindField(name);
    if (!field) throw FormatError(Format("{0}.json: there are no such goods", name));
    try {
      Util::ReadJson(ToJson(rows), *field->type, field->In(&goods));
    } catch (const Error& error) {
      throw FormatError(Format("{0}.json: {1}", name, error.what()));
    }
  }
  return goods;
}

// With weights 2, 3 and 5 the total is 10: a point of 4 passes the first row, leaving 2, and stops
// at the second, place 1. The sum and the walk must cap weights alike, or the walk could run past
// the last row.
int DrawShopGood(const List<Ref<MasterPackManShopItem>>& rows) {
  constexpr int kHeaviest = 1'000'000;
  int total = 0;
  for (const auto& row : rows) total += std::min(row->Weight, kHeaviest);
  int point = Secrets::RandomBelow(total);
  int pick = 0;
  while (point >= std::min(rows[pick]->Weight, kHeaviest)) point -= std::min(rows[pick++]->Weight, kHeaviest);
  return pick;
}
