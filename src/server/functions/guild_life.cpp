#include "core/bit_set.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_guild.h"
#include "data/master/master_guild_skill.h"
#include "data/player/battle_setting.h"
#include "data/player/user_base.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_routine.h"
#include "server/calls/guild_store.h"
#include "server/calls/wallet.h"

// A member's routine in the guild: attendance, donations and the supply, the skills, the shop and the quests. Every
// price and reward comes from the master data, and each daily thing counts once per day of the server's calendar.

namespace {

constexpr int kRankedGuilds = 30;

std::string Me(CloudCall& call) { return call.session().account.playerId; }

void ReplyGuild(CloudCall& call, const GuildInfo& guild) { call.reply.Set("Guild", GuildStore::ShownValues(guild)); }

DateTime Today(const CloudCall& call) { return call.now.Date(); }

// The entry that the reward screens show for what went to the guild rather than to the player.
Dict GuildMoneyEntry(int money) { return {{"GuildMoney", money}}; }

// The member's guild points and the guild's money, as the reward names them: a purse at its limit takes no points, and
// none are named.
List<Value> PointsAndMoney(CloudCall& call, int points, int money) {
  List<Value> rewards = Grant(call, List<Ref<GeneralReward>>{New<GeneralReward>("GuildPoint", points, -1)});
  rewards.Add(Value(GuildMoneyEntry(money)));
  return rewards;
}

Ref<GuildUser> Mine(CloudCall& call, const GuildInfo& guild) { return guild.GetGuildUser(Me(call)); }

// What a line of the log changes in every member's copy of the guild: its money and its growth, so that the other
// members' headers move with a check-in or a donation as the giver's own does.
Dict FundsChanged(const GuildInfo& guild) {
  return {{"Guild", Dict{{"Money", guild.Money}, {"Exp", guild.Exp}, {"Level", guild.Level}}}};
}

}  // namespace

// Once a server day, and the guild's log tells the others. The reward is the plain one times the master data's ratio
// for a member of two memberships or more (by this server's clock, whatever the game sends), and after a rewarded
// advertisement. The advertisement is the game's word, as for every advertisement reward here: no advertisement network
// reports to this server, and the check-in itself is what bounds it, once a server day.
CLOUD_FUNCTION(GuildAttendance) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  const Ref<GuildUser> member = Mine(call, *guild);
  call.Require(member->LastAttendance.ToServerTime() < Today(call), "ALREADY_GUILD_ATTENDANCE");
  const Ref<ConstValue> tunables = MasterTable::Const();
  const bool raised = call.user()->IsDoubleMember(call.now) || (call.params.Has("Ad") && call.params.Bool("Ad"));
  const double ratio = raised ? tunables->GuildAttendanceAdRatio : 1.0;
  const int points = static_cast<int>(tunables->GuildAttendancePoint * std::max(ratio, 1.0));
  const int money = static_cast<int>(tunables->GuildAttendanceMoney * std::max(ratio, 1.0));
  member->LastAttendance = ServerDateTime::FromServerTime(call.now);
  member->AttendanceCnt += 1;
  store.SaveMember(*guild, *member);
  GuildFunds::Add(*guild, money, money);
  store.Save(*guild);
  store.AppendLog(*guild, "GuildAttendance", {{"UserId", Me(call)}, {"Nick", member->Owner->Nickname}},
                  FundsChanged(*guild));
  call.reply.Set("Rewards", PointsAndMoney(call, points, money));
  ReplyGuild(call, *guild);
}

