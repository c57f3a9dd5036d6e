#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "server/calls/card_draws.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deed_witness.h"
#include "server/calls/item_draws.h"
#include "server/calls/wallet.h"
#include "server/http/parameters.h"
#include "server/players/player_records.h"

namespace {

constexpr size_t kLongestBundleId = 64;
constexpr int kNewsKept = 30;   // summons that the ticker may show, the latest
constexpr int kNewsHours = 24;  // and none older: the ticker tells what happens, not what was
constexpr std::string_view kDailyFree = "Time";
constexpr const char* kSummonLessonMark = "Tutorial_Gacha9";  // what the lesson's claim leaves once it is played
constexpr int kSummonLessonHeroes = 35;  // the game offers the summon lesson to a player of no more heroes than this

GachaType DrawSize(const CloudCall& call) {
  const std::optional<GachaType> type = TryParseEnum<GachaType>(call.params.Text("GachaType"));
  if (!type) Parameters::Refuse("GachaType", "Single, Multi or Multi100");
  return *type;
}

// The free draws of the day that the gacha allows; the server's day ends at midnight of its calendar. These are the
// draws that the game offers for watching an advert, and it gives them at once where it has no adverts to show: this
// count is all that holds them.
void TakeFreeDraw(CloudCall& call, const GachaShopPrice& gacha, DateTime& last, int& used) {
  if (last < call.now.Date()) used = 0;
  call.Require(used < gacha.GetTotalFreeGachaCount(call.user()), "NOT_ENOUGH_FREE_GACHA");
  used += 1;
  last = call.now;
}

// Takes the price of a draw of `type`: the day's free draw, or tickets first and the currency for the rest.
void Pay(CloudCall& call, const Ref<GachaShopPrice>& gacha, GachaType type, DateTime& lastFree, int& usedFree) {
  const std::string currency = gacha->GetGachaCurrencyType(type);
  call.Require(!Util::IsNullOrEmptyOrNone(currency), "GACHA_NOT_SOLD");
  if (currency == kDailyFree) return TakeFreeDraw(call, *gacha, lastFree, usedFree);
  Charge(call, call.user()->GetGachaPrice(gacha, type));
}

// Every hero bought with diamonds or their tickets, picked-up heroes too, fills the myth counter by one; a full counter
// is a myth hero of the player's choice ("ClaimMythCard"). Free, gold and friendship draws fill nothing.
constexpr const char* kMythCounter = "MythGachaCounter";
bool FillsMythCounter(const CardGachaShop& shop, GachaType type) {
  return (shop.ChanceType == "Cash" || shop.ChanceType == "Pickup") && shop.GetGachaCurrencyType(type) == "Cash";
}

// Runes and equipment share one cap.
void RequireRoom(CloudCall& call, int owned, GachaType type, const char* full) {
  call.Require(owned + DrawsOf(type) <= MasterTable::Const()->EquipmentMaxCount, full);
}

// Pays a draw of runes or equipment and grants what `draw` gives.
template <class Gacha, class Draw>
void DrawItems(CloudCall& call, const Ref<Gacha>& gacha, DateTime& lastFree, int& usedFree, Draw draw) {
  const GachaType type = DrawSize(call);
  Pay(call, gacha, type, lastFree, usedFree);
  const List<Ref<GeneralReward>> items = draw(DrawsOf(type));
  call.Require(items.Count() == DrawsOf(type), "GACHA_NOT_SOLD");
  call.reply.Set("Rewards", Grant(call, items));
}

// The bonus of each hero drawn more than once in the draw: the row of its tier and of how many times it came, as the
// reveal shows it on the cards.
List<Ref<GeneralReward>> MatchingBonus(const List<DrawnCard>& drawn) {
  List<int> handled;
  List<Ref<GeneralReward>> rewards;
  for (const DrawnCard& one : drawn) {
    const int id = one.card->ID;
    if (handled.Contains(id)) continue;
    handled.Add(id);
    const int copies = drawn.Count([&](const DrawnCard& other) { return other.card->ID == id; });
    if (copies < 2) continue;
    const Ref<GachaBonus> bonus = MasterTable::Instance().GachaBonus.Find(
        [&](const Ref<GachaBonus>& row) { return row->Tier == one.card->Tier && row->Count == copies; });
    if (bonus) rewards.AddRange(bonus->Reward);
  }
  return rewards;
}

// The heroes of the player's last summon that friends are told of. The server posts them as they are drawn, once the
// player has chosen a name; until then they are kept for AddSocialAction_Gacha.
constexpr const char* kSummonToTell = "SummonToTell";

bool IsNotable(const MasterCard& card) { return card.Tier > 2; }

bool IsNamed(const UserInfo& user) { return Text::Contains(user.Nickname, "#"); }

void TellSummon(CloudCall& call, Dict summon) {
  PostToFeed(call, "Gacha", ToJson(Dict{{"Cards", summon.GetOr("Cards")}, {"ShopId", summon.GetOr("ShopId")}}),
             summon.GetOr("Legend").To<bool>());
  summon.Set("Told", true);
  call.notes().Set(kSummonToTell, summon);
}

// A legend or better is told to every player's ticker, under the name the player chose. The heroes above the second
// tier of a summon from a shop go to the friends' news feed; any other summon leaves nothing to tell.
void Announce(CloudCall& call, const List<DrawnCard>& drawn, int shopId = -1) {
  const List<Value> notable =
      drawn.Where([](const DrawnCard& one) { return IsNotable(*one.card); }).Select([](const DrawnCard& one) {
        return Value(one.card->ID);
      });
  if (notable.Empty() || shopId < 0) {
    call.notes().Remove(kSummonToTell);
  } else {
    const bool legend = drawn.Any([](const DrawnCard& one) { return one.card->Tier >= kGuaranteedTier; });
    const Dict summon{{"Cards", notable}, {"ShopId", shopId}, {"Legend", legend}};
    IsNamed(*call.user()) ? TellSummon(call, summon) : call.notes().Set(kSummonToTell, summon);
  }

  const UserInfo& user = *call.user();
  if (Util::IsNullOrEmptyOrNone(user.Nickname)) return;
  bool told = false;
  for (const DrawnCard& one : drawn) {
    if (one.card->Tier < kGuaranteedTier) continue;
    call.database().Run("INSERT INTO summon_news (player_id, nickname, master_card_id, drawn_at) VALUES (?, ?, ?, ?)",
                        user.objectId, user.Nickname, one.card->ID, call.now.ticks);
    told = true;
  }
  if (told) {
    call.database().Run(
        "DELETE FROM summon_news WHERE id <= (SELECT id FROM summon_news ORDER BY id DESC LIMIT 1 OFFSET ?)",
        kNewsKept);
  }
}

}  // namespace

