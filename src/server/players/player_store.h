#pragma once

#include "server/players/battle_forms.h"
#include "server/players/deck_player.h"

class Database;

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

 private:
  struct SavedRecord {
    uint64_t digest = 0;  // StoredDigestOf the record: far quicker to compare than its JSON
    std::string json;
  };

  void RefreshDerivedFields();
  void SaveProfile(Database& database, PlayerChanges& changes);
  BelongingChanges SaveList(Database& database, const BelongingList& list);

  Map<std::string, std::string> savedFields_;  // as JSON
  std::string savedNotes_;
  Map<std::string, Map<std::string, SavedRecord>> savedRecords_;  // by list, then by key
};

// The players in the store, with those who called lately kept in memory.
class PlayerStore {
 public:
  explicit PlayerStore(Database& database) : database_(database) {}

  // A player with nothing but their ids.
  Ref<StoredPlayer> Create(const std::string& accountId);
  Ref<StoredPlayer> Load(const std::string& playerId);
  bool Exists(const std::string& playerId);
  // Cheaper than loading, for showing another player.
  Dict PublicProfile(const std::string& playerId);

  // Due whenever memory may differ from the store: after a rollback, or a write by another program.
  void Forget(const std::string& playerId) { recent_.Remove(playerId); }
  void ForgetAll() { recent_.Clear(); }
  // Due between requests, never during one: a call must meet the same copy of a player each time it asks.
  void Trim();

 private:
  Database& database_;
  Map<std::string, Ref<StoredPlayer>> recent_;  // longest unused first
};
