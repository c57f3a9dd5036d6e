#include "core/record_copy.h"
#include "data/master/master_package.h"
#include "data/player/user_mail.h"
#include "server/calls/abyss_crack_season.h"
#include "server/calls/board_dice.h"
#include "server/calls/cloud_call.h"
#include "server/calls/corridor_season.h"
#include "server/calls/event_combo_sets.h"
#include "server/calls/event_gachas.h"
#include "server/calls/event_shops.h"
#include "server/calls/guild_store.h"
#include "server/calls/invasion_state.h"
#include "server/calls/login_days.h"
#include "server/calls/mail_box.h"
#include "server/calls/new_user_presents.h"
#include "server/calls/quest_book.h"
#include "server/calls/raid_pass_season.h"
#include "server/calls/red_dragon_week.h"
#include "server/calls/stamina_ads.h"
#include "server/calls/state_reply.h"
#include "server/calls/token_shops.h"
#include "server/calls/trial_tower_board.h"
#include "server/game_service.h"
#include "server/players/new_player.h"

namespace {

void NoteLanguage(CloudCall& call) {
  if (call.params.Has("Language")) call.user()->Language = call.params.Text("Language", 64);
}

// What the game gives every new player by mail: content/server/welcome_mails.json.
void SendWelcomeMails(CloudCall& call) {
  const Value mails = call.service.ReadSettings("welcome_mails.json").GetOr("Mails", List<Value>());
  MailBox box(call.service, call.user()->objectId);
  for (const Value& entry : mails.AsList()) box.Deliver(*Util::RecordFrom<UserMail>(entry));
}

// A player stored before the summons counted towards a new hero has no target to count to: they take a new player's
// at their next boot, and the count starts from there.
void KeepNoOverlapTarget(CloudCall& call) {
  UserInfo& user = *call.user();
  if (user.TargetLegendAvoidOverlapCount > 0) return;
  const Value target = call.service.ReadSettings("new_player.json").GetOr("TargetLegendAvoidOverlapCount");
  if (target.IsNumber()) user.TargetLegendAvoidOverlapCount = target.To<int>();
}

}  // namespace

CLOUD_FUNCTION_FOR(Caller::Anyone, FetchUpdatedMasterData3) {
  Map<std::string, std::string> heldVersions;
  for (const auto& entry : call.params.Json<List<Ref<DataTime>>>("TimeTableJson")) {
    if (entry && entry->updatedAt != "NotExistYet") heldVersions.Set(entry->ClassName, entry->updatedAt);
  }
  call.Return(call.service.master.Pack(heldVersions));
}

// A game that missed the reply asks again, and must not get a second player.
CLOUD_FUNCTION_FOR(Caller::Login, CreateUser) {
  if (!call.session().account.playerId.empty()) return;
  SetUpNewPlayer(*call.CreateUser(), call.service.ReadSettings("new_player.json"));
  GiveNewUserPresentPlan(*call.user(), call.now);
  NoteLanguage(call);
  SendWelcomeMails(call);
}

CLOUD_FUNCTION_FOR(Caller::Login, GameBoot) {
  CountLoginDay(*call.user(), call.now);
  KeepNoOverlapTarget(call);
  MoveOnNewUserPresentDay(*call.user(), call.now);
  RenewStaminaAdRecharges(call);
  KeepQuests(call);
  RefreshInvasion(call);
  OpenRedDragonWeek(call);
  NoteLanguage(call);
  call.accounts().SupersedeOtherSessions(call.session());
  JoinAbyssCrack(call);
  JoinCorridor(call);
  JoinTrialTower(call);
  JoinZuduZorede(call);
  JoinRunningRaidPass(call);
  KeepTokenShops(call);
  KeepEventShop(call);
  OpenEventComboSets(call);
  HandOutEventGacha(call);
  AddWholeState(call.reply, *call.user());
  if (const Ref<GuildInfo> guild = GuildStore(call).OfPlayer(call.user()->objectId))
    call.reply.Set("GuildInfo", GuildStore::Shown(*guild));
  // A live match that the player is seated in, which the game takes back: part of the player, as the room keeps it.
  const ServiceOptions& options = call.service.options;
  if (const Dict seat = options.liveSeatOf ? options.liveSeatOf(call.user()->objectId) : Dict{}; !seat.Empty()) {
    // The seat's session goes to the player alone: with it the seat could be taken.
    Dict player = call.reply["GameUser"].AsMap();
    player.Set("PvPInfo", Dict{{"roomId", seat.GetOr("roomId")},
                               {"mod", seat.GetOr("mod")},
                               {"players", List<Value>{Value(Dict{{"objectId", call.user()->objectId},
                                                                  {"sessionId", seat.GetOr("sessionId")}})}}});
    call.reply.Set("GameUser", std::move(player));
  }
}