// Each option once a server day, paid in its currency; the guild gets its money and the member the guild points.
CLOUD_FUNCTION(DonateGuildPoint) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  call.Require(guild->objectId == call.params.Text("GuildID", 64), "NotGuildMember");
  const Ref<GuildDonate> option = call.RowOf(MasterTable::Instance().GuildDonate, "ID");
  const Ref<GuildUser> member = Mine(call, *guild);
  if (member->LastDonate.ToServerTime() < Today(call)) member->TodayDonateHistory.clear();
  call.Require(!Util::BitArrayContains(member->TodayDonateHistory, option->ID), "ALREADY_DONATED");
  const bool gold = option->CurrencyType == "Gold";
  call.Require(gold || option->CurrencyType == "Cash", "NOT_AVAILABLE_YET");
  Charge(call, option->CurrencyType, option->CurrencyValue);
  (gold ? member->DonateGold : member->DonateCash) += option->CurrencyValue;
  AddToBitSet(member->TodayDonateHistory, option->ID);
  member->LastDonate = ServerDateTime::FromServerTime(call.now);
  store.SaveMember(*guild, *member);
  GuildFunds::Add(*guild, option->GuildMoney, option->GuildMoney);
  store.Save(*guild);
  store.AppendLog(
      *guild, "DonateGuildPoint",
      {{"UserId", Me(call)}, {"Nick", member->Owner->Nickname}, {option->CurrencyType, option->CurrencyValue}},
      FundsChanged(*guild));
  call.reply.Set("Rewards", PointsAndMoney(call, option->GuildPoint, option->GuildMoney));
  ReplyGuild(call, *guild);
}

// The package of the current period, once for each member.
CLOUD_FUNCTION(ClaimGuildSupply) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildSupply::Turn(store, *guild, call.now);
  call.Require(guild->CurrentSupply != nullptr, "NOT_AVAILABLE_YET");
  const Ref<UserInfo> user = call.user();
  call.Require(user->LastGuildSupplySeed != guild->CurrentSupplySeed, "ALREADY_CLAIMED_GUILD_SUPPLY");
  user->LastGuildSupplySeed = guild->CurrentSupplySeed;
  user->LastGuildSupplyEndDate =
      DateTime::UnixEpoch().AddDays(double((guild->CurrentSupplySeed + 1) * GuildSupply::kPeriodDays));
  call.reply.Set("Rewards", Grant(call, guild->CurrentSupply->Items));
  ReplyGuild(call, *guild);
}

// A rightful member picks the next period's package from the candidates and pays it from the guild's money; a package
// picked before is given back to the funds. The same pick again costs nothing.
CLOUD_FUNCTION(ReserveGuildSupply) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildRights::Require(call, *guild, "ReserveGuildSupply");
  GuildSupply::Turn(store, *guild, call.now);
  const int index = call.params.Index("SelectedIndex", guild->NextSupplies.Count());
  if (index != guild->NextSupplyIndex) {
    const int before =
        guild->NextSupplyIndex < guild->NextSupplies.Count() ? guild->NextSupplies[guild->NextSupplyIndex]->Price : 0;
    const int difference = guild->NextSupplies[index]->Price - before;
    if (difference >= 0) {
      GuildFunds::Spend(call, *guild, difference);
    } else {
      guild->Money -= difference;  // what the earlier pick cost beyond this one comes back
    }
    guild->NextSupplyIndex = index;
    store.Save(*guild);
  }
  ReplyGuild(call, *guild);
}

// The guild's level of a skill, paid from the guild's money by a rightful member.
CLOUD_FUNCTION(LearnGuildSkill) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildRights::Require(call, *guild, "LearnGuildSkill");
  const Ref<MasterGuildSkill> skill = call.RowOf(MasterTable::Instance().MasterGuildSkill, "SkillID");
  call.Require(guild->Level >= skill->ReqGuildLv, "REQ_GUILD_LEVEL");
  const int level = guild->GetSkillLevel(skill->ID);
  call.Require(level < skill->MaxLevel, "MAX_LEVEL");
  GuildFunds::Spend(call, *guild, skill->GetGuildPrice(level));
  while (guild->SkillLevels.Count() <= skill->ID) guild->SkillLevels.Add(0);
  guild->SkillLevels[skill->ID] = level + 1;
  store.Save(*guild);
  store.AppendLog(*guild, "LearnGuildSkill", {{"UserId", Me(call)}, {"SkillID", skill->ID}, {"Level", level + 1}},
                  {{"Guild", Dict{{"SkillLevels", Value(guild->SkillLevels)}, {"Money", guild->Money}}}});
  ReplyGuild(call, *guild);
}

