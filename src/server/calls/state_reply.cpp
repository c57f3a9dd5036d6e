/*
 * Turns a player's recorded changes, or the whole player, into reply entries. For changes the
 * profile goes in first, then the belongings list by list, then the badges on roads other than the
 * blocking one. Which key a record goes under depends on the road, and a list that lacks a needed
 * key is sent inside "GameUser" instead.
 */
#include "server/calls/state_reply.h"

#include "core/bit_set.h"
#include "data/player/user_info.h"

namespace {

// Several sources may add to one key: entries join the list already there. With nothing to add,
// the key is not created.
void Append(Dict& reply, const char* key, const List<Value>& entries) {
  if (entries.Empty()) return;
  if (!reply.Contains(key)) reply.Set(key, List<Value>());
  reply[key].AsList().AddRange(entries);
}

void AddBelongings(Dict& reply, const UserInfo& user, const BelongingChanges& changes, CallRoad road) {
  const BelongingList& list = *changes.list;
  const char* addedKey = road == CallRoad::Blocking ? list.blockingAdded : list.queueAdded;
  const char* updatedKey = road == CallRoad::Blocking ? list.blockingUpdated : list.queueUpdated;

  // Without a key for a kind of change that occurred, the whole list goes into the profile as
  // short forms. Records that have a key for additions are left out of it, since they are sent
  // under that key below.
  if ((!addedKey && !changes.added.Empty()) || (!updatedKey && !changes.updated.Empty())) {
    List<Ref<Object>> records = list.RecordsOf(user);
    if (addedKey) records.RemoveAll([&](const Ref<Object>& record) { return changes.added.Contains(record); });
    reply["GameUser"].AsMap().Set(list.field, PlayerRecords::ShortForms(records));
  }
  const auto fullForm = [](const Ref<Object>& record) { return Value(PlayerRecords::FullForm(*record)); };
  if (addedKey) Append(reply, addedKey, changes.added.Select(fullForm));
  if (updatedKey) Append(reply, updatedKey, changes.updated.Select(fullForm));
}

// With 1, 2 and 5 now and 1 and 2 before, this gives 5. Ids that were lost are not reported.
List<Value> Newcomers(const List<int>& now, const List<int>& before) {
  return now.Where([&](int id) { return !before.Contains(id); }).Select([](int id) { return Value(id); });
}

// These keys only raise badges; the things themselves come in "GameUser".
void AddBadges(Dict& reply, const UserInfo& user, const Dict& previous) {
  // The previous profile is asked for each field first, so a field it does not hold raises no
  // badge.
  if (const Value* before = previous.Find("CardBackList")) {
    Append(reply, "AddedCardBack", Newcomers(user.CardBackList, before->As<List<int>>()));
  }
  if (const Value* before = previous.Find("UISkinList")) {
    Append(reply, "AddedUISkin", Newcomers(user.UISkinList, before->As<List<int>>()));
  }
  if (const Value* before = previous.Find("GainedTitleHistory")) {
    List<int> known = Util::ConvertBitArray(before->AsText());
    // Titles held temporarily count as known, so one of them entering the history raises no badge.
    known.AddRange(user.TemporaryTitleList.Select(&TemporaryUserTitle::MasterTitleID));
    Append(reply, "NewTitles", Newcomers(Util::ConvertBitArray(user.GainedTitleHistory), known));
  }
}

}  // namespace

void AddChangedState(Dict& reply, const UserInfo& user, const PlayerChanges& changes, CallRoad road) {
  // Must come before the belongings, which may write their lists into this map.
  reply.Set("GameUser", changes.profile);
  if (!changes.cleared.Empty())
    reply.Set("GameUserCleared", changes.cleared.Select([](const std::string& name) { return Value(name); }));
  for (const BelongingChanges& belongings : changes.belongings.Items()) AddBelongings(reply, user, belongings, road);
  if (road != CallRoad::Blocking) AddBadges(reply, user, changes.previousProfile);
}

void AddWholeState(Dict& reply, const UserInfo& user) {
  reply.Set("GameUser", PlayerRecords::Profile(user));
  for (const BelongingList& list : PlayerRecords::BelongingLists()) {
    reply.Set(list.bootKey, PlayerRecords::ShortForms(list.RecordsOf(user)));
  }
}
