#pragma once

#include <unordered_map>

#include "server/players/player_records.h"

// The forms in which a player's belongings travel in a battle's seed: the text of each record's short form, and the
// values that this text reads as. They are most of a veteran's seed, and between two battles few of them change, so
// each is made again only for a record whose change digest moved since it was last made.
class BattleForms {
 public:
  struct ListForms {
    std::string text;  // the list, as BackendProtocol::Write gives it
    List<Value> read;  // what BackendProtocol::Read gives for it; the maps are kept for the next battle: never change
  };

  // The forms of the list's records, in their order. The forms of records that left the list are forgotten.
  ListForms Of(const BelongingList& list, const UserInfo& user);

 private:
  struct Form {
    uint64_t digest = 0;
    std::string text;
    Value read;
  };
  static Form Make(const Object& record, uint64_t digest);

  Map<std::string, std::unordered_map<const Object*, Form>> byList_;
};