// The member's own level of a skill, paid with their guild points, never above the guild's level.
CLOUD_FUNCTION(EnchantGuildSkill) {
  const Ref<GuildInfo> guild = GuildStore(call).RequireOwn();
  GuildRights::Require(call, *guild, "EnchantGuildSkill");
  const Ref<MasterGuildSkill> skill = call.RowOf(MasterTable::Instance().MasterGuildSkill, "SkillId");
  call.Require(guild->Level >= skill->ReqGuildLv, "REQ_GUILD_LEVEL");
  const Ref<UserInfo> user = call.user();
  const int level = user->GetGuildSkillLevel(skill->ID);
  call.Require(level < guild->GetSkillLevel(skill->ID), "LABEL_GUILD_LIMIT_LEVEL");
  Charge(call, "GuildPoint", skill->GetUserPrice(level));
  while (user->GuildSkillLevels.Count() <= skill->ID) user->GuildSkillLevels.Add(0);
  user->GuildSkillLevels[skill->ID] = level + 1;
}

// The skills that a deck takes into battle: one a slot, -1 for none, each learnt by the member and the guild.
CLOUD_FUNCTION(SaveGuildSkill) {
  const Ref<UserInfo> user = call.user();
  const int deck = call.params.Index("BattleSettingIndex", user->BattleSetting.Count());
  const List<int> skills = call.params.Ints("GuildSkills");
  if (skills.Count() != MasterTable::Const()->GuildSkillCount) Parameters::Refuse("GuildSkills", "one id a slot");
  const Ref<GuildInfo> guild = GuildStore(call).OfPlayer(Me(call));
  for (int slot = 0; slot < skills.Count(); ++slot) {
    const int id = skills[slot];
    if (id < 0) continue;
    const Ref<MasterGuildSkill> skill = FindByID(MasterTable::Instance().MasterGuildSkill, id);
    if (!skill || !skill->Enabled || skills.Take(slot).Contains(id)) Parameters::Refuse("GuildSkills", "skills");
    call.Require(
        user->GetGuildSkillLevel(id) > 0 && guild && guild->IsGuildUser(Me(call)) && guild->GetSkillLevel(id) > 0,
        "LABEL_GUILD_NOT_HAVE");
  }
  user->BattleSetting[deck]->GuildSkills = skills.Select([](int id) { return id < 0 ? -1 : id; });
}

// The stock by the shop's level, for guild points, within each item's limit: once ever, by the week, by the month,
// or else by the server day.
CLOUD_FUNCTION(BuyGuildShopItem) {
  const Ref<GuildInfo> guild = GuildStore(call).RequireOwn();
  const Ref<MasterGuildShopItem> item = call.RowOf(MasterTable::Instance().MasterGuildShopItem, "ShopItemID");
  call.Require(guild->ShopLevel >= item->MinGuildShopLevel, "BUY_REQ_LEVEL");
  const DateTime today = Today(call);
  const std::string window = item->OnlyOnce    ? std::string("Once")
                             : item->IsWeekly  ? Util::GetStartOfWeek(today).ToString("yyyy-MM-dd")
                             : item->IsMonthly ? today.ToString("yyyy-MM")
                                               : today.ToString("yyyy-MM-dd");
  Dict bought = call.notes().GetOr("GuildShopBought").IsMap() ? call.notes()["GuildShopBought"].AsMap() : Dict{};
  const std::string key = ToText(item->ID);
  Dict record = bought.GetOr(key).IsMap() ? bought[key].AsMap() : Dict{};
  const int count = record.GetOr("Window") == Value(window) ? record.GetOr("Count").As<int>() : 0;
  call.Require(item->MaxPurchaseCnt <= 0 || count < item->MaxPurchaseCnt, "OVER_BUY_COUNT");
  Charge(call, "GuildPoint", item->Price);
  bought.Set(key, Dict{{"Window", window}, {"Count", count + 1}});
  call.notes().Set("GuildShopBought", bought);
  call.reply.Set("Rewards", List<Value>{Value(Grant(call, *item->Reward))});
}

