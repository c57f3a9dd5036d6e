/*
 * Writes down what a player's call did, in three steps around the function. The constructor notes
 * the level, the cards and the database's row count; Record compares the player with those notes,
 * tells of a raised level and prepares the log line; Log writes that line once the row count shows
 * that something was stored. Battles refused by the replay take another path: KeepRefusedBattle
 * hands its writes to the call, to be made in spite of the refusal. Both paths share the list of
 * logged functions, the filter of secret parameters and the trimming of old rows.
 */
#include "server/calls/deed_witness.h"

#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "data/player/user_info.h"
#include "server/accounts/secrets.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/conditional_offers.h"
#include "server/calls/news_feed.h"
#include "server/players/player_store.h"

namespace {

// The kinds of the action log, and "BuyShopItemWithCurrency", which the log shows under the name of its shop.
constexpr std::string_view kLoggedFunctions[] = {"ArenaEnd",
                                                 "ArenaStart",
                                                 "BreakThrough",
                                                 "BreakThroughDecCostUP",
                                                 "BreakThroughSkillUp",
                                                 "BuyEquipGacha",
                                                 "BuyEventShopItem",
                                                 "BuyFriendShopItem",
                                                 "BuyGacha",
                                                 "BuyGuildShopItem",
                                                 "BuyIapItem",
                                                 "BuyItem",
                                                 "BuyPackManShopItem",
                                                 "BuyRuneGacha",
                                                 "BuyShopItemWithCurrency",
                                                 "BuyTradeShopItem",
                                                 "BuyUISkin",
                                                 "CardSkillEnchant",
                                                 "CashGachaV2",
                                                 "ChangeGuildName",
                                                 "ChargeProduct",
                                                 "ClaimDayProgressQuestReward",
                                                 "ClaimGlobalOpenedRaidReward",
                                                 "ClaimMailReward",
                                                 "ClaimMailRewardAll",
                                                 "ClaimPvPArenaReward",
                                                 "ClaimRaidLevelOpenReward",
                                                 "ClaimRaidReward",
                                                 "ClaimRankReward",
                                                 "CollectRune",
                                                 "ComposeEquipment",
                                                 "CreateArenaDeck",
                                                 "CreateGuild",
                                                 "Enchant",
                                                 "EnchantEquipment",
                                                 "EnchantGuildSkill",
                                                 "EnchantMyth",
                                                 "Evolve",
                                                 "ExpandRuneInven",
                                                 "ExtractCard",
                                                 "FetchPackManShop",
                                                 "GiftCodeReward",
                                                 "InjectCard",
                                                 "JoinGuild",
                                                 "LeaveGuild",
                                                 "LegendArenaEnd",
                                                 "LegendArenaStart",
                                                 "MadLabEnd",
                                                 "MadLabStart",
                                                 "MastersLabEnd",
                                                 "MastersLabStart",
                                                 "MineEnd",
                                                 "MineStart",
                                                 "MonsterDungeonEnd",
                                                 "MonsterDungeonStart",
                                                 "OutpostEnd",
                                                 "OutpostStart",
                                                 "PackageItem_LevelUp",
                                                 "PurchaseDailyIAP",
                                                 "PurchaseIAP",
                                                 "PurchaseLevelUpPackIAP",
                                                 "PurchaseMembershipIAP",
                                                 "PurchaseMonthlyIAP",
                                                 "PurchaseOneTimeIAP",
                                                 "PurchaseTimeLimitIAP",
                                                 "PurchaseWeeklyIAP",
                                                 "PvPArenaEnd",
                                                 "PvPArenaStart",
                                                 "PvPEnd",
                                                 "PvPStart",
                                                 "RaidEnd",
                                                 "RaidStart",
                                                 "RankBattleEnd",
                                                 "RankBattleRewardReq",
                                                 "RankBattleStart",
                                                 "RankEnd",
                                                 "RankStart",
                                                 "ReSummonRaidBoss",
                                                 "RedDragonEnd",
                                                 "RedDragonStart",
                                                 "ReduceRuneInven",
                                                 "RefreshEventShop",
                                                 "ReqAchiReward",
                                                 "ReqGappaLvUpReward",
                                                 "ReqNewUserPresent",
                                                 "ReqTodayChainLoginReward",
                                                 "RequestJoinGuild",
                                                 "SaveBannedCard",
                                                 "SetAutoUseGuildSkill",
                                                 "SetNickname",
                                                 "SummonCardByPiece",
                                                 "SummonRaidBoss",
                                                 "TranscendenceByTRTicket",
                                                 "TranscendenceConfirm",
                                                 "TranscendenceOff",
                                                 "TranscendenceReady",
                                                 "TrueClearEnd",
                                                 "TrueClearStart",
                                                 "TutorialEnd",
                                                 "TutorialStart",
                                                 "UpgradeUserSkill",
                                                 "UseGuildSkill",
                                                 "UseTREvolveTicket"};

constexpr int kRecordsKept = 300;        // a player's; the log shows the newest hundred
constexpr int kRefusedBattlesKept = 20;  // a player's; the list shows the newest ten

// Parts of a key that name a secret, in any letter case.
constexpr std::string_view kSecretWords[] = {"password", "token", "secret", "session", "authdata", "authcode"};
// Keys that are a secret whole: the id of a login, and a battle's record, which is kept with the battle.
constexpr std::string_view kUnloggedKeys[] = {"uid", "userid", "useractions", "clientlaststatus", "originstatus"};

// The secret words match anywhere in a key, the unlogged keys only as a whole: "NewPassword" is
// dropped for the word in it, "UserId" for being the whole key, while "TargetUserId" stays. The
// key is lowered before it is compared, so an entry added to either list has to be in lower case
// or it will match nothing.
bool IsSecretKey(const std::string& key) {
  const std::string lower = Text::ToLower(key);
  return std::ranges::any_of(kSecretWords, [&](std::string_view word) { return Text::Contains(lower, word); }) ||
         std::ranges::find(kUnloggedKeys, lower) != std::end(kUnloggedKeys);
}

List<int> CardIds(const UserInfo& user) {
  return user.allCards.Select([](const Ref<CardInfo>& card) { return card->ID; });
}

// The reward entries of the answer, as the reward screens read them.
List<Value> RewardsOf(const Dict& reply) {
  List<Value> entries;
  // Either key may hold one entry or a list of them, and an answer with both gives the entries of
  // "Rewards" first. A missing key is neither a map nor a list and adds nothing; items of a list
  // that are not maps are left out.
  for (const char* key : {"Rewards", "Reward"}) {
    const Value value = reply.GetOr(key);
    if (value.IsMap()) entries.Add(value);
    if (!value.IsList()) continue;
    for (const Value& entry : value.AsList()) {
      if (entry.IsMap()) entries.Add(entry);
    }
  }
  return entries;
}

// Of a player's lines of the action log, or of their refused battles, only the newest `kept` stay.
void KeepNewest(Database& database, bool actionLog, const std::string& playerId, int kept) {
  // The statement is written out for each table because a table's name cannot be bound as a
  // parameter. Rows of the same created_at are ranked by rowid, so the one inserted later counts
  // as newer. The player is named in both the outer and the inner query: without the outer one,
  // the rows of all other players would fall outside the kept set and be deleted.
  if (actionLog) {
    return database.Run(
        "DELETE FROM action_logs WHERE player_id = ? AND rowid NOT IN "
        "(SELECT rowid FROM action_logs WHERE player_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?)",
        playerId, playerId, kept);
  }
  database.Run(
      "DELETE FROM validate_logs WHERE player_id = ? AND rowid NOT IN "
      "(SELECT rowid FROM validate_logs WHERE player_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?)",
      playerId, playerId, kept);
}

}  // namespace

