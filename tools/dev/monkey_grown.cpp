#include "dev/monkey_player.h"

#include "app/hub/game_manager.h"
#include "core/backend_protocol.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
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

}  // namespace

void Monkey::Grow() {
  grownAt_ = event_;
  const std::string player = GameManager::Instance()->user_deprecated->objectId;
  const int dungeons = MasterTable::Instance().MasterOutpostDungeon.Count();
  const Ref<ConstValue> tunables = MasterTable::Const();
  List<std::string> lessons;
  for (const Ref<TutorialStep>& step : MasterTable::Instance().TutorialStep) {
    if (step && !step->Tag.empty() && !lessons.Contains(step->Tag)) lessons.Add(step->Tag);
  }
  // A bundle's free summons and a selection summon, as a purchase and an event's reward would have left them.
  const Ref<CardGachaShop> benefitShop = MasterTable::Instance().CardGachaShop.Find(
      [](const Ref<CardGachaShop>& shop) { return shop && shop->ChanceType == "EventGacha"; });
  const Ref<MasterSelectionGachaExtraInfo> selection = MasterTable::Instance().MasterSelectionGachaExtraInfo.Find(
      [](const Ref<MasterSelectionGachaExtraInfo>& one) { return static_cast<bool>(one); });
  const DateTime now = Util::GetServerTime();
  // The emblem of the parts that a new guild is offered, one of each layer.
  int64_t mark = 0;
  for (int64_t layer = 0, scale = 1; layer < 3; ++layer, scale *= 10'000) {
    const Ref<MasterGuildMark> part = MasterTable::Instance().MasterGuildMark.Find(
        [&](const Ref<MasterGuildMark>& one) { return one && one->Type == layer && one->Enabled && one->Default; });
    if (part) mark += int64_t{part->ID} * scale;
  }
  const int guildLevel =
      MasterTable::Instance().MasterGuild.Empty() ? 1 : MasterTable::Instance().MasterGuild[0]->Level;
  Kill();
  {
    Database store(StorePath());
    const List<Dict> players = store.Query("SELECT id, profile FROM players WHERE id = ?", player);
    if (players.Empty()) throw Error("the server keeps no record of the player " + player);
    Dict profile = ParseJson(players[0]["profile"].AsText()).AsMap();
    if (profile.GetOr("Nickname").ToString().empty())
      profile.Set("Nickname", Format("Monkey#{0}", 1000 + event_ % 9000));
    profile.Set("Level", tunables->MaxUserLevel);
    for (const char* purse : {"Gold", "Cash", "SoulStone", "FireGem", "WaterGem", "EarthGem", "SuperGem", "Mileage",
                              "GuildPoint", "SkipTicket", "DiaSummonTicket", "LegendTicket"})
      profile.Set(purse, 9'000'000);
    profile.Set("Stamina", 9'999);
    for (const char* ticket :
         {"TRTicket", "TREvolveTicket", "TRSkillTicket", "MythSummonTicket", "EquipmentTicket", "RuneTicket"})
      profile.Set(ticket, 99);
    profile.Set("LegendArenaTicket", tunables->MaxLegendArenaTicket);
    profile.Set("PvPArenaTicket", tunables->MaxPvPArenaTicket);
    Dict stars = profile.GetOr("ModStarRecord").IsMap() ? profile["ModStarRecord"].AsMap() : Dict();
    Dict clears = profile.GetOr("ModClearRecord").IsMap() ? profile["ModClearRecord"].AsMap() : Dict();
    stars.Set("Outpost", List<int>::Filled(dungeons, 3));
    clears.Set("Outpost", List<int>::Filled(dungeons, 6));
    profile.Set("ModStarRecord", stars);
    profile.Set("ModClearRecord", clears);
    List<Value> marks =
        profile.GetOr("EasterEggRewardHistory").IsList() ? profile["EasterEggRewardHistory"].AsList() : List<Value>();
    for (const char* mark :
         {"Tutorial_Gacha9", "MythCardTutorial", "Tutorial_BatchExtraction", "Tutorial_SelectionGacha"})
      marks.Add(Value(mark));
    profile.Set("EasterEggRewardHistory", marks);
    if (benefitShop) {
      List<Value> benefits;
      for (const char* bundle : {"bundle.legend", "bundle.hero"}) {
        benefits.Add(Value(Dict{{"BundleID", bundle},
                                {"GachaInfo", Value(benefitShop)},
                                {"GachaCount", 30},
                                {"UseCount", 0},
                                {"NextGachaDate", now.AddDays(-1)}}));
      }
      profile.Set("PremiumBenefit", benefits);
    }
    if (selection) {
      profile.Set("SelectionGachaList", List<Value>{Value(Dict{{"SelectionGachaCards", List<Value>{}},
                                                               {"EndDate", now.AddDays(14)},
                                                               {"Extra", selection->ID}})});
    }
    store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(Value(profile)), players[0]["id"].AsText());
    FoundGuild(store, player, Format("Hall {0}", 1000 + event_ % 9000), now, mark, guildLevel);
  }
  // The lessons that the device counts as played, each as often as the most that any of them asks.
  AppFolders::SetRoot(dataDir_);
  Preferences::Reload();
  for (const std::string& lesson : lessons) Preferences::SetInt("TutorialDone_" + lesson, 2);
  Preferences::Save();
  // The server seats other players for the modes that need them.
  ++serverRestarts_;
  StartServer();
  Launch();
}

}  // namespace MonkeyPlay
