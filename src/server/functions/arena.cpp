#include "battle/engine/game_master.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/rules/monsters/monster_drop.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_arena.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/user_mail.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deed_witness.h"
#include "server/calls/mail_box.h"
#include "server/calls/mode_battle.h"
#include "server/calls/server_day.h"
#include "server/calls/social_graph.h"
#include "server/calls/wallet.h"
#include "server/game_service.h"
#include "server/players/player_store.h"

// The arenas: runs of monster stages fought with a deck that is drafted inside the battle. The arena's first run of a
// server day is free and each further one costs more Cash; a legend-arena run costs a ticket. The server deals the
// run's seed with a reward for each stage, and pays what the replay shows taken: a run stopped between stages ends as
// won and keeps what it took. Clearing the run at the highest grade open opens the next; clearing a grade that grants
// tickets earns one, up to the cap.

namespace {

constexpr const char* kArena = "Arena";
constexpr const char* kLegendArena = "LegendArena";
constexpr const char* kSeedKey = "BattleSeedArena";
constexpr const char* kChocoArenaScene = "EnterChocoArena";  // the seasonal arena's entry
constexpr int kStageGold = 150;  // a stage's reward: this for each stage reached, times the grade's number

// A won run offers the player to send their friends a gift, once a server day: each friend is mailed friend points,
// and the sender gets some back for each friend, up to a cap. The offer is noted until the gift is sent.
constexpr const char* kFriendGiftFunction = "SendFriendGift";
constexpr const char* kFriendGiftNote = "ArenaFriendGift";  // {"Offer": chapter}
constexpr const char* kFriendGiftDayNote = "ArenaFriendGiftSentOn";
constexpr int kGiftPointsPerFriend = 5;
constexpr int kPointsBackPerFriend = 2;
constexpr int kMostPointsBack = 20;
constexpr int kGiftMailDays = 7;

Ref<GameMaster> MakeArenaEngine(const Dict& seed) {
  return New<GMArena>(GameMaster::GenerateArenaStatus(Util::RecordFrom<BattleSeedArena>(seed)));
}

Ref<GameMaster> MakeLegendArenaEngine(const Dict& seed) {
  return New<GMArena>(GameMaster::GenerateLegendArenaStatus(Util::RecordFrom<BattleSeedArena>(seed)));
}

int EntriesToday(const UserInfo& user, DateTime now) {
  return user.LastArenaPlayedDate.Date() == now.Date() ? user.LastArenaPlayedCount : 0;
}

int ArenaPrice(int entriesToday) {
  if (entriesToday <= 0) return 0;
  return MasterTable::Const()->ArenaPriceBase + (entriesToday - 1) * MasterTable::Const()->ArenaPriceInc;
}

int ClearedGrades(const UserInfo& user) { return user.ModClearRecord ? user.ModClearRecord->Arena.Count() : 0; }

void RequireStamp(CloudCall& call) {
  if (call.params.Has("MasterTableStamp")) {
    call.Require(call.params.Text("MasterTableStamp") == call.service.master.TimeStamp(), "MASTER_DATA_OUTDATED");
  }
}

// The seed of a run: its arena, its grade and a reward for each of its stages.
Dict ArenaSeed(CloudCall& call, const std::string& mod, int arenaID, int gradeID, int stageCount, int gradeNumber,
               EngineMaker makeEngine) {
  const Ref<UserInfo> user = call.user();
  List<Value> rewards;
  for (int stage = 0; stage < stageCount; ++stage) {
    rewards.Add(GeneralReward("Gold", kStageGold * (stage + 1) * gradeNumber).ToDictionary());
  }
  Dict seed{{"objectId", Secrets::NewObjectId()},
            {"createdAt", call.now},
            {"seed", 1 + Secrets::RandomBelow(std::numeric_limits<int>::max() - 1)},
            {"Mod", mod},
            {"ModID", ToText(arenaID)},
            {"GradeID", gradeID},
            {"ComfortRatio", static_cast<double>(std::max(user->ComfortLevel, 1))},
            {"rewards", rewards}};
  makeEngine(seed);  // proves that the run can be built before anything is paid for good
  return seed;
}

void OpenRun(CloudCall& call, const Dict& seed) {
  KeepStartedSeed(call, seed);
  call.reply.Set(kSeedKey, seed);
}

// What the run took, paid as the replay shows it: the stage rewards as "Rewards", the rest as "DroppedRewards".
void PayRun(CloudCall& call, const FinishedBattle& battle) {
  List<Value> earned;
  List<Value> dropped;
  for (const Ref<DroppedItem>& item : battle.end->takenItems) {
    if (!item->Reward || item->IsQuestItem) continue;
    // The stages' gold is labelled, so that the result names it by its stage. Their arena coins keep their own name:
    // the offer to fight on adds them up under it, and the result names them so too.
    const bool gold = item->Reward->RewardType == "Gold";
    const bool stageReward = gold || item->Reward->RewardType == "ArenaContentCoin";
    (stageReward ? earned : dropped).AddRange(GrantEach(call, *item->Reward, gold ? "ArenaReward" : ""));
  }
  call.reply.Set("Win", battle.won);
  if (!earned.Empty()) call.reply.Set("Rewards", earned);
  call.reply.Set("DroppedRewards", dropped);
}

// The friends that are still players of this server.
List<std::string> GiftedFriends(CloudCall& call) {
  return SocialGraph(call).FriendIds(call.user()->objectId).Where([&](const std::string& id) {
    return call.players().Exists(id);
  });
}

// The world map's token of the arena, which names the gift's chapter; -1 without one.
int ArenaChapter(const std::string& mod) {
  const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
      [&](const Ref<MasterWorldMapToken>& row) { return row->Enabled && row->StartScene == "Enter" + mod; });
  return token ? token->ID : -1;
}

