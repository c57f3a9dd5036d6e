/*
 * Loads players from the database, keeps copies of them in memory and writes back what changed. A
 * loaded player remembers the JSON, digests, order and card totals of its last save; a save
 * compares the live objects with these, writes the differences and returns them for the reply. A
 * list that still holds the same records in the same order is saved in place, any other is
 * compared whole by key. The store keeps separate copies for each thread and tells by commit
 * numbers whether one is out of date. A write is announced with Saving and must end in Committed
 * or Undone.
 */
#include "server/players/player_store.h"

#include <unordered_set>

#include "battle/model/card_info.h"
#include "core/json_binding.h"
#include "data/player/user_info.h"
#include "server/accounts/secrets.h"
#include "server/store/database.h"

namespace {

// Counted for each thread, as every thread has its own copies.
constexpr int kPlayersKeptInMemory = 32;

// Joins the stored records into one JSON array and reads it in one go; a list without rows is read
// from "[]". Fields that the short form left out keep the values of a new record.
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

// Loads the player and takes the baseline for the next save. The order counts: the profile first,
// then the lists, then the digests of the finished records.
StoredPlayer::StoredPlayer(Database& database, const std::string& playerId) : user(New<UserInfo>()) {
  const auto row = database.QueryOne("SELECT profile, notes FROM players WHERE id = ?", playerId);
  if (!row) throw KeyError("there is no such player");
  savedNotes_ = (*row)["notes"].AsText();
  notes = ParseJson(savedNotes_).AsMap();
  Util::ReadJson((*row)["profile"].AsText(), *user);
  // The baseline is what a save would write now, not the text of the row, so a difference in how
  // old JSON was written does not look like a change.
  for (const auto& [name, value] : PlayerRecords::Profile(*user)) savedFields_.Set(name, ToJson(value));

  for (const BelongingList& list : PlayerRecords::BelongingLists()) LoadList(database, list, *user);
  // Done before the digests are taken, so that whatever this sets in a card belongs to the
  // baseline and is not saved as a change.
  for (const auto& card : user->allCards) card->UpdateBasicInfo();
  for (const BelongingList& list : PlayerRecords::BelongingLists()) {
    auto& saved = savedRecords_.GetOrAdd(list.field);
    SavedOrder& order = savedOrders_.GetOrAdd(list.field);
    for (int place = 0, count = list.countIn(*user); place < count; ++place) {
      const Object& record = *list.recordIn(*user, place);
      std::string key = list.KeyOf(record);
      const uint64_t digest = PlayerRecords::StoredDigestOf(record);
      saved.Set(key, {digest, ToJson(PlayerRecords::ShortForm(record))});
      order.places[&record] = order.entries.size();
      order.records.push_back(&record);
      // The entry holds a reference to the record. That keeps its address from being reused by a
      // new object while the raw pointers in places and records still stand for it.
      order.entries.push_back({list.refIn(*user, place), digest, std::move(key)});
    }
  }
  for (int place = 0; place < user->allCards.Count(); ++place) {
    SavedOrder::Entry& entry = savedOrders_["allCards"].entries[static_cast<size_t>(place)];
    Tally(entry, place);
    savedTotals_.levels += entry.counted.levels;
    savedTotals_.grades += entry.counted.grades;
    savedTotals_.stars += entry.counted.stars;
    savedTotals_.trStars += entry.counted.trStars;
    savedTotals_.heroPieces += entry.counted.heroPieces;
  }
}

// Derived fields are refreshed first, since they are part of the profile. The names given by the
// call are dropped at the end, because both the card totals and the lists rely on them until then.
PlayerChanges StoredPlayer::Save(Database& database) {
  RefreshDerivedFields();
  PlayerChanges changes;
  SaveProfile(database, changes);
  for (const BelongingList& list : PlayerRecords::BelongingLists()) changes.belongings.Add(SaveList(database, list));
  namingLists_.clear();
  named_.clear();
  return changes;
}

// A promise by the running call that it will pass each record of this list that it changes in
// place to Changed. It lasts until the next completed save.
void StoredPlayer::NamesChangesOf(std::string_view list) { namingLists_.emplace(list); }

// Kept by address. A record that is not in the last saved order is passed over by NamedPlaces;
// adding one changes the list's shape, which leads to the whole comparison anyway.
void StoredPlayer::Changed(const Object& record) { named_.insert(&record); }

// The returned function holds a pointer into savedOrders_, so it must not outlive this player. It
// gives no digest for a record that the last save did not hold.
std::function<std::optional<uint64_t>(const Object&, int)> StoredPlayer::SavedDigests(std::string_view list) const {
  const SavedOrder* order = savedOrders_.Find(std::string(list));
  return [order](const Object& record, int place) -> std::optional<uint64_t> {
    if (!order) return std::nullopt;
    const size_t at = static_cast<size_t>(place);
    // Tries the same place first, which spares the lookup when nothing has moved. A place of -1
    // turns into a huge size_t, fails the bound and falls through to the search by address.
    if (at < order->entries.size() && order->entries[at].record.Get() == &record) return order->entries[at].digest;
    const auto found = order->places.find(&record);
    if (found == order->places.end()) return std::nullopt;
    return order->entries[found->second].digest;
  };
}

// Tells whether records were added, removed, moved or swapped since the save. It says nothing of
// changes inside them.
bool StoredPlayer::HoldsInOrder(const BelongingList& list) const {
  const SavedOrder* order = savedOrders_.Find(list.field);
  return order && list.holdsIn(*user, order->records);
}

std::vector<size_t> StoredPlayer::NamedPlaces(const BelongingList& list) const {
  const SavedOrder& order = savedOrders_[list.field];
  std::vector<size_t> places;
  for (const Object* record : named_) {
    if (const auto found = order.places.find(record); found != order.places.end()) places.push_back(found->second);
  }
  std::ranges::sort(places);  // saved and answered in the list's order
  return places;
}

// TrGrade -1 adds nothing: a card with Grade 4 and TrGrade -1 counts 4 grades, 5 stars and 0
// transcendence stars. With TrGrade 2 it counts 4 + 2 + 1 = 7 grades, 5 stars and 3 transcendence
// stars.
void StoredPlayer::Tally(SavedOrder::Entry& entry, int place) const {
  const CardInfo& card = *user->allCards[place];
  entry.counted = {.levels = card.Level,
                   .grades = int64_t{card.Grade} + std::max(card.TrGrade, -1) + 1,
                   .stars = int64_t{card.Grade} + 1,
                   .trStars = int64_t{card.TrGrade} + 1,
                   .heroPieces = card.HeroPiece};
}

StoredPlayer::CardTotals StoredPlayer::SavedCardTotals() const {
  const BelongingList& cards = PlayerRecords::BelongingLists()[0];
  return HoldsInOrder(cards) ? savedTotals_ : CardTotalsNow();
}

// Gives the totals of the cards as they are now. If the call names its card changes, the saved
// totals are corrected for the named cards alone; otherwise all cards are counted.
StoredPlayer::CardTotals StoredPlayer::CardTotalsNow() const {
  const BelongingList& cards = PlayerRecords::BelongingLists()[0];
  CardTotals totals;
  const auto add = [&](const SavedOrder::Entry& entry, int sign) {
    totals.levels += sign * entry.counted.levels;
    totals.grades += sign * entry.counted.grades;
    totals.stars += sign * entry.counted.stars;
    totals.trStars += sign * entry.counted.trStars;
    totals.heroPieces += sign * entry.counted.heroPieces;
  };
  SavedOrder::Entry now;
  if (IsNaming(cards) && !checksUnnamed_ && HoldsInOrder(cards)) {
    // Only the named cards may have changed since the save.
    totals = savedTotals_;
    for (const size_t place : NamedPlaces(cards)) {
      // Takes out what the card counted at the save and puts in what it counts now: with 300
      // levels saved, a card that went from 10 to 12 gives 300 - 10 + 12 = 302.
      add(savedOrders_["allCards"].entries[place], -1);
      Tally(now, static_cast<int>(place));
      add(now, 1);
    }
    return totals;
  }
  for (int place = 0; place < user->allCards.Count(); ++place) {
    Tally(now, place);
    add(now, 1);
  }
  return totals;
}

// Adds up the gains of each card that the last save already held. Cards that are new since then
// add nothing, so their starting levels are not taken for progress.
StoredPlayer::CardTotals StoredPlayer::RisesSinceSave() const {
  const BelongingList& cards = PlayerRecords::BelongingLists()[0];
  const SavedOrder* order = savedOrders_.Find("allCards");
  CardTotals rises;
  if (!order) return rises;
  SavedOrder::Entry now;
  const auto add = [&](const CardTotals& was, int place) {
    Tally(now, place);
    // Held at 0 for each card, so that a loss on one does not hide a gain on another: +3 and -2
    // give a rise of 3, not 1.
    rises.levels += std::max<int64_t>(0, now.counted.levels - was.levels);
    rises.grades += std::max<int64_t>(0, now.counted.grades - was.grades);
    rises.stars += std::max<int64_t>(0, now.counted.stars - was.stars);
    rises.trStars += std::max<int64_t>(0, now.counted.trStars - was.trStars);
    rises.heroPieces += std::max<int64_t>(0, now.counted.heroPieces - was.heroPieces);
  };
  if (HoldsInOrder(cards)) {
    if (IsNaming(cards) && !checksUnnamed_) {
      for (const size_t place : NamedPlaces(cards)) add(order->entries[place].counted, static_cast<int>(place));
    } else {
      for (size_t place = 0; place < order->entries.size(); ++place) {
        add(order->entries[place].counted, static_cast<int>(place));
      }
    }
    return rises;
  }
  // The collection changed its shape: each card is found again by its key.
  std::unordered_map<std::string_view, const CardTotals*> saved;
  saved.reserve(order->entries.size());
  // The map's keys are views into the entries' own strings, so the saved order must not change
  // while the map is in use.
  for (const SavedOrder::Entry& entry : order->entries) saved.emplace(entry.key, &entry.counted);
  for (int place = 0; place < user->allCards.Count(); ++place) {
    const auto found = saved.find(cards.KeyOf(*user->allCards[place]));
    if (found != saved.end()) add(*found->second, place);
  }
  return rises;
}

List<Ref<CardInfo>> StoredPlayer::CardsComeSinceSave() const {
  const BelongingList& cards = PlayerRecords::BelongingLists()[0];
  List<Ref<CardInfo>> come;
  if (HoldsInOrder(cards)) return come;
  const SavedOrder& order = savedOrders_["allCards"];
  const auto& saved = savedRecords_["allCards"];
  for (const Ref<CardInfo>& card : user->allCards.Items()) {
    // A card is new if neither its address nor its key was saved. A card object replaced by
    // another with the same key therefore does not count as come.
    if (!order.places.contains(card.Get()) && !saved.Contains(cards.KeyOf(*card))) come.Add(card);
  }
  return come;
}

void StoredPlayer::RefreshDerivedFields() {
  user->CardCount = user->allCards.Count();
  // The stars that other players see: one a grade of each hero, and one a transcendence grade.
  const CardTotals totals = CardTotalsNow();
  user->StarCount = SaturateToInt32(static_cast<double>(totals.stars));
  user->TrStarCount = SaturateToInt32(static_cast<double>(totals.trStars));
  // If the ID finds no card, the earlier RepresentCard stays.
  if (const auto card = user->GetCardInfo(user->RepresentCardID)) user->RepresentCard = card;
  // Emptied before the profile is formed, so that no computed total is stored with a deck.
  for (const auto& deck : user->BattleSetting) deck->totalUserStat = nullptr;
}

// Compares the profile field by field as JSON. Changed fields are returned with their new value
// and, if they had one, the value before; the row itself is written whole.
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
  // A field that was saved and is now missing from the profile has lost its value, and is reported
  // by name with what it held.
  for (const auto& [name, saved] : savedFields_) {
    if (fields.Contains(name)) continue;
    changes.cleared.Add(name);
    changes.previousProfile.Set(name, ParseJson(saved));
  }
  const std::string notesJson = ToJson(notes);
  // Notes are not part of the returned changes, but a change in them alone is enough to write the
  // row.
  if (!changes.profile.Empty() || !changes.cleared.Empty() || notesJson != savedNotes_) {
    database.Run("UPDATE players SET profile = ?, notes = ? WHERE id = ?", ToJson(profile), notesJson, user->objectId);
  }
  // The baseline moves on after the write, so if the write throws, the old one still stands.
  savedFields_ = std::move(fields);
  savedNotes_ = notesJson;
}

