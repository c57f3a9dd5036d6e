#include "server/calls/battle_road.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deck_rules.h"
#include "server/calls/deed_witness.h"
#include "server/game_service.h"
#include "server/players/battle_forms.h"
#include "server/players/player_records.h"
#include "server/players/player_store.h"

namespace {

constexpr const char* kInvalidBattle = "INVALID_BATTLE_INFO";

// The engine knows these for testing, the tutorial and live matches.
constexpr std::string_view kVerbsNoPlayerHas[] = {"CheatUseCard", "AddHand", "PassMyTurn", "OnMyTurn"};

// A seed as the game receives it, with the text that it was read from.
struct ReceivedSeed {
  Dict seed;
  std::string text;
};

// A member fights with the guild skills of the levels that their guild has learnt: levels learnt in a guild of more
// stay the member's and count again in such a guild, and a player out of every guild, or only asking to join one, uses
// none.
List<int> UsableGuildSkillLevels(CloudCall& call, const UserInfo& user) {
  List<int> guild;
  const auto row = call.database().QueryOne(
      "SELECT guilds.record FROM guild_members JOIN guilds ON guilds.id = guild_members.guild_id "
      "WHERE guild_members.player_id = ? AND guild_members.pending = 0",
      user.objectId);
  if (row) {
    const Value record = BackendProtocol::Read((*row)["record"].AsText());
    if (record.IsMap() && record.AsMap().GetOr("SkillLevels").IsList()) {
      guild = record.AsMap()["SkillLevels"].As<List<int>>();
    }
  }
  List<int> levels = user.GuildSkillLevels;
  for (int i = 0; i < levels.Count(); ++i) levels[i] = std::min(levels[i], guild.GetOr(i));
  return levels;
}

// Both sides must build the battle from the very same values, so the server builds its engine from what the seed's
// text reads as. The store keeps that text and the reply carries it. The player's belongings are most of a seed: their
// forms come ready, text and values, and only the small rest of the seed is written and read again.
ReceivedSeed MakeSeed(CloudCall& call, const BattlePlan& plan, const Ref<UserInfo>& user, bool deckOnly = false) {
  const Ref<BattleSetting> deck = user->BattleSetting[plan.deckIndex];
  deck->totalUserStat = nullptr;
  const std::string id = Secrets::NewObjectId();

  Dict battleInfo{{"Mod", plan.mod},
                  {"ModID", ToText(plan.modID)},
                  {"BattleSeedID", id},
                  {"ComfortRatio", static_cast<double>(std::max(user->ComfortLevel, 1))}};
  for (const auto& [field, value] : plan.battleInfo) battleInfo.Set(field, value);
  Dict seed{{"objectId", id},
            {"createdAt", call.now},
            {"seed", 1 + Secrets::RandomBelow(std::numeric_limits<int>::max() - 1)},
            {"Mod", plan.mod},
            {"ModID", ToText(plan.modID)},
            {"ResumeFromBeginning", 0},
            {"battleSetting", deck},
            {"battleInfo", battleInfo},
            {"userInfo", Value()}};

  const List<int> usableGuildSkills = UsableGuildSkillLevels(call, *user);
  const Ref<StoredPlayer> stored = call.StoredIfOwn(user);
  if (deckOnly) {
    const Value* banned = plan.seedFields.Find("BannedCardList");
    const DeckSeedRules rules{.borrows = plan.seedFields.Contains("AdditionalCards"),
                              .bannedCards = banned ? banned->As<List<int>>() : List<int>()};
    DeckPlayer standIn;
    DeckPlayer::SavedDigest savedDigest;
    // A start changes no card in place (StartBattle), so each is as it was saved.
    if (stored) savedDigest = stored->SavedDigests("allCards");
    Dict player = (stored ? stored->deckPlayer : standIn).Of(*user, *deck, rules, savedDigest);
    player.Set("GuildSkillLevels", usableGuildSkills);
    seed.Set("userInfo", std::move(player));
    for (const auto& [field, value] : plan.seedFields) seed.Set(field, value);
    std::string text = BackendProtocol::Write(seed);
    return {BackendProtocol::Read(text).AsMap(), std::move(text)};
  }

  // The player as the seed writes it: the stored fields, then each list of belongings.
  Dict profile = PlayerRecords::Profile(*user);
  profile.Set("GuildSkillLevels", usableGuildSkills);
  std::string playerText = BackendProtocol::Write(profile);
  playerText.pop_back();
  BattleForms standIn;
  BattleForms& forms = stored ? stored->battleForms : standIn;
  Dict userInfo = profile;
  List<std::pair<std::string, List<Value>>> lists;
  for (const BelongingList& list : PlayerRecords::BelongingLists()) {
    BattleForms::ListForms listForms = forms.Of(list, *user);
    playerText += Format("{0}\"{1}\":{2}", userInfo.Empty() ? "" : ",", list.field, listForms.text);
    userInfo.Set(list.field, List<Value>());
    lists.Add({list.field, std::move(listForms.read)});
  }
  playerText += '}';
  const Value player(std::move(userInfo));
  seed.Set("userInfo", player);
  for (const auto& [field, value] : plan.seedFields) seed.Set(field, value);

  if (seed.GetOr("userInfo") != player) {  // a mode's own player
    std::string text = BackendProtocol::Write(seed);
    return {BackendProtocol::Read(text).AsMap(), std::move(text)};
  }
  const WrittenMap written[] = {{&player.AsMap(), playerText}};
  std::string text = BackendProtocol::Write(seed, written);
  Dict read = BackendProtocol::Read(BackendProtocol::Write(seed)).AsMap();
  for (auto& [field, values] : lists.Items()) read["userInfo"].AsMap().Set(field, std::move(values));
  return {std::move(read), std::move(text)};
}

}  // namespace