// Nothing is offered to a player without friends, or who has sent today's gift.
void OfferFriendGift(CloudCall& call, const std::string& mod, const FinishedBattle& battle) {
  if (!battle.won || NotedOnDay(call.notes().GetOr(kFriendGiftDayNote), call.now)) return;
  const int chapter = ArenaChapter(mod);
  if (chapter < 0 || GiftedFriends(call).Empty()) return;
  call.notes().Set(kFriendGiftNote, Dict{{"Offer", chapter}});
  call.reply.Set("FriendGiftFunc", kFriendGiftFunction);
  call.reply.Set("ChapterID", chapter);
}

// A run won to its last stage is news for the player's friends, with the run to watch again.
void TellClearedRun(CloudCall& call, const std::string& type, const FinishedBattle& battle) {
  if (!battle.won || !battle.end->DungeonInfo || !battle.end->DungeonInfo->IsClear()) return;
  PostDeedToFeed(call, type + ":" + battle.started.seed["objectId"].AsText(), type, ToJson(ReplayOf(call, battle)));
}

// Whether the gift's offer is of that chapter.
bool OfferedChapter(const Value& noted, int chapter) { return noted.IsNumber() && noted.To<int>() == chapter; }

}  // namespace

CLOUD_FUNCTION(ArenaStart) {
  RequireStamp(call);
  const Ref<UserInfo> user = call.user();
  const MasterTable& tables = MasterTable::Instance();
  call.Require(!tables.MasterArena.Empty(), "DUNGEON_LOCKED");
  const int arenaID = user->ArenaPlayedCount % tables.MasterArena.Count();
  call.Require(call.params.Int("ArenaID") == arenaID, "INVALID_BATTLE_INFO");
  const int gradeID = call.params.Int("GradeID");
  const Ref<MasterArenaGrade> grade = tables.MasterArenaGrade.GetOr(gradeID);
  call.Require(grade && grade->Enabled && !grade->LegendArena, "DUNGEON_LOCKED");
  call.Require(gradeID == 0 || ClearedGrades(*user) >= gradeID, "DUNGEON_LOCKED");

  const int entries = EntriesToday(*user, call.now);
  Charge(call, "Cash", ArenaPrice(entries));
  const Dict seed = ArenaSeed(call, kArena, arenaID, gradeID, grade->StageCount, gradeID + 1, MakeArenaEngine);
  user->LastArenaPlayedDate = call.now;
  user->LastArenaPlayedCount = entries + 1;
  user->ArenaPlayedCount += 1;
  OpenRun(call, seed);
}

namespace {

// The legend grade's next arena, paid by `pay` once it is known that the run can be had.
void StartLegendRun(CloudCall& call, const std::function<void()>& pay) {
  RequireStamp(call);
  const Ref<UserInfo> user = call.user();
  const MasterTable& tables = MasterTable::Instance();
  call.Require(!tables.MasterLegendArena.Empty(), "DUNGEON_LOCKED");
  const int arenaID = user->LegendArenaPlayedCount % tables.MasterLegendArena.Count();
  call.Require(call.params.Int("LegendArenaID") == arenaID, "INVALID_BATTLE_INFO");
  const Ref<MasterLegendArena> arena = tables.MasterLegendArena[arenaID];
  const Ref<MasterArenaGrade> grade =
      tables.MasterArenaGrade.Find([](const Ref<MasterArenaGrade>& row) { return row->Enabled && row->LegendArena; });
  call.Require(grade != nullptr, "DUNGEON_LOCKED");
  pay();
  const Dict seed =
      ArenaSeed(call, kLegendArena, arenaID, grade->ID, arena->StageCount, grade->ID + 1, MakeLegendArenaEngine);
  user->LegendArenaPlayedCount += 1;
  OpenRun(call, seed);
}

}  // namespace

CLOUD_FUNCTION(LegendArenaStart) {
  StartLegendRun(call, [&] { Charge(call, "LegendArenaTicket", 1); });
}

