/*
 * Fills the reply from the player's present state instead of from a list of changes, with items in
 * their full form under the key for updated records.
 */
#include "server/calls/standing_answer.h"

#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/players/player_records.h"

void AnswerAsItStands(CloudCall& call, const List<Ref<Object>>& updated, const char* updatedKey) {
  const UserInfo& user = *call.user();
  call.reply.Set("GameUser", PlayerRecords::Profile(user));
  for (const BelongingList& list : PlayerRecords::BelongingLists()) {
    if (std::string_view(list.field) != "Inventory") continue;
    call.reply.Set(list.queueUpdated, list.RecordsOf(user).Select([](const Ref<Object>& item) {
      return Value(PlayerRecords::FullForm(*item));
    }));
  }
  // By default there is neither key nor records, and the reply gets no further entry.
  if (updatedKey && !updated.Empty()) {
    call.reply.Set(updatedKey,
                   updated.Select([](const Ref<Object>& record) { return Value(PlayerRecords::FullForm(*record)); }));
  }
}