// `continues` loses the one that a "Resurrect" uses. Going back in time may drop one from the log, so any will do.
std::optional<std::string> FindForgery(const GameMaster& engine, const UserAction& action, List<int>& continues) {
  if (std::ranges::find(kVerbsNoPlayerHas, action.Action) != std::end(kVerbsNoPlayerHas)) return "a forbidden verb";
  if (action.Action == "ActBattleEnd" && action.Param1 != 0) return "a win by decree";
  if (action.Action == "GameStart" && engine.battleStatus->Started) return "a second start";
  if (action.Action == GameMaster::actionCodeResurrect) {
    if (engine.IsUserAlive()) return "a continue of the living";
    if (!continues.Remove(action.Param1)) return "a continue that was not granted";
  }
  return std::nullopt;
}

Ref<GameMaster> MakeStandardEngine(const Dict& seed) {
  return New<GameMaster>(GameMaster::GenerateBattleStatusOfOwnSeed(Util::RecordFrom<BattleSeed>(seed)));
}

bool BattlePlan::SeedsDeckOnly() const {
  // Even growth lifts every card of the collection, and so the team bonus that the cards left out would give.
  const bool evensGrowth = seedFields.Contains("UseStandardStat") || seedFields.Contains("UseReviseStat");
  return (makeEngine == MakeStandardEngine || readsDeckOnly) && !evensGrowth;
}

void BattlePlan::SetStages(const StageList& masterMonsterIDs, double healthDelta, double attackDelta) {
  const auto stages = masterMonsterIDs.Select([&](const List<int>& ids) {
    const auto monsters = ids.Select([&](int id) {
      return Dict{{"MasterMonsterID", id}, {"HealthDelta", healthDelta}, {"AttackDelta", attackDelta}};
    });
    return Dict{{"Monsters", monsters}};
  });
  if (!battleInfo.Contains("DungeonInfo")) battleInfo.Set("DungeonInfo", Dict());
  battleInfo["DungeonInfo"].AsMap().Set("Stages", stages);
}

void BattlePlan::SetBoss(int masterMonsterID, double healthDelta, double attackDelta, int64_t health) {
  const Dict boss{{"MasterMonsterID", masterMonsterID},
                  {"HealthDelta", healthDelta},
                  {"AttackDelta", attackDelta},
                  {"CurrentHP", health},
                  {"RaidBoss", true}};
  if (!battleInfo.Contains("DungeonInfo")) battleInfo.Set("DungeonInfo", Dict());
  battleInfo["DungeonInfo"].AsMap().Set("Stages", List<Value>{Dict{{"Monsters", List<Value>{boss}}}});
}

