/*
 * Loads the master tables from JSON files and hands them to clients or to a MasterTable in this
 * process. AddTable does the work for each file: it completes the rows, places them by ID where
 * readers index the table, writes them out as JSON, fingerprints that text and proves it readable.
 * Pack sends a client only what differs from the versions it holds, while InstallInto passes every
 * table through a MasterPackage. Both rely on tables_ holding one entry per name with json and
 * version in step.
 */
#include "data/master/master_source.h"

#include "core/gzip_util.h"
#include "core/json_binding.h"
#include "data/master/master_package.h"

namespace {

constexpr std::string_view kSourceSuffix = ".json";
// Bounds the fillers that one high ID can cause: even this ID alone makes a table of 100,000 rows.
constexpr int kLargestIndexedID = 99'999;

// The tables that MasterTable marks "by ID", and two more that some readers index.
constexpr std::string_view kIndexedTables[] = {"MasterCard",
                                               "MasterCardSkin",
                                               "MasterRune",
                                               "MasterGuildSkill",
                                               "MasterMonster",
                                               "MasterMonsterSkill",
                                               "MasterLabArtifact",
                                               "MasterRaid",
                                               "EvolveCondition",
                                               "MasterOutpost",
                                               "MasterOutpostBuff",
                                               "MasterOutpostDungeon",
                                               "MasterMonsterDungeon",
                                               "MasterMonsterDungeonDungeon",
                                               "MasterArena",
                                               "MasterArenaGrade",
                                               "MasterSkill",
                                               "GachaTable",
                                               "OpenCondition",
                                               "MasterMine",
                                               "MasterQuest",
                                               "MasterRank",
                                               "MasterRedDragon",
                                               "MasterDust",
                                               "MasterTR",
                                               "MasterStoryDungeon",
                                               "MasterStoryDungeonDungeon",
                                               "MasterMastersLab",
                                               "MasterDungeonEvent",
                                               "MasterDungeonEventDungeon",
                                               "MasterDungeonEventStage",
                                               "MasterTrialTower",
                                               "MasterTrainingDungeon",
                                               "MasterGuildBattleArtifact",
                                               "MasterAbyssCrackDungeon",
                                               "Character",
                                               "UISkin",
                                               "UISkinSet",
                                               "MasterCardBack",
                                               "MasterEventShop",
                                               "CashChargeShop",
                                               "TimeLimitShop",
                                               "OneTimeShop",
                                               "WeeklyShop",
                                               "DailyShop",
                                               "CardGachaShop",
                                               "EquipGacha",
                                               "RuneGacha",
                                               "MasterDayProgressEvent",
                                               "MasterDayProgressQuest",
                                               "GuildBattleTime",
                                               "MasterTokenShop",
                                               "MasterTokenShopSlot",
                                               "MasterRewardSelectBox",
                                               "MasterUserTitle",
                                               "MasterTrialTowerBuff"};

std::string Fingerprint(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
  // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
  // change the hash between platforms.
  for (const char byte : text) hash = (hash ^ static_cast<uint8_t>(byte)) * 0x100000001b3;
  // Both halves are padded to eight hex digits, so every fingerprint has sixteen.
  return Format("{0:X8}{1:X8}", static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(hash));
}

List<Value> CompleteRows(const List<Value>& written, const Dict& defaults) {
  List<Value> rows;
  int nextID = 0;
  for (const Value& writtenRow : written) {
    // Later settings win: first the running ID and Enabled, then the table's defaults, then the
    // row's own fields.
    Dict row{{"ID", nextID}, {"Enabled", true}};
    for (const auto& [field, value] : defaults) row.Set(field, value);
    for (const auto& [field, value] : writtenRow.AsMap()) row.Set(field, value);
    // Numbering goes on from the ID the row ended up with. Three rows of which only the second
    // states an ID, 10, get 0, 10 and 11.
    nextID = row["ID"].As<int>() + 1;
    rows.Add(std::move(row));
  }
  return rows;
}

// A filler takes the defaults too, so that code which walks the whole table finds nothing odd in it.
Dict FillerRow(int id, Dict defaults) {
  // ID and Enabled are set after the defaults are in, so that a default cannot give a filler
  // another ID or enable it.
  defaults.Set("ID", id);
  defaults.Set("Enabled", false);
  defaults.Remove("isEnabled");
  return defaults;
}

// Makes a row's position equal its ID, as readers that index the table need. Rows with the IDs 1
// and 3 become four entries, with fillers at 0 and 2. The written order does not matter.
List<Value> PlaceByID(const List<Value>& rows, const Dict& defaults) {
  List<Value> placed;
  for (const Value& row : rows) {
    const int id = row["ID"].As<int>();
    // Checked before the list grows, since a negative ID is no index and a huge one would fill
    // memory.
    if (id < 0 || id > kLargestIndexedID) throw FormatError(Format("the ID {0} cannot be an index", id));
    while (placed.Count() <= id) placed.Add({});
    // An entry that is still None is free; anything else means that an earlier row took this ID.
    if (!placed[id].IsNone()) throw FormatError(Format("two rows have the ID {0}", id));
    placed[id] = row;
  }
  for (int id = 0; id < placed.Count(); ++id) {
    if (placed[id].IsNone()) placed[id] = FillerRow(id, defaults);
  }
  return placed;
}

// A client drops a table that it cannot read, so the author hears of it here.
void RequireReadable(const MasterSource::Table& table) {
  // The field is dereferenced unchecked, so the name must already be known as a table; AddTable
  // tests that first.
  const FieldInfo& field = *ClassOf<MasterTable>().FindField(table.name);
  // The text is read into a throwaway table, so a failure touches no live data.
  MasterTable scratch;
  Util::ReadJson(table.json, *field.type, field.In(&scratch));
}

}  // namespace

