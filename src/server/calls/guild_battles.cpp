#include "server/calls/guild_battles.h"

#include "battle/model/card_info.h"
#include "core/backend_protocol.h"
#include "core/record_copy.h"
#include "core/rooms/room_states.h"
#include "data/master/const_value.h"
#include "data/master/master_artifact.h"
#include "data/master/master_guild.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rewards.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/user_base.h"
#include "data/player/user_mail.h"
#include "server/accounts/secrets.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_battle_season.h"
#include "server/calls/guild_store.h"
#include "server/calls/mail_box.h"
#include "server/game_service.h"
#include "server/rooms/guild_battle_match.h"
#include "server/rooms/guild_battle_room.h"
#include "server/store/database.h"

namespace GuildBattleWeek {

namespace {

constexpr const char* kHouseGuilds[] = {"Ashen Vigil", "Tidewatch", "Quiet Hollow", "Ember Court"};
constexpr const char* kHouseMemberNames[] = {"Wren", "Hollis", "Maud", "Pell", "Sorrel", "Tobin", "Ivo"};

// The score a guild keeps from one battle, by its result.
int ScoreChange(const std::string& word) { return word == "Win" ? 30 : word == "Draw" ? 10 : -10; }

std::string ResultWord(const std::string& winner, const std::string& guildId) {
  return GuildBattleRewards::ResultWord(winner, guildId);
}

bool IsHouseGuild(const std::string& guildId) { return guildId.starts_with("house_"); }

// The row's rewards by mail, titled by `textKey` + "_TITLE" and "_MSG"; nothing for a row without any.
void MailRewards(CloudCall& call, const std::string& playerId, const MasterGuildPvPReward& row, const std::string& type,
                 const std::string& textKey) {
  if (row.Rewards.Empty()) return;
  const auto mail = New<UserMail>();
  mail->Title = textKey + "_TITLE";
  mail->Msg = textKey + "_MSG";
  mail->Type = type;
  for (const Ref<GeneralReward>& reward : row.Rewards) {
    if (reward) mail->Rewards.Add(New<GeneralReward>(reward->RewardType, reward->RewardValue, reward->Extra));
  }
  MailBox(call.service, playerId).Deliver(*mail);
}

void Save(CloudCall& call, const GuildBattleMatchRecord& record) {
  call.database().Run(
      "INSERT INTO guild_battle_matches VALUES (?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET record = excluded.record",
      record.objectId, record.Season, record.SubSeason,
      BackendProtocol::Write(Value(Util::ObjectToDic(Ref<Object>(const_cast<GuildBattleMatchRecord*>(&record))))));
}

// A match that only a house guild met ends when its guild takes another time or meets a guild: it is no record.
void Forget(CloudCall& call, const GuildBattleMatchRecord& record) {
  call.database().Run("DELETE FROM guild_battle_matches WHERE id = ?", record.objectId);
}

bool ThisWeek(const Ref<GuildBattleMatchRecord>& match, const GuildBattleSeasonInfo& week) {
  return match && match->Season == week.Season && match->SubSeason == week.SubSeason;
}

Ref<GuildBattleMatchRecord> Load(const Dict& row) {
  return Util::RecordFrom<GuildBattleMatchRecord>(BackendProtocol::Read(row["record"].AsText()));
}

Ref<GuildBattleGuildInfo> AsEntry(const GuildInfoBase& guild) {
  const auto entry = New<GuildBattleGuildInfo>();
  entry->objectId = guild.objectId;
  entry->Name = guild.Name;
  entry->Level = guild.Level;
  entry->BattleScore = guild.BattleScore;
  entry->OldBattleScore = guild.BattleScore;
  entry->Mark = guild.Mark;
  return entry;
}

// An emblem of the parts that every new guild is offered, drawn at random: a background, a frame and an icon, written
// as a guild's emblem is.
int64_t HouseMark() {
  constexpr int64_t kPlaces[] = {1, 10'000, 100'000'000};  // by the part's layer
  int64_t mark = 0;
  for (int layer = 0; layer < 3; ++layer) {
    const List<Ref<MasterGuildMark>> parts =
        MasterTable::Instance().MasterGuildMark.Where([&](const Ref<MasterGuildMark>& part) {
          return part && part->Enabled && part->Default && part->Type == layer;
        });
    if (!parts.Empty()) mark += parts[Secrets::RandomBelow(parts.Count())]->ID * kPlaces[layer];
  }
  return mark;
}

// A house guild to fight a guild that nobody else meets: as strong as it, by its level and score.
Ref<GuildBattleGuildInfo> HouseGuildFor(const GuildInfo& guild) {
  const auto house = New<GuildBattleGuildInfo>();
  house->objectId = "house_" + Secrets::NewObjectId();
  house->Name = kHouseGuilds[Secrets::RandomBelow(std::size(kHouseGuilds))];
  house->Level = guild.Level;
  house->BattleScore = guild.BattleScore;
  house->OldBattleScore = guild.BattleScore;
  house->Mark = HouseMark();
  return house;
}

// The bots that fight for a house guild: the same for every look at its match.
List<GuildBattleSetup::Member> HouseMembers(const GuildBattleGuildInfo& house) {
  List<GuildBattleSetup::Member> members;
  for (int i = 0; i < kHouseMembers; ++i) {
    GuildBattleSetup::Member member;
    member.id = Format("{0}_bot{1}", house.objectId, i);
    member.nickname = kHouseMemberNames[static_cast<size_t>(i + house.Mark) % std::size(kHouseMemberNames)];
    member.level = 10 + 5 * house.Level;
    members.Add(member);
  }
  return members;
}

// A house guild as the other guild's members read it: with its bots as its members, the first its master, and taking
// nobody in.
Value ShownHouse(const GuildBattleGuildInfo& house) {
  Dict shown = Util::ObjectToDic(Ref<Object>(const_cast<GuildBattleGuildInfo*>(&house)));
  List<Value> members;
  for (const GuildBattleSetup::Member& bot : HouseMembers(house)) {
    const auto member = New<GuildUser>();
    member->objectId = bot.id;
    member->Role = members.Empty() ? "Master" : "";
    member->Owner = New<UserBase>();
    member->Owner->objectId = bot.id;
    member->Owner->Nickname = bot.nickname;
    member->Owner->Level = bot.level;
    members.Add(Value(Util::ObjectToDic(member)));
  }
  shown.Set("Members", std::move(members));
  shown.Set("ReviewJoin", true);
  return Value(std::move(shown));
}

// The guild's part of the record, and the room it enters by.
void Attach(CloudCall& call, GuildInfo& guild, const GuildBattleMatchRecord& record, int side) {
  const auto copy = Util::RecordFrom<GuildBattleMatchRecord>(
      Value(Util::ObjectToDic(Ref<Object>(const_cast<GuildBattleMatchRecord*>(&record)))));
  guild.MatchRecord = copy;
  guild.GuildBattleRoomURI = call.service.options.roomAddress + "/" + GuildBattles::RoomIdOf(record.objectId, side);
  GuildStore(call).Save(guild);
}

Ref<GuildBattleMatchRecord> MakeRecord(const GuildBattleSeasonInfo& week, const GuildBattleTime& time,
                                       List<Ref<GuildBattleGuildInfo>> guilds) {
  const auto record = New<GuildBattleMatchRecord>();
  record->objectId = Secrets::NewObjectId();
  record->Season = week.Season;
  record->SubSeason = week.SubSeason;
  const DateTime slot = time.GetBattleStartTime();
  record->StartDate = slot.AddMinutes(time.Duration - time.BattleDuration);
  record->EndDate = slot.AddMinutes(time.Duration);
  for (const Ref<GuildBattleGuildInfo>& guild : guilds) record->GuildIDs.Add(guild->objectId);
  record->GuildInfos = std::move(guilds);
  return record;
}

// Another guild that waits for the same time of this week: one alone, or one that only a house guild meets, before
// its battle.
Ref<GuildInfo> WaitingPartner(CloudCall& call, const GuildInfo& guild, const GuildBattleSeasonInfo& week, int timeId) {
  for (const Ref<GuildInfo>& other : GuildStore(call).All()) {
    if (other->objectId == guild.objectId || other->Season != week.Season || other->SubSeason != week.SubSeason ||
        other->BattleTimeID != timeId)
      continue;
    const Ref<GuildBattleMatchRecord> match = other->MatchRecord;
    if (!ThisWeek(match, week)) return other;
    const bool houseOnly = match->GuildIDs.Count() == 2 && IsHouseGuild(match->GuildIDs[1]);
    if (houseOnly && call.now < match->StartDate) return other;
  }
  return nullptr;
}

}  // namespace

void Request(CloudCall& call, GuildInfo& guild, int timeId) {
  GuildRights::Require(call, guild, "GuildBattleRequest");
  const Ref<GuildBattleSeasonInfo> week = GuildInfo::GetGuildBattleSeasonInfo();
  call.Require(week && week->Season >= 0, "No_Current_GBSeason");
  call.Require(call.now < week->CalcReqEndDate(), "GB_REQUEST_CLOSED");
  const Ref<GuildBattleTime> time = FindByID(MasterTable::Instance().GuildBattleTime, timeId);
  call.Require(time && time->Enabled, "GB_NO_SUCH_TIME");
  const bool change = guild.Season == week->Season && guild.SubSeason == week->SubSeason && guild.BattleTimeID >= 0;
  call.Require(change || guild.GetMembers().Count() >= MasterTable::Const()->GBMinGuildMemberCnt,
               "Toast_ReqMoreGuildMembers");
  const Ref<GuildBattleMatchRecord> current = guild.MatchRecord;
  const bool matchedThisWeek = ThisWeek(current, *week);
  // The time the guild has already asked for this week has nothing left to change.
  if (matchedThisWeek && change && guild.BattleTimeID == timeId) return;
  // A guild that another guild meets keeps its time; one that a house guild meets may change it before the battle.
  if (matchedThisWeek) {
    call.Require(current->GuildIDs.Count() == 2 && IsHouseGuild(current->GuildIDs[1]), "GB_ALREADY_MATCHED");
    call.Require(call.now < current->StartDate, "GB_ALREADY_MATCHED");
  }
  guild.Season = week->Season;
  guild.SubSeason = week->SubSeason;
  guild.BattleTimeID = timeId;

  if (matchedThisWeek) Forget(call, *current);
  const Ref<GuildInfo> partner = WaitingPartner(call, guild, *week, timeId);
  if (partner && ThisWeek(partner->MatchRecord, *week)) Forget(call, *partner->MatchRecord);
  List<Ref<GuildBattleGuildInfo>> sides{AsEntry(guild)};
  if (partner) {
    sides.Insert(0, AsEntry(*partner));  // the guild that waited longer takes the first side
  } else {
    sides.Add(HouseGuildFor(guild));
  }
  const Ref<GuildBattleMatchRecord> record = MakeRecord(*week, *time, sides);
  Save(call, *record);
  if (partner) {
    Attach(call, *partner, *record, 0);
    GuildStore(call).AppendLog(*partner, "GuildBattleMatched", {{"MatchRecordID", record->objectId}},
                               {{"MatchRecord", Shown(call, *record, partner->objectId)}});
  }
  Attach(call, guild, *record, partner ? 1 : 0);
}

Ref<GuildBattleMatchRecord> Find(CloudCall& call, const std::string& matchId) {
  const auto row = call.database().QueryOne("SELECT record FROM guild_battle_matches WHERE id = ?", matchId);
  return row ? Load(*row) : nullptr;
}

List<Ref<GuildBattleMatchRecord>> OfGuild(CloudCall& call, const std::string& guildId) {
  return call.database()
      .Query("SELECT record FROM guild_battle_matches ORDER BY season DESC, sub_season DESC, rowid DESC")
      .Select(Load)
      .Where([&](const Ref<GuildBattleMatchRecord>& record) { return record->GuildIDs.Contains(guildId); });
}

Value Shown(CloudCall& call, const GuildBattleMatchRecord& record, const std::string& guildId) {
  Dict shown = Util::ObjectToDic(Ref<Object>(const_cast<GuildBattleMatchRecord*>(&record)));
  List<Value> opponents;
  for (const Ref<GuildBattleGuildInfo>& entry : record.GuildInfos) {
    if (entry->objectId == guildId) continue;
    if (IsHouseGuild(entry->objectId)) {
      opponents.Add(ShownHouse(*entry));
      continue;
    }
    const Ref<GuildInfo> stored = GuildStore(call).Find(entry->objectId);
    opponents.Add(stored ? Value(GuildStore::ShownValues(*stored)) : Value(Util::ObjectToDic(entry)));
  }
  shown.Set("OpponentGuildInfos", std::move(opponents));
  return Value(std::move(shown));
}

GuildBattleSetup SetupOf(CloudCall& call, const GuildBattleMatchRecord& record) {
  GuildBattleSetup setup;
  setup.matchId = record.objectId;
  setup.start = record.StartDate;
  setup.end = record.EndDate;
  setup.mapSeed = static_cast<int>(std::hash<std::string>{}(record.objectId) & 0x7fffffff);
  for (const Ref<GuildBattleGuildInfo>& entry : record.GuildInfos) {
    GuildBattleSetup::Side side;
    side.guildId = entry->objectId;
    side.name = entry->Name;
    side.level = entry->Level;
    side.mark = entry->Mark;
    side.battleScore = entry->OldBattleScore;
    side.house = IsHouseGuild(entry->objectId);
    if (side.house) {
      side.members = HouseMembers(*entry);
    } else if (const Ref<GuildInfo> guild = GuildStore(call).Find(entry->objectId)) {
      for (const Ref<GuildUser>& user : guild->GetMembers()) {
        if (!user->Owner) continue;
        GuildBattleSetup::Member member;
        member.id = user->Owner->objectId;
        member.nickname = user->Owner->Nickname;
        member.level = user->Owner->Level;
        member.role = user->Role;
        if (const Ref<CardInfo>& card = user->Owner->RepresentCard) {
          member.repCard = card->MasterCardID;
          member.repCardLevel = card->Level;
          member.repCardTrLevel = card->TrLevel;
          member.repCardGrade = card->Grade;
          member.repCardTrGrade = card->TrGrade;
          member.repCardIsTr = card->IsTr;
        }
        side.members.Add(member);
      }
    }
    setup.sides.Add(std::move(side));
  }
  return setup;
}

namespace {

// The outcome on the match's record: the winner, the guilds' tile scores and new battle scores, and each guild's best
// fighter by contribution.
void WriteResult(CloudCall& call, GameService& service, GuildBattleMatchRecord& record,
                 const GuildBattleOutcome& outcome) {
  record.WinnerGuild = outcome.winner;
  record.BattleResult->Winner = outcome.winner;
  for (const auto& [guildId, score] : outcome.scores) {
    const auto entry = New<GBTileScore>();
    entry->Key = guildId;
    entry->Value = score;
    record.BattleResult->GBTileScores.Add(entry);
  }
  record.BattleResult->PlayerStates = outcome.players;
  for (const Ref<GuildBattleGuildInfo>& entry : record.GuildInfos) {
    const std::string word = ResultWord(outcome.winner, entry->objectId);
    entry->BattleScore = std::max(0, entry->OldBattleScore + ScoreChange(word));
    // The best fighter of the guild by contribution.
    Ref<GuildPlayerState> best;
    for (const Ref<GuildPlayerState>& player : outcome.players) {
      if (player->guildId == entry->objectId && !player->IsGuest &&
          (!best || player->ContributionPoint > best->ContributionPoint))
        best = player;
    }
    const auto mvps = New<GuildMvpInfo>();
    mvps->GuildID = entry->objectId;
    if (best && best->ContributionPoint > 0 && service.players.Exists(best->objectId)) {
      const auto mvp = New<MvpInfo>();
      mvp->UserData = Util::RecordFrom<UserBase>(Value(call.players().PublicProfile(best->objectId)));
      mvp->PlayerId = best->objectId;
      mvp->Key = "Contribution";
      mvp->FieldData = best->ContributionPoint;
      mvps->MvpList.Add(mvp);
    }
    record.BattleResult->MvpDatas.Add(mvps);
  }
}

// What the outcome gives a guild of players: its funds and score, the record as its match, and its fighters' and best
// players' rewards by mail.
void PayGuild(CloudCall& call, GameService& service, const Ref<GuildBattleMatchRecord>& record,
              const GuildBattleGuildInfo& entry, const GuildBattleOutcome& outcome) {
  const Ref<GuildInfo> guild = GuildStore(call).Find(entry.objectId);
  if (!guild) return;
  const std::string word = ResultWord(outcome.winner, entry.objectId);
  const int total = GuildBattleRewards::TotalContribution(*record->BattleResult, entry.objectId);
  GuildFunds::Add(*guild, GuildBattleRewards::GuildMoney(word, total), 0);
  // The score moves by what the battle changed, whatever else has moved it since the match was made. A match
  // decided late, once its guild has met another, leaves that newer match as the guild's own.
  guild->BattleScore = std::max(0, guild->BattleScore + entry.BattleScore - entry.OldBattleScore);
  const bool current = !guild->MatchRecord || guild->MatchRecord->objectId == record->objectId;
  if (current) guild->MatchRecord = record;
  GuildStore(call).Save(*guild);
  // The members online see the guild's new score and funds with the outcome.
  Dict changes{{"Guild", Dict{{"BattleScore", guild->BattleScore}, {"Money", guild->Money}}}};
  if (current) changes.Set("MatchRecord", Shown(call, *record, guild->objectId));
  GuildStore(call).AppendLog(*guild, "GuildBattleEnd", {{"MatchRecordID", record->objectId}}, std::move(changes));
  // Each fighter's step of the contribution rewards, by mail.
  for (const Ref<GuildPlayerState>& player : outcome.players) {
    if (player->guildId != entry.objectId || player->IsGuest || !service.players.Exists(player->objectId)) continue;
    const Ref<MasterGuildPvPReward> step = GuildBattleRewards::ContributionStep(word, player->ContributionPoint);
    if (step) MailRewards(call, player->objectId, *step, "GuildBattleReward", "MAIL_GUILD_BATTLE_REWARD");
  }
  // And the prize of each of the guild's best players.
  const Ref<GuildMvpInfo> mvps = record->BattleResult->MvpDatas.Find(
      [&](const Ref<GuildMvpInfo>& one) { return one && one->GuildID == entry.objectId; });
  for (const Ref<MvpInfo>& mvp : mvps ? mvps->MvpList : List<Ref<MvpInfo>>()) {
    const Ref<MasterGuildPvPReward> prize = GuildBattleRewards::RowOfType("MVP_" + mvp->Key);
    if (prize && !mvp->PlayerId.empty() && service.players.Exists(mvp->PlayerId)) {
      MailRewards(call, mvp->PlayerId, *prize, "GuildBattleMvpReward", "MAIL_GUILD_BATTLE_MVP");
    }
  }
}

}  // namespace

Value Record(GameService& service, const GuildBattleSetup& setup, const GuildBattleOutcome& outcome) {
  // The store is written as one of the match's players; any member of a guild of players will do.
  std::string writer;
  for (const GuildBattleSetup::Side& side : setup.sides) {
    if (!side.house && !side.members.Empty() && writer.empty()) writer = side.members[0].id;
  }
  if (writer.empty() || !service.players.Exists(writer)) return {};
  return service.RunForPlayer(writer, [&](CloudCall& call) {
    const Ref<GuildBattleMatchRecord> record = Find(call, outcome.matchId);
    if (!record) return Value();
    if (!record->WinnerGuild.empty()) return Shown(call, *record, "");  // written once
    GuildBattleSeasonEnd::KeepStandings(call);  // a season that ended before ranks by its own scores
    WriteResult(call, service, *record, outcome);
    record->updatedAt = call.now;
    Save(call, *record);
    for (const Ref<GuildBattleGuildInfo>& entry : record->GuildInfos) {
      if (!IsHouseGuild(entry->objectId)) PayGuild(call, service, record, *entry, outcome);
    }
    return Shown(call, *record, "");
  });
}

void OpenBegun(GameService& service, DateTime now) {
  if (!service.options.openGuildBattle) return;
  for (const Dict& row : service.database.Query("SELECT record FROM guild_battle_matches")) {
    const Ref<GuildBattleMatchRecord> match = Load(row);
    if (!match->WinnerGuild.empty() || now < match->StartDate || !GuildBattles::RoomsOf(match->objectId).Empty())
      continue;
    // The rooms are made as a member of one of its guilds of players would make them on coming in.
    std::string member;
    for (const std::string& guildId : match->GuildIDs) {
      if (IsHouseGuild(guildId) || !member.empty()) continue;
      const auto found = service.database.QueryOne(
          "SELECT player_id FROM guild_members WHERE guild_id = ? AND pending = 0 ORDER BY rowid LIMIT 1", guildId);
      if (found) member = found->GetOr("player_id").ToString();
    }
    if (member.empty() || !service.players.Exists(member)) continue;  // no guild of players is left to play it
    try {
      GuildBattleSetup setup;
      service.RunForPlayer(member, [&](CloudCall& call) {
        setup = SetupOf(call, *match);
        return Value();
      });
      service.options.openGuildBattle(setup);
    } catch (const std::exception& error) {
      Log::Warning("Guild battle {0} could not be opened: {1}", match->objectId, error.what());
    }
  }
}

Dict DealTileBattle(CloudCall& call, int deck, const Tile& tile, const List<int>& artifacts) {
  if (!GuildBattleRules::StageOf(tile)) return {};
  BattlePlan plan;
  plan.mod = "GuildBattle" + tile.type;  // "GuildBattleNormalBattle" and so on
  plan.modID = tile.MasterTileID;
  plan.deckIndex = deck;
  // No stages of the server's: the battle appends the one it draws to those it is given, and the monsters of a given
  // one would come first, unnumbered and unscaled.
  const bool tough = Text::Contains(tile.type, "Boss");
  plan.battleInfo.Set("DungeonHthDelta", tough ? tile.BossHthDelta : tile.HthDelta);
  plan.battleInfo.Set("DungeonAtkDelta", tough ? tile.BossAtkDelta : tile.AtkDelta);
  int found = tile.type == "BossBattle" ? -1 : tile.ArtifactID;
  if (tile.type == "BossBattle") {
    for (const auto& row : MasterTable::Instance().MasterGuildBattleArtifact) {
      if (row && row->OnlyBoss && found < 0) found = row->ID;
    }
  }
  List<Value> equipped;
  for (int id : artifacts) equipped.Add(id);
  // The tile's own seed draws its stage, so that the battle fights the monsters its panel shows.
  plan.seedFields = {{"FoundArtifact", found}, {"GuildBattleArtifacts", equipped}, {"DungeonSeed", tile.Seed}};
  return MakeSeedFor(call, plan);
}

}  // namespace GuildBattleWeek
