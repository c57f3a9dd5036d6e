#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/players/battle_forms.h"
#include "server/players/deck_player.h"

class Database;
struct CardInfo;

// What became different in one list of belongings.
struct BelongingChanges {
  const BelongingList* list = nullptr;
  List<Ref<Object>> added;
  List<Ref<Object>> updated;
};

// What became different in a player since they were last saved.
struct PlayerChanges {
  Dict profile;               // the changed fields, with their new values
  Dict previousProfile;       // the same fields, as they were, and the cleared ones
  List<std::string> cleared;  // stored fields that are now empty, which a copy of the changed values would never clear
  List<BelongingChanges> belongings;
};

// A player in memory. Change `user` and `notes` freely: saving finds what is different.
class StoredPlayer : public Object {  // [no-reflect]
 public:
  Ref<UserInfo> user;
  Dict notes;               // the server's own; never sent
  BattleForms battleForms;  // of the belongings, as the player's last battle seed of the whole collection had them
  DeckPlayer deckPlayer;    // what the player's last seed of a deck alone made of the cards it left out

  // Throws KeyError for an unknown id.
  StoredPlayer(Database& database, const std::string& playerId);

  PlayerChanges Save(Database& database);

  // For a call that changes the records of a list in place only where it names them with Changed (adding, dropping
  // and moving records is free), until the save: while the list holds the same records in the same order, the save
  // looks at the named ones alone, which costs the same whatever the collection. Where checks are on, as in the
  // tests, the save still looks at every record, and throws at a change that went unnamed.
  void NamesChangesOf(std::string_view list);  // by its field
  void Changed(const Object& record);
  static void CheckUnnamed(bool on) { checksUnnamed_ = on; }
  static bool ChecksUnnamed() { return checksUnnamed_; }

  // What is stored of each record of the list as it was last saved or loaded, asked with the record's place in the
  // list; unknown for a record that came since. Good until the next save.
  std::function<std::optional<uint64_t>(const Object& record, int place)> SavedDigests(std::string_view list) const;

  // What the profile and the quests count of the cards.
  struct CardTotals {
    int64_t levels = 0;
    int64_t grades = 0;      // a grade and a transcendence grade each, as the quests count grades up
    int64_t stars = 0;       // one a grade of each card, as others see them
    int64_t trStars = 0;     // one a transcendence grade
    int64_t heroPieces = 0;  // that a summon of a hero already held pays
    bool operator==(const CardTotals&) const = default;
  };
  // The cards as the call began, that is as they were last saved, and as they stand now: both cost the same whatever
  // the collection while it holds the same cards in order and the call names its changes of them.
  CardTotals SavedCardTotals() const;
  CardTotals CardTotalsNow() const;
  // What the cards held at the save have gained since, each card by itself: a card that came since adds nothing, one
  // that went takes nothing away, and one that fell counts as none.
  CardTotals RisesSinceSave() const;
  // The cards that came into the collection since it was last saved, under ids that it did not hold then: none, at no
  // cost of the collection, while it holds the same cards in order.
  List<Ref<CardInfo>> CardsComeSinceSave() const;

 private:
  struct SavedRecord {
    uint64_t digest = 0;  // StoredDigestOf the record: far quicker to compare than its JSON
    std::string json;
  };
  // Each list's records as last saved, in order, with the digest and key of each, and the place of each record.
  struct SavedOrder {
    struct Entry {
      Ref<Object> record;  // held, so that no record that comes later can have its address
      uint64_t digest = 0;
      std::string key;
      CardTotals counted;  // of a card, what it adds to the totals
    };
    std::vector<Entry> entries;
    std::vector<const Object*> records;  // of the entries, to compare quickly
    std::unordered_map<const Object*, size_t> places;
  };

  bool HoldsInOrder(const BelongingList& list) const;
  bool IsNaming(const BelongingList& list) const { return namingLists_.contains(list.field); }
  // The named records of a list that holds its records in order, by their places.
  std::vector<size_t> NamedPlaces(const BelongingList& list) const;
  void Tally(SavedOrder::Entry& entry, int place) const;  // of a card at that place of the collection

  void RefreshDerivedFields();
  void SaveProfile(Database& database, PlayerChanges& changes);
  BelongingChanges SaveList(Database& database, const BelongingList& list);
  // A list that holds the records it was saved with, in their order: a record whose digest stayed has kept its key
  // too, and only a changed one is looked at further. Empty when a changed record's key changed, which the whole save
  // must see.
  std::optional<BelongingChanges> SaveInOrder(Database& database, const BelongingList& list);
  void WriteRecord(Database& database, const BelongingList& list, const std::string& key, const std::string& json);

  Map<std::string, std::string> savedFields_;  // as JSON
  std::string savedNotes_;
  Map<std::string, Map<std::string, SavedRecord>> savedRecords_;  // by list, then by key
  Map<std::string, SavedOrder> savedOrders_;                      // by list
  CardTotals savedTotals_;                                        // of the cards as last saved
#ifdef NDEBUG
  static inline bool checksUnnamed_ = false;
#else
  static inline bool checksUnnamed_ = true;
#endif
  // Until the save: the lists whose changes in place the call names, and the records that it named.
  std::unordered_set<std::string> namingLists_;
  std::unordered_set<const Object*> named_;
};

// The players in the store, with those who called lately kept in memory: each thread keeps copies of its own, for the
// calls that it runs. A copy is used only while no call of another thread has written that player since it was read,
// and the copies are dropped when another program changes players in the store.
class PlayerStore {
 public:
  explicit PlayerStore(Database& database) : database_(database) {}

  // A player with nothing but their ids.
  Ref<StoredPlayer> Create(const std::string& accountId);
  Ref<StoredPlayer> Load(const std::string& playerId);
  bool Exists(const std::string& playerId);
  // Cheaper than loading, for showing another player.
  Dict PublicProfile(const std::string& playerId);

  // This thread's copies. Due whenever memory may differ from the store: after a rollback.
  void Forget(const std::string& playerId);
  // Due between requests, never during one: a call must meet the same copy of a player each time it asks.
  void Trim();
  // At the start of a call's transaction: drops every thread's copies when another program has changed players.
  void CatchUpWithOutsideEdits();

  // A call that writes a player says so before its commit, and then how it ended: from the first, no thread uses its
  // copy of that player, and after the commit only the committing thread's copy is current.
  void Saving(const std::string& playerId);
  void Committed(const std::string& playerId, int64_t commit);  // the number that the commit gave
  void Undone(const std::string& playerId);

 private:
  struct Copy {
    Ref<StoredPlayer> player;
    int64_t asOf = 0;  // every commit of the store's up to this number is in it
  };
  struct Copies {
    Map<std::string, Copy> players;  // longest unused first
    int64_t epoch = 0;
  };
  // The last commit that wrote a player, and the calls that are writing it now.
  struct Written {
    int64_t commit = 0;
    int writing = 0;
  };

  Copies& Mine();
  bool IsCurrent(const std::string& playerId, const Copy& copy);

  Database& database_;
  std::mutex mutex_;
  std::unordered_map<std::thread::id, Copies> copies_;
  std::unordered_map<std::string, Written> written_;
  std::atomic<int64_t> epoch_{0};
  std::atomic<int64_t> outsideEdits_{-1};
};