// Tries the quick way in place first. The rest handles a list that changed its shape or a record
// whose key changed: it compares every record with the saved one of the same key and builds the
// order anew.
BelongingChanges StoredPlayer::SaveList(Database& database, const BelongingList& list) {
  const bool isCards = list.field == std::string_view("allCards");
  if (HoldsInOrder(list)) {
    if (std::optional<BelongingChanges> changes = SaveInOrder(database, list)) return *changes;
  }

  BelongingChanges changes{&list};
  auto& saved = savedRecords_[list.field];
  SavedOrder now;
  const int count = list.countIn(*user);
  now.entries.reserve(static_cast<size_t>(count));
  now.records.reserve(static_cast<size_t>(count));
  std::unordered_set<std::string> present;
  present.reserve(static_cast<size_t>(count));
  // The loop below adds up every card again, so the totals start from zero.
  if (isCards) savedTotals_ = {};
  for (int place = 0; place < count; ++place) {
    Ref<Object> record = list.refIn(*user, place);
    std::string key = list.KeyOf(*record);
    // Two records with one key would silently become one.
    if (!present.insert(key).second) throw KeyError(Format("duplicate key \"{0}\"", key));
    const uint64_t digest = PlayerRecords::StoredDigestOf(*record);
    now.places[record.Get()] = now.entries.size();
    now.records.push_back(record.Get());
    SavedOrder::Entry& entry = now.entries.emplace_back(SavedOrder::Entry{std::move(record), digest, key});
    if (isCards) {
      Tally(entry, place);
      savedTotals_.levels += entry.counted.levels;
      savedTotals_.grades += entry.counted.grades;
      savedTotals_.stars += entry.counted.stars;
      savedTotals_.trStars += entry.counted.trStars;
      savedTotals_.heroPieces += entry.counted.heroPieces;
    }
    const SavedRecord* before = saved.Find(key);
    if (before && before->digest == digest) continue;

    std::string json = ToJson(PlayerRecords::ShortForm(*entry.record));
    // The digest may differ while the short form is the same. Then nothing is written or reported,
    // and just the new digest is kept below.
    if (!before || before->json != json) {
      (before ? changes.updated : changes.added).Add(entry.record);
      WriteRecord(database, list, key, json);
    }
    saved.Set(key, {digest, std::move(json)});
  }
  savedOrders_[list.field] = std::move(now);
  deckPlayer.Reshaped(list.field);
  // By now saved holds every present key, so equal counts mean that nothing was removed. With 10
  // saved, one removed and two added, saved has 12 and present 11, and the leftover is looked for.
  if (std::cmp_equal(saved.Count(), present.size())) return changes;
  for (const std::string& key : saved.Keys()) {
    if (present.contains(key)) continue;
    database.Run("DELETE FROM belongings WHERE player_id = ? AND list = ? AND key = ?", user->objectId, list.field,
                 key);
    saved.Remove(key);
  }
  return changes;
}

