#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deck_rules.h"
#include "server/calls/guild_battle_season.h"
#include "server/calls/guild_battles.h"
#include "server/calls/guild_store.h"

// The guild's choice of its battle time this week, which matches it at once.
CLOUD_FUNCTION(GuildBattleRequest) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  call.Require(call.params.Text("GuildID", 64) == guild->objectId, "NotGuildMember");
  GuildBattleWeek::Request(call, *guild, call.params.Int("TimeID"));
  const Ref<GuildInfo> saved = store.Require(guild->objectId);
  Dict shown = GuildStore::ShownValues(*saved);
  shown.Set("MatchRecord", GuildBattleWeek::Shown(call, *saved->MatchRecord, saved->objectId));
  call.reply.Set("Guild", std::move(shown));
}

// One match of the caller's guild, as it now stands.
CLOUD_FUNCTION(GetGuildBattleRecord) {
  const Ref<GuildInfo> guild = GuildStore(call).RequireOwn();
  const Ref<GuildBattleMatchRecord> record = GuildBattleWeek::Find(call, call.params.Text("MatchRecordID", 64));
  call.Require(record && record->GuildIDs.Contains(guild->objectId), "GB_NO_SUCH_RECORD");
  call.reply.Set("MatchRecord", GuildBattleWeek::Shown(call, *record, guild->objectId));
}

// The matches of the caller's guild, newest first.
CLOUD_FUNCTION(GetGuildBattleRecords) {
  const Ref<GuildInfo> guild = GuildStore(call).RequireOwn();
  call.Require(call.params.Text("GuildID", 64) == guild->objectId, "NotGuildMember");
  List<Value> records;
  for (const Ref<GuildBattleMatchRecord>& record : GuildBattleWeek::OfGuild(call, guild->objectId)) {
    records.Add(GuildBattleWeek::Shown(call, *record, guild->objectId));
  }
  call.reply.Set("GuildBattleMatchRecord", std::move(records));
}

// The place of the caller's guild in the honour ranking: by the score the store keeps, whatever the game says.
CLOUD_FUNCTION(GetGuildRankHonor) {
  const Ref<GuildInfo> guild = GuildStore(call).RequireOwn();
  const int ahead = GuildStore(call).All().Count(
      [&](const Ref<GuildInfo>& other) { return other->BattleScore > guild->BattleScore; });
  call.reply.Set("rank", ToText(guild->BattleScore > 0 ? ahead + 1 : -1));
}

// The deck a member registers for this week's battle must be one that a battle takes.
CLOUD_FUNCTION(UseBattleSetting) {
  const Ref<GuildInfo> guild = GuildStore(call).RequireOwn();
  call.Require(guild->GetMatchRecord() != nullptr, "ERR_NO_GUILD_BATTLE_TIME");
  const int index = call.params.Int("BattleSettingIdx");
  const Ref<UserInfo> user = call.user();
  call.Require(user->BattleSetting.HasIndex(index), "INVALID_DECK");
  CheckDeckForBattle(call, user->BattleSetting[index]);
}

// A member's first look at the guild after a season ended: the guild is paid its band of that season's ranking once,
// and each member their rewards by mail.
CLOUD_FUNCTION(ClaimGuildBattleSeasonReward) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildBattleSeasonEnd::Pay(call, *guild);
  call.reply.Set("Guild", Dict{{"RewardSeason", guild->RewardSeason}, {"Money", guild->Money}});
}