// The row count is taken here, before the function runs, so that Log can tell whether the call
// wrote anything. The card ids are copied only for a player that StoredIfOwn does not answer for;
// an empty `cardIds_` later sends Record to the stored player's own account of new cards.
DeedWitness::DeedWitness(CloudCall& call) : call_(call), rowsBefore_(call.database().RowsWritten()) {
  level_ = call.user()->Level;
  // A stored player's cards as the call found them are the cards as last saved.
  if (!call.StoredIfOwn(call.user())) cardIds_ = CardIds(*call.user());
}

bool DeedWitness::IsLogged(std::string_view function) {
  return std::ranges::find(kLoggedFunctions, function) != std::end(kLoggedFunctions);
}

// Builds a new Dict and leaves the one that was sent as it is, so a caller may add entries of its
// own to the result, as KeepRefusedBattle does.
Dict DeedWitness::LoggedParameters(const Dict& sent) {
  Dict kept;
  for (const auto& [key, value] : sent) {
    if (!IsSecretKey(key)) kept.Set(key, value);
  }
  return kept;
}

void DeedWitness::Record(std::string_view function) {
  // Comes before everything else, so that a call that deleted its account posts nothing, offers
  // nothing and leaves `line_` empty, which makes Log do nothing too.
  if (!call_.players().Exists(call_.session().account.playerId)) return;  // a deleted account
  UserInfo& user = *call_.user();
  // Level rises are handled before the check of logged functions, since a function outside the log
  // can raise the level as well. However many levels were gained, there is one post, with the
  // level reached.
  if (user.Level > level_ && function != "SetNickname") PostToFeed(call_, "LevelUp", std::to_string(user.Level));
  // Each level passed gets its own offers, so that a jump skips no package: from 9 to 12 the
  // conditions of 10, 11 and 12 are tried in turn. SetNickname holds back only the post, not these
  // offers.
  for (int level = level_ + 1; level <= user.Level; ++level) {
    OfferConditionalPackages(call_, "UserLevel", std::to_string(level));
  }
  if (!IsLogged(function)) return;
  // A shop that answers "sold out" sold nothing, and the log shows only what was done.
  if (call_.reply.GetOr("Result") == Value("KINGDOM_SHOP_SOLDOUT")) return;

  List<Value> acquired;
  // A list of cards in the answer takes precedence over comparing collections, even when it is
  // empty. Its entries without a "MasterCardID" are passed over.
  const Value drawn = call_.reply.GetOr("Cards");
  if (drawn.IsList()) {
    for (const Value& card : drawn.AsList()) {
      if (card.IsMap() && card.Contains("MasterCardID")) acquired.Add(card["MasterCardID"]);
    }
  } else if (cardIds_) {
    // New cards are recognised by their own id but logged by MasterCardID, so two new cards of the
    // same master row give two entries.
    for (const Ref<CardInfo>& card : user.allCards) {
      if (!cardIds_->Contains(card->ID)) acquired.Add(Value(card->MasterCardID));
    }
  } else {
    // Reached only when the constructor found the player stored, which is why the result of
    // StoredIfOwn is used without a check. The cards are counted from the last save, so Record has
    // to run before this call's changes are saved.
    for (const Ref<CardInfo>& card : call_.StoredIfOwn(call_.user())->CardsComeSinceSave()) {
      acquired.Add(Value(card->MasterCardID));
    }
  }
  const Dict record{{"Func", std::string(function)},
                    {"Param", LoggedParameters(call_.params.All())},
                    {"ExtraReward", RewardsOf(call_.reply)},
                    {"AcquiredCardMIDs", acquired},
                    {"createdAt", call_.now.ToString("o")}};
  // The line is only held here. Whether it is written is decided in Log, when the row count
  // includes what saving the players wrote.
  line_.emplace(user.objectId, record);
}

