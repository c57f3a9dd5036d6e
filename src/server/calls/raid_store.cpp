/*
 * Reads and writes two tables: raids, one serialized record each, and the fighters' records, one
 * per raid and player. A fighter's record is split over two columns: SaveRecord puts the replay's
 * fields into "battle" and the rest into "record", and ReadWhole joins them again. Lists that need
 * no replay read only the "record" column. NewRecord merely builds a record, which is not stored
 * until SaveRecord gets it.
 */
#include "server/calls/raid_store.h"

#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"

namespace {

// Decides which column a field is saved in and what Shown leaves out. The names must match the
// record's fields exactly, or a field lands in the half that the lists send.
constexpr std::string_view kBattleFields[] = {"UserAction", "OriginStatus", "BattleSeed", "MasterTableStamp"};

template <class Record>
Ref<Record> Read(const Value& text) {
  return Util::RecordFrom<Record>(BackendProtocol::Read(text.AsText()));
}

// The record and its battle are kept apart, so that the lists read no battles.
Ref<UserRaidRecord> ReadWhole(const Dict& row) {
  Dict whole = BackendProtocol::Read(row["record"].AsText()).AsMap();
  const Value battle = BackendProtocol::Read(row["battle"].AsText());
  // SaveRecord gives each field to one half only, so this join overwrites nothing.
  for (const auto& [field, value] : battle.AsMap()) whole.Set(field, value);
  return Util::RecordFrom<UserRaidRecord>(whole);
}

}  // namespace

Ref<UserRaid> RaidStore::Find(const std::string& raidId) const {
  const auto row = call_.database().QueryOne("SELECT record FROM raids WHERE id = ?", raidId);
  return row ? Read<UserRaid>((*row)["record"]) : nullptr;
}

// Find is for callers that can go on without the raid; this one makes its absence the call's
// RAID_NOT_FOUND error.
Ref<UserRaid> RaidStore::Require(const std::string& raidId) const {
  Ref<UserRaid> raid = Find(raidId);
  call_.Require(raid != nullptr, "RAID_NOT_FOUND");
  return raid;
}

void RaidStore::Save(UserRaid& raid) {
  // Stamped before the write, so that the stored text and the caller's object carry the same time.
  raid.updatedAt = call_.now.ToString("o");
  // A later save replaces the owner and the record but leaves the created_at column as first
  // written, which Recent filters and sorts by.
  call_.database().Run(
      "INSERT INTO raids VALUES (?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET owner_id = excluded.owner_id, "
      "record = excluded.record",
      raid.objectId, raid.OwnerObjectID, raid.createdAt, BackendProtocol::Write(Value(Ref<UserRaid>(&raid))));
}

List<Ref<UserRaid>> RaidStore::Recent() const {
  const DateTime oldest = call_.now.AddDays(-UserRaid::kDaysKept);
  // The comparison is strict, so a raid exactly kDaysKept days old is already left out. Old raids
  // are only passed over here, not deleted.
  return call_.database()
      .Query("SELECT record FROM raids WHERE created_at > ? ORDER BY created_at", oldest)
      .Select([](const Dict& row) { return Read<UserRaid>(row["record"]); });
}

List<Ref<UserRaidRecord>> RaidStore::Records(const std::string& raidId) const {
  // Ordering by rowid lists fighters as they first joined: saving a record again updates its row
  // in place and does not move it.
  return call_.database()
      .Query("SELECT record FROM raid_records WHERE raid_id = ? ORDER BY rowid", raidId)
      .Select([](const Dict& row) { return Read<UserRaidRecord>(row["record"]); });
}

List<Ref<UserRaidRecord>> RaidStore::WholeRecords(const std::string& raidId) const {
  return call_.database()
      .Query("SELECT record, battle FROM raid_records WHERE raid_id = ? ORDER BY rowid", raidId)
      .Select(ReadWhole);
}

Ref<UserRaidRecord> RaidStore::RecordOf(const std::string& raidId, const std::string& playerId) const {
  // The upsert in SaveRecord relies on raid and player being unique together, so at most one row
  // matches.
  const auto row = call_.database().QueryOne(
      "SELECT record, battle FROM raid_records WHERE raid_id = ? AND player_id = ?", raidId, playerId);
  return row ? ReadWhole(*row) : nullptr;
}

Ref<UserRaidRecord> RaidStore::FindRecord(const std::string& recordId) const {
  const auto row = call_.database().QueryOne("SELECT record, battle FROM raid_records WHERE id = ?", recordId);
  return row ? ReadWhole(*row) : nullptr;
}

void RaidStore::SaveRecord(const UserRaidRecord& record) {
  const Dict whole = Util::ObjectToDic(Ref<Object>(const_cast<UserRaidRecord*>(&record)));
  Dict shown;
  Dict battle;
  for (const auto& [field, value] : whole) {
    (std::ranges::find(kBattleFields, field) == std::end(kBattleFields) ? shown : battle).Set(field, value);
  }
  // On a conflict the id column keeps its first value, and FindRecord searches by that column. A
  // fighter's later saves must therefore carry the objectId of the first one.
  call_.database().Run(
      "INSERT INTO raid_records VALUES (?, ?, ?, ?, ?) ON CONFLICT (raid_id, player_id) DO UPDATE SET "
      "record = excluded.record, battle = excluded.battle",
      record.objectId, record.RaidObjectID, record.GameUserObjectID, BackendProtocol::Write(shown),
      BackendProtocol::Write(battle));
}

Ref<UserRaidRecord> RaidStore::NewRecord(const std::string& raidId) const {
  const Ref<UserInfo> user = call_.user();
  // The representative card may be missing; the IDs then become 0, and level and grade -1.
  const Ref<CardInfo> card = user->GetCardInfo(user->RepresentCardID);
  auto record = New<UserRaidRecord>();
  record->objectId = Secrets::NewObjectId();
  record->RaidObjectID = raidId;
  record->GameUserObjectID = user->objectId;
  record->Nickname = user->Nickname;
  record->Level = user->Level;
  record->RepresentCardID = card ? card->MasterCardID : 0;
  record->RepresentCardSkinID = card ? card->SkinID : 0;
  record->RepresentCardIsTr = card && card->IsTr;
  record->RepresentCardLevel = card ? card->Level : -1;
  record->RepresentCardGrade = card ? card->Grade : -1;
  record->UserTitleID = -1;
  record->AccDamageTime = record->MaxDamageTime = call_.now;
  return record;
}

// Works on a copy. It is needed for records read whole, such as RecordOf's, since those carry the
// battle.
Dict RaidStore::Shown(const UserRaidRecord& record) {
  Dict shown = Util::ObjectToDic(Ref<Object>(const_cast<UserRaidRecord*>(&record)));
  for (const std::string_view field : kBattleFields) shown.Remove(field);
  return shown;
}

List<Value> RaidStore::ShownRecords(const std::string& raidId) const {
  // Passes the stored fields on without building records, which works because SaveRecord has
  // already kept the battle out of this column.
  return call_.database()
      .Query("SELECT record FROM raid_records WHERE raid_id = ? ORDER BY rowid", raidId)
      .Select([](const Dict& row) { return BackendProtocol::Read(row["record"].AsText()); });
}