// Saves a list whose records and order are those of the last save, so there can be updates but no
// additions or removals. Returns nothing if a key changed, and the caller then compares the whole
// list.
std::optional<BelongingChanges> StoredPlayer::SaveInOrder(Database& database, const BelongingList& list) {
  BelongingChanges changes{&list};
  auto& saved = savedRecords_[list.field];
  std::vector<SavedOrder::Entry>& entries = savedOrders_[list.field].entries;
  const bool isCards = list.field == std::string_view("allCards");
  const bool naming = IsNaming(list);
  // Where checks are off, a list whose changes the call names is looked at only where it named them.
  std::vector<size_t> places;
  // With checksUnnamed_ set, all places are looked at even for a naming call, which is how a
  // change that it failed to name comes to light below.
  if (naming && !checksUnnamed_) {
    places = NamedPlaces(list);
  } else {
    places.resize(entries.size());
    for (size_t place = 0; place < places.size(); ++place) places[place] = place;
  }
  // First what changed, so that a changed key leaves everything to the whole save.
  std::vector<std::pair<size_t, uint64_t>> changed;
  for (const size_t place : places) {
    const SavedOrder::Entry& entry = entries[place];
    const Object& record = *entry.record;
    const uint64_t digest = PlayerRecords::StoredDigestOf(record);
    if (digest == entry.digest) continue;
    if (naming && !named_.contains(&record)) {
      throw Error(Format("The record \"{0}\" of {1} changed in place in a call that named its changes without it",
                         list.KeyOf(record), list.field));
    }
    // Nothing has been written or altered at this point, so the whole comparison starts from an
    // untouched baseline.
    if (list.KeyOf(record) != entry.key) return std::nullopt;
    changed.emplace_back(place, digest);
  }
  for (const auto& [place, digest] : changed) {
    SavedOrder::Entry& entry = entries[place];
    const Object& record = *entry.record;
    std::string json = ToJson(PlayerRecords::ShortForm(record));
    SavedRecord& kept = saved[entry.key];
    if (kept.json != json) {
      changes.updated.Add(entry.record);
      WriteRecord(database, list, entry.key, json);
    }
    kept = {digest, std::move(json)};
    entry.digest = digest;
    if (!isCards) continue;
    // Copied before Tally overwrites the entry, as the totals move by the difference: a card going
    // from level 10 to 12 adds 2.
    const CardTotals before = entry.counted;
    Tally(entry, static_cast<int>(place));
    savedTotals_.levels += entry.counted.levels - before.levels;
    savedTotals_.grades += entry.counted.grades - before.grades;
    savedTotals_.stars += entry.counted.stars - before.stars;
    savedTotals_.trStars += entry.counted.trStars - before.trStars;
    savedTotals_.heroPieces += entry.counted.heroPieces - before.heroPieces;
    deckPlayer.CardChanged(record);
  }
  return changes;
}

