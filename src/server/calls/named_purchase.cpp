/*
 * Answers a repeated purchase from the reply kept in the player's notes. `AnswerRepeat` has to
 * come before any charge and `Remember` once the reply is complete. Each note name holds one
 * purchase, so only the latest is recognised.
 */
#include "server/calls/named_purchase.h"

#include "server/calls/cloud_call.h"
#include "server/players/player_records.h"

namespace {

constexpr size_t kLongestId = 64;

}  // namespace

NamedPurchase::NamedPurchase(CloudCall& call, std::string note)
    : call_(call),
      note_(std::move(note)),
      id_(call.params.Has("PurchaseID") ? call.params.Text("PurchaseID", kLongestId) : std::string()) {}

NamedPurchase::NamedPurchase(CloudCall& call, std::string note, std::string id)
    : call_(call), note_(std::move(note)), id_(std::move(id)) {}

bool NamedPurchase::AnswerRepeat() {
  if (id_.empty()) return false;
  const Value last = call_.notes().GetOr(note_);
  if (!last.IsMap() || last.AsMap().GetOr("PurchaseID") != Value(id_)) return false;
  for (const auto& [key, value] : last.AsMap()["Reply"].AsMap()) call_.reply.Set(key, value);
  // Set after the copy, so the player's present profile replaces the kept one.
  call_.reply.Set("GameUser", PlayerRecords::Profile(*call_.user()));
  return true;
}

void NamedPurchase::Remember() {
  if (id_.empty()) {
    // A purchase without an id also ends the memory of the one before it.
    call_.notes().Remove(note_);
    return;
  }
  call_.notes().Set(note_, Dict{{"PurchaseID", id_}, {"Reply", call_.reply}});
}