void StartedBattles::Keep(const std::string& playerId, std::string seedText, Dict seed, std::string masterStamp,
                          const Ref<BattleSnapShot>& origin) {
  Started started{std::move(seedText), std::move(seed), std::move(masterStamp), origin ? Clone(origin) : nullptr};
  const std::scoped_lock lock(mutex_);
  byPlayer_.Remove(playerId);
  if (byPlayer_.Count() >= kMostKept) byPlayer_.Remove(byPlayer_.Items().front().first);
  byPlayer_.Set(playerId, std::move(started));
}

std::optional<Dict> StartedBattles::Seed(const std::string& playerId, std::string_view seedText) {
  const std::scoped_lock lock(mutex_);
  const Started* started = byPlayer_.Find(playerId);
  if (!started || started->seedText != seedText) return std::nullopt;
  return started->seed;
}

Ref<BattleSnapShot> StartedBattles::Take(const std::string& playerId, std::string_view seedText,
                                         std::string_view masterStamp) {
  const std::scoped_lock lock(mutex_);
  const Started* started = byPlayer_.Find(playerId);
  if (!started || !started->origin || started->seedText != seedText || started->masterStamp != masterStamp) {
    return nullptr;
  }
  const Ref<BattleSnapShot> origin = started->origin;
  byPlayer_.Remove(playerId);
  return origin;
}

void StartedBattles::Forget(const std::string& playerId) {
  const std::scoped_lock lock(mutex_);
  byPlayer_.Remove(playerId);
}

std::optional<OpenBattle> OpenBattle::Find(CloudCall& call, std::string* seedText) {
  const auto row =
      call.database().QueryOne("SELECT seed, continues, notes FROM battles WHERE player_id = ?", call.user()->objectId);
  if (!row) return std::nullopt;
  const auto read = [&](const char* column) { return BackendProtocol::Read((*row)[column].AsText()); };
  const std::string& text = (*row)["seed"].AsText();
  if (seedText) *seedText = text;
  std::optional<Dict> seed = call.service.startedBattles().Seed(call.user()->objectId, text);
  if (!seed) seed = read("seed").AsMap();
  return OpenBattle{std::move(*seed), read("continues").As<List<int>>(), read("notes").AsMap()};
}

void OpenBattle::Keep(CloudCall& call) const { Keep(call, BackendProtocol::Write(seed)); }

void OpenBattle::Keep(CloudCall& call, const std::string& seedText) const {
  call.database().Run("INSERT OR REPLACE INTO battles VALUES (?, ?, ?, ?)", call.user()->objectId, seedText,
                      ToJson(continues), BackendProtocol::Write(notes));
  call.user()->LastBattleSeed = seed["objectId"].AsText();
}

void OpenBattle::Drop(CloudCall& call) {
  const Ref<UserInfo> user = call.user();
  call.service.startedBattles().Forget(user->objectId);
  call.database().Run("DELETE FROM battles WHERE player_id = ?", user->objectId);
  user->LastBattleSeed.clear();
  user->CashContinueTime = user->FreeContinueTime = 0;
}

Dict MakeSeedFor(CloudCall& call, const BattlePlan& plan) {
  call.Require(call.user()->BattleSetting.HasIndex(plan.deckIndex), "INVALID_DECK");
  CheckDeckForBattle(call, call.user()->BattleSetting[plan.deckIndex]);
  return MakeSeed(call, plan, call.user()).seed;
}

Dict MakeSeedFor(CloudCall& call, const BattlePlan& plan, const Ref<UserInfo>& player) {
  call.Require(player->BattleSetting.HasIndex(plan.deckIndex), "INVALID_DECK");
  return MakeSeed(call, plan, player).seed;
}

namespace {

constexpr int kDealDraws = 32;  // seeds drawn at most for a first deal that serves: one in four serves the lesson

bool FirstDealServes(const BattlePlan& plan, const Dict& seed) {
  const Ref<GameMaster> engine = plan.makeEngine(seed);
  engine->Action(New<UserAction>("GameStart", 0));
  return plan.firstDealServes(*engine);
}

}  // namespace