// Updating on conflict keeps the row and its rowid, so a changed record keeps its place when the
// list is next loaded by rowid.
void StoredPlayer::WriteRecord(Database& database, const BelongingList& list, const std::string& key,
                               const std::string& json) {
  database.Run("INSERT INTO belongings VALUES (?, ?, ?, ?) ON CONFLICT DO UPDATE SET record = excluded.record",
               user->objectId, list.field, key, json);
}

// Stores just the identity and the creation time; the other fields come from a new UserInfo when
// the row is read. Loading it back gives the new player the same baseline as any other.
Ref<StoredPlayer> PlayerStore::Create(const std::string& accountId) {
  const std::string id = Secrets::NewObjectId();
  const Dict profile{{"objectId", id}, {"backendUserObjectId", accountId}, {"createdAt", DateTime::UtcNow()}};
  database_.Run("INSERT INTO players VALUES (?, ?, ?, '{}')", id, accountId, ToJson(profile));
  return Load(id);
}

// Finds this thread's copies, and drops them all if the epoch has moved since it last asked. The
// lock covers the search in copies_; the result is used without it, which holds because a thread
// asks for no entry but its own.
PlayerStore::Copies& PlayerStore::Mine() {
  const std::lock_guard lock(mutex_);
  Copies& mine = copies_[std::this_thread::get_id()];
  if (mine.epoch != epoch_.load()) {
    mine.players.Clear();
    mine.epoch = epoch_.load();
  }
  return mine;
}

