#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_guild.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_mine.h"
#include "data/master/master_quest.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_rank.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/master_trial_tower.h"
#include "data/master/master_ui_skin.h"
#include "data/master/master_zudu_zorede.h"
#include "data/master/mine_rules.h"
#include "data/master/pvp_seasons.h"
#include "data/player/arena_deck.h"
#include "data/player/battle_setting.h"
#include "data/player/deck_slots.h"
#include "data/player/event_records.h"
#include "data/player/guild_info.h"
#include "data/player/local_user_info.h"
#include "data/player/mode_records.h"
#include "data/player/owned_items.h"
#include "data/player/pass_records.h"
#include "data/player/quest_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "server/calls/abyss_crack_season.h"
#include "server/calls/board_dice.h"
#include "server/calls/guild_routine.h"
#include "server/calls/guild_store.h"
#include "server/calls/mail_box.h"
#include "server/calls/news_feed.h"
#include "server/calls/quest_book.h"
#include "server/calls/raid_store.h"
#include "server/calls/rank_boards.h"
#include "server/calls/social_graph.h"
#include "server/calls/trial_tower_board.h"
#include "server/calls/wallet.h"
#include "server/rooms/heard_lines.h"
#include "server/service_fixture.h"

// Every function of the server, by its registry. A press that changed the store, sent again after its answer was
// lost, is answered as it was and changes nothing more; the same call as a new press is a call of its own: it is
// charged and paid again, refused, or, for a setting, finds nothing left to change.

namespace {

// What the same call does as a new press: it is a call of its own that writes again (charged, paid, drawn or saved
// again), it is refused with its error, or it is a setting that finds nothing left to change.
enum class Anew { Again, Refused, Same };

// Masters of the shipped content.
constexpr int kHazelStaff = 0;        // equipment of tier 0, three of which make a rowan rod
constexpr int kRowanRod = 7;          // of tier 1, with one ability slot
constexpr int kEmbers = 0;            // a rune of tier 0
constexpr int kClockworkEmber = 158;  // artificial runes of two kinds
constexpr int kClockworkTide = 159;
constexpr int kKappasFriend = 21;  // heroes that the red dragon's deck needs
constexpr int kDevil = 51;
constexpr int kRaidBoss = 800;       // of the raid season that runs
constexpr int kLanternHall = 4;      // a look of the hub that is not sold
constexpr int kCardCollectSet = 30;  // the operators' set of the card-collect event
constexpr int kTideBack = 2;         // a card back sold for gold
// Rows that the tests add to the shipped masters.
constexpr int kLampLook = 5;      // a look of the hub
constexpr int kGiftCardBack = 5;  // the card back that the hub's card table gives once
constexpr int kDevilSet = 3;      // a card skin sold in a set with its hero, the devil

class RepeatedCalls;

Value Ids(const List<std::string>& ids) {
  return Value(ids.Select([](const std::string& id) { return Value(id); }));
}
// Brings the player to the state that a press needs, and adds the parameters that name what it made.
using Ready = void (*)(RepeatedCalls& test, Dict& params);

struct Row {
  const char* function;
  Dict params;
  Anew anew;
  const char* refusal = "";  // the error of a refused new press
  Ready ready = nullptr;
};

// A veteran of the shipped content with full purses and little stamina, who has started the game once.
class RepeatedCalls : public ServiceTest {
 public:
  using ServiceTest::BootedUser;
  using ServiceTest::Call;
  using ServiceTest::RunAsFunction;
  RepeatedCalls() : ServiceTest(Paths::SourceDir() + "/content") {
    Call("GameBoot");
    Change([](UserInfo& user) {
      user.Gold = 10'000'000;
      user.Cash = 100'000;
      user.FriendPoint = 100'000;
      user.Mileage = 10'000;
      user.Stamina = 5;
      user.Level = 30;
    });
  }

  // The player as the store keeps them, changed.
  void Change(const std::function<void(UserInfo&)>& change) {
    RunAsFunction([&](CloudCall& call) { change(*call.user()); });
  }
  void ChangeCard(const std::function<void(UserInfo&, CardInfo&)>& change) {
    Change([&](UserInfo& user) { change(user, *user.allCards[0]); });
  }
  void Give(const std::string& type, int value, int extra = -1) {
    RunAsFunction([&](CloudCall& call) { Grant(call, GeneralReward(type, value, extra)); });
  }
  // Master rows that the shipped content lacks, for a press that needs them: put into the master table now, and again
  // each time the server starts and loads the shipped tables.
  void AddMasters(std::function<void(MasterTable&)> add) {
    add(MasterTable::Instance());
    masters_.Add(std::move(add));
  }
  void Restart() {
    ServiceTest::Restart();
    for (const auto& add : masters_) add(MasterTable::Instance());
  }
  // An enabled row of a table indexed by ID, at `id`, with the gaps before it filled by disabled rows as a loaded
  // table has them.
  template <class Item>
  static Ref<Item> Put(List<Ref<Item>>& table, int id) {
    while (table.Count() <= id) {
      const auto gap = New<Item>();
      gap->ID = table.Count();
      table.Add(gap);
    }
    const auto row = New<Item>();
    row->ID = id;
    row->Enabled = true;
    table[id] = row;
    return row;
  }
  // A look of the hub sold for `cash`, with its extra items at the prices given.
  static Ref<MasterUISkin> LookForSale(MasterTable& tables, int id, int cash, const List<int>& items = {}) {
    const Ref<MasterUISkin> look = Put(tables.UISkin, id);
    look->Price = New<GeneralReward>("Cash", cash);
    for (const int price : items) {
      const auto item = New<UISkinItemInfo>();
      item->Type = Format("Lamp{0}", look->SkinItems.Count());
      item->Cash = price;
      look->SkinItems.Add(item);
    }
    return look;
  }