// The next level of the shop, paid from the guild's money by a rightful member of a guild of the level it needs.
CLOUD_FUNCTION(UpgradeGuildShop) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildRights::Require(call, *guild, "UpgradeGuildShop");
  const Ref<MasterGuildShop> next = MasterTable::Instance().MasterGuildShop.Find(
      [&](const Ref<MasterGuildShop>& row) { return row->Enabled && row->Level == guild->ShopLevel + 1; });
  call.Require(next != nullptr, "MAX_LEVEL");
  call.Require(guild->Level >= next->ReqMinGuildLevel, "REQ_GUILD_LEVEL");
  GuildFunds::Spend(call, *guild, next->UpgradePrice);
  guild->ShopLevel = next->Level;
  store.Save(*guild);
  store.AppendLog(*guild, "UpgradeGuildShop", {{"UserId", Me(call)}, {"UpgradeShopID", next->ID}},
                  {{"Guild", Dict{{"ShopLevel", guild->ShopLevel}, {"Money", guild->Money}}}});
  ReplyGuild(call, *guild);
}

// The guilds with the most progress in the running quest, highest first.
CLOUD_FUNCTION(GetGuildQuestRank) {
  const Ref<MasterGuildQuest> quest = GuildQuests::Running(call.now);
  List<Value> ranked;
  if (quest) {
    List<std::pair<Ref<GuildInfo>, Ref<GuildQuestInfo>>> entries;
    for (const Ref<GuildInfo>& guild : GuildStore(call).All()) {
      const Ref<GuildQuestInfo> record =
          guild->Quests.Find([&](const auto& kept) { return kept->QuestID == quest->ID && !kept->Finished; });
      if (record && GuildQuests::ScoreOf(*record) > 0) entries.Add({guild, record});
    }
    entries.SortByDescending([](const auto& entry) { return GuildQuests::ScoreOf(*entry.second); });
    for (const auto& [guild, record] : entries.Take(kRankedGuilds)) {
      ranked.Add(Value(Dict{{"QuestID", record->QuestID},
                            {"Progress0", record->Progress0},
                            {"Progress1", record->Progress1},
                            {"Progress2", record->Progress2},
                            {"GuildID", guild->objectId},
                            {"Guild", GuildStore::Shown(*guild, false)}}));
    }
  }
  call.reply.Set("TopRank", std::move(ranked));
}

// A quest whose window has closed is settled once: a guild that reached the goal gets the quest's money, and its
// members who gave to it the rewards of their place by share.
CLOUD_FUNCTION(FinishGuildQuest) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  const int questId = call.params.Int("QuestID");
  const Ref<GuildQuestInfo> record = guild->Quests.Find([&](const auto& kept) { return kept->QuestID == questId; });
  call.Require(record != nullptr, "GuildQuestNotFound");
  if (record->Finished) return ReplyGuild(call, *guild);  // settled already
  const Ref<MasterGuildQuest> quest = record->GetMasterData();
  call.Require(quest != nullptr, "GuildQuestNotFound");
  call.Require(GuildQuests::Running(call.now) != quest, "GUILD_QUEST_RUNNING");
  record->Finished = true;
  const int steps = GuildQuests::StepsOver(*quest, GuildQuests::ScoreOf(*record));
  if (steps >= 0) {
    GuildFunds::Add(*guild, quest->RewardMoney, quest->RewardMoney);
    const List<std::string> ranked = GuildQuests::ContributorsByShare(*guild, *record);
    const List<Ref<MasterGuildQuestReward>>& bands = MasterTable::Instance().MasterGuildQuestReward;
    for (int place = 1; place <= ranked.Count(); ++place) {
      const Ref<MasterGuildQuestReward> band = bands.Find([&](const Ref<MasterGuildQuestReward>& row) {
        return row->MinRank <= place && (place <= row->MaxRank || row == bands[bands.Count() - 1]);
      });
      if (!band) continue;
      const Ref<UserInfo> member = ranked[place - 1] == Me(call) ? call.user() : call.OtherUser(ranked[place - 1]);
      AddCurrency(*member, "GuildPoint", band->GuildPoint);
      member->Fame += band->Fame;
    }
    store.AppendLog(*guild, "FinishGuildQuest", {{"QuestID", quest->ID}, {"Overachieving", steps}},
                    {{"Guild", Dict{{"Money", guild->Money}}}});
  }
  store.Save(*guild);
  ReplyGuild(call, *guild);
}