bool PlayerStore::IsCurrent(const std::string& playerId, const Copy& copy) {
  const std::lock_guard lock(mutex_);
  const auto written = written_.find(playerId);
  // A copy is out of date while any save of the player is under way, and once a later commit is
  // known: a copy as of 7 stands after commit 7 but not after 8. A player without an entry has had
  // no save announced here.
  return written == written_.end() || (written->second.writing == 0 && written->second.commit <= copy.asOf);
}

Ref<StoredPlayer> PlayerStore::Load(const std::string& playerId) {
  Copies& mine = Mine();
  Copy copy = mine.players.GetOr(playerId);
  // If a commit lands between the next two reads, the copy holds more than it claims. That costs
  // at most one needless reload, whereas the other order could pass off old data as new.
  if (!copy.player || !IsCurrent(playerId, copy)) {
    // Read before the player is, so that the copy claims no commit that it might not hold.
    copy.asOf = database_.CommitsSeen();
    copy.player = New<StoredPlayer>(database_, playerId);
  }
  // Taken out and put back so that it stands last; Trim drops from the front and so removes the
  // player that was loaded longest ago.
  mine.players.Remove(playerId);
  mine.players.Add(playerId, copy);
  return copy.player;
}

// Drops the copy of the calling thread; those of other threads are judged by IsCurrent when they
// are next loaded.
void PlayerStore::Forget(const std::string& playerId) { Mine().players.Remove(playerId); }