// One, ten or a hundred cards of a card gacha, paid for in its currency (tickets first where it takes them) or with a
// free draw of the day.
CLOUD_FUNCTION(BuyGacha) {
  const Ref<CardGachaShop> shop = call.RowOf(MasterTable::Instance().CardGachaShop, "GachaShopID");
  const GachaType type = DrawSize(call);

  UserInfo& user = *call.user();
  const bool myth = shop->ChanceType == "Myth";
  Pay(call, shop, type, myth ? user.LastFreeMythGachaDate : user.LastFreeGachaDate,
      myth ? user.MythFreeGachaCount : user.CardFreeGachaCount);

  // The summon lesson's free hero is one new to the player, for the deck lesson that a new hero brings: the newcomer
  // holds every common hero, so it comes from the higher tiers, by their odds among themselves.
  const bool lessonSummon =
      shop->ID == CardGachaShop::FREE_GACHA_ID && shop->GetGachaCurrencyType(type) == kDailyFree &&
      user.allCards.Count() <= kSummonLessonHeroes && !user.EasterEggRewardHistory.Contains(kSummonLessonMark);
  const List<DrawnCard> drawn = DrawCards(user, *shop, DrawsOf(type), lessonSummon);
  call.Require(!drawn.Empty(), "GACHA_NOT_SOLD");

  const List<Value> cards =
      AddDrawnCards(*call.user(), drawn.Select([](const DrawnCard& one) { return one.card->ID; }));
  List<Value> reasons;
  List<Value> pieces;
  for (int i = 0; i < drawn.Count(); ++i) {
    const DrawnCard& one = drawn[i];
    const Value& card = cards[i];
    reasons.Add(Value(one.guaranteed  ? "GACHA_REASON_LEGEND_GUARANTEE"
                      : one.pickupDue ? "GACHA_REASON_PICKUP_GUARANTEE"
                                      : ""));
    if (card["Plus"].As<int>() > 0)
      // In the form of the pieces that any other reward pays, which the reward pop-up names by their card.
      pieces.Add(Value(Dict{{"HeroPiece", one.card->HeroPiece}, {"Extra", one.card->ID}}));
  }
  List<Ref<GeneralReward>> bonus =
      shop->MatchingBonus && type != GachaType::Single ? MatchingBonus(drawn) : List<Ref<GeneralReward>>{};
  const bool matching = !bonus.Empty();
  if (FillsMythCounter(*shop, type)) bonus.Add(New<GeneralReward>(kMythCounter, drawn.Count()));

  call.reply.Set("Cards", cards);
  call.reply.Set("Reason", reasons);
  call.reply.Set("CardPieces", pieces);
  call.reply.Set("MatchingBonus", matching);
  call.reply.Set("Rewards", Grant(call, bonus));
  Announce(call, drawn, shop->ID);
}

// Tells the friends of the heroes above the second tier that the last summon from a shop brought, which the summon
// itself does for a player with a name; a legend among them is everyone's news. A summon is told once: a second
// telling posts nothing.
CLOUD_FUNCTION(AddSocialAction_Gacha) {
  const Value kept = call.notes().GetOr(kSummonToTell);
  call.Require(kept.IsMap(), "NO_SUMMON_TO_TELL");
  call.Require(IsNamed(*call.user()), "NAME_BEFORE_POSTING");
  if (kept.AsMap().GetOr("Told", false).To<bool>()) return;
  TellSummon(call, kept.AsMap());
}