std::string MasterSource::BuiltInFolder() { return Paths::SourceDir() + "/content/master"; }

bool MasterSource::IsIndexedByID(std::string_view tableName) {
  return std::ranges::find(kIndexedTables, tableName) != std::end(kIndexedTables);
}

List<Value> MasterSource::ReadRows(const std::string& tableName, const Value& file) {
  const bool hasRowList = file.IsMap() && file.Contains("Rows");
  const Dict defaults = hasRowList && file.Contains("Defaults") ? file["Defaults"].AsMap() : Dict();
  // Three forms are accepted: an object with Rows and optional Defaults, a single object that is
  // itself the only row, and a plain list of rows.
  const List<Value> written = hasRowList ? file["Rows"].AsList() : file.IsMap() ? List<Value>{file} : file.AsList();
  const List<Value> rows = CompleteRows(written, defaults);
  return IsIndexedByID(tableName) ? PlaceByID(rows, defaults) : rows;
}

// An unreadable table makes the whole load fail, because the error from AddTable is passed on.
// Files with another suffix are skipped.
MasterSource MasterSource::Load(const std::string& folder) {
  MasterSource source;
  for (const std::string& file : File::ListFiles(folder)) {
    if (!file.ends_with(kSourceSuffix)) continue;
    source.AddTable(file.substr(0, file.size() - kSourceSuffix.size()), File::Read(folder + "/" + file));
  }
  return source;
}

void MasterSource::AddTable(const std::string& name, std::string_view fileText) {
  try {
    if (!MasterTableNames().Contains(name)) throw FormatError("there is no such table");
    Table table{.name = name, .rows = ReadRows(name, ParseJson(fileText))};
    // The version is taken from the completed rows, not from the file's text. Reformatting a file
    // therefore keeps its version, while changing a default that reaches any row gives a new one.
    table.json = ToJson(table.rows);
    table.version = Fingerprint(table.json);
    RequireReadable(table);
    // The table held under this name is replaced only after every step that can reject the new
    // one, so a bad file leaves the former table in place.
    tables_.RemoveAll([&](const Table& held) { return held.name == name; });
    tables_.Add(std::move(table));
  } catch (const Error& error) {
    // Puts the file name before the message, since the errors thrown further down do not know
    // which file they concern.
    throw FormatError(Format("{0}{1}: {2}", name, kSourceSuffix, error.what()));
  }
}

std::string MasterSource::TimeStamp() const {
  std::string versions;
  // The order of tables_ enters the stamp as well, and adding a table again moves it to the end.
  for (const Table& table : tables_.Items()) versions += table.name + table.version;
  return Fingerprint(versions);
}

List<std::string> MasterSource::Offered(const Map<std::string, std::string>& heldVersions) const {
  List<std::string> offered;
  // Starts as everything the client holds and loses each table that still exists; what remains has
  // been withdrawn.
  Map<std::string, std::string> withdrawn = heldVersions;
  for (const Table& table : tables_.Items()) {
    if (heldVersions.GetOr(table.name) != table.version) offered.Add(table.name);
    withdrawn.Remove(table.name);
  }
  // A table whose file has gone must not live on in the client's cache.
  for (const std::string& name : MasterTableNames()) {
    // A withdrawn table is offered until the client reports the version of an empty list, so it is
    // cleared once and not sent every time. Held names that are no master tables are ignored.
    if (withdrawn.Contains(name) && withdrawn.GetOr(name) != Fingerprint("[]")) offered.Add(name);
  }
  return offered;
}

std::string MasterSource::Pack(const Map<std::string, std::string>& heldVersions) const {
  Dict package{{"TimeStamp", TimeStamp()}};
  for (const std::string& name : Offered(heldVersions)) {
    // Stays null for a withdrawn table, which is then sent as an empty list with the matching
    // version that Offered looks for.
    const Table* table = nullptr;
    for (const Table& each : tables_.Items()) {
      if (each.name == name) table = &each;
    }
    package.Set(name, table ? table->json : "[]");
    package.Set(name + "_Ver", table ? table->version : Fingerprint("[]"));
  }
  return GzipUtil::Zip(ToJson(package));
}

void MasterSource::InstallInto(MasterTable& store) const {
  MasterPackage package;
  for (const Table& table : tables_.Items()) package.AddTable(table.name, table.json, table.version);
  // Emptied first, so a table without a source does not keep rows from an earlier installation.
  store.Reset();
  package.ApplyTo(store);
  store.TimeStamp = TimeStamp();
  // Comes last because it works on the installed rows.
  store.DataCaching();
}