void DeedWitness::Log() {
  // `line_` is empty for a function outside the log, a sold-out shop or a deleted account. An
  // unchanged row count means that the call stored nothing, so a line prepared for it is dropped.
  if (!line_ || call_.database().RowsWritten() == rowsBefore_) return;
  const auto& [playerId, record] = *line_;
  call_.database().Run("INSERT INTO action_logs (id, player_id, created_at, record) VALUES (?, ?, ?, ?)",
                       Secrets::NewObjectId(), playerId, call_.now, ToJson(record));
  // Trimming follows the insert, so the new line is among those counted: a player with 300 lines
  // gets a 301st, and the oldest goes.
  KeepNewest(call_.database(), true, playerId, kRecordsKept);
}

void KeepRefusedBattle(CloudCall& call, const std::string& headline, const std::string& detail,
                       const Ref<BattleSnapShot>& origin, const Value& userActions) {
  const std::string playerId = call.user()->objectId;
  const DateTime now = call.now;
  // The snapshot is turned into JSON and parsed back at once, so the record holds its state at the
  // refusal, whatever happens to `origin` before the write. The full inputs are kept in this
  // record, while the parameter filter drops them from the action log's line.
  const Dict refused{{"message", headline},
                     {"detailMsg", detail},
                     {"SendedParam", Dict{{"originStatus", ParseJson(ToJson(origin))}, {"userActions", userActions}}},
                     {"createdAt", now.ToString("o")}};
  std::optional<Dict> logLine;
  // The refused battle itself is kept for any function, but the action log gets a line only for a
  // function on its list. That line has the same fields as one made by Record, with the reward and
  // card lists empty because a refused battle gave nothing.
  if (DeedWitness::IsLogged(call.function)) {
    Dict param = DeedWitness::LoggedParameters(call.params.All());
    param.Set("ValidateResult", "ERROR");
    logLine = Dict{{"Func", call.function},
                   {"Param", param},
                   {"ExtraReward", List<Value>()},
                   {"AcquiredCardMIDs", List<Value>()},
                   {"createdAt", now.ToString("o")}};
  }
  // These writes run later, on the database handed to them, so everything they need is captured by
  // value. Capturing the call or a local by reference would tie them to objects that may be gone
  // by then.
  call.keptWhenRefused.Add([playerId, now, refused, logLine](Database& database) {
    database.Run("INSERT INTO validate_logs (id, player_id, created_at, record) VALUES (?, ?, ?, ?)",
                 Secrets::NewObjectId(), playerId, now, ToJson(refused));
    KeepNewest(database, false, playerId, kRefusedBattlesKept);
    if (!logLine) return;
    database.Run("INSERT INTO action_logs (id, player_id, created_at, record) VALUES (?, ?, ?, ?)",
                 Secrets::NewObjectId(), playerId, now, ToJson(*logLine));
    KeepNewest(database, true, playerId, kRecordsKept);
  });
}

void PostToFeed(CloudCall& call, const std::string& type, const std::string& param, bool global) {
  NewsFeed(call.database()).Post(call.user()->objectId, type, param, global, call.now);
}

// Unlike PostToFeed, this goes through PostOnce with `deed` as its key, so the same deed has to
// give the same text each time, and it is never posted to everyone.
void PostDeedToFeed(CloudCall& call, const std::string& deed, const std::string& type, const std::string& param) {
  NewsFeed(call.database()).PostOnce(deed, call.user()->objectId, type, param, false, call.now);
}

// The seed comes from the battle as the server started it, not from the parameters. The inputs are
// read from the call as they were sent and are not checked here, so this belongs after the replay
// has accepted them.
Dict ReplayOf(CloudCall& call, const FinishedBattle& battle) {
  return {{"Seed", battle.started.seed}, {"Actions", call.params.Json<List<Ref<UserAction>>>("UserActions")}};
}