// The latest notable summons of all players, oldest first.
CLOUD_FUNCTION(FetchGachaCongrats) {
  List<Value> list;
  for (const Dict& row : call.database().Query(
           "SELECT nickname, master_card_id FROM summon_news WHERE drawn_at > ? ORDER BY id DESC LIMIT ?",
           call.now.AddHours(-kNewsHours), kNewsKept)) {
    list.Insert(0, Value(Dict{{"Nickname", row.GetOr("nickname")}, {"MasterCardID", row.GetOr("master_card_id")}}));
  }
  call.reply.Set("List", list);
}

// Pieces of equipment, to the cap of the store.
CLOUD_FUNCTION(BuyEquipGacha) {
  const Ref<EquipGacha> gacha = call.RowOf(MasterTable::Instance().EquipGacha, "GachaID");
  UserInfo& user = *call.user();
  RequireRoom(call, user.allEquipItems.Count(), DrawSize(call), "MAX_EQUIP_COUNT");
  DrawItems(call, gacha, user.EquipFreeGachaDate, user.EquipFreeGachaCount, [&](int count) {
    return DrawEquipment(user, *gacha, count).Select([](const DrawnEquipment& one) {
      return New<GeneralReward>("Equipment", one.equipment->ID);
    });
  });
}

// Runes for the gacha's range of levels, to the cap of the store.
CLOUD_FUNCTION(BuyRuneGacha) {
  const Ref<RuneGacha> gacha = call.RowOf(MasterTable::Instance().RuneGacha, "GachaID");
  UserInfo& user = *call.user();
  RequireRoom(call, user.allRunes.Count(), DrawSize(call), "MAX_RUNE_COUNT");
  DrawItems(call, gacha, user.RuneFreeGachaDate, user.RuneFreeGachaCount, [&](int count) {
    return DrawRunes(user, *gacha, count).Select([](const DrawnRune& one) {
      return New<GeneralReward>("Rune", one.rune->ID);
    });
  });
}

// Ten cards of the player's own event gacha, for one of the pulls that the days reached and the chapters cleared have
// opened. The cards come by the odds of the gacha's master row, whatever copy of it the record holds.
CLOUD_FUNCTION(EventGacha) {
  const Ref<UserInfo> user = call.user();
  const Ref<UserEventGacha> event = user->EventGacha;
  call.Require(event && event->Enabled && event->GachaInfo, "Already_End_Gacha");
  call.Require(event->StartDate.ToServerTime() <= call.now && call.now < event->EndDate.ToServerTime(),
               "Already_End_Gacha");
  const Ref<CardGachaShop> shop = FindByID(MasterTable::Instance().CardGachaShop, event->GachaInfo->ID);
  call.Require(shop != nullptr, "Already_End_Gacha");
  call.Require(event->GetRemainCount(user) > 0, "NOT_ENOUGH_EVENT_GACHA");

  const List<DrawnCard> drawn = DrawCards(*user, *shop, DrawsOf(GachaType::Multi));
  call.Require(!drawn.Empty(), "GACHA_NOT_SOLD");
  event->UseCount += 1;
  call.reply.Set("Cards", AddDrawnCards(*user, drawn.Select([](const DrawnCard& one) { return one.card->ID; })));
  call.reply.Set("Rewards", List<Value>{});
  Announce(call, drawn);
}

// A free summon that a bundle brought: one hero, while the bundle has summons left and its next one has come; the next
// comes at the server's following midnight.
CLOUD_FUNCTION(PremiumBenefitGacha) {
  const Ref<UserInfo> user = call.user();
  const std::string bundle = call.params.Text("BundleID", kLongestBundleId);
  const Ref<PremiumBenefitInfo> info =
      user->PremiumBenefit.Find([&](const Ref<PremiumBenefitInfo>& one) { return one->BundleID == bundle; });
  call.Require(info && info->UseCount < info->GachaCount, "NOT_ENOUGH_PREMIUM_BENEFIT");
  call.Require(info->NextGachaDate.ToServerTime() <= call.now, "PREMIUM_BENEFIT_NOT_READY");
  const Ref<CardGachaShop> shop =
      info->GachaInfo ? FindByID(MasterTable::Instance().CardGachaShop, info->GachaInfo->ID) : nullptr;
  call.Require(shop != nullptr, "GACHA_NOT_SOLD");

  const List<DrawnCard> drawn = DrawCards(*user, *shop, DrawsOf(GachaType::Single));
  call.Require(!drawn.Empty(), "GACHA_NOT_SOLD");
  info->UseCount += 1;
  info->NextGachaDate = ServerDateTime::FromServerTime(call.now.Date().AddDays(1));
  call.reply.Set("Cards", AddDrawnCards(*user, drawn.Select([](const DrawnCard& one) { return one.card->ID; })));
  call.reply.Set("Rewards", List<Value>{});
  Announce(call, drawn);
}
