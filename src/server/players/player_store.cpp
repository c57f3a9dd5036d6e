#include "server/players/player_store.h"

#include <unordered_set>

#include "battle/model/card_info.h"
#include "core/json_binding.h"
#include "data/player/user_info.h"
#include "server/accounts/secrets.h"
#include "server/store/database.h"

namespace {

constexpr int kPlayersKeptInMemory = 32;

template <class Entry>
bool HoldsInOrder(const List<Ref<Object>>& records, const std::vector<Entry>& saved) {
  if (std::cmp_not_equal(records.Count(), saved.size())) return false;
  for (int i = 0; i < records.Count(); ++i) {
    if (records[i].Get() != saved[static_cast<size_t>(i)].record.Get()) return false;
  }
  return true;
}

void LoadList(Database& database, const BelongingList& list, UserInfo& user) {
  std::string json;
  for (const Dict& row : database.Query("SELECT record FROM belongings WHERE player_id = ? AND list = ? ORDER BY rowid",
                                        user.objectId, list.field)) {
    json += (json.empty() ? "" : ",") + row["record"].AsText();
  }
  const FieldInfo& field = *ClassOf<UserInfo>().FindField(list.field);
  Util::ReadJson("[" + json + "]", *field.type, field.In(InstanceOf(user)));
}

}  // namespace

StoredPlayer::StoredPlayer(Database& database, const std::string& playerId) : user(New<UserInfo>()) {
  const auto row = database.QueryOne("SELECT profile, notes FROM players WHERE id = ?", playerId);
  if (!row) throw KeyError("there is no such player");
  savedNotes_ = (*row)["notes"].AsText();
  notes = ParseJson(savedNotes_).AsMap();
  Util::ReadJson((*row)["profile"].AsText(), *user);
  for (const auto& [name, value] : PlayerRecords::Profile(*user)) savedFields_.Set(name, ToJson(value));

  for (const BelongingList& list : PlayerRecords::BelongingLists()) LoadList(database, list, *user);
  for (const auto& card : user->allCards) card->UpdateBasicInfo();
  for (const BelongingList& list : PlayerRecords::BelongingLists()) {
    auto& saved = savedRecords_.GetOrAdd(list.field);
    SavedOrder& order = savedOrders_.GetOrAdd(list.field);
    for (const auto& record : list.RecordsOf(*user)) {
      std::string key = list.KeyOf(*record);
      const uint64_t digest = PlayerRecords::StoredDigestOf(*record);
      saved.Set(key, {digest, ToJson(PlayerRecords::ShortForm(*record))});
      order.places[record.Get()] = order.entries.size();
      order.entries.push_back({record, digest, std::move(key)});
    }
  }
}

PlayerChanges StoredPlayer::Save(Database& database) {
  RefreshDerivedFields();
  PlayerChanges changes;
  SaveProfile(database, changes);
  for (const BelongingList& list : PlayerRecords::BelongingLists()) changes.belongings.Add(SaveList(database, list));
  namingLists_.clear();
  named_.clear();
  return changes;
}

void StoredPlayer::NamesChangesOf(std::string_view list) { namingLists_.emplace(list); }

void StoredPlayer::Changed(const Object& record) { named_.insert(&record); }

std::function<std::optional<uint64_t>(const Object&, int)> StoredPlayer::SavedDigests(std::string_view list) const {
  const SavedOrder* order = savedOrders_.Find(std::string(list));
  return [order](const Object& record, int place) -> std::optional<uint64_t> {
    if (!order) return std::nullopt;
    const size_t at = static_cast<size_t>(place);
    if (at < order->entries.size() && order->entries[at].record.Get() == &record) return order->entries[at].digest;
    const auto found = order->places.find(&record);
    if (found == order->places.end()) return std::nullopt;
    return order->entries[found->second].digest;
  };
}

void StoredPlayer::RefreshDerivedFields() {
  user->CardCount = user->allCards.Count();
  // The stars that other players see: one a grade of each hero, and one a transcendence grade.
  user->StarCount =
      SaturateToInt32(user->allCards.Sum([](const Ref<CardInfo>& card) { return int64_t{card->Grade} + 1; }));
  user->TrStarCount =
      SaturateToInt32(user->allCards.Sum([](const Ref<CardInfo>& card) { return int64_t{card->TrGrade} + 1; }));
  if (const auto card = user->GetCardInfo(user->RepresentCardID)) user->RepresentCard = card;
  for (const auto& deck : user->BattleSetting) deck->totalUserStat = nullptr;
}

void StoredPlayer::SaveProfile(Database& database, PlayerChanges& changes) {
  const Dict profile = PlayerRecords::Profile(*user);
  Map<std::string, std::string> fields;
  for (const auto& [name, value] : profile.Items()) {
    std::string json = ToJson(value);
    const std::string* saved = savedFields_.Find(name);
    if (!saved || *saved != json) {
      changes.profile.Set(name, value);
      if (saved) changes.previousProfile.Set(name, ParseJson(*saved));
    }
    fields.Set(name, std::move(json));
  }
  for (const auto& [name, saved] : savedFields_) {
    if (fields.Contains(name)) continue;
    changes.cleared.Add(name);
    changes.previousProfile.Set(name, ParseJson(saved));
  }
  const std::string notesJson = ToJson(notes);
  if (!changes.profile.Empty() || !changes.cleared.Empty() || notesJson != savedNotes_) {
    database.Run("UPDATE players SET profile = ?, notes = ? WHERE id = ?", ToJson(profile), notesJson, user->objectId);
  }
  savedFields_ = std::move(fields);
  savedNotes_ = notesJson;
}