// A ticket mail pays for one legend run in place of a ticket, and is used up by the start.
CLOUD_FUNCTION(LegendArenaStartByDT) {
  MailBox box(call.service, call.user()->objectId);
  const Ref<UserMail> mail = box.Find(call.params.Text("DirectTicketID"));
  call.Require(mail && mail->Type == "LegendArenaDirectTicket", "MAIL_NOT_FOUND");
  call.Require(!mail->Claimed, "AlreadyClaimed");
  call.Require(mail->ExpireAt == DateTime() || mail->ExpireAt > call.now, "MAIL_EXPIRED");
  StartLegendRun(call, [&] { box.Remove(mail->objectId); });
}

// A cleared run of the highest grade open opens the next, and one of a grade that grants tickets earns a ticket.
CLOUD_FUNCTION(ArenaEnd) {
  const FinishedBattle battle = FinishBattle(call, kArena, MakeArenaEngine);
  const Ref<UserInfo> user = call.user();
  PayRun(call, battle);
  OfferFriendGift(call, kArena, battle);
  TellClearedRun(call, "ArenaClear", battle);
  const int gradeID = battle.started.seed["GradeID"].To<int>();
  const Ref<MasterArenaGrade> grade = MasterTable::Instance().MasterArenaGrade.GetOr(gradeID);
  if (battle.won && battle.end->DungeonInfo->IsClear() && grade) {
    List<int>& cleared = user->ModClearRecord->Arena;
    if (cleared.Count() == gradeID) {
      cleared.Add(1);
      call.reply.Set("ClearMsg", "ARENA_GRADE_OPENED");
    }
    if (grade->LegendArenaTicketGainable && user->LegendArenaTicket < MasterTable::Const()->MaxLegendArenaTicket) {
      List<Value> rewards = call.reply.GetOr("Rewards", List<Value>()).AsList();
      rewards.Add(Grant(call, GeneralReward("LegendArenaTicket", 1)));
      call.reply.Set("Rewards", rewards);
    }
  }
}

CLOUD_FUNCTION(LegendArenaEnd) {
  const FinishedBattle battle = FinishBattle(call, kLegendArena, MakeLegendArenaEngine);
  PayRun(call, battle);
  OfferFriendGift(call, kLegendArena, battle);
  TellClearedRun(call, "LegendArenaClear", battle);
}

// The gift that a won run offered, for its chapter. Friends gone since the offer get nothing, and with none left
// nothing is sent and the day's gift stays to be sent.
CLOUD_FUNCTION(SendFriendGift) {
  const int chapter = call.params.Int("ChapterID");
  Dict& notes = call.notes();
  const Value noted = notes.GetOr(kFriendGiftNote);
  const Dict gift = noted.IsMap() ? noted.AsMap() : Dict();
  call.Require(OfferedChapter(gift.GetOr("Offer"), chapter), "FRIEND_GIFT_NOT_OFFERED");
  call.Require(!NotedOnDay(notes.GetOr(kFriendGiftDayNote), call.now), "FRIEND_GIFT_ALREADY_SENT");

  const List<std::string> friends = GiftedFriends(call);
  List<Value> reward;
  if (!friends.Empty()) {
    for (const std::string& friendId : friends) {
      const auto mail = New<UserMail>();
      mail->Title = "MAIL_FRIEND_GIFT_TITLE";
      mail->Msg = "MAIL_FRIEND_GIFT_MSG";
      mail->ExpireAt = call.now.AddDays(kGiftMailDays);
      mail->Rewards = {New<GeneralReward>("FriendPoint", kGiftPointsPerFriend)};
      MailBox(call.service, friendId).Deliver(*mail);
    }
    const GeneralReward back("FriendPoint", std::min(friends.Count() * kPointsBackPerFriend, kMostPointsBack));
    Grant(call, back);
    reward.Add(back.ToDictionary());
    notes.Set(kFriendGiftDayNote, call.now.Date());
  }
  notes.Remove(kFriendGiftNote);
  call.reply.Set("Reward", reward);
  call.reply.Set("FriendCount", friends.Count());
}

// The seasonal arena's start is only heard: its token must be one of the seasonal arena's, in its window and open to
// the player. Nothing is charged or paid, and no battle is kept.
CLOUD_FUNCTION(NormalChocoStart) {
  const Ref<MasterWorldMapToken> token =
      FindByID(MasterTable::Instance().MasterWorldMapToken, call.params.Int("ChapterID"));
  call.Require(token && token->Enabled && token->StartScene == kChocoArenaScene, "CONTENT_LOCKED");
  call.Require(token->OpenTime.ToServerTime() <= call.now && call.now < token->CloseTime.ToServerTime() &&
                   call.user()->CheckOpen(token->Mod),
               "CONTENT_LOCKED");
}
