/*
 * Holds the one shared store of static game data, feeds updates into it through MasterPackage and
 * answers lookups that need more than a plain row search. The version map tells the server what is
 * held. The purchasable catalogue is derived from the shop tables and keeps pointing at the old
 * rows after an update until DataCaching rebuilds it.
 */
#include "data/master/master_table.h"

#include "core/math_util.h"
#include "data/master/const_value.h"
#include "data/master/master_card_growth_pass.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_level_up_pack.h"
#include "data/master/master_mine.h"
#include "data/master/master_package.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_season_pass.h"
#include "data/master/master_ui_skin.h"
#include "data/master/shop_banner.h"

MasterTable& MasterTable::Instance() {
  static MasterTable store;
  return store;
}

// Needs at least one ConstValue row, so a package with that table must have been applied first.
Ref<ConstValue> MasterTable::Const() { return Instance().ConstValue[0]; }

// Assigning a fresh object drops tables, versions, time stamp and catalogue together, so no
// version survives without its rows. References to Instance() stay valid.
void MasterTable::Reset() { *this = MasterTable(); }

namespace {
// Kept outside MasterTable so that Reset leaves the installed load in place, and built on first
// use, so it can be installed at any point of startup.
std::function<void(Callback)>& CacheLoad() {
  static std::function<void(Callback)> load;
  return load;
}
}  // namespace

void MasterTable::InstallCacheLoad(std::function<void(Callback)> load) { CacheLoad() = std::move(load); }

void MasterTable::InitFromLocalData(Callback onFinish) {
  if (!CacheLoad()) throw Error("No cache load is installed");
  CacheLoad()(std::move(onFinish));
}

Dict MasterTable::getVersionData() const {
  List<std::string> names = MasterTableNames();
  names.Add("IAPItems");  // Not a table, but the request has always listed it.
  const auto entries = names.Select([this](const std::string& name) {
    auto entry = New<DataTime>(name);
    // A table without a recorded version is still listed, as "NotExistYet"; after Reset that goes
    // for every entry.
    entry->updatedAt = version.GetOr(name, "NotExistYet");
    return entry;
  });
  return {{"TimeTableJson", ToJson(entries)}};
}

bool MasterTable::UpdateTableFromJson(const Value& json) { return MasterPackage::FromJson(json).ApplyTo(*this); }

bool MasterTable::UpdateTableFromJson(const std::string& tableName, std::string_view json,
                                      const std::optional<std::string>& ver, bool forceUpdate) {
  MasterPackage package;
  package.AddTable(tableName, json, ver);
  return package.ApplyTo(*this, forceUpdate);
}

Ref<MasterMineStage> MasterTable::GetMasterMineStage(int dungeonID, int regenCount) const {
  return FindRow(MasterMineStage,
                 [&](const auto& stage) { return stage.MasterMineID == dungeonID && stage.RegenCount == regenCount; });
}

int MasterTable::GetSkillEnchantPrice(int skillLevel, int tier) const {
  const int basePrice = Util::Fibonacci(skillLevel + 2) * 100;
  // Rounds up after the ratio is applied: a base price of 300 at a ratio of 0.335 gives 100.5 and
  // costs 101. The tier is a position in the ratio list, so each tier in use needs an entry.
  return CeilToInt(ConstValue[0]->SkillEnchantPriceRatioByTier[tier] * basePrice);
}

int MasterTable::GetDoubleEnchantGemCnt(int grade, bool isTr) const {
  return (isTr ? ConstValue[0]->TrDoubleEnchantGemCntByGrade : ConstValue[0]->DoubleEnchantGemCntByGrade)[grade];
}

Value MasterTable::GetGBConstValue(const std::string& key) const {
  const auto constant = FindRow(GuildBattleConstValue, [&](const auto& row) { return row.Key == key; });
  return constant ? constant->Value : Value();
}

std::string MasterTable::GetMarketUrl() const { return ConstValue[0]->AndroidMarketPremiumURL; }

Ref<UrlInfo> MasterTable::CommunityInfo() const { return CurrentCommunityInfo(ConstValue[0]->CommunityInfo); }

Ref<UrlInfo> MasterTable::CurrentCommunityInfo(const List<Ref<UrlInfo>>& links) {
  const auto linkFor = [&](std::string_view language) {
    return FindRow(links, [&](const UrlInfo& link) { return link.Language == language; });
  };
  const auto link = linkFor(Localization::Language());
  return link ? link : linkFor("Default");
}

void MasterTable::DataCaching() {
  AllIAPItems.Clear();
  const auto append = [this](const auto& table) {
    for (const auto& item : table) AllIAPItems.Add(item);
  };
  const auto appendAll = [&](const auto&... tables) { (append(tables), ...); };
  // The order of these tables decides which item wins a shared market id: a TimeLimitShop item
  // replaces a CashChargeShop one, because the fold appends from left to right. AllIAPItems takes
  // disabled rows and rows without a market id too.
  appendAll(CashChargeShop, OneTimeShop, WeeklyShop, MonthlyShop, DailyShop, MembershipShop, LevelUpPackShop,
            TimeLimitShop, MasterSeasonPass, MasterSeasonPassPremium, MasterSeasonPassShop,
            MasterEventDungeonTicketShop, MasterCardSkin, UISkin, UISkinSet, MasterCardBack, ConditionalPackageShop,
            MasterCardGrowthPass, MasterRaidPass);

  // Of two items with one market id, the later one stays.
  IAPItems.Clear();
  for (const auto& item : AllIAPItems) {
    // Disabled items are dropped before the Set, so a disabled duplicate further down cannot
    // displace an enabled item.
    if (item->Enabled && !item->MarketItemID.empty()) IAPItems.Set(item->MarketItemID, item);
  }
}

List<std::string> MasterTable::GetAllMarketID() const { return IAPItems.Keys(); }

Ref<MasterIAPItem> MasterTable::GetIAPItem(const std::string& marketItemID, bool showLog) const {
  // Null covers an unknown id, a disabled item and a catalogue that has not been built yet. Pass
  // showLog as false where a miss is expected.
  auto item = IAPItems.GetOr(marketItemID);
  if (!item && showLog) Log::Error("Invalid marketItemID : " + marketItemID);
  return item;
}