void PlayerStore::CatchUpWithOutsideEdits() {
  const int64_t edits = database_.OutsideEdits();
  // The exchange lets one thread alone raise the epoch for a given number of edits, even if
  // several notice it together. Each thread then empties its copies at its next call of Mine.
  if (outsideEdits_.exchange(edits) != edits) ++epoch_;
}

// A counter rather than a flag, as saves of one player may overlap on different threads. Each call
// needs one Committed or Undone to match it, or the copies of this player stay out of date for
// good.
void PlayerStore::Saving(const std::string& playerId) {
  const std::lock_guard lock(mutex_);
  ++written_[playerId].writing;
}

void PlayerStore::Committed(const std::string& playerId, int64_t commit) {
  {
    const std::lock_guard lock(mutex_);
    Written& written = written_[playerId];
    --written.writing;
    // Commits may be reported out of order: after 9, a late 8 leaves 9 standing.
    written.commit = std::max(written.commit, commit);
  }
  // This thread's copy holds what was just committed, so it is moved up and need not be read
  // again. The block above ends first because Mine takes the same mutex.
  if (Copy* copy = Mine().players.Find(playerId)) copy->asOf = std::max(copy->asOf, commit);
}

void PlayerStore::Undone(const std::string& playerId) {
  {
    // Also for a call that was given up without saying how it ended: the other threads' copies go in any case.
    const std::lock_guard lock(mutex_);
    Written& written = written_[playerId];
    --written.writing;
    written.commit = std::max(written.commit, database_.Commits());
  }
  // The copy in memory may hold changes that did not reach the database, so the next Load must
  // read the player afresh.
  Forget(playerId);
}

bool PlayerStore::Exists(const std::string& playerId) {
  return database_.QueryOne("SELECT 1 FROM players WHERE id = ?", playerId).has_value();
}

// Reads the stored row alone, without loading belongings or touching the copies, so it shows the
// last saved state. The player must exist, as the first row is taken unasked.
Dict PlayerStore::PublicProfile(const std::string& playerId) {
  const Dict row = database_.Query("SELECT profile FROM players WHERE id = ?", playerId)[0];
  return PlayerRecords::PublicProfile(ParseJson(row["profile"].AsText()).AsMap());
}

void PlayerStore::Trim() {
  // Works on the calling thread's copies: with 33 of them, the one at the front goes and 32 stay.
  Copies& mine = Mine();
  while (mine.players.Count() > kPlayersKeptInMemory) mine.players.Remove(mine.players.ItemAt(0).first);
}
