#pragma once

#include <span>

#include "base/base.h"

struct UserInfo;

// A list of UserInfo whose records are stored one by one and travel under keys of their own.
struct BelongingList {
  const char* field;
  const char* keyField;  // tells its records apart
  const char* bootKey;
  // The reply keys of each road. Where one is null, the whole list goes in "GameUser" instead.
  const char* queueAdded;
  const char* queueUpdated;
  const char* blockingAdded;
  const char* blockingUpdated;
  // The list where it stands in the player, read without copying it or making a value of any record.
  int (*countIn)(const UserInfo& user);
  Object* (*recordIn)(const UserInfo& user, int place);
  Ref<Object> (*refIn)(const UserInfo& user, int place);
  bool (*holdsIn)(const UserInfo& user, std::span<const Object* const> records);  // these, in this order

  List<Ref<Object>> RecordsOf(const UserInfo& user) const;
  std::string KeyOf(const Object& record) const;
};

// The forms in which a player's state is stored and sent.
namespace PlayerRecords {

std::span<const BelongingList> BelongingLists();

// What the server keeps of a card, a rune or another belonging. The short form leaves out what a new record has
// anyway, so it will not do for updating an old one.
Dict FullForm(const Object& record);
// A change digest of what is stored of a record: what its forms are made of.
uint64_t StoredDigestOf(const Object& record);
Dict ShortForm(const Object& record);
List<Value> ShortForms(const List<Ref<Object>>& records);

Dict Profile(const UserInfo& user);        // the "GameUser": every stored field but the belonging lists
Dict PublicProfile(const Dict& profile);   // what other players may see of one
Dict BattleProfile(const UserInfo& user);  // with the belongings, as a battle seed needs it
// The player's representative card as rankings and posts show it: "RepresentCardID" (its master card), its skin, its
// transcendence and its own level and grade.
Dict RepresentCard(const UserInfo& user);

}  // namespace PlayerRecords