Ref<BattleSnapShot> StartBattle(CloudCall& call, const BattlePlan& plan) {
  // A start charges and keeps its seed: it changes no card, rune or piece of equipment in place, so its save need not
  // look at them.
  if (const Ref<StoredPlayer> stored = call.StoredIfOwn(call.user())) {
    for (const char* list : {"allCards", "allRunes", "allEquipItems"}) stored->NamesChangesOf(list);
  }
  if (call.params.Has("MasterTableStamp")) {
    call.Require(call.params.Text("MasterTableStamp") == call.service.master.TimeStamp(), "MASTER_DATA_OUTDATED");
  }
  call.Require(call.user()->BattleSetting.HasIndex(plan.deckIndex), "INVALID_DECK");
  CheckDeckForBattle(call, call.user()->BattleSetting[plan.deckIndex]);
  OpenBattle::Drop(call);
  ReceivedSeed received = MakeSeed(call, plan, call.user(), plan.SeedsDeckOnly());
  for (int draws = 1; plan.firstDealServes && draws < kDealDraws && !FirstDealServes(plan, received.seed); ++draws) {
    received = MakeSeed(call, plan, call.user(), plan.SeedsDeckOnly());
  }
  const OpenBattle battle{.seed = received.seed, .notes = plan.notes};
  battle.Keep(call, received.text);
  // Also proves that the battle can be built, before the player has paid for it for good.
  const Ref<BattleSnapShot> origin = plan.makeEngine(battle.seed)->battleOrigin;
  const bool standard = plan.makeEngine == MakeStandardEngine;
  call.service.startedBattles().Keep(call.user()->objectId, received.text, received.seed,
                                     call.service.master.TimeStamp(), standard ? origin : nullptr);
  // The reply carries the very text that the end will replay from.
  call.ReplyAsWritten("BattleSeed", std::move(received.seed), std::move(received.text));
  return origin;
}

FinishedBattle FinishBattle(CloudCall& call, const std::string& mod, EngineMaker makeEngine, ClaimedWin claimedWin) {
  // An end pays in new runes and pieces of equipment, and changes the cards that it trains and gives pieces to, which
  // it names (CloudCall::ChangedInPlace): its save looks at no other.
  if (const Ref<StoredPlayer> stored = call.StoredIfOwn(call.user())) {
    for (const char* list : {"allCards", "allRunes", "allEquipItems"}) stored->NamesChangesOf(list);
  }
  const auto log = call.params.Json<List<Ref<UserAction>>>("UserActions");
  const bool claimsWin = claimedWin == ClaimedWin::Checked && call.params.Has("Win") && call.params.Bool("Win");
  std::string seedText;
  const std::optional<OpenBattle> battle = OpenBattle::Find(call, &seedText);
  call.Require(battle && battle->Mod() == mod, kInvalidBattle);

  Ref<BattleSnapShot> started;
  if (makeEngine == MakeStandardEngine) {
    started = call.service.startedBattles().Take(call.user()->objectId, seedText, call.service.master.TimeStamp());
  }
  const Ref<GameMaster> engine = started ? New<GameMaster>(started) : makeEngine(battle->seed);
  std::optional<std::string> fault = ReplayChecked(*engine, log, battle->continues);
  const bool won = engine->battleStatus->Clear;
  if (!fault && claimsWin && !won) fault = "a win that the replay does not show";
  if (fault) {
    Log::Warning("The {0} battle {1} was refused: {2}", mod, battle->seed["objectId"], *fault);
    KeepRefusedBattle(call, Format("{0} {1}", mod, battle->seed["objectId"].ToString()), *fault, engine->battleOrigin,
                      ParseJson(ToJson(log)));
    call.Refuse(kInvalidBattle);
  }
  OpenBattle::Drop(call);
  if (won) call.deeds.Add({.checkType = "WinBattle", .condition = battle->Mod()});
  return {*battle, engine->battleOrigin, engine->battleStatus, won};
}

List<std::string> VerbsNoPlayerHas() {
  List<std::string> verbs;
  for (const std::string_view verb : kVerbsNoPlayerHas) verbs.Add(std::string(verb));
  return verbs;
}

std::optional<std::string> ReplayChecked(GameMaster& engine, const List<Ref<UserAction>>& log, List<int> continues) {
  for (int index = 0; index < log.Count(); ++index) {
    std::optional<std::string> fault;
    try {
      // One at a time through the saved battle's road. After the end the battle answers whatever comes with nothing
      // and only records it, as the game's does: a tap that a screen let through then changes no result.
      if (!engine.battleStatus->IsOver) fault = FindForgery(engine, *log[index], continues);
      if (!fault && engine.HandleActions({log[index]}) != 1) fault = "an action that the battle refuses";
    } catch (const Error& error) {
      fault = error.what();
    }
    if (fault) return Format("{0} at action {1}", *fault, index);
  }
  return std::nullopt;
}