BelongingChanges StoredPlayer::SaveList(Database& database, const BelongingList& list) {
  const List<Ref<Object>> records = list.RecordsOf(*user);
  if (HoldsInOrder(records, savedOrders_[list.field].entries)) {
    if (std::optional<BelongingChanges> changes = SaveInOrder(database, list, records)) return *changes;
  }

  BelongingChanges changes{&list};
  auto& saved = savedRecords_[list.field];
  SavedOrder now;
  now.entries.reserve(records.Count());
  std::unordered_set<std::string> present;
  present.reserve(records.Count());
  for (const auto& record : records) {
    std::string key = list.KeyOf(*record);
    // Two records with one key would silently become one.
    if (!present.insert(key).second) throw KeyError(Format("duplicate key \"{0}\"", key));
    const uint64_t digest = PlayerRecords::StoredDigestOf(*record);
    now.places[record.Get()] = now.entries.size();
    now.entries.push_back({record, digest, key});
    const SavedRecord* before = saved.Find(key);
    if (before && before->digest == digest) continue;

    std::string json = ToJson(PlayerRecords::ShortForm(*record));
    if (!before || before->json != json) {
      (before ? changes.updated : changes.added).Add(record);
      WriteRecord(database, list, key, json);
    }
    saved.Set(key, {digest, std::move(json)});
  }
  savedOrders_[list.field] = std::move(now);
  if (std::cmp_equal(saved.Count(), present.size())) return changes;
  for (const std::string& key : saved.Keys()) {
    if (present.contains(key)) continue;
    database.Run("DELETE FROM belongings WHERE player_id = ? AND list = ? AND key = ?", user->objectId, list.field,
                 key);
    saved.Remove(key);
  }
  return changes;
}

std::optional<BelongingChanges> StoredPlayer::SaveInOrder(Database& database, const BelongingList& list,
                                                          const List<Ref<Object>>& records) {
  BelongingChanges changes{&list};
  auto& saved = savedRecords_[list.field];
  std::vector<SavedOrder::Entry>& entries = savedOrders_[list.field].entries;
  const bool naming = namingLists_.contains(list.field);
  if (naming && named_.empty() && !checksUnnamed_) return changes;
  for (int i = 0; i < records.Count(); ++i) {
    const Ref<Object>& record = records[i];
    const bool isNamed = naming && named_.contains(record.Get());
    if (naming && !isNamed && !checksUnnamed_) continue;
    const uint64_t digest = PlayerRecords::StoredDigestOf(*record);
    SavedOrder::Entry& entry = entries[static_cast<size_t>(i)];
    if (digest == entry.digest) continue;
    if (naming && !isNamed) {
      throw Error(Format("The record \"{0}\" of {1} changed in place in a call that named its changes without it",
                         list.KeyOf(*record), list.field));
    }
    std::string key = list.KeyOf(*record);
    if (key != entry.key) return std::nullopt;
    std::string json = ToJson(PlayerRecords::ShortForm(*record));
    SavedRecord& kept = saved[key];
    if (kept.json != json) {
      changes.updated.Add(record);
      WriteRecord(database, list, key, json);
    }
    kept = {digest, std::move(json)};
    entry.digest = digest;
  }
  return changes;
}

void StoredPlayer::WriteRecord(Database& database, const BelongingList& list, const std::string& key,
                               const std::string& json) {
  database.Run("INSERT INTO belongings VALUES (?, ?, ?, ?) ON CONFLICT DO UPDATE SET record = excluded.record",
               user->objectId, list.field, key, json);
}

Ref<StoredPlayer> PlayerStore::Create(const std::string& accountId) {
  const std::string id = Secrets::NewObjectId();
  const Dict profile{{"objectId", id}, {"backendUserObjectId", accountId}, {"createdAt", DateTime::UtcNow()}};
  database_.Run("INSERT INTO players VALUES (?, ?, ?, '{}')", id, accountId, ToJson(profile));
  return Load(id);
}

Ref<StoredPlayer> PlayerStore::Load(const std::string& playerId) {
  Ref<StoredPlayer> player = recent_.GetOr(playerId);
  if (!player) player = New<StoredPlayer>(database_, playerId);
  recent_.Remove(playerId);
  recent_.Add(playerId, player);
  return player;
}

bool PlayerStore::Exists(const std::string& playerId) {
  return database_.QueryOne("SELECT 1 FROM players WHERE id = ?", playerId).has_value();
}

Dict PlayerStore::PublicProfile(const std::string& playerId) {
  const Dict row = database_.Query("SELECT profile FROM players WHERE id = ?", playerId)[0];
  return PlayerRecords::PublicProfile(ParseJson(row["profile"].AsText()).AsMap());
}

void PlayerStore::Trim() {
  while (recent_.Count() > kPlayersKeptInMemory) Forget(recent_.ItemAt(0).first);
}
