/*
 * Turns backend replies into plain maps and applies their player-state keys to the current player.
 * ConvertServerComToGame cleans a reply, calling itself through Converted for nested values.
 * DefaultRecvFunc then looks up each key in `kReplyKeys` and runs its handler through ApplyKey,
 * which contains errors. Keys without a handler are left for the caller's callback, which
 * DispatchReply runs afterwards. The handlers need a current player in RulesHost.
 */
#include "battle/model/card_info.h"
#include "core/client_util.h"
#include "core/radio_station.h"
#include "core/server_clock.h"
#include "data/client/game_server_client.h"
#include "data/client/server_client_host.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

namespace {

// Looked up at each use and not kept, so a reply lands on whoever is the current player when it is
// applied.
Ref<UserInfo> CurrentPlayer() { return RulesHost::Get().CurrentUser(); }

// Maps and lists go back through ConvertServerComToGame, so nested ones lose their nulls too:
// {"A": [1, null, {"B": null}]} becomes {"A": [1, {}]}.
Value Converted(const Value& value) {
  if (const auto stored = value.RecordIf<StoredObject>()) return GameServerClient::ConvertServerObjToDic(stored);
  if (value.IsMap()) return GameServerClient::ConvertServerComToGame(value.AsMap());
  if (value.IsList()) return GameServerClient::ConvertServerComToGame(value.AsList());
  return value;
}

void ApplyGameUser(const Value& values) {
  CurrentPlayer()->ApplyUserInfo(values.AsMap());
  // Sent after the values are in place, so listeners that read the player see the new ones.
  RadioStation::UserDataUpdated(CurrentPlayer());
}

void ShowNotice(const Value& notice) {
  ServerClientHost::Get().ShowMessage(Format(ClientUtil::GetLocalStr(notice["Text"].ToString())), {}, {});
}

// The handler is a template argument, which makes each instance a plain function that fits the
// table. An element that throws ends its list there: those before it stay applied, and ApplyKey
// logs the error.
template <void (*Apply)(const Value&)>
void ApplyEach(const Value& list) {
  for (const Value& element : list.AsList()) Apply(element);
}

// Reply key to handler. The values are plain function pointers, so a lambda added here cannot
// capture anything. Singular keys hold one record and go straight to the handler; the others of
// that kind hold a list and go through ApplyEach.
const Map<std::string, void (*)(const Value&)> kReplyKeys = {
    {"GameUser", ApplyGameUser},
    {"GameUserCleared", [](const Value& names) { CurrentPlayer()->ClearFields(names); }},
    {"MyFriendInfo", [](const Value& values) { ServerClientHost::Get().ApplyMyFriendInfo(values.AsMap()); }},
    {"NewCard", GameServerClient::ApplyNewCard},
    {"NewCards", ApplyEach<GameServerClient::ApplyNewCard>},
    {"UpdatedCard", GameServerClient::ApplyUpdatedCard},
    {"UpdatedCards", ApplyEach<GameServerClient::ApplyUpdatedCard>},
    {"ExpUserCard", ApplyEach<GameServerClient::ApplyUpdatedCard>},
    {"Rune", GameServerClient::ApplyRune},
    {"Runes", ApplyEach<GameServerClient::ApplyRune>},
    {"Equipments", ApplyEach<GameServerClient::ApplyEquipment>},
    {"BlockContents",
     [](const Value& tags) { ServerClientHost::Get().ApplyBlockedContents(tags.To<List<std::string>>()); }},
    {"Notice", ShowNotice},
    {"SpecialEventReward",
     [](const Value& reward) {
       ServerClientHost::Get().ShowSpecialEventReward(reward.AsMap(), reward["Name"].ToString());
     }},
};

// One bad key must not keep the others, or the reply, from the caller.
void ApplyKey(void (*apply)(const Value&), const Value& value) {
  try {
    apply(value);
  } catch (const Error& error) {
    Log::Exception(error);
  }
}

}  // namespace

Dict GameServerClient::ConvertServerComToGame(const Dict& reply) {
  Dict converted;
  for (const auto& [key, value] : reply.Items()) {
    if (!value.IsNone()) converted.Set(key, Converted(value));
  }
  return converted;
}

List<Value> GameServerClient::ConvertServerComToGame(const List<Value>& list) {
  return list.Where([](const Value& element) { return !element.IsNone(); }).Select(Converted);
}

void GameServerClient::DefaultRecvFunc(const Dict& reply) {
  // Follows the keys of the reply, not the order of the table, so a handler must not count on
  // another having run before it.
  for (const auto& [key, value] : reply) {
    if (const auto apply = kReplyKeys.GetOr(key)) ApplyKey(apply, value);
  }
  // Apart from the table because ApplyServerTime is a private member, which the table outside the
  // class cannot name. The clock is thus set after the other keys are applied.
  if (const Value* time = reply.Find("ServerTime")) ApplyKey(ApplyServerTime, *time);
}

void GameServerClient::ApplyServerTime(const Value& time) {
  // The time may come as text, which is read as UTC, or already as a DateTime.
  Util::SetServerTime(time.IsText() ? DateTime::ParseUtc(time.AsText()) : time.As<DateTime>());
}

void GameServerClient::ApplyNewCard(const Value& card) { CurrentPlayer()->ReceiveNewCard(card.AsMap()); }

void GameServerClient::ApplyUpdatedCard(const Value& card) {
  const auto updated = Util::RecordFrom<CardInfo>(card);
  // Runs on the new record before the player gets it, so the player never takes over a card whose
  // basic info is not yet updated.
  updated->UpdateBasicInfo();
  CurrentPlayer()->ApplyUpdatedCard(updated);
}

void GameServerClient::ApplyRune(const Value& rune) {
  const Ref<UserInfo> user = CurrentPlayer();
  const auto received = Util::RecordFrom<RuneInfo>(rune);
  // Runes are matched by `objectId`. With "a" and "b" owned, a received "b" replaces the record at
  // index 1 and keeps its place, while "c" is added and noted as new. Applying the same reply
  // twice therefore neither doubles a rune nor marks it as new again.
  const int index = user->allRunes.FindIndex([&](const auto& owned) { return owned->objectId == received->objectId; });
  if (index >= 0) {
    user->allRunes[index] = received;
  } else {
    user->AddNewRune(received);
    ServerClientHost::Get().NoteNewRune(received->objectId);
  }
}

// Unlike ApplyRune it looks for no owned record first: each element goes to AddNewEquipment.
void GameServerClient::ApplyEquipment(const Value& equipment) {
  CurrentPlayer()->AddNewEquipment(Util::RecordFrom<EquipmentInfo>(equipment));
}