  // The first card of the player, a hero that may transcend, as the game holds it now.
  Ref<CardInfo> Card() { return BootedUser()->allCards[0]; }
  // The master of a myth card that summons draw, and the player's card of it.
  static int MythMaster() {
    return MasterTable::Instance()
        .MasterCard
        .Find([](const Ref<MasterCard>& card) {
          return card && card->isEnabled && card->Gachable && card->Tier == MYTH_TIER;
        })
        ->ID;
  }
  Ref<CardInfo> MythCard() {
    const int master = MythMaster();
    Give("Card", master);
    return BootedUser()->allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == master; });
  }
  // The first card at the top level of its top ordinary grade, where transcendence begins.
  void CardAtTop() {
    ChangeCard([](UserInfo&, CardInfo& card) {
      card.Grade = card.GetMasterCard()->LvLimit.Count();
      card.Level = card.GetMasterCard()->MaxLv;
    });
  }
  // The first card through all its breakthroughs and their levels, with hero pieces to spend.
  void CardBrokenThrough() {
    ChangeCard([](UserInfo&, CardInfo& card) {
      card.BTLevel = card.BTAddLevel = card.GetMasterCard()->MaxBTLevel;
      card.HeroPiece = 1000;
    });
  }
  void CardTranscended() {
    ChangeCard([](UserInfo&, CardInfo& card) {
      card.IsTr = true;
      card.TrGrade = 0;
    });
  }

  // New runes or pieces of equipment of one master, by their ids.
  List<std::string> Runes(int master, int count, int uses = -1) {
    List<std::string> ids;
    Change([&](UserInfo& user) {
      for (int i = 0; i < count; ++i) {
        const Ref<RuneInfo> rune = AddRune(user, master);
        if (uses >= 0) rune->Count = uses;
        ids.Add(rune->objectId);
      }
    });
    return ids;
  }
  List<std::string> Pieces(int master, int count) {
    List<std::string> ids;
    Change([&](UserInfo& user) {
      for (int i = 0; i < count; ++i) ids.Add(AddEquipment(user, master)->objectId);
      user.EquipEnchantScroll0 = 10'000;
    });
    return ids;
  }
  // Another player, signed up while the veteran stays logged in.
  std::string Other(const std::string& name = "other") {
    std::string other;
    As({}, [&] {
      other = SignUpPlayer(name);
      tokens_.Set(other, token);
    });
    return other;
  }
  // Runs `calls` logged in as the other player `who`, or with the veteran's login put back after them.
  void As(const std::string& who, const std::function<void()>& calls) {
    const std::string own = token;
    const std::string ownId = playerId;
    if (!who.empty()) {
      token = tokens_[who];
      playerId = who;
    }
    calls();
    token = own;
    playerId = ownId;
  }

  // The guild that the veteran founds, with money in its funds and guild points in the veteran's purse, by its id.
  std::string Guild(const std::string& name = "Lanterns", int level = 1) {
    const std::string id = Call("CreateGuild", {{"GuildName", name}, {"Bg", 1}, {"Frame", 1}, {"Icon", 1}})
                               .result["GuildInfo"]["objectId"]
                               .AsText();
    RunAsFunction([&](CloudCall& call) {
      GuildStore store(call);
      const Ref<GuildInfo> guild = store.Require(id);
      guild->Money = 100'000;
      guild->Level = level;
      store.Save(*guild);
      AddCurrency(*call.user(), "GuildPoint", 10'000);
    });
    return id;
  }
  // Another player in the veteran's guild `guild`, as a member or with a request to join, by their membership.
  std::string Member(const std::string& guild, bool request = false) {
    const std::string other = Other();
    if (request) Call("ChangeReviewJoin", {{"ReviewJoin", true}});
    As(other, [&] { Call(request ? "RequestJoinGuild" : "JoinGuild", {{"GuildID", guild}}); });
    std::string membership;
    RunAsFunction([&](CloudCall& call) {
      membership = GuildStore(call)
                       .Require(guild)
                       ->Members.Find([&](const Ref<GuildUser>& member) { return member->Owner->objectId == other; })
                       ->objectId;
    });
    return membership;
  }
  void Befriend(const std::string& other) {
    RunAsFunction([&](CloudCall& call) { SocialGraph(call).Befriend(playerId, other); });
  }
  // A post of a friend's of the kind `type` on the news feed, by its id.
  std::string FriendsPost(const std::string& type, bool global = false) {
    const std::string friendId = Other();
    Befriend(friendId);
    std::string post;
    RunAsFunction(
        [&](CloudCall& call) { post = NewsFeed(call.database()).Post(friendId, type, "", global, call.now); });
    return post;
  }
  // The mail of a friend request from `other`, by its id.
  std::string RequestFrom(const std::string& other) {
    std::string mail;
    RunAsFunction([&](CloudCall& call) {
      SocialGraph(call).SendFriendRequest(other, playerId, 7);
      mail = MailBox(call.service, playerId).RequestFrom(other)->objectId;
    });
    return mail;
  }
  // A mail of the game to the veteran, with its rewards, by its id.
  std::string Mail(List<Ref<GeneralReward>> rewards = {}, const std::string& type = {}) {
    const auto mail = New<UserMail>();
    mail->Title = "a gift";
    mail->Type = type;
    mail->Rewards = std::move(rewards);
    RunAsFunction([&](CloudCall& call) { MailBox(call.service, playerId).Deliver(*mail); });
    return mail->objectId;
  }

  // A second preset beside the first, bought, which holds nothing yet.
  void SecondPreset() { Call("AddBattleSetting"); }

  // Three stars on the first dungeon of a mode, skip tickets and stamina to skip it with.
  void ThreeStars(const std::string& mod) {
    Change([&](UserInfo& user) {
      *user.ModStarRecord->GetRecord(mod) = {3};
      user.SkipTicket = 100;
      user.Stamina = 500;
    });
  }
  // A quest of the player's list at its goal, by its id.
  int QuestAtGoal() {
    Call("ReqUpdateQuestList");
    int id = -1;
    Change([&](UserInfo& user) {
      for (const Ref<UserQuestInfo>& quest : user.CurQuests) {
        const Ref<MasterQuest> master = quest->GetMasterQuest();
        if (!master || quest->Rewarded || quest->MembershipCount > 0 || !master->IsFinishedPrevQuests(&user)) continue;
        quest->Count = master->Repeat;
        id = quest->MasterQuestID;
        return;
      }
    });
    return id;
  }

  // The arena that the veteran plays next, as the arena's screen names it.
  int NextArena() { return BootedUser()->ArenaPlayedCount % MasterTable::Instance().MasterArena.Count(); }

  // The trial tower's season that runs now.
  int TowerSeason() const {
    return MasterTable::Instance()
        .MasterTrialTower
        .Find([&](const Ref<MasterTrialTower>& season) {
          return season && season->BeginDate.ToServerTime() <= now && now < season->EndDate.ToServerTime();
        })
        ->ID;
  }

  // A day of the events of the shipped calendar: its dungeon event, dice board and raid pass run.
  void EventDays() { now = DateTime(2027, 1, 5, 12); }
  // The first dungeon of the running dungeon event, with stamina and entries to enter it.
  int EventDungeon() {
    EventDays();
    const Ref<MasterDungeonEventDungeon> dungeon =
        MasterTable::Instance().MasterDungeonEventDungeon[MasterTable::Instance().MasterDungeonEvent[0]->Dungeons[0]];
    Change([&](UserInfo& user) {
      user.Stamina = 500;
      if (dungeon->EnterUsingValue > 0) AddCurrency(user, dungeon->EnterUsingType, 100);
    });
    return dungeon->ID;
  }

  // A mine that is open today, with stamina to enter it.
  int OpenMine() {
    Change([](UserInfo& user) { user.Stamina = 500; });
    for (int day = 0; day < 7; ++day) {
      const Ref<MasterMine> mine = MasterTable::Instance().MasterMine.Find(
          [&](const Ref<MasterMine>& row) { return row && MineRules::OpenOn(*row, now); });
      if (mine) return mine->ID;
      now = now.AddDays(1);
    }
    return -1;
  }
  // The veteran in the abyss crack's season, with entry tickets.
  void InTheCrack() {
    RunAsFunction([](CloudCall& call) {
      JoinAbyssCrack(call);
      call.user()->CurAbyssCrack->EnterTicket = 10;
    });
  }

  // The veteran in the crack with every floor below its boss cleared, by the boss's floor.
  int AtTheCrackBoss() {
    InTheCrack();
    int boss = -1;
    Change([&](UserInfo& user) {
      const Ref<MasterAbyssCrack> season = user.CurAbyssCrack->GetMasterData();
      List<int>& cleared = user.CurAbyssCrack->ClearHistory;
      cleared.Clear();
      for (const Ref<MasterAbyssCrackDungeon>& floor : MasterTable::Instance().MasterAbyssCrackDungeon) {
        if (!floor || !season->DungeonIDs.Contains(floor->ID)) continue;
        if (floor->IsBoss) {
          boss = floor->ID;
          return;
        }
        cleared.Add(floor->ID);
      }
    });
    return boss;
  }

  // An expedition sent to the first chapter, held with three stars, and back by now.
  void ExpeditionBack() {
    Change([](UserInfo& user) {
      *user.ModStarRecord->GetRecord("Outpost") = {3, 3, 3, 3, 3, 3};
      user.Stamina = 500;
    });
    Call("ExpeditionStart", {{"ChapterID", 0}, {"HardLevel", 0}, {"BattleSettingIndex", 0}, {"StaminaRatio", 1.0}});
    Later(2);
  }
  void Later(int days) { now = now.AddDays(days); }
  void At(DateTime when) { now = when; }
  // The veteran back after years away, logged in anew: the old login has lapsed.
  void BackAt(DateTime when) {
    now = when;
    token = Post("login", {{"username", "first"}, {"password", "open sesame"}}).envelope["sessionToken"].AsText();
  }
  // A file of the operators' beside the store, as they give it to the server.
  void OperatorsFile(const std::string& name, const Value& content) {
    File::WriteAtomic(data.Path() + "/" + name, ToJson(content));
  }
  // The operators' switch that turns on the shipped events of the set `set` for a week around now.
  void SwitchedOn(int set) {
    OperatorsFile("admin_data.json",
                  Dict{{"AdminEvent", List<Value>{Dict{{"Activated", true},
                                                       {"SetID", set},
                                                       {"StartDate", now.AddDays(-1).ToString("o")},
                                                       {"EndDate", now.AddDays(7).ToString("o")}}}}});
  }
  DateTime Now() const { return now; }

  // A selection summon of the player's that runs for a week, by the card summon whose odds it draws by.
  int SelectionSummon() {
    Change([&](UserInfo& user) {
      const auto gacha = New<SelectionGachaInfo>();
      gacha->EndDate = now.AddDays(7);
      user.SelectionGachaList = {gacha};
    });
    const Ref<MasterSelectionGachaExtraInfo> extra = BootedUser()->SelectionGachaList[0]->GetMasterData();
    return extra ? extra->CardGachaShopID : MasterSelectionGachaExtraInfo().CardGachaShopID;
  }

  // The raid pass of the event days joined, with points enough against every boss for all it pays.
  int RaidPassFull() {
    EventDays();
    Call("FetchUserInfo");
    const Ref<MasterRaidPass> pass = MasterTable::Instance().MasterRaidPass.Find([&](const Ref<MasterRaidPass>& row) {
      return row && row->BeginDate.ToServerTime() <= now && now < row->EndDate.ToServerTime();
    });
    Change([&](UserInfo& user) {
      for (const Ref<MasterRaidPassReward>& reward : pass->GetRewards()) {
        user.CurRaidPassInfo->PassPoints.Set(ToText(reward->BossID), 100'000);
      }
    });
    // A free reward of the pass that is paid once, by its id.
    return pass->GetRewards()
        .Find([](const Ref<MasterRaidPassReward>& reward) {
          return !reward->IsPaidReward && reward->RepeatScore == 0 &&
                 (!reward->Reward || reward->Reward->RewardType != "HeroPiece");
        })
        ->ID;
  }

  // A quest of the list that the game counts itself, with the report of its goal reached.
  std::string ReportOfAGoal() {
    Call("ReqUpdateQuestList");
    List<Ref<LocalData>> report;
    const Ref<UserInfo> user = BootedUser();
    for (const Ref<UserQuestInfo>& quest : user->CurQuests) {
      const Ref<MasterQuest> master = quest->GetMasterQuest();
      if (!master || master->CheckOnServer || quest->Rewarded || quest->Count >= master->Repeat) continue;
      report.Add(New<LocalData>(quest->MasterQuestID, master->Repeat));
      break;
    }
    return ToJson(report);
  }

  // A raid boss of the running season summoned by the veteran, by the raid's id.
  std::string SummonedRaid() {
    Change([](UserInfo& user) {
      user.SoulStone = user.DarkPiece = 10'000;
      user.Stamina = 500;
      for (const char* gem : {"FireGem", "WaterGem", "EarthGem", "SuperGem"}) AddCurrency(user, gem, 10'000);
    });
    return Call("SummonRaidBoss", {{"MonsterID", kRaidBoss}, {"RaidID", 0}, {"SoloMode", false}})
        .result["RaidInfo"]["objectId"]
        .AsText();
  }

  // An hour into the first rank event of the master data, by its id.
  int RankRunning() {
    const Ref<MasterRank> event =
        MasterTable::Instance().MasterRank.Find([](const Ref<MasterRank>& row) { return row && row->Enabled; });
    now = event->OpenTime.ToServerTime().AddHours(1);
    return event->ID;
  }

  // The veteran first on the board of the first rank event, its ranks settled since a minute, by the event's id.
  int RankedAndSettled() {
    const int event = RankRunning();
    RunAsFunction([&](CloudCall& call) {
      Ranking board(call.database(), RankBoard::BoardName(event));
      RankKeys keys;
      keys.keys[0] = 500;
      keys.recorded = call.now;
      board.Put(call.user()->objectId, keys,
                {{"objectId", "record"},
                 {"Score", 500},
                 {"GameUserObjectID", call.user()->objectId},
                 {"RankID", event},
                 {"UserAction", "[]"}});
    });
    const Ref<MasterRank> row = MasterTable::Instance().MasterRank[event];
    now = row->CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute + 1);
    return event;
  }

  // A raid of the veteran's whose boss fell a minute ago, open to everyone before that when `global`, by its id.
  std::string FelledRaid(bool global) {
    const std::string id = SummonedRaid();
    RunAsFunction([&](CloudCall& call) {
      RaidStore store(call);
      const Ref<UserRaid> raid = store.Require(id);
      raid->CurrentHP = 0;
      raid->EndDate = raid->RealEndDate = call.now.AddMinutes(-1);
      if (global) raid->GlobalOpenDate = call.now.AddHours(-2);
      store.Save(*raid);
    });
    return id;
  }

  // The first two chapters of the outpost cleared, which opens the training grounds' first lesson.
  void ChapterCleared() {
    Change([](UserInfo& user) {
      user.ModClearRecord->Outpost.Clear();
      for (int dungeon = 0; dungeon < 12; ++dungeon) user.ModClearRecord->Outpost.Add(1);
    });
  }
  // An achievement that the veteran has reached and not been paid for, by its id.
  int ReachedAchievement() {
    const Ref<UserInfo> user = BootedUser();
    const Ref<MasterAchievement> reached =
        MasterTable::Instance().MasterAchievement.Find([&](const Ref<MasterAchievement>& achievement) {
          return achievement && achievement->Enabled && !user->RewardedAchievement.Contains(achievement->ID) &&
                 AchievementProgressOf(*user, *achievement) >= AchievementGoalOf(*achievement);
        });
    return reached ? reached->ID : -1;
  }

  // The running dungeon event's first dungeon cleared once, with skip tickets to skip it with, by its id.
  int EventDungeonCleared() {
    const int dungeon = EventDungeon();
    Call("ChargeDungeonEventTicketByAd", {{"EventID", 0}});  // which joins the event
    RunAsFunction([&](CloudCall& call) {
      MasterTable::Instance().MasterDungeonEvent[0]->GetEventInfo(call.user())->ClearHistory.Add(dungeon);
      call.user()->SkipTicket = 100;
    });
    return dungeon;
  }

  // A PvP arena run with a whole deck and the losses and wins given, which its next pick and claim read.
  void ArenaRun(int wins, int losses) {
    Call("CreateArenaDeck");
    Change([&](UserInfo& user) {
      PvPArenaDeckInfo& run = *user.PvPArenaDeckInfo;
      run.Deck.Clear();
      for (int slot = 0; slot < ArenaDeck::kDeckSize; ++slot) run.Deck.Add(user.allCards[0]->MasterCardID);
      run.Win = wins;
      run.Lose = losses;
    });
  }
  void ArenaRunRefilling() {
    ArenaRun(0, 1);
    Call("PvPArenaDiscardCards", {{"DiscardCards", List<Value>{0, 1, 2}}});
  }

  // A new account, logged in, that has no player yet.
  void NewAccount() {
    token = Post("signup", {{"username", "newcomer"}, {"password", "open sesame"}}).envelope["sessionToken"].AsText();
  }

  // The running invasion's normal dungeons cleared, which opens its boss, with stamina to fight it.
  void InvasionBossOpen() {
    EventDays();
    Start("InvasionNormalBattleStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}});
    Change([](UserInfo& user) { user.CurInvasionInfo->NormalBattleClearHistory = {0, 1, 2}; });
  }

  // The first slot of the token shop 1 with one good of it left, as its screen shows it, and tokens to buy it, by the
  // slot's id; the slot as the game holds it goes into `seen`.
  int TokenShopSlot(std::string& seen) {
    Call("ReqUpdateTokenShopInfo");
    int id = -1;
    Change([&](UserInfo& user) {
      const Ref<TokenShopInfo> shop =
          user.TokenShopInfos.Find([](const Ref<TokenShopInfo>& each) { return each->TokenShopID == 1; });
      const Ref<TokenShopSlotInfo> slot = shop->SlotInfos[0];
      slot->BuyCount = slot->GetMasterProduct()->BuyLimitCount - 1;  // the good's last one
      AddCurrency(user, MasterTable::Instance().MasterTokenShop[1]->TokenType, 1'000'000);
      seen = ToJson(Value(slot));
      id = slot->ID;
    });
    return id;
  }

  // The first preset with a friend of the kappas and a devil among its cards, as the red dragon asks, and stamina.
  void DragonDeck() {
    for (const int master : {kKappasFriend, kDevil}) Give("Card", master);
    Change([](UserInfo& user) {
      user.Stamina = 500;
      List<int>& cards = user.BattleSetting[0]->CardList;
      for (const int master : {kKappasFriend, kDevil}) {
        const Ref<CardInfo> card =
            user.allCards.Find([&](const Ref<CardInfo>& owned) { return owned->MasterCardID == master; });
        for (int slot = 0; slot < cards.Count(); ++slot) {
          if (FitsSlot(*card, slot, 0)) {
            cards[slot] = card->ID;
            break;
          }
        }
      }
    });
  }

  // A battle of a mode begun, with stamina to pay for it.
  void Start(const char* function, Dict params) {
    Change([](UserInfo& user) { user.Stamina = 500; });
    params.Set("MasterTableStamp", MasterTable::Instance().TimeStamp);
    const Answer started = Call(function, params);
    EXPECT_TRUE(Succeeded(started)) << function << " " << ErrorOf(started);
  }
  // What a result screen sends for a battle that the player gave up at once, as its replay shows.
  static Dict GivenUp() {
    const List<Ref<UserAction>> log{New<UserAction>("GameStart"), New<UserAction>("ActBattleEnd")};
    return {{"Win", false},
            {"Quit", true},
            {"ClearedStage", 0},
            {"CurrentStage", 0},
            {"Turn", 0},
            {"UserActions", ToJson(log)},
            {"MasterTableStamp", MasterTable::Instance().TimeStamp},
            {"PlayTime", 3.5},
            {"ClientLastStatus", "{}"}};
  }

  // An open battle of the corridor, by its seed.
  Value OpenBattle() { return Call("CorridorDungeonStart", {{"BattleSettingIndex", 0}}).result["BattleSeed"]; }

  // A line that another player said on the world chat, as its room heard it, in JSON text.
  std::string HeardLine() {
    const std::string speaker = Other();
    const Value line(Dict{{"TimeStamp", int64_t{1'000}},
                          {"Type", "UserChat"},
                          {"Msg", Dict{{"UserId", speaker}, {"Nick", "Quill#77"}, {"Msg", "hello"}}},
                          {"Changes", Dict{}}});
    options.heardChat = &heard_;
    Restart();
    heard_.Keep("English", line);
    return ToJson(line);
  }

  int64_t Written() { return service->database.RowsWritten(); }
  bool Kept(const std::string& callId) {
    return !service->database.Query("SELECT 1 FROM kept_answers WHERE call_id = ?", callId).Empty();
  }

  static bool Succeeded(const Answer& answer) {
    return answer.status == 200 && answer.error.empty() &&
           (!answer.result.IsMap() || answer.result.Get("ErrNo").ToString() == "0" ||
            !answer.result.AsMap().Contains("ErrNo"));
  }
  static std::string ErrorOf(const Answer& answer) {
    return answer.error.empty() ? answer.result.Get("ErrNo").ToString() : answer.error;
  }

 private:
  List<std::function<void(MasterTable&)>> masters_;  // added to the shipped tables
  Map<std::string, std::string> tokens_;             // of the other players
  HeardLines heard_;                                 // by the world chat's rooms
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.function; }

Value WithoutToken(Value envelope) {
  if (envelope.IsMap()) envelope.AsMap().Remove("sessionToken");
  return envelope;
}

// Presses answered with a one-time code, which the store keeps only as a hash: no answer of theirs is kept, and a
// repeat asks for another code.
const char* const kAnsweredWithASecret[] = {"CreatePremiumMigrationInfo", "RequestLoginAuthCode"};

// The presses of the table, each on a player of its own.
class RepeatedPress : public RepeatedCalls, public testing::WithParamInterface<Row> {};

TEST_P(RepeatedPress, IsAnsweredAsTheFirstAndANewPressIsACallOfItsOwn) {
  const Row& press = GetParam();
  Dict params = press.params;
  if (press.ready) press.ready(*this, params);
  int64_t written = Written();
  const Answer first = Press("first", press.function, params);
  ASSERT_TRUE(Succeeded(first)) << ErrorOf(first);
  ASSERT_GT(Written(), written) << "it changed the store";
  EXPECT_TRUE(Kept("first")) << "its answer is kept for a repeat";

  Restart();  // the answer is kept with what the call changed
  written = Written();
  const Answer again = Press("first", press.function, params);
  // A session token that the first answer renewed is no part of the press's answer.
  EXPECT_EQ(ToJson(WithoutToken(again.envelope)), ToJson(WithoutToken(first.envelope)));
  EXPECT_EQ(Written(), written) << "the repeat changed nothing";

  const Answer anew = Press("second", press.function, params);
  switch (press.anew) {
    case Anew::Again:
      EXPECT_TRUE(Succeeded(anew)) << ErrorOf(anew);
      EXPECT_GT(Written(), written) << "charged, paid or done again";
      break;
    case Anew::Refused:
      EXPECT_EQ(ErrorOf(anew), press.refusal);
      EXPECT_FALSE(Kept("second")) << "a refused press is undone and keeps no answer";
      break;
    case Anew::Same:
      EXPECT_TRUE(Succeeded(anew)) << ErrorOf(anew);
      EXPECT_EQ(Written(), written) << "nothing left to change";
      break;
  }
}

// The calls that change the player in the state above, with what a new press of each does.
const Row kPresses[] = {
    // Draws: the price is charged and the draw is made again.
    {"BuyGacha", {{"GachaShopID", 1}, {"GachaType", "Multi"}}, Anew::Again},
    {"BuyEquipGacha", {{"GachaID", 1}, {"GachaType", "Single"}}, Anew::Again},
    {"BuyRuneGacha", {{"GachaID", 1}, {"GachaType", "Multi"}}, Anew::Again},
    // The event gacha's pulls open by days and chapters; one is open.
    {"EventGacha", {}, Anew::Refused, "NOT_ENOUGH_EVENT_GACHA",
     [](RepeatedCalls& test, Dict&) {
       test.ChapterCleared();
       test.Change([&](UserInfo& user) {
         const auto event = New<UserEventGacha>();
         event->Enabled = true;
         event->GachaInfo = MasterTable::Instance().CardGachaShop[1];
         event->GachaCount = {1, 1};
         event->StartDate = ServerDateTime::FromServerTime(test.Now().AddHours(-1));
         event->EndDate = ServerDateTime::FromServerTime(test.Now().AddDays(7));
         user.EventGacha = event;
       });
     }},
    // A bundle's free summon comes once a server day.
    {"PremiumBenefitGacha", {{"BundleID", "bundle"}}, Anew::Refused, "PREMIUM_BENEFIT_NOT_READY",
     [](RepeatedCalls& test, Dict&) {
       test.Change([&](UserInfo& user) {
         const auto benefit = New<PremiumBenefitInfo>();
         benefit->BundleID = "bundle";
         benefit->GachaInfo = MasterTable::Instance().CardGachaShop[1];
         benefit->GachaCount = 5;
         benefit->NextGachaDate = ServerDateTime::FromServerTime(test.Now().AddDays(-1));
         user.PremiumBenefit = {benefit};
       });
     }},
    // The dice board of the event days rolls again for its tokens.
    {"ZuduZoredeRollDice", {}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) {
       test.EventDays();
       test.RunAsFunction([](CloudCall& call) {
         JoinZuduZorede(call);
         call.user()->CurZuduZoredeEvent->Token = 10;
       });
     }},
    // A selection summon is rolled again for nothing until it is confirmed, once.
    {"SelectionGacha", {{"GachaIdx", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("GachaShopID", test.SelectionSummon()); }},
    {"SelectionGachaConfirm", {{"GachaIdx", 0}}, Anew::Refused, "Already_End_Gacha",
     [](RepeatedCalls& test, Dict&) {
       test.Call("SelectionGacha", {{"GachaIdx", 0}, {"GachaShopID", test.SelectionSummon()}});
     }},
    {"ReqZuduZoredeCycleReward", {}, Anew::Refused, "ALREADY_REWARDED",
     [](RepeatedCalls& test, Dict& params) {
       test.EventDays();
       test.RunAsFunction([](CloudCall& call) {
         JoinZuduZorede(call);
         call.user()->CurZuduZoredeEvent->CycleCnt = 100;
       });
       params.Set("CycleCnt", MasterTable::Instance().MasterZuduZorede[0]->CycleRewardsInfo[0]->CycleCnt);
     }},
    // The masters' lab remodelling is cut short once; then the lab is ready.
    {"InitMastersLabCooltime", {{"Type", "Cash"}}, Anew::Refused, "LAB_NOT_REMODELING",
     [](RepeatedCalls& test, Dict&) { test.Change([&](UserInfo& user) { user.MastersLabClearTime = test.Now(); }); }},
    // Hero pieces of a tier become pieces of that tier's heroes, charged and drawn again.
    {"SynthesisHeroPiece", {}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) {
       const int master = MasterTable::Instance()
                              .MasterCard
                              .Find([](const Ref<MasterCard>& card) {
                                return card && card->isEnabled && card->HeroPieceSynthesisEnable;
                              })
                              ->ID;
       test.Give("Card", master);
       const int each = MasterTable::Const()->RequireHeroPieceSynthesisCount;
       test.Change([&](UserInfo& user) {
         const Ref<CardInfo> card =
             user.allCards.Find([&](const Ref<CardInfo>& owned) { return owned->MasterCardID == master; });
         card->HeroPiece = each * 10;
         params.Set("Tier", card->tier());
         params.Set("SubTier", card->subTier());
         params.Set("InputInfo", Dict{{ToText(card->ID), each}});
       });
     }},
    // Purchases.
    {"AddBattleSetting", {}, Anew::Again},
    {"AddFreeSkipCount", {}, Anew::Again},
    {"BuyMileageItem", {{"ShopItemID", 1}, {"BuyCount", 1}}, Anew::Again},
    {"ChargeProduct", {{"ChargeProductID", 1}}, Anew::Again},
    {"ExpandRuneInven", {}, Anew::Again},
    {"PurchaseSeasonPassStepUp", {}, Anew::Again},
    {"RechargeStaminaAd", {}, Anew::Again},
    {"ReqResetSlotInfo", {{"TokenShopID", 1}}, Anew::Again},
    {"SetNickname", {{"Nickname", "x"}}, Anew::Same},  // the name the player has already costs nothing
    {"BuyShopItemWithCurrency", {{"ShopName", "DailyShop"}, {"ShopItemID", 1}}, Anew::Again},
    // The event shop sells each of its goods once, and turns for tokens.
    {"BuyEventShopItem", {{"ItemIdx", 0}}, Anew::Refused, "KINGDOM_SHOP_SOLDOUT",
     [](RepeatedCalls& test, Dict& params) {
       test.Call("RefreshKingdomShopByTime");
       test.Change([&](UserInfo& user) {
         const Ref<EventShopInfo> shop = user.CurEventShop;
         const std::string& currency = shop->SellList[0]->CurrencyType;
         if (currency != "None") AddCurrency(user, currency, 1'000'000);
         params.Set("MasterEventShopID", shop->MasterEventShopID);
         params.Set("TotalRefreshCount", shop->TotalRefreshCount);
       });
     }},
    {"RefreshEventShop", {{"PriceType", "EventToken"}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) {
       test.Call("RefreshKingdomShopByTime");
       test.Change([](UserInfo& user) { AddCurrency(user, "EventToken", 1'000'000); });
     }},
    {"RefreshKingdomShopByTime", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) {
       test.Call("RefreshKingdomShopByTime");
       test.Later(1);
     }},
    // The merchant who visits draws his offer anew for cash.
    {"RefreshPackManShop", {}, Anew::Again, "", [](RepeatedCalls& test, Dict&) { test.Call("FetchPackManShop"); }},
    // On the merchant's free-refresh weekend a watched ad draws his offer anew, twice a visit.
    {"FreeRefreshPackManShop", {}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) {
       test.Later(5);  // the weekend
       test.Call("FetchPackManShop");
     }},
    // An offer bought is sold out: the same press anew is answered so and writes nothing, not even a line of the log.
    {"BuyPackManShopItem", {{"ItemIdx", 0}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) { test.Call("FetchPackManShop"); }},
    {"BuyTradeShopItem", {{"ItemIdx", 0}}, Anew::Same, "", [](RepeatedCalls& test, Dict&) { test.Call("FetchTradeShop"); }},
    {"BuyTokenShopItem", {{"TokenShopID", 1}}, Anew::Refused, "SHOP_ITEM_SOLD_OUT",
     [](RepeatedCalls& test, Dict& params) {
       std::string seen;
       params.Set("SlotInfoID", test.TokenShopSlot(seen));
       params.Set("SlotInfo", seen);
     }},
    {"BuyAbyssCrackShopItem", {{"ItemIdx", 0}, {"BuyCount", 1}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) {
       test.InTheCrack();
       test.Change([](UserInfo& user) { user.CurAbyssCrack->Token = 1'000'000; });
     }},
    // What is bought once.
    {"BuyCardBack", {{"CardBackID", 1}, {"Discount", false}}, Anew::Refused, "CARD_BACK_NOT_FOR_SALE"},
    {"BuyCardSkin", {{"SkinID", 1}}, Anew::Refused, "SKIN_OWNED"},
    {"BuyStoryShopItem", {{"ShopItemID", 1}}, Anew::Refused, "ALREADY_PURCHASED"},
    // A look of the hub, sold while the player lacks it.
    {"BuyUISkin", {{"UISkinID", kLampLook}, {"Discount", false}}, Anew::Refused, "SKIN_NOT_FOR_SALE",
     [](RepeatedCalls& test, Dict&) {
       test.AddMasters([](MasterTable& tables) { RepeatedCalls::LookForSale(tables, kLampLook, 500); });
     }},
    // A look and a card back together, both bought at once.
    {"BuyUISkinSet", {{"UISkinSetID", 0}, {"UISkinDiscount", false}, {"CardBackDiscount", false}}, Anew::Refused,
     "SKIN_NOT_FOR_SALE",
     [](RepeatedCalls& test, Dict&) {
       test.AddMasters([](MasterTable& tables) {
         RepeatedCalls::LookForSale(tables, kLampLook, 500);
         const Ref<MasterUISkinSet> set = RepeatedCalls::Put(tables.UISkinSet, 0);
         set->UISkinID = kLampLook;
         set->CardBackID = kTideBack;
         set->Price = New<GeneralReward>("Cash", 600);
       });
     }},
    // The set of a hero and its look, on sale for a day either side of now.
    {"BuyCardSkinSet", {{"SkinID", kDevilSet}}, Anew::Refused, "SKIN_OWNED",
     [](RepeatedCalls& test, Dict&) {
       const DateTime now = test.Now();
       test.AddMasters([now](MasterTable& tables) {
         const Ref<MasterCardSkin> skin = RepeatedCalls::Put(tables.MasterCardSkin, kDevilSet);
         skin->CardID = kDevil;
         skin->SetPrice = New<GeneralReward>("Cash", 240);
         skin->SetBeginDate = ServerDateTime::FromServerTime(now.AddDays(-1));
         skin->SetEndDate = ServerDateTime::FromServerTime(now.AddDays(1));
       });
     }},
    // A look's extra items are sold one after another, each once.
    {"BuyUISkinItem", {{"UISkinID", kLampLook}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) {
       test.AddMasters([](MasterTable& tables) { RepeatedCalls::LookForSale(tables, kLampLook, 500, {30, 40}); });
       test.Change([](UserInfo& user) { user.UISkinList.Add(kLampLook); });
     }},
    // The card table's gift is given once; a new press finds it owned and answers without it.
    {"ReqAprilFoolsDayGift", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) {
       test.AddMasters([](MasterTable& tables) { RepeatedCalls::Put(tables.MasterCardBack, kGiftCardBack); });
     }},
    // Growth and transcendence name the card as the screen showed it: a new press finds it moved on.
    {"Enchant",
     {{"UseCount", List<Value>{4, 0, 0, 0}}, {"IsTr", false}},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.Give("CardExp1", 10);
       const Ref<CardInfo> card = test.Card();
       params.Set("UserCardID", card->ID);
       params.Set("Exp", card->exp());
     }},
    {"BreakThrough",
     {},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.ChangeCard([](UserInfo&, CardInfo& card) { card.HeroPiece = 100; });
       params.Set("UserCardID", test.Card()->ID);
       params.Set("BTLevel", test.Card()->BTLevel);
     }},
    {"BreakThroughAddLevelUP",
     {{"UseCount", List<Value>{4, 0, 0, 0}}},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.Give("CardExp1", 10);
       test.ChangeCard([](UserInfo&, CardInfo& card) { card.BTLevel = 1; });
       params.Set("UserCardID", test.Card()->ID);
       params.Set("BTExp", test.Card()->btExp());
     }},
    {"BreakThroughDecCostUP",
     {},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.CardBrokenThrough();
       params.Set("UserCardID", test.Card()->ID);
       params.Set("BTDecCost", test.Card()->BTDecCost);
     }},
    {"BreakThroughSkillUp",
     {{"SkillIdx", 0}},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.CardBrokenThrough();
       params.Set("UserCardID", test.Card()->ID);
       params.Set("BTSkillLv", test.Card()->BTSkill1Lv);
     }},
    {"CardSkillEnchant",
     {{"SkillIndex", 1}},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.CardAtTop();
       params.Set("UserCardID", test.Card()->ID);
       params.Set("SkillLevel", test.Card()->SkillLevel1);
     }},
    {"Evolve",
     {{"IsTr", false}, {"Grade", 0}},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.ChangeCard([](UserInfo& user, CardInfo& card) {
         card.Grade = 0;
         card.Level = card.GetMasterCard()->LvLimit[0];
         for (const char* gem : {"FireGem", "WaterGem", "EarthGem", "SuperGem"}) AddCurrency(user, gem, 100);
       });
       params.Set("UserCardID", test.Card()->ID);
     }},
    {"UnlockTrSkillSlot",
     {},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.CardTranscended();
       params.Set("CardID", test.Card()->ID);
       params.Set("SlotIdx", test.Card()->NextLockedTrSlot());
     }},
    {"TranscendenceReady",
     {},
     Anew::Refused,
     "TR_READY",
     [](RepeatedCalls& test, Dict& params) {
       test.CardAtTop();
       params.Set("CardObjectID", test.Card()->objectId);
     }},
    {"TranscendenceSkillMulligan",
     {},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.CardAtTop();
       test.Call("TranscendenceReady", {{"CardObjectID", test.Card()->objectId}});
       params.Set("CardObjectID", test.Card()->objectId);
       params.Set("TrMulliganCnt", test.Card()->TrMulliganCnt);
     }},
    {"TranscendenceConfirm",
     {{"SelectedSkillIdx", 0}, {"SelectedTrSkillIdx", 0}},
     Anew::Refused,
     "NO_TR_CANDIDATE",
     [](RepeatedCalls& test, Dict& params) {
       test.CardAtTop();
       test.Call("TranscendenceReady", {{"CardObjectID", test.Card()->objectId}});
       params.Set("CardObjectID", test.Card()->objectId);
     }},
    {"TranscendenceByTRTicket",
     {},
     Anew::Refused,
     "ALREADY_TR",
     [](RepeatedCalls& test, Dict& params) {
       test.Change([](UserInfo& user) { user.TRTicket = 10; });
       params.Set("CardObjectID", test.Card()->objectId);
     }},
    {"UseTREvolveTicket",
     {{"TrGrade", 0}},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.CardTranscended();
       test.Change([](UserInfo& user) { user.TREvolveTicket = 10; });
       params.Set("CardObjectID", test.Card()->objectId);
     }},
    {"TranscendenceOff",
     {},
     Anew::Same,
     "",
     [](RepeatedCalls& test, Dict& params) {
       test.CardTranscended();
       params.Set("CardObjectID", test.Card()->objectId);
     }},
    // Myth cards.
    {"ClaimMythCard", {}, Anew::Refused, "NOT_ENOUGH_MYTH_COUNTER",
     [](RepeatedCalls& test, Dict& params) {
       test.Change([](UserInfo& user) { user.MythGachaCounter = MasterTable::Const()->MaxMythGachaCounter; });
       params.Set("ID", RepeatedCalls::MythMaster());
     }},
    {"EnchantMyth", {}, Anew::Refused, "RUNE_NOT_OWNED",
     [](RepeatedCalls& test, Dict& params) {
       const Ref<CardInfo> myth = test.MythCard();
       params.Set("UserCardID", myth->ID);
       params.Set("CardObjectID", myth->objectId);
       params.Set("Runes", Ids(test.Runes(kEmbers, 2)));
     }},
    {"SaveMythCard", {{"BattleSettingIndex", 0}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       params.Set("CardID", test.MythCard()->ID);
       test.Change([](UserInfo& user) { user.BattleSetting[0]->MythCard = BattleSetting::kEmptySlot; });
     }},
    // Copies and pieces: the count the screen showed has moved on.
    {"ExtractCard",
     {{"UsePlusAmount", 1}, {"Plus", 5}},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.ChangeCard([](UserInfo&, CardInfo& card) { card.Plus = 5; });
       params.Set("CardObjectID", test.Card()->objectId);
     }},
    {"InjectCard",
     {{"ReqPlusAmount", 1}, {"Plus", 0}},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.ChangeCard([](UserInfo& user, CardInfo& card) {
         card.Plus = 0;
         AddCurrency(user, "HeroEssence", 100'000);
       });
       params.Set("CardObjectID", test.Card()->objectId);
     }},
    {"BatchExtractCard",
     {},
     Anew::Refused,
     "LABEL_EMPTY_EXTRACT_ESSENCE",
     [](RepeatedCalls& test, Dict& params) {
       test.ChangeCard([](UserInfo&, CardInfo& card) { card.Plus = 3; });
       params.Set("UserCardIDs", List<Value>{test.Card()->ID});
     }},
    {"LockBatchExtract",
     {{"Lock", true}},
     Anew::Same,
     "",
     [](RepeatedCalls& test, Dict& params) { params.Set("CardObjectID", test.Card()->objectId); }},
    {"SummonCardByPiece",
     {},
     Anew::Refused,
     "CARD_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       const Ref<CardInfo> card = test.Card();
       const int pieces = card->GetMasterCard()->PieceCount;
       test.Give("CardPiece", pieces, card->MasterCardID);
       params.Set("MasterCardID", card->MasterCardID);
       params.Set("Count", pieces);
     }},
    // Equipment: what was spent is gone, and the level reached has moved on.
    {"EnchantEquipment",
     {{"TargetLevel", 2}},
     Anew::Refused,
     "EQUIP_LEVEL_CHANGED",
     [](RepeatedCalls& test, Dict& params) { params.Set("EquipID", test.Pieces(kHazelStaff, 1)[0]); }},
    {"ComposeEquipment",
     {{"EquipMasterID", kHazelStaff}, {"BattleSettingIndex", 0}},
     Anew::Refused,
     "EQUIPMENT_NOT_FOUND",
     [](RepeatedCalls& test, Dict& params) { params.Set("EquipIDs", Ids(test.Pieces(kHazelStaff, 3))); }},
    {"MultiComposeEquipment",
     {{"TargetMaxTier", 1}},
     Anew::Refused,
     "EQUIPMENT_NOT_FOUND",
     [](RepeatedCalls& test, Dict& params) { params.Set("EquipIDs", Ids(test.Pieces(kHazelStaff, 3))); }},
    {"AttachAbilityEquipment",
     {},
     Anew::Refused,
     "EQUIPMENT_NOT_FOUND",
     [](RepeatedCalls& test, Dict& params) {
       const List<std::string> rods = test.Pieces(kRowanRod, 2);
       params.Set("EquipID", rods[0]);
       params.Set("SpendEquipID", rods[1]);
     }},
    {"SaveEquipmentBookmark",
     {{"IsBookmarked", true}},
     Anew::Same,
     "",
     [](RepeatedCalls& test, Dict& params) { params.Set("EquipmentID", test.Pieces(kHazelStaff, 1)[0]); }},
    {"SaveEquipmentSetting",
     {{"BattleSettingIndex", 0}},
     Anew::Same,
     "",
     [](RepeatedCalls& test, Dict& params) {
       List<std::string> worn = test.BootedUser()->BattleSetting[0]->EquippedItems;
       worn[0] = test.Pieces(kHazelStaff, 1)[0];
       params.Set("EquippedItems", Ids(worn));
     }},
    // Runes.
    {"ComposeRune",
     {{"ComposeLevel", 1}},
     Anew::Refused,
     "RUNE_NOT_FOUND",
     [](RepeatedCalls& test, Dict& params) { params.Set("RuneIDs", Ids(test.Runes(kEmbers, 3))); }},
    {"CollectRune",
     {},
     Anew::Refused,
     "RUNE_NOT_FOUND",
     [](RepeatedCalls& test, Dict& params) { params.Set("RuneIDs", Ids(test.Runes(kEmbers, 3))); }},
    {"RuneSell",
     {},
     Anew::Refused,
     "RUNE_NOT_FOUND",
     [](RepeatedCalls& test, Dict& params) { params.Set("RuneIDs", Ids(test.Runes(kEmbers, 2))); }},
    {"RechargeRune",
     {{"MaterialCounts", List<Value>{1}}},
     Anew::Again,
     "",
     [](RepeatedCalls& test, Dict& params) {
       params.Set("TargetRuneID", test.Runes(kClockworkEmber, 1, 2)[0]);
       params.Set("MaterialRuneIDs", Ids(test.Runes(kClockworkTide, 1, 6)));
     }},
    {"SaveRuneSetting",
     {{"BattleSettingIndex", 0}},
     Anew::Same,
     "",
     [](RepeatedCalls& test, Dict& params) { params.Set("RuneSetting", Ids({test.Runes(kEmbers, 1)[0], "", ""})); }},
    {"UnmountRune",
     {},
     Anew::Same,
     "",
     [](RepeatedCalls& test, Dict& params) {
       const std::string rune = test.Runes(kEmbers, 1)[0];
       test.Call("SaveRuneSetting", {{"BattleSettingIndex", 0}, {"RuneSetting", Ids({rune, "", ""})}});
       params.Set("objId", rune);
     }},
    {"ApplyRuneSetting",
     {},
     Anew::Same,
     "",
     [](RepeatedCalls& test, Dict&) {
       test.Change([](UserInfo& user) { user.BattleSetting[0]->RuneSetting = {"a rune sold long ago", "", ""}; });
     }},
    // Looks, worn once bought.
    {"SetCardBack",
     {{"CardBackID", 1}, {"BattleSettingIndex", 0}},
     Anew::Same,
     "",
     [](RepeatedCalls& test, Dict&) { test.Give("CardBack", 1); }},
    {"ChangeCardSkin",
     {{"SkinID", 1}},
     Anew::Same,
     "",
     [](RepeatedCalls& test, Dict& params) {
       test.Give("CardSkin", 1);
       params.Set(
           "UserCardID",
           test.BootedUser()->allCards.Find([](const Ref<CardInfo>& card) { return card->MasterCardID == 0; })->ID);
     }},
    // Presets.
    {"CopyBattleSetting", {{"Original", 0}, {"Target", 1}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) { test.SecondPreset(); }},
    {"SwapBattleSetting", {{"Deck1", 0}, {"Deck2", 1}}, Anew::Refused, "DECK_LIST_CHANGED",
     [](RepeatedCalls& test, Dict& params) {
       test.SecondPreset();
       params.Set("Deck1Fingerprint", test.BootedUser()->BattleSetting[0]->Fingerprint());
     }},
    {"SaveBattleSetting", {{"TargetIndex", 1}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       test.SecondPreset();
       params.Set("TargetBS", ToJson(Value(test.BootedUser()->BattleSetting[0])));
     }},
    {"SaveCardList", {{"BattleSettingIndex", 1}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       test.SecondPreset();
       const Ref<BattleSetting> deck = test.BootedUser()->BattleSetting[0];
       params.Set("CardList", Value(deck->CardList));
       params.Set("MythCard", deck->MythCard);
     }},
    {"SaveCorridorDungeonDeck", {{"BSIdx", 0}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       params.Set("AdditionalCards", List<Value>{test.BootedUser()->allCards[1]->ID});
     }},
    {"ReportLocalUserData", {{"SeasonPassQuestProgress", "[]"}, {"AchievementProgress", "[]"}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("QuestProgress", test.ReportOfAGoal()); }},
    // What the server refreshes when its day has turned, and then finds refreshed.
    {"ReqUpdateQuestList", {}, Anew::Same, "", [](RepeatedCalls& test, Dict&) { test.Later(1); }},
    {"ReqUpdateSeasonPass", {}, Anew::Same, "", [](RepeatedCalls& test, Dict&) { test.Later(1); }},
    {"ReqUpdateTokenShopInfo", {}, Anew::Same, "", [](RepeatedCalls& test, Dict&) { test.Later(1); }},
    {"LinkWithEmail", {{"email", "veteran@example.com"}}, Anew::Again},
    // Settings of the player.
    {"ChangeComfortLevel", {{"ComfortLevel", 2}}, Anew::Same},
    {"SetPushSettings", {}, Anew::Same, "",
     [](RepeatedCalls&, Dict& params) {
       Dict settings;
       for (const PushMessageType type : EnumValues<PushMessageType>()) settings.Set(EnumName(type), "0");
       params.Set("PushSettings", settings);
     }},
    {"UnsetCurrentUserTitle", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) { test.Call("SetCurrentUserTitle", {{"ID", 1}}); }},
    // An open battle.
    {"ClearPlayStatus", {}, Anew::Same, "", [](RepeatedCalls& test, Dict&) { test.OpenBattle(); }},
    {"BattleCrashed", {{"stackTrace", "at the first turn"}, {"UserActions", "[]"}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("battleSeedId", test.OpenBattle()["objectId"]); }},
    {"BattleContinue", {{"IsCash", false}, {"IsAd", false}, {"IsFree", false}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) {
       const Value seed = test.OpenBattle();
       params.Set("Mod", seed["Mod"]);
       params.Set("ModID", seed["ModID"]);
     }},
    // Claims.
    {"ReqFirstPurchaseReward", {}, Anew::Refused, "ALREADY_TAKEN_REWARD",
     [](RepeatedCalls& test, Dict&) { test.Change([](UserInfo& user) { user.FirstPurchaseRewardState = 1; }); }},
    // Friends and mail.
    {"SendFriendGift", {{"ChapterID", 0}}, Anew::Refused, "FRIEND_GIFT_NOT_OFFERED",
     [](RepeatedCalls& test, Dict&) {
       test.Befriend(test.Other());
       test.RunAsFunction([](CloudCall& call) { call.notes().Set("ArenaFriendGift", Dict{{"Offer", 0}}); });
     }},
    {"ReuseFriend", {{"FriendInfoID", "a friend"}, {"IsAd", false}}, Anew::Refused, "FRIEND_NOT_IN_COOLTIME",
     [](RepeatedCalls& test, Dict&) {
       test.Change([&](UserInfo& user) { user.LastFriendUsedTime.Add(List<Value>{"a friend", Value(test.Now())}); });
     }},
    {"FriendRequest", {}, Anew::Refused, "ALREADY_SENT",
     [](RepeatedCalls& test, Dict& params) { params.Set("ObjId", test.Other()); }},
    {"AcceptFriend", {}, Anew::Refused, "MAIL_NOT_FOUND",
     [](RepeatedCalls& test, Dict& params) { params.Set("MailObjectId", test.RequestFrom(test.Other())); }},
    {"DeleteUserFriendRequestMails", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("objIDs", Ids({test.RequestFrom(test.Other())})); }},
    {"DeleteFriend", {}, Anew::Refused, "NOT_FRIEND",
     [](RepeatedCalls& test, Dict& params) {
       const std::string other = test.Other();
       test.Befriend(other);
       params.Set("objectId", other);
     }},
    {"AddFriendMemo", {{"memoText", "met in the tower"}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       const std::string other = test.Other();
       test.Befriend(other);
       params.Set("friObjId", other);
     }},
    {"AddFriendSlot", {{"FriendSlotCount", 0}}, Anew::Refused, "PRICE_CHANGED",
     [](RepeatedCalls&, Dict& params) {
       const Ref<ConstValue> tunables = MasterTable::Const();
       params.Set("Price", std::min(tunables->ExtraFriendSlotPriceRatio, tunables->MaxExtraFriendSlotPrice));
     }},
    {"AddBanUser", {}, Anew::Same, "", [](RepeatedCalls& test, Dict& params) { params.Set("BanUserID", test.Other()); }},
    {"RemoveBanUser", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       const std::string other = test.Other();
       test.Call("AddBanUser", {{"BanUserID", other}});
       params.Set("BanUserID", other);
     }},
    {"ClaimMailReward", {}, Anew::Refused, "AlreadyClaimed",
     [](RepeatedCalls& test, Dict& params) {
       params.Set("objID", test.Mail({New<GeneralReward>("Gold", 100)}));
     }},
    {"DeleteUserMail", {}, Anew::Same, "", [](RepeatedCalls& test, Dict& params) { params.Set("objID", test.Mail()); }},
    {"ClaimRewardSelectBox", {{"BoxID", 0}, {"SelectList", List<Value>{0, 1}}}, Anew::Refused, "AlreadyClaimed",
     [](RepeatedCalls& test, Dict& params) {
       params.Set("MailID", test.Mail({New<GeneralReward>("RewardSelectBox", 1, 0)}, "RewardSelectBox"));
     }},

    // A guild of the veteran's, and others'.
    {"CreateGuild", {{"GuildName", "Lanterns"}, {"Bg", 1}, {"Frame", 1}, {"Icon", 1}}, Anew::Refused,
     "ALREADY_IN_GUILD"},
    {"LeaveGuild", {}, Anew::Same, "", [](RepeatedCalls& test, Dict& params) { params.Set("GuildID", test.Guild()); }},
    {"JoinGuild", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       const std::string other = test.Other();
       test.As(other, [&] {
         test.Change([](UserInfo& user) { user.Level = 30; });
         params.Set("GuildID", test.Guild("Moths"));
       });
     }},
    {"RequestJoinGuild", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       const std::string other = test.Other();
       test.As(other, [&] {
         test.Change([](UserInfo& user) { user.Level = 30; });
         params.Set("GuildID", test.Guild("Moths"));
         test.Call("ChangeReviewJoin", {{"ReviewJoin", true}});
       });
     }},
    {"AcceptGuildJoinRequest", {}, Anew::Refused, "AlreadyMember",
     [](RepeatedCalls& test, Dict& params) { params.Set("GuildUserID", test.Member(test.Guild(), true)); }},
    {"DeleteGuildJoinRequest", {}, Anew::Refused, "GuildUserNotFound",
     [](RepeatedCalls& test, Dict& params) { params.Set("GuildUserID", test.Member(test.Guild(), true)); }},
    {"KickGuildUser", {}, Anew::Refused, "GuildUserNotFound",
     [](RepeatedCalls& test, Dict& params) {
       const std::string guild = test.Guild();
       params.Set("GuildID", guild);
       params.Set("GuildUserID", test.Member(guild));
     }},
    {"ChangeGuildUserRole", {{"Role", "SubMaster"}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       const std::string guild = test.Guild();
       params.Set("GuildID", guild);
       params.Set("GuildUserID", test.Member(guild));
     }},
    {"ChangeGuildName", {{"GuildName", "Moths"}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("GuildID", test.Guild()); }},
    {"ChangeReviewJoin", {{"ReviewJoin", true}}, Anew::Same, "", [](RepeatedCalls& test, Dict&) { test.Guild(); }},
    {"SetGuildHelloMsg", {{"HelloMsg", "welcome"}}, Anew::Again, "", [](RepeatedCalls& test, Dict&) { test.Guild(); }},
    {"SetGuildNotice", {{"Notice", "the raid at eight"}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) { test.Guild(); }},
    {"SetGuildMark", {{"Bg", 2}, {"Frame", 1}, {"Icon", 1}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) { test.Guild(); }},
    {"GuildAttendance", {}, Anew::Refused, "ALREADY_GUILD_ATTENDANCE", [](RepeatedCalls& test, Dict&) { test.Guild(); }},
    {"ClaimGuildSupply", {}, Anew::Refused, "ALREADY_CLAIMED_GUILD_SUPPLY",
     [](RepeatedCalls& test, Dict&) {
       test.Guild();
       test.Call("ReserveGuildSupply", {{"SelectedIndex", 1}});
       test.Later(7);
     }},

    {"DonateGuildPoint", {{"ID", 1}}, Anew::Refused, "ALREADY_DONATED",
     [](RepeatedCalls& test, Dict& params) { params.Set("GuildID", test.Guild()); }},
    {"LearnGuildSkill", {{"SkillID", 0}}, Anew::Again, "", [](RepeatedCalls& test, Dict&) { test.Guild(); }},
    {"EnchantGuildSkill", {{"SkillId", 0}}, Anew::Refused, "LABEL_GUILD_LIMIT_LEVEL",
     [](RepeatedCalls& test, Dict&) {
       test.Guild();
       test.Call("LearnGuildSkill", {{"SkillID", 0}});
     }},
    {"SaveGuildSkill", {{"BattleSettingIndex", 0}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       test.Guild();
       test.Call("LearnGuildSkill", {{"SkillID", 0}});
       test.Call("EnchantGuildSkill", {{"SkillId", 0}});
       List<Value> skills{0};
       while (skills.Count() < MasterTable::Const()->GuildSkillCount) skills.Add(-1);
       params.Set("GuildSkills", skills);
     }},
    {"UpgradeGuildShop", {}, Anew::Refused, "REQ_GUILD_LEVEL",
     [](RepeatedCalls& test, Dict&) { test.Guild("Lanterns", 2); }},
    {"BuyGuildShopItem", {{"ShopItemID", 1}}, Anew::Again, "", [](RepeatedCalls& test, Dict&) { test.Guild(); }},
    {"ReserveGuildSupply", {{"SelectedIndex", 1}}, Anew::Same, "", [](RepeatedCalls& test, Dict&) { test.Guild(); }},
    // The guild battle's season ended with the guild placed: its band pays once, on a member's first look after.
    {"ClaimGuildBattleSeasonReward", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) {
       const std::string id = test.Guild();
       test.RunAsFunction([&](CloudCall& call) {
         GuildStore store(call);
         const Ref<GuildInfo> guild = store.Require(id);
         guild->BattleScore = 100;
         store.Save(*guild);
       });
       test.BackAt(MasterTable::Instance().MasterGuildBattleSeason[0]->EndDate.ToServerTime().AddDays(1));
     }},
    // A closed guild quest is settled once; settled, it is answered as it stands.
    {"FinishGuildQuest", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       const std::string id = test.Guild();
       const Ref<MasterGuildQuest> running = GuildQuests::Running(test.Now());
       const Ref<MasterGuildQuest> closed = MasterTable::Instance().MasterGuildQuest.Find(
           [&](const Ref<MasterGuildQuest>& quest) { return quest && quest != running; });
       test.RunAsFunction([&](CloudCall& call) {
         GuildStore store(call);
         const Ref<GuildInfo> guild = store.Require(id);
         const auto record = New<GuildQuestInfo>();
         record->QuestID = closed->ID;
         guild->Quests.Add(record);
         store.Save(*guild);
       });
       params.Set("QuestID", closed->ID);
     }},
    {"GuildBattleRequest", {{"TimeID", 0}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("GuildID", test.Guild()); }},

    // The news feed: a friend's post is congratulated and shared once.
    {"SocialAction_Congrat", {}, Anew::Refused, "ALREADY_CONGRATULATED",
     [](RepeatedCalls& test, Dict& params) { params.Set("ObjectId", test.FriendsPost("LevelUp")); }},
    {"SocialAction_SimpleCongrat", {}, Anew::Refused, "ALREADY_CONGRATULATED",
     [](RepeatedCalls& test, Dict& params) { params.Set("ObjectId", test.FriendsPost("Gacha")); }},
    {"SocialAction_CongratAll", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("ObjectIds", Ids({test.FriendsPost("ArenaClear")})); }},
    {"SocialAction_Gift", {}, Anew::Refused, "ALREADY_RECEIVED",
     [](RepeatedCalls& test, Dict& params) { params.Set("ObjectId", test.FriendsPost("Gift")); }},
    {"SocialAction_Global_Congrat", {}, Anew::Refused, "ALREADY_CONGRATULATED",
     [](RepeatedCalls& test, Dict& params) { params.Set("ObjectId", test.FriendsPost("RaidRankResultPost", true)); }},
    // A summon or a purchase is told once.
    {"AddSocialAction_Gacha", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) {
       test.Call("SetNickname", {{"Nickname", "Teller"}});
       test.RunAsFunction([&](CloudCall& call) {
         call.notes().Set("SummonToTell", Dict{{"Cards", List<Value>{RepeatedCalls::MythMaster()}}, {"ShopId", 1}, {"Legend", false}});
       });
     }},
    {"SendStamina", {}, Anew::Refused, "ALREADY_SENT",
     [](RepeatedCalls& test, Dict& params) { params.Set("postId", test.FriendsPost("StaminaReq")); }},
    {"StaminaRequest", {}, Anew::Same, "", [](RepeatedCalls& test, Dict&) { test.Befriend(test.Other()); }},
    {"TakeStamina", {}, Anew::Refused, "INVALID_STAMINA_POST",
     [](RepeatedCalls& test, Dict& params) {
       const std::string friendId = test.Other();
       test.Befriend(friendId);
       test.Call("StaminaRequest");
       const std::string post = test.BootedUser()->StaminaPostId;
       test.As(friendId, [&] { test.Call("SendStamina", {{"postId", post}}); });
       params.Set("postId", post);
     }},
    // Battles: a start is charged again, and gives up the battle it finds; an end finds its battle over.
    {"OutpostStart", {{"DungeonID", 0}, {"HardLevel", 0}, {"StaminaBooster", false}, {"BattleSettingIndex", 0}},
     Anew::Again, "", [](RepeatedCalls& test, Dict&) { test.Change([](UserInfo& user) { user.Stamina = 500; }); }},
    {"OutpostEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("OutpostStart", {{"DungeonID", 0}, {"HardLevel", 0}, {"StaminaBooster", false}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"StoryDungeonStart", {{"StoryDungeonID", 0}}, Anew::Again},
    {"StoryDungeonEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("StoryDungeonStart", {{"StoryDungeonID", 0}});
       params = RepeatedCalls::GivenUp();
       params.Set("StoryDungeonID", 0);
     }},
    {"MonsterDungeonStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) { test.Change([](UserInfo& user) { user.Stamina = 500; }); }},
    {"MonsterDungeonEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("MonsterDungeonStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"MastersLabStart", {{"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) { test.Change([](UserInfo& user) { user.Stamina = 500; }); }},
    {"MastersLabEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("MastersLabStart", {{"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"ArenaStart", {{"GradeID", 0}}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) { params.Set("ArenaID", test.NextArena()); }},
    {"ArenaEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("ArenaStart", {{"ArenaID", test.NextArena()}, {"GradeID", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"LegendArenaStart", {{"LegendArenaID", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) { test.Change([](UserInfo& user) { user.LegendArenaTicket = 5; }); }},
    {"LegendArenaStartByDT", {{"LegendArenaID", 0}}, Anew::Refused, "MAIL_NOT_FOUND",
     [](RepeatedCalls& test, Dict& params) { params.Set("DirectTicketID", test.Mail({}, "LegendArenaDirectTicket")); }},
    {"LegendArenaEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Change([](UserInfo& user) { user.LegendArenaTicket = 5; });
       test.Start("LegendArenaStart", {{"LegendArenaID", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    // The PvP arena's run, dealt pick by pick.
    {"PvPArenaOnSelect", {{"Index", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) { test.Call("CreateArenaDeck"); }},
    {"PvPArenaRefresh", {}, Anew::Again, "", [](RepeatedCalls& test, Dict&) { test.Call("CreateArenaDeck"); }},
    {"PvPArenaDiscardCards", {{"DiscardCards", List<Value>{0, 1, 2}}}, Anew::Refused, "PVP_ARENA_REFILL_FIRST",
     [](RepeatedCalls& test, Dict&) { test.ArenaRun(0, 1); }},
    {"PvPArenaOnSelectForDiscard", {{"Index", 0}}, Anew::Refused, "PVP_ARENA_NO_DISCARD",
     [](RepeatedCalls& test, Dict&) { test.ArenaRunRefilling(); }},
    {"PvPArenaRefreshForDiscard", {}, Anew::Again, "", [](RepeatedCalls& test, Dict&) { test.ArenaRunRefilling(); }},
    {"ClaimPvPArenaReward", {}, Anew::Refused, "NO_ARENA_RUN",
     [](RepeatedCalls& test, Dict&) { test.ArenaRun(MasterTable::Const()->PvPArenaMaxWin, 0); }},
    {"PvPArenaSaveMastery", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       test.Call("CreateArenaDeck");
       List<Value> levels;
       for (int type = 0; type < test.BootedUser()->BattleSetting[0]->Mastery.Count(); ++type) levels.Add(1);
       params.Set("Mastery", levels);
     }},
    {"TrialTowerStart", {{"DebuffLevel", 1}, {"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) {
       test.Change([](UserInfo& user) { user.Stamina = 500; });
       params.Set("DungeonID", test.TowerSeason());
     }},
    {"TrialTowerEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("TrialTowerStart", {{"DungeonID", test.TowerSeason()}, {"DebuffLevel", 1}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"DungeonEventDungeonStart", {{"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("DungeonID", test.EventDungeon()); }},
    {"ChargeDungeonEventTicketByAd", {{"EventID", 0}}, Anew::Refused, "ALREADY_RECEIVED_TODAY",
     [](RepeatedCalls& test, Dict&) { test.EventDays(); }},
    {"ChargeDungeonEventTicket", {{"ShopItemID", 0}}, Anew::Again, "",  // the second event's, which runs too
     [](RepeatedCalls& test, Dict&) { test.EventDays(); }},
    {"BuyDungeonEventShopItem", {{"DungeonEventID", 0}, {"ItemIdx", 0}, {"BuyCount", 1}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) {
       test.EventDays();
       test.Call("ChargeDungeonEventTicketByAd", {{"EventID", 0}});  // which joins the event
       test.RunAsFunction([](CloudCall& call) {
         MasterTable::Instance().MasterDungeonEvent[0]->GetEventInfo(call.user())->Token = 10'000;
       });
     }},
    {"DungeonEventDungeonEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("DungeonEventDungeonStart", {{"DungeonID", test.EventDungeon()}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"MineStart", {{"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("MineID", test.OpenMine()); }},
    {"MineEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("MineStart", {{"MineID", test.OpenMine()}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"AbyssCrackDungeonStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) { test.InTheCrack(); }},
    {"AbyssCrackDungeonEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.InTheCrack();
       test.Start("AbyssCrackDungeonStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    // The rank event: an entry paid in friend points each time, and a battle's end taken once.
    {"RankStart", {{"Currency", "FriendPoint"}, {"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("RankID", test.RankRunning()); }},
    {"RankEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("RankStart",
                  {{"RankID", test.RankRunning()}, {"Currency", "FriendPoint"}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    // A line of the chat is reported once by a player.
    {"ReportUser", {}, Anew::Refused, "AlreadyReport",
     [](RepeatedCalls& test, Dict& params) {
       const std::string line = test.HeardLine();
       params.Set("ReportedChat", line);
       params.Set("ChatList", "[" + line + "]");
     }},
    // Its ranks settled, the event pays the bracket of a ranked player once.
    {"ClaimRankReward", {}, Anew::Refused, "ERROR_ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict& params) { params.Set("RankID", test.RankedAndSettled()); }},
    // A claimed rank whose bracket carries a gift is told to the friends once.
    {"AddSocialAction_RankGift", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) {
       test.Call("ClaimRankReward", {{"RankID", test.RankedAndSettled()}});
       test.Change([](UserInfo& user) { user.Nickname = "Veteran#0001"; });
     }},
    // A friend's told rank gives its bracket's gift once to each friend.
    {"SocialAction_RankGift", {}, Anew::Refused, "ALREADY_RECEIVED",
     [](RepeatedCalls& test, Dict& params) {
       const std::string friendId = test.Other();
       test.Befriend(friendId);
       const int event = test.RankedAndSettled();
       test.RunAsFunction([&](CloudCall& call) {
         params.Set("ObjectId", NewsFeed(call.database())
                                    .Post(friendId, "RankGift", ToJson(Dict{{"RankID", event}, {"Rank", 1}}), false,
                                          call.now));
       });
     }},
    // The crack's boss: each battle takes an entry, and its end is taken once.
    {"AbyssCrackBossDungeonStart", {{"BossLevel", 1}, {"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("DungeonID", test.AtTheCrackBoss()); }},
    {"AbyssCrackBossDungeonEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("AbyssCrackBossDungeonStart",
                  {{"DungeonID", test.AtTheCrackBoss()}, {"BossLevel", 1}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    // Blows without a battle take entries each time, dealing the best damage that a battle of the level showed.
    {"DamageAbyssCrackBoss", {{"BossLevel", 1}, {"BattleSettingIndex", 0}, {"DamageCnt", 1}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) {
       test.AtTheCrackBoss();
       test.RunAsFunction([](CloudCall& call) {
         AbyssCrackBoard board(call, call.user()->CurAbyssCrack->GetMasterData()->ID);
         const Ref<AbyssCrackRankRecord> record = board.RecordOf(*call.user());
         const auto best = New<AbyssCrackMaxDamageRecord>();
         best->BossLevel = 1;
         best->MaxDamage = 10;
         record->MaxDamages = {best};
         board.Keep(*call.user(), record, std::nullopt);
       });
     }},
    {"SummonRaidBoss", {{"MonsterID", kRaidBoss}, {"RaidID", 0}, {"SoloMode", false}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) {
       test.Change([](UserInfo& user) {
         user.SoulStone = user.DarkPiece = 10'000;
         for (const char* gem : {"FireGem", "WaterGem", "EarthGem", "SuperGem"}) AddCurrency(user, gem, 10'000);
       });
     }},
    // A raid open already finds nothing to change, and gives the friends who fight it no battle more.
    {"OpenRaidToFriends", {}, Anew::Same, "",
     [](RepeatedCalls& test, Dict& params) {
       params.Set("RaidObjectID", test.SummonedRaid());
       test.Change([](UserInfo& user) { user.RaidClearHistory.Set(ToText(kRaidBoss), List<Value>{1}); });
     }},
    // A felled boss pays each of its fighters once, its friends' raid and the one open to everyone alike.
    {"ClaimRaidReward", {}, Anew::Refused, "ERROR_ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict& params) { params.Set("RaidObjectID", test.FelledRaid(false)); }},
    {"ClaimGlobalOpenedRaidReward", {}, Anew::Refused, "ERROR_ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict& params) { params.Set("RaidObjectID", test.FelledRaid(true)); }},
    {"ReSummonRaidBoss", {}, Anew::Refused, "ALREADY_RESUMMONED",
     [](RepeatedCalls& test, Dict& params) {
       params.Set("RaidObjectID", test.SummonedRaid());
       test.Later(3);  // the boss outlived the raid
     }},
    {"RaidStart", {{"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) { params.Set("RaidObjectID", test.SummonedRaid()); }},
    {"RaidEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.Start("RaidStart", {{"RaidObjectID", test.SummonedRaid()}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"MineSkip", {{"BattleSettingIndex", 0}, {"SkipCount", 1}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict& params) {
       const int mine = test.OpenMine();
       test.Change([&](UserInfo& user) {
         while (user.MineRecord.Count() <= mine) user.MineRecord.Add(0);
         user.MineRecord[mine] = 100;
         user.SkipTicket = 100;
       });
       params.Set("DungeonID", mine);
     }},
    {"InvasionNormalBattleStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) {
       test.EventDays();
       test.Change([](UserInfo& user) { user.Stamina = 500; });
     }},
    {"InvasionNormalBattleEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.EventDays();
       test.Start("InvasionNormalBattleStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"TrainingDungeonStart", {{"DungeonID", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) { test.ChapterCleared(); }},
    {"TrainingDungeonEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.ChapterCleared();
       test.Start("TrainingDungeonStart", {{"DungeonID", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"InvasionBossBattleStart", {{"BattleSettingIndex", 0}}, Anew::Again, "",
     [](RepeatedCalls& test, Dict&) { test.InvasionBossOpen(); }},
    {"InvasionBossBattleEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.InvasionBossOpen();
       test.Start("InvasionBossBattleStart", {{"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"RedDragonStart", {{"BattleSettingIndex", 0}}, Anew::Again, "", [](RepeatedCalls& test, Dict&) { test.DragonDeck(); }},
    {"RedDragonEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.DragonDeck();
       test.Start("RedDragonStart", {{"BattleSettingIndex", 0}});
       params = RepeatedCalls::GivenUp();
     }},
    {"CorridorDungeonEnd", {}, Anew::Refused, "INVALID_BATTLE_INFO",
     [](RepeatedCalls& test, Dict& params) {
       test.OpenBattle();
       params = RepeatedCalls::GivenUp();
     }},
    // Expeditions: one at a time, paid once when back.
    {"ExpeditionStart", {{"ChapterID", 0}, {"HardLevel", 0}, {"BattleSettingIndex", 0}, {"StaminaRatio", 1.0}},
     Anew::Refused, "EXPEDITION_RUNNING",
     [](RepeatedCalls& test, Dict&) {
       test.Change([](UserInfo& user) {
         *user.ModStarRecord->GetRecord("Outpost") = {3, 3, 3, 3, 3, 3};
         user.Stamina = 500;
       });
     }},
    {"ExpeditionEnd", {{"FreeMulligan", true}, {"Rejected", List<Value>{}}, {"ByAd", false}}, Anew::Refused,
     "NO_EXPEDITION", [](RepeatedCalls& test, Dict&) { test.ExpeditionBack(); }},
    {"FreeExpeditionEnd", {{"FreeMulligan", true}, {"Rejected", List<Value>{}}, {"ByAd", false}}, Anew::Refused,
     "EXPEDITION_NOT_READY",
     [](RepeatedCalls& test, Dict&) {
       test.Call("InitFreeExpedition");
       test.Later(1);
     }},
    // Skips of dungeons held with three stars: one skip at a time, and its end is taken once.
    {"OutpostSkipStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}, {"SkipCount", 1}, {"HardLevel", 0}},
     Anew::Refused, "SKIP_PENDING", [](RepeatedCalls& test, Dict&) { test.ThreeStars("Outpost"); }},
    {"OutpostSkipEnd", {{"FreeMulligan", true}, {"Rejected", List<Value>{}}, {"ByAd", false}}, Anew::Refused,
     "NO_SKIP_TO_END",
     [](RepeatedCalls& test, Dict&) {
       test.ThreeStars("Outpost");
       test.Call("OutpostSkipStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}, {"SkipCount", 1}, {"HardLevel", 0}});
     }},
    {"DungeonEventDungeonSkipStart", {{"BattleSettingIndex", 0}, {"SkipCount", 1}}, Anew::Refused, "SKIP_PENDING",
     [](RepeatedCalls& test, Dict& params) { params.Set("DungeonID", test.EventDungeonCleared()); }},
    {"DungeonEventDungeonSkipEnd", {{"FreeMulligan", true}, {"Rejected", List<Value>{}}, {"ByAd", false}},
     Anew::Refused, "NO_SKIP_TO_END",
     [](RepeatedCalls& test, Dict&) {
       test.Call("DungeonEventDungeonSkipStart",
                 {{"DungeonID", test.EventDungeonCleared()}, {"BattleSettingIndex", 0}, {"SkipCount", 1}});
     }},
    {"MonsterDungeonSkipStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}, {"SkipCount", 1}}, Anew::Refused,
     "SKIP_PENDING", [](RepeatedCalls& test, Dict&) { test.ThreeStars("MonsterDungeon"); }},
    {"MonsterDungeonSkipEnd", {{"FreeMulligan", true}, {"Rejected", List<Value>{}}, {"ByAd", false}}, Anew::Refused,
     "NO_SKIP_TO_END",
     [](RepeatedCalls& test, Dict&) {
       test.ThreeStars("MonsterDungeon");
       test.Call("MonsterDungeonSkipStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}, {"SkipCount", 1}});
     }},
    // Once-only claims.
    {"ReqCardGrowthPassReward",
     {{"MasterID", 0}, {"ReqStep", 1}, {"UpgradeReward", false}},
     Anew::Refused,
     "ALREADY_REWARDED"},
    {"ReqRemainCardGrowthPassReward", {{"MasterID", 0}}, Anew::Refused, "ALREADY_REWARDED"},
    {"ClaimQuestReward", {}, Anew::Refused, "Already_Rewarded_Quest",
     [](RepeatedCalls& test, Dict& params) { params.Set("ID", test.QuestAtGoal()); }},
    {"ReqCardCollectionReward", {}, Anew::Refused, "ALREADY_COLLECTED",
     [](RepeatedCalls& test, Dict& params) { params.Set("CardIDs", List<Value>{test.Card()->ID}); }},
    {"ReqFreeDailyShopItem", {{"ShopItemID", 0}}, Anew::Refused, "SHOP_ITEM_SOLD_OUT"},
    {"ReqFreeTimeLimitShopItem", {{"ShopItemID", 4}}, Anew::Refused, "SHOP_ITEM_SOLD_OUT"},
    {"ReqGappaLvUpReward", {{"PackID", 0}, {"AllTake", true}}, Anew::Refused, "ERROR_ALREADY_TAKEN"},
    {"ReqAttendancePresnet", {{"MasterID", 1}, {"Day", 0}}, Anew::Refused, "ERROR_ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict&) {
       test.EventDays();
       test.Call("ReqUpdateQuestList");
       test.Change([](UserInfo& user) {
         Ref<EventAttendanceInfo> record = user.CurEventAttendanceList.Find(
             [](const Ref<EventAttendanceInfo>& attended) { return attended->MasterID == 1; });
         if (!record) {
           record = New<EventAttendanceInfo>();
           record->MasterID = 1;
           user.CurEventAttendanceList.Add(record);
         }
         record->AttendanceCnt = 3;
       });
     }},
    {"ReqRaidPassReward", {}, Anew::Refused, "ERROR_ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict& params) { params.Set("RewardID", test.RaidPassFull()); }},
    {"ReqRaidPassRemainRewards", {}, Anew::Refused, "ERROR_ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict&) { test.RaidPassFull(); }},
    {"ReqSeasonPassQuestReward", {}, Anew::Refused, "Already_Rewarded_Quest",
     [](RepeatedCalls& test, Dict& params) {
       test.Call("ReqUpdateSeasonPass");
       test.Change([&](UserInfo& user) {
         const Ref<SeasonPassQuestInfo> quest = user.CurSeasonPassQuests[0];
         quest->Count = quest->GetMasterSeasonPassQuest()->Repeat;
         params.Set("QuestID", quest->MasterSeasonPassQuestID);
       });
     }},
    {"ReqSeasonPassReward", {{"AllTake", true}}, Anew::Refused, "Already_Rewarded_Step",
     [](RepeatedCalls& test, Dict&) {
       test.Call("ReqUpdateSeasonPass");
       test.Change([](UserInfo& user) { user.CurSeasonPass->SeasonPassStep = 3; });
     }},
    {"ClaimRaidLevelOpenReward", {{"MasterMonsterID", kRaidBoss}, {"Level", 2}}, Anew::Refused, "ERROR_ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict&) {
       test.Change([](UserInfo& user) { user.RaidClearHistory.Set(ToText(kRaidBoss), List<Value>{1}); });
     }},
    {"ReqAbyssCrackQuestReward", {}, Anew::Refused, "ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict& params) {
       test.InTheCrack();
       test.Change([&](UserInfo& user) {
         const Ref<AbyssCrackQuestInfo> quest = user.CurAbyssCrackQuests[0];
         quest->Count = quest->GetMasterAbyssCrackQuest()->Repeat;
         params.Set("QuestID", quest->MasterAbyssCrackQuestID);
       });
     }},
    {"ReqAchiReward", {}, Anew::Refused, "ALREADY_REWARDED",
     [](RepeatedCalls& test, Dict& params) { params.Set("ID", test.ReachedAchievement()); }},
    {"ClaimDayProgressQuestReward", {{"ID", 0}}, Anew::Refused, "Already_Rewarded_Quest",
     [](RepeatedCalls& test, Dict&) {
       test.Call("ReqUpdateQuestList");  // which starts the myth quest's days
       test.Change([](UserInfo& user) {
         const Ref<MasterDayProgressQuest> quest = MasterTable::Instance().MasterDayProgressQuest[0];
         user.MythQuest->Progress.Set(quest->Key(), quest->Repeat);
       });
     }},
    // The first guide quest, the first dungeon cleared, is paid; the next, a card of level 2, is not done yet.
    {"ClaimGuideQuestReward", {}, Anew::Refused, "QUEST_NOT_FINISHED",
     [](RepeatedCalls& test, Dict&) {
       test.Change([](UserInfo& user) {
         user.ModClearRecord->Outpost = {1};
         for (const Ref<CardInfo>& card : user.allCards) card->Level = 1;
       });
     }},
    {"ReqCardGroupCollectionReward", {{"GroupID", 0}, {"CardIDs", List<Value>{}}}, Anew::Refused, "NO_GROUP_REWARD",
     [](RepeatedCalls& test, Dict&) {
       const List<int> group = MasterTable::Instance().MasterCardGroup[0]->Cards;
       for (const int master : group) test.Give("Card", master);
       test.Change([&](UserInfo& user) {
         for (const Ref<CardInfo>& card : user.allCards) {
           if (group.Contains(card->MasterCardID)) card->Grade = 5;
         }
       });
     }},
    {"ReqNewUserPresent", {}, Anew::Refused, "ERROR_ALREADY_TAKEN"},
    // The crack's season, its ranks counted after its battles closed, pays a ranked player once.
    {"ReqAbyssCrackRankReward", {}, Anew::Refused, "ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict&) {
       test.InTheCrack();
       DateTime counted;
       test.RunAsFunction([&](CloudCall& call) {
         const Ref<AbyssCrackInfo> crack = call.user()->CurAbyssCrack;
         AbyssCrackBoard board(call, crack->GetMasterData()->ID);
         const Ref<AbyssCrackRankRecord> record = board.RecordOf(*call.user());
         record->HighestScore = 3'000;
         board.Keep(*call.user(), record, std::nullopt);
         counted = crack->GetCalcEndDate().AddMinutes(1);
       });
       test.At(counted);
     }},
    // The trial tower's season before this one, climbed, pays its rank once.
    {"ReqPrevTrialTowerSeasonReward", {}, Anew::Refused, "ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict&) {
       const int previous = test.TowerSeason() - 1;
       test.RunAsFunction([&](CloudCall& call) {
         TrialTowerBoard board(call, previous);
         const Ref<TrialTowerRankRecord> record = board.RecordOf(*call.user());
         record->HighestScore = 3'000;
         board.Keep(*call.user(), record, {});
         call.user()->LastTrialTowerSeasonRecord = record;
       });
     }},
    // Last week's PvP season, played with points, pays its tier once.
    {"ReqPvPSeasonRewards", {}, Anew::Refused, "PVP_REWARD_ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict&) {
       test.Change([&](UserInfo& user) {
         const auto record = New<PvPRankRecord>();
         record->Season = PvPSeasonInfo::At(test.Now())->Season - 1;
         record->Owner = user.objectId;
         record->Win = 12;
         record->PvPPoint = record->HighestPvPPoint = 1'500;
         record->InhibitorDestroyCount = 30;
         user.LastPvPSeasonRecord = record;
       });
     }},
    {"ReqTodayChainLoginReward", {}, Anew::Refused, "ERROR_ALREADY_TAKEN"},
    // An operator's coupon pays once: the same code anew is answered "used" and changes nothing.
    {"ReqCouponCodeReward", {{"CouponCode", "lanterns"}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) {
       test.OperatorsFile("coupons.json",
                          Dict{{"LANTERNS", Dict{{"Rewards", List<Value>{Dict{{"RewardType", "Gold"}, {"RewardValue", 70}}}}}}});
     }},
    // The card-collect event that the operators switch on pays each of its steps once.
    {"ReqCardCollectEventReward", {{"EventID", 0}, {"CardCnt", 1}}, Anew::Refused, "ALREADY_REWARDED",
     [](RepeatedCalls& test, Dict&) {
       test.SwitchedOn(kCardCollectSet);
       test.Give("Card", 0);
     }},
    // A story book whose heroes are all owned pays its collection once.
    {"ReqAllCollectReward", {}, Anew::Refused, "ALREADY_TAKEN",
     [](RepeatedCalls& test, Dict& params) {
       const Ref<MasterStoryDungeon> book =
           MasterTable::Instance().MasterStoryDungeon.Find([](const Ref<MasterStoryDungeon>& row) {
             return row && row->Enabled && !row->TrainingBook && !row->AllCollectRewards.Empty();
           });
       for (const Ref<MasterStoryDungeonShopItem>& good : MasterTable::Instance().MasterStoryDungeonShop) {
         if (good && good->DungeonID == book->ID && good->ProductType == "Card") test.Give("Card", good->ProductValue);
       }
       params.Set("DungeonID", book->ID);
     }},
    // Starts, and what opens or joins.
    {"CorridorDungeonStart", {{"BattleSettingIndex", 0}}, Anew::Again},
    {"CreateArenaDeck", {}, Anew::Same},  // one run at a time: the open one is answered
    {"CreateUser", {}, Anew::Same, "", [](RepeatedCalls& test, Dict&) { test.NewAccount(); }},
    {"GameBoot", {}, Anew::Again},
    {"IgnorePvPMatching", {}, Anew::Again},
    {"SaveBannedCard", {{"BanIndex", 1}, {"BanCardMID", 1}}, Anew::Same},
    {"SaveDynamoLog", {{"eventCode", "x"}}, Anew::Again},
    {"FetchPackManShop", {}, Anew::Same},  // the visit made by the first
    {"FetchUserMail", {{"TimeZoneOffset", 1}}, Anew::Again},  // the house players answer the player's mail
    // What begins on first sight, and settings that the same press finds made.
    {"ClaimAbyssCrackSavedToken", {}, Anew::Same},
    {"ClaimEasterEggReward", {{"EasterEggRewardType", "x"}}, Anew::Same},
    {"FetchRankInfo", {{"RankID", 1}}, Anew::Same},
    {"FetchTradeShop", {}, Anew::Same},
    {"GetRaidList", {}, Anew::Same},
    {"GetSimpleMyRankInfo", {{"RankID", 1}}, Anew::Same},
    {"InitFreeExpedition", {}, Anew::Same},
    {"OnNewsFeedOpen", {}, Anew::Same},
    {"ResetBannedCard", {}, Anew::Same},
    {"ResetBattleSetting", {{"TargetIndex", 0}}, Anew::Same},
    {"SaveCardDeckName", {{"BattleSettingIndex", 0}, {"CardDeckName", "x"}}, Anew::Same},
    {"SaveRuneCombinationBookMark", {{"RuneCombinationBookMark", List<Value>{0}}}, Anew::Same},
    {"SetAutoTargetTRSkillIDs", {{"UserCardID", 1}, {"TRSkillIDs", List<Value>{0}}}, Anew::Same},
    {"SetCurrentUserTitle", {{"ID", 1}}, Anew::Same},
    {"SetGuaranteeSkill", {{"UserCardID", 1}, {"SkillID", 1}}, Anew::Same},
    {"SetRepresentCard", {{"CardID", 1}}, Anew::Same},
    {"SetShowTRSkin", {{"UserCardID", 1}, {"ShowTRSkin", false}}, Anew::Same},
    {"SetStatusMsg", {{"msgText", "x"}}, Anew::Same},
    {"SetUISkin", {{"UISkinID", kLanternHall}, {"BattleSettingIndex", 0}}, Anew::Same, "",
     [](RepeatedCalls& test, Dict&) {
       test.Change([](UserInfo& user) {
         user.UISkinList.Add(kLanternHall);
         user.BattleSetting[0]->UISkinID = 77;  // a look that is no longer shipped
       });
     }},

};

INSTANTIATE_TEST_SUITE_P(Table, RepeatedPress, testing::ValuesIn(kPresses),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.function); });

// The functions that only read: pressed as their screens press them, they change nothing and keep no answer.
const std::pair<const char*, Dict> kReads[] = {
    {"CheckMailLinked", {{"username", "someone@example.com"}}},
    {"CheckRaidContinue", {{"RaidObjectID", "x"}}},
    {"FetchAdminDataV2", {}},
    {"FetchEventCombo", {}},
    {"FetchGachaCongrats", {}},
    {"FetchGuildInfo", {{"gameUserObjID", "x"}}},
    {"FetchGuildInfos", {{"guildIDs", List<Value>{"x"}}}},
    {"FetchMyFriends", {}},
    {"FetchMyGuildInfo", {}},
    {"FetchPvPArenaInfo", {}},
    {"FetchRecommendedFriendsInfo", {}},
    {"FetchRecommendedGuildList", {}},
    {"FetchUserInfo", {}},
    {"GetAbyssCrackDetailRecord", {{"RecordID", "x"}}},
    {"GetAbyssCrackRankInfo", {}},
    {"GetCorridorDungeonRankInfo", {}},
    {"GetCorridorDungeonRecord", {{"Distance", 1}}},
    {"GetGuildBattleRecord", {}},
    {"GetGuildBattleRecords", {}},
    {"GetGuildQuestRank", {}},
    {"GetGuildRankHonor", {}},
    {"GetInvasionRankInfo", {}},
    {"GetLastBattleSeed", {}},
    {"GetPvPBattleAddress", {}},
    {"GetPvPLobbyAddress", {}},
    {"GetPvPRankInfo", {}},
    {"GetRaidDetail", {{"RaidObjectID", "x"}}},
    {"GetRaidRankInfo", {{"Season", 1}}},
    {"GetRaidReplay", {{"RaidRecordID", "x"}}},
    {"GetRankReplay", {{"RankRecordID", "x"}}},
    {"GetStaminaPostProgress", {{"StaminaPostId", "x"}}},
    {"GetTopGuildRankFame", {}},
    {"GetTopGuildRankHonor", {}},
    {"GetTopRankUserInfos", {}},
    {"GetTrialTowerDetailRecord", {{"RecordID", "x"}}},
    {"GetTrialTowerRankInfo", {}},
    {"GetUserEventRankRecordExtraParams", {{"RecordID", "x"}}},
    {"GetUserInfos", {{"UserIDs", List<Value>{"x"}}}},
    {"GetUserProfileInfo", {{"gameUserObjID", "x"}}},
    {"GetZuduZoredeRankInfo", {}},
    {"ReqCurrentSeasonRecord", {}},
    {"ReqTrialTowerSeasonTopRecord", {{"Season", 1}}},
    {"SearchGuildsByName", {{"Search", "x"}}},
    {"SearchUser", {{"Nickname", "x"}}},
    {"UseBattleSetting", {{"BattleSettingIdx", 0}}},  // checks a deck for the guild's match
    {"NormalChocoStart", {{"ChapterID", 26}}},        // the seasonal arena's start is only heard
};

// Functions that change nothing the store keeps, each with the reason beside it: a press of one keeps no answer, so a
// repeat runs it again, which must be harmless by the function's own rule.
const std::pair<const char*, const char*> kOutsideTheStore[] = {
    // The player's live seat is not stored; the one lasting effect is the forfeit of the match the player is seated
    // in, which a match that is over already ignores (the ranked match's test presses it again).
    {"ClearPvPInfo", "the live match's forfeit"},
};

bool Listed(const std::string& name) {
  return std::ranges::any_of(kPresses, [&](const Row& press) { return name == press.function; }) ||
         std::ranges::any_of(kReads, [&](const auto& read) { return name == read.first; }) ||
         std::ranges::any_of(kOutsideTheStore, [&](const auto& other) { return name == other.first; }) ||
         std::ranges::any_of(kAnsweredWithASecret, [&](const char* other) { return name == other; });
}

// Every function that a logged-in player calls has its place above, so a new one fails here until it has a row.
// Login-less functions name no press; the account's deletion ends the session.
TEST(RepeatedCallsRegistry, EveryFunctionOfAPlayerIsInTheTable) {
  const List<std::string> apart = {"CodeUnderTest", "DeleteAccount"};
  for (const std::string& name : CloudFunction::Names()) {
    if (apart.Contains(name) || CloudFunction::Find(name)->caller == Caller::Anyone) continue;
    EXPECT_TRUE(Listed(name))
        << name
        << " has no row: give it one in the table of presses, or among the reads, or say why it changes nothing "
           "the store keeps";
  }
}

TEST_F(RepeatedCalls, ReadsChangeNothingAndKeepNoAnswer) {
  int tried = 0;
  for (const auto& [name, params] : kReads) {
    const std::string id = Format("read-{0}", ++tried);
    const int64_t written = Written();
    Press(id, name, params);
    EXPECT_EQ(Written(), written) << name << " changed the store: give it a row of the table of presses";
    EXPECT_FALSE(Kept(id)) << name;
  }
}

TEST_F(RepeatedCalls, FunctionsOutsideTheStoreChangeNothingInItAndKeepNoAnswer) {
  int tried = 0;
  for (const auto& [name, why] : kOutsideTheStore) {
    const std::string id = Format("outside-{0}", ++tried);
    const int64_t written = Written();
    EXPECT_TRUE(Succeeded(Press(id, name))) << name;  // pressed as the game presses it, with no parameters
    EXPECT_EQ(Written(), written) << name << " changed the store: give it a row of the table of presses (kept out for "
                                  << why << ")";
    EXPECT_FALSE(Kept(id)) << name;
  }
}

TEST_F(RepeatedCalls, PressesAnsweredWithASecretKeepNoAnswer) {
  for (const char* name : kAnsweredWithASecret) {
    const int64_t written = Written();
    ASSERT_TRUE(Succeeded(Press(name, name))) << name;
    EXPECT_GT(Written(), written) << name << " changed the store";
    EXPECT_FALSE(Kept(name)) << name;
    const Answer again = Press(name, name);
    EXPECT_TRUE(Succeeded(again)) << name << ": " << ErrorOf(again);
  }
}

}  // namespace
