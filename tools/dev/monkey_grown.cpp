#include "dev/monkey_player.h"

#include "app/hub/game_manager.h"
#include "battle/model/card_info.h"
#include "battle/model/enums.h"
#include "core/backend_protocol.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/master/master_user_level.h"
#include "data/master/tutorial_step.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "server/accounts/secrets.h"
#include "server/store/database.h"

namespace MonkeyPlay {

namespace {

// A guild of one, which the player founded and leads, written as the server's guild store keeps one: its row without
// its members, and the master's membership without the master's profile.
void FoundGuild(Database& store, const std::string& player, const std::string& name, DateTime now, int64_t mark,
                int level) {
  if (!store.Query("SELECT 1 FROM guild_members WHERE player_id = ?", player).Empty()) return;
  const Ref<GuildInfo> guild = New<GuildInfo>();
  guild->objectId = Secrets::NewObjectId();
  guild->Name = name;
  guild->Mark = mark;
  guild->Level = level;
  guild->createdAt = ServerDateTime::FromServerTime(now);
  Dict record = Util::ObjectToDic(guild);
  for (const char* unstored : {"Members", "Logs"}) record.Remove(unstored);
  store.Run("INSERT INTO guilds VALUES (?, ?, ?, ?)", guild->objectId, name, now,
            BackendProtocol::Write(Value(record)));
  const Ref<GuildUser> master = New<GuildUser>();
  master->objectId = Secrets::NewObjectId();
  master->createdAt = guild->createdAt;
  master->Role = "Master";
  Dict membership = Util::ObjectToDic(master);
  membership.Remove("Owner");
  store.Run("INSERT INTO guild_members VALUES (?, ?, ?, ?, ?)", player, guild->objectId, master->objectId, false,
            BackendProtocol::Write(Value(membership)));
}

// A hero of the game's tables, as a deck's place takes it, and as far as a veteran has raised it.
struct Hero {
  int id = 0;
  int tier = 0;
  int cost = 0;
  int place = 0;  // of its element and job
  int grade = 0;
  int level = 1;
};

// What a grown player is given that the game's tables say, read while the game still runs.
struct Growth {
  std::string player;
  int dungeons = 0;
  Ref<ConstValue> tunables;
  List<std::string> lessons;
  Ref<CardGachaShop> benefitShop;
  Ref<MasterSelectionGachaExtraInfo> selection;
  DateTime now;
  int64_t mark = 0;  // of the guild
  int guildLevel = 1;
  List<Hero> heroes;  // every hero the summons give, below the myths
  int deckCost = 0;   // what a deck may cost at the veteran's level
};

// The emblem of the parts that a new guild is offered, one of each layer.
int64_t NewGuildMark() {
  int64_t mark = 0;
  for (int64_t layer = 0, scale = 1; layer < 3; ++layer, scale *= 10'000) {
    const Ref<MasterGuildMark> part = MasterTable::Instance().MasterGuildMark.Find(
        [&](const Ref<MasterGuildMark>& one) { return one && one->Type == layer && one->Enabled && one->Default; });
    if (part) mark += int64_t{part->ID} * scale;
  }
  return mark;
}

Growth ReadGrowth() {
  Growth growth;
  growth.player = GameManager::Instance()->user_deprecated->objectId;
  growth.dungeons = MasterTable::Instance().MasterOutpostDungeon.Count();
  growth.tunables = MasterTable::Const();
  for (const Ref<TutorialStep>& step : MasterTable::Instance().TutorialStep) {
    if (step && !step->Tag.empty() && !growth.lessons.Contains(step->Tag)) growth.lessons.Add(step->Tag);
  }
  // A bundle's free summons and a selection summon, as a purchase and an event's reward would have left them.
  growth.benefitShop = MasterTable::Instance().CardGachaShop.Find(
      [](const Ref<CardGachaShop>& shop) { return shop && shop->ChanceType == "EventGacha"; });
  growth.selection = MasterTable::Instance().MasterSelectionGachaExtraInfo.Find(
      [](const Ref<MasterSelectionGachaExtraInfo>& one) { return static_cast<bool>(one); });
  growth.now = Util::GetServerTime();
  growth.mark = NewGuildMark();
  growth.guildLevel = MasterTable::Instance().MasterGuild.Empty() ? 1 : MasterTable::Instance().MasterGuild[0]->Level;
  constexpr int kMythTier = 4;
  constexpr int kJobs = 9;
  for (const Ref<MasterCard>& card : MasterTable::Instance().MasterCard) {
    if (!card || !card->isEnabled || card->Type != "Hero" || card->Tier >= kMythTier) continue;
    const int place =
        static_cast<int>(ParseEnum<CardAttribute>(card->Element)) * kJobs + static_cast<int>(ParseEnum<Job>(card->Job));
    // As the server makes a new card of it.
    const int cost = CardInfo::CreateMockCardInfo(0, card->ID, 1, 0, false)->GetCost();
    // Raised two grades, and one more for each tier above the commonest, and enchanted to the top of that grade.
    const int grade = std::min(2 + card->Tier, card->LvLimit.Count());
    growth.heroes.Add({.id = card->ID,
                       .tier = card->Tier,
                       .cost = cost,
                       .place = place,
                       .grade = grade,
                       .level = card->GetMaxLv(grade)});
  }
  const int level = growth.tunables->MaxUserLevel;
  const Ref<MasterUserLevel> row = MasterTable::Instance().MasterUserLevel.Find(
      [level](const Ref<MasterUserLevel>& one) { return one && one->level() == level; });
  growth.deckCost = row ? row->TotalCost : 0;
  return growth;
}

void FillPurses(Dict& profile, const ConstValue& tunables) {
  profile.Set("Level", tunables.MaxUserLevel);
  for (const char* purse : {"Gold", "Cash", "FireGem", "WaterGem", "EarthGem", "SuperGem", "Mileage", "SkipTicket",
                            "DiaSummonTicket", "LegendTicket"})
    profile.Set(purse, 9'000'000);
  // The purses with a cap are full, as play would leave them: never past it.
  profile.Set("SoulStone", tunables.MaxSoulStone);
  profile.Set("GuildPoint", tunables.MaxGuildPoint);
  profile.Set("Stamina", 9'999);
  for (const char* ticket :
       {"TRTicket", "TREvolveTicket", "TRSkillTicket", "MythSummonTicket", "EquipmentTicket", "RuneTicket"})
    profile.Set(ticket, 99);
  profile.Set("LegendArenaTicket", tunables.MaxLegendArenaTicket);
  profile.Set("PvPArenaTicket", tunables.MaxPvPArenaTicket);
}

// Every outpost dungeon with all its stars and as many clears as it counts.
void ClearCampaign(Dict& profile, int dungeons) {
  Dict stars = profile.GetOr("ModStarRecord").IsMap() ? profile["ModStarRecord"].AsMap() : Dict();
  Dict clears = profile.GetOr("ModClearRecord").IsMap() ? profile["ModClearRecord"].AsMap() : Dict();
  stars.Set("Outpost", List<int>::Filled(dungeons, 3));
  clears.Set("Outpost", List<int>::Filled(dungeons, 6));
  profile.Set("ModStarRecord", stars);
  profile.Set("ModClearRecord", clears);
}

// The summon screens' own lessons, seen, and the free summons that a bundle and an event leave.
void GiveSummons(Dict& profile, const Growth& growth) {
  List<Value> marks =
      profile.GetOr("EasterEggRewardHistory").IsList() ? profile["EasterEggRewardHistory"].AsList() : List<Value>();
  for (const char* mark :
       {"Tutorial_Gacha9", "MythCardTutorial", "Tutorial_BatchExtraction", "Tutorial_SelectionGacha"})
    marks.Add(Value(mark));
  profile.Set("EasterEggRewardHistory", marks);
  if (growth.benefitShop) {
    List<Value> benefits;
    for (const char* bundle : {"bundle.legend", "bundle.hero"}) {
      benefits.Add(Value(Dict{{"BundleID", bundle},
                              {"GachaInfo", Value(growth.benefitShop)},
                              {"GachaCount", 30},
                              {"UseCount", 0},
                              {"NextGachaDate", growth.now.AddDays(-1)}}));
    }
    profile.Set("PremiumBenefit", benefits);
  }
  if (growth.selection) {
    profile.Set("SelectionGachaList", List<Value>{Value(Dict{{"SelectionGachaCards", List<Value>{}},
                                                             {"EndDate", growth.now.AddDays(14)},
                                                             {"Extra", growth.selection->ID}})});
  }
}

// A veteran has a hero of every kind that the summons give, and has put the best of them in the first deck, each in a
// place of its own job and element, within the deck's cost at the veteran's level: a deck that still holds the starting
// heroes in their order is a newcomer's, whom the hub's deck lesson is for. The heroes are written as the server stores
// a card, raised as a veteran has raised them; those the player already holds are raised as far, never lowered.
void GiveHeroes(Database& store, Dict& profile, const Growth& growth) {
  const auto grownOf = [&](int master) {
    return growth.heroes.Find([master](const Hero& hero) { return hero.id == master; });
  };
  const auto raise = [](Dict& card, const Hero& hero) {
    if (card.GetOr("Grade", 0).To<int>() >= hero.grade && card.GetOr("Level", 1).To<int>() >= hero.level) return false;
    card.Set("Grade", std::max(card.GetOr("Grade", 0).To<int>(), hero.grade));
    card.Set("Level", std::max(card.GetOr("Level", 1).To<int>(), hero.level));
    card.Set("CurrentExp", 0);
    return true;
  };
  Map<int, int> masterOf;  // by card id
  for (const Dict& row :
       store.Query("SELECT key, record FROM belongings WHERE player_id = ? AND list = 'allCards'", growth.player)) {
    Dict card = ParseJson(row["record"].AsText()).AsMap();
    const int master = card.GetOr("MasterCardID", 0).To<int>();
    masterOf.Set(card.GetOr("ID", 0).To<int>(), master);
    const Hero hero = grownOf(master);
    if (hero.id == master && raise(card, hero)) {
      store.Run("UPDATE belongings SET record = ? WHERE player_id = ? AND list = 'allCards' AND key = ?",
                BackendProtocol::Write(Value(card)), growth.player, row["key"].AsText());
    }
  }
  int nextID = 0;
  for (const auto& [id, master] : masterOf) nextID = std::max(nextID, id + 1);
  for (const Hero& hero : growth.heroes) {
    bool owned = false;
    for (const auto& [id, master] : masterOf) owned = owned || master == hero.id;
    if (owned) continue;
    const int id = nextID++;
    Dict record{
        {"MasterCardID", hero.id}, {"ID", id}, {"objectId", Secrets::NewObjectId()}, {"Level", 1}, {"SkillLevel1", 1},
        {"createdAt", growth.now}};
    raise(record, hero);
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", growth.player, ToText(id),
              BackendProtocol::Write(Value(record)));
    masterOf.Set(id, hero.id);
  }

  List<Value> decks = profile.GetOr("BattleSetting").IsList() ? profile["BattleSetting"].AsList() : List<Value>();
  if (decks.Empty() || !decks[0].IsMap()) return;
  Dict deck = decks[0].AsMap();
  List<Value> places = deck.GetOr("CardList").IsList() ? deck["CardList"].AsList() : List<Value>();
  const auto heroOf = [&](int cardID) {
    const int master = masterOf.GetOr(cardID, -1);
    return growth.heroes.Find([master](const Hero& hero) { return hero.id == master; });
  };
  const auto costOf = [&](int cardID) { return heroOf(cardID).cost; };
  const auto tierOf = [&](int cardID) { return heroOf(cardID).tier; };
  int cost = 0;
  for (const Value& id : places) cost += costOf(id.To<int>());
  for (int place = 0; place < places.Count(); ++place) {
    const int held = places[place].To<int>();
    int best = held;
    for (const auto& [id, master] : masterOf) {
      const Hero hero = heroOf(id);
      const bool fits = hero.id == master && hero.place == place && hero.tier > tierOf(best);
      if (fits && cost - costOf(held) + hero.cost <= growth.deckCost) best = id;
    }
    cost += costOf(best) - costOf(held);
    places[place] = Value(best);
  }
  deck.Set("CardList", places);
  decks[0] = Value(deck);
  profile.Set("BattleSetting", decks);
}

// The player's stored profile grown, and the guild they lead; `number` names both.
void GrowInStore(const std::string& storePath, const Growth& growth, int number) {
  Database store(storePath);
  const List<Dict> players = store.Query("SELECT id, profile FROM players WHERE id = ?", growth.player);
  if (players.Empty()) throw Error("the server keeps no record of the player " + growth.player);
  Dict profile = ParseJson(players[0]["profile"].AsText()).AsMap();
  if (profile.GetOr("Nickname").ToString().empty()) profile.Set("Nickname", Format("Monkey#{0}", number));
  FillPurses(profile, *growth.tunables);
  ClearCampaign(profile, growth.dungeons);
  GiveSummons(profile, growth);
  GiveHeroes(store, profile, growth);
  store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(Value(profile)), players[0]["id"].AsText());
  FoundGuild(store, growth.player, Format("Hall {0}", number), growth.now, growth.mark, growth.guildLevel);
}

// The lessons that the device counts as played, each as often as the most that any of them asks.
void MarkLessonsPlayed(const std::string& dataDir, const List<std::string>& lessons) {
  AppFolders::SetRoot(dataDir);
  Preferences::Reload();
  for (const std::string& lesson : lessons) Preferences::SetInt("TutorialDone_" + lesson, 2);
  Preferences::Save();
}

}  // namespace

void Monkey::Grow() {
  grownAt_ = event_;
  const Growth growth = ReadGrowth();
  // Stopped as a player closes it, with its settings written: a kill loses those of the last second, among them whose
  // folder this is, and the next start would clear the folder, the lessons marked below too, as another player's.
  Preferences::Save();
  Kill();
  GrowInStore(StorePath(), growth, 1000 + event_ % 9000);
  MarkLessonsPlayed(dataDir_, growth.lessons);
  grownLessons_ = growth.lessons;
  grownPlayer_ = growth.player;
  // The server seats other players for the modes that need them.
  ++serverRestarts_;
  StartServer();
  Launch();
}

void Monkey::CheckLessonsKept() {
  const Ref<UserInfo> player = GameManager::Instance()->user_deprecated;
  const List<std::string> forgotten =
      ForgottenLessons(grownPlayer_, player ? player->objectId : "", grownLessons_,
                       [](const std::string& lesson) { return Preferences::HasKey("TutorialDone_" + lesson); });
  if (!forgotten.Empty()) {
    lostData_.Add(Format("at event {0} the grown player's game no longer counts as played the lessons {1}", event_,
                         Text::Join(forgotten, ", ")));
  }
  grownLessons_.Clear();
}

}  // namespace MonkeyPlay
