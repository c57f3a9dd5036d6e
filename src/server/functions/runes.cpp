#include "core/bit_set.h"
#include "core/record_copy.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_rune.h"
#include "data/master/master_rune_combination.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deck_rules.h"
#include "server/calls/rune_draws.h"
#include "server/calls/wallet.h"
#include "server/http/parameters.h"
#include "server/players/player_records.h"

namespace {

constexpr size_t kLongestId = 64;
constexpr int kMostSold = 20;
constexpr int kRunesToCompose = 3;
constexpr int kRunesToCollect = 3;
constexpr int kUsesPerRecharge = 3;  // uses a material gives up for each use the target gains
constexpr const char* kNotOwned = "RUNE_NOT_FOUND";

List<std::string> Ids(CloudCall& call, std::string_view parameter) {
  List<std::string> ids = call.params.Texts(parameter);
  call.Require(ids.All([](const std::string& id) { return id.size() <= kLongestId; }), kNotOwned);
  return ids;
}

bool AllDifferent(const List<std::string>& ids) {
  for (int i = 0; i < ids.Count(); ++i) {
    if (ids.IndexOf(ids[i]) != i) return false;
  }
  return true;
}

// A rune record of the player's own; a collection rune is no record and cannot be spent.
Ref<RuneInfo> Record(const UserInfo& user, const std::string& id) {
  const Ref<RuneInfo> rune = user.allRunes.Find([&](const Ref<RuneInfo>& owned) { return owned->objectId == id; });
  return rune && rune->GetMasterRune() ? rune : nullptr;
}

List<Ref<RuneInfo>> OwnedRecords(CloudCall& call, const List<std::string>& ids) {
  const Ref<UserInfo> user = call.user();
  List<Ref<RuneInfo>> runes;
  for (const std::string& id : ids) {
    const Ref<RuneInfo> rune = Record(*user, id);
    call.Require(rune != nullptr, kNotOwned);
    call.Require(!user->IsUsingRune(id), "ERR_USING_RUNE");
    runes.Add(rune);
  }
  return runes;
}

// Spent runes leave every preset that wore them.
void Spend(UserInfo& user, const List<std::string>& ids, const std::string& replacement = {}) {
  user.DeleteRune(ids);
  for (const Ref<BattleSetting>& deck : user.BattleSetting) {
    for (int slot = 0; slot < deck->RuneSetting.Count(); ++slot) {
      if (ids.Contains(deck->RuneSetting[slot])) deck->RuneSetting[slot] = replacement;
    }
  }
}

}  // namespace

// Mounts up to three runes on a preset's board; the preset is checked as a whole, so a permanent rune is mounted once
// and only by its owner. Answers true when the preset is kept.
CLOUD_FUNCTION(SaveRuneSetting) {
  auto& decks = call.user()->BattleSetting;
  Ref<BattleSetting>& target = decks[call.params.Index("BattleSettingIndex", decks.Count())];
  const List<std::string> runes = Ids(call, "RuneSetting");
  call.Require(runes.Count() == BattleSetting::kRuneSlots, "INVALID_DECK");
  const Ref<BattleSetting> next = Util::DeepCopy(target);
  next->RuneSetting = runes;
  target = CheckedDeck(call, next);
  call.Return(true);
}

// Adds the places of one step for premium currency; each step bought raises the price of the next, up to a cap.
CLOUD_FUNCTION(ExpandRuneInven) {
  const Ref<UserInfo> user = call.user();
  const ConstValue& rules = *MasterTable::Const();
  call.Require(rules.RuneInvenAddingSize > 0, "LIMIT_RUNE_INVEN_SIZE");
  call.Require(user->RuneInvenSize + rules.RuneInvenAddingSize <= rules.EquipmentMaxCount, "LIMIT_RUNE_INVEN_SIZE");
  Charge(call, "Cash", RuneBagExpansionPrice(user->RuneInvenSize));
  user->RuneInvenSize += rules.RuneInvenAddingSize;
}

// Puts every preset's board right again: runes the player no longer owns, and second mounts of a permanent rune, come
// off.
CLOUD_FUNCTION(ApplyRuneSetting) {
  const Ref<UserInfo> user = call.user();
  for (const Ref<BattleSetting>& deck : user->BattleSetting) {
    List<std::string>& board = deck->RuneSetting;
    for (int slot = 0; slot < board.Count(); ++slot) {
      std::string& id = board[slot];
      const Ref<RuneInfo> rune = Util::IsNullOrEmptyOrNone(id) ? nullptr : user->GetRuneInfo(id);
      const Ref<MasterRune> master = rune ? rune->GetMasterRune() : nullptr;
      if (!master) {
        id.clear();
      } else if (!rune->IsCollectionRune() && master->UseCount <= 0 && board.IndexOf(id) != slot) {
        id.clear();
      }
    }
    while (board.Count() < BattleSetting::kRuneSlots) board.Add("");
  }
}

// Three unmounted runes of one tier become one rune drawn by the odds of the tier's row at "ComposeLevel", for the
// gold that the composition screen shows.
CLOUD_FUNCTION(ComposeRune) {
  const List<std::string> ids = Ids(call, "RuneIDs");
  call.Require(ids.Count() == kRunesToCompose && AllDifferent(ids), "Invalid_Compose_Rune");

  const List<Ref<RuneInfo>> runes = OwnedRecords(call, ids);
  const List<Ref<MasterRune>> masters = runes.Select([](const Ref<RuneInfo>& rune) { return rune->GetMasterRune(); });
  for (const Ref<MasterRune>& master : masters) {
    call.Require(!master->IsArtificialRune(), "ERR_ARTIFICIAL_RUNE");
    call.Require(!master->IsExpRune(), "ERR_EXP_RUNE");
    call.Require(master->Tier == masters[0]->Tier, "Invalid_Compose_Rune");
  }
  const int level = call.params.Int("ComposeLevel");
  const Ref<MasterRuneCompose> row = RuneComposing::Row(masters[0]->Tier, level);
  call.Require(level >= 1 && row != nullptr, "RUNE_COMPOSE_LEVEL_INVALID");
  const Ref<MasterRune> drawn = DrawComposedRune(RuneComposing::Candidates(row, RuneComposing::ResultLevel(masters)));
  call.Require(drawn != nullptr, "Invalid_Compose_Rune");

  Charge(call, "Gold", RuneComposing::Price(masters, level));
  Spend(*call.user(), ids);
  call.reply.Set("Rewards", List<Value>{Value(Grant(call, GeneralReward("Rune", drawn->ID)))});
}

// Sells up to twenty unmounted runes for the gold of their masters.
CLOUD_FUNCTION(RuneSell) {
  const List<std::string> ids = Ids(call, "RuneIDs");
  call.Require(!ids.Empty() && ids.Count() <= kMostSold && AllDifferent(ids), "ERR_INVALID_RUNE_SELL");

  int64_t gold = 0;
  for (const Ref<RuneInfo>& rune : OwnedRecords(call, ids)) {
    const int price = rune->GetMasterRune()->SellPrice;
    call.Require(price > 0, "ERR_INVALID_RUNE_SELL");
    gold += price;
  }
  Spend(*call.user(), ids);
  call.reply.Set("ErrNo", "0");
  call.reply.Set(
      "Rewards",
      List<Value>{Value(Grant(call, GeneralReward("Gold", static_cast<int>(std::min<int64_t>(gold, INT32_MAX)))))});
}

// Takes a rune off every preset's board.
CLOUD_FUNCTION(UnmountRune) {
  const std::string id = call.params.Text("objId", kLongestId);
  const Ref<UserInfo> user = call.user();
  call.Require(user->GetRuneInfo(id) != nullptr, kNotOwned);
  for (const Ref<BattleSetting>& deck : user->BattleSetting) {
    for (int slot = 0; slot < deck->RuneSetting.Count(); ++slot) {
      if (deck->RuneSetting[slot] == id) deck->RuneSetting[slot].clear();
    }
  }
}

// Three runes of one master give it to the collection for good: the player keeps its collection rune, which mounts
// on any number of boards, and the boards that wore one of the three wear the collection rune instead.
CLOUD_FUNCTION(CollectRune) {
  const Ref<UserInfo> user = call.user();
  const List<std::string> ids = Ids(call, "RuneIDs");
  call.Require(ids.Count() == kRunesToCollect && AllDifferent(ids), "ERR_COLLECT_RUNE_COUNT");
  List<Ref<RuneInfo>> runes;
  for (const std::string& id : ids) {
    const Ref<RuneInfo> rune = Record(*user, id);
    call.Require(rune != nullptr, kNotOwned);
    runes.Add(rune);
  }
  const Ref<MasterRune> master = runes[0]->GetMasterRune();
  call.Require(runes.All([&](const Ref<RuneInfo>& rune) { return rune->MasterID == master->ID; }),
               "ERR_COLLECT_RUNE_COUNT");
  call.Require(!master->IsArtificialRune() && !master->IsExpRune(), "ERR_COLLECT_RUNE_INVALID");
  call.Require(!UserInfo::CheckBitArray(user->RuneCollection, master->ID), "ERR_RUNE_ALREADY_COLLECTED");

  AddToBitSet(user->RuneCollection, master->ID);
  Spend(*user, ids, std::string(RuneInfo::kCollectionPrefix) + ToText(master->ID));
}

// An artificial rune gains one use for every three that a material rune of another artificial kind gives up.
// "MaterialCounts" holds, by position, how many such portions each of "MaterialRuneIDs" gives; a null id gives none.
CLOUD_FUNCTION(RechargeRune) {
  const Ref<UserInfo> user = call.user();
  const std::string targetId = call.params.Text("TargetRuneID", kLongestId);
  const Ref<RuneInfo> target = Record(*user, targetId);
  call.Require(target != nullptr, kNotOwned);
  const Ref<MasterRune> master = target->GetMasterRune();
  call.Require(master->IsArtificialRune(), "ERR_RECHARGE_RUNE_INVALID");

  const Value sentIds = call.params.All().GetOr("MaterialRuneIDs");
  if (!sentIds.IsList()) Parameters::Refuse("MaterialRuneIDs", "a list of rune ids");
  const List<int> portions = call.params.Ints("MaterialCounts");
  call.Require(portions.Count() == sentIds.AsList().Count(), "ERR_RECHARGE_RUNE_INVALID");

  List<Ref<RuneInfo>> materials;
  int64_t gained = 0;
  for (int i = 0; i < portions.Count(); ++i) {
    const Value& id = sentIds.AsList()[i];
    call.Require(portions[i] >= 0, "ERR_RECHARGE_RUNE_INVALID");
    if (id.IsNone()) {
      call.Require(portions[i] == 0, kNotOwned);
      continue;
    }
    call.Require(id.IsText() && id.AsText().size() <= kLongestId, kNotOwned);
    const Ref<RuneInfo> material = Record(*user, id.AsText());
    call.Require(material != nullptr, kNotOwned);
    call.Require(material != target && !materials.Contains(material), "ERR_RECHARGE_RUNE_INVALID");
    call.Require(material->GetMasterRune()->IsArtificialRune() && material->MasterID != target->MasterID,
                 "ERR_RECHARGE_RUNE_INVALID");
    call.Require(static_cast<int64_t>(portions[i]) * kUsesPerRecharge <= material->Count, "ERR_RUNE_COUNT_SHORTAGE");
    materials.Add(material);
    gained += portions[i];
  }
  call.Require(gained > 0, "ERR_RECHARGE_RUNE_INVALID");

  const int from = target->Count;
  for (int i = 0, m = 0; i < portions.Count(); ++i) {
    if (sentIds.AsList()[i].IsNone()) continue;
    materials[m++]->Count -= portions[i] * kUsesPerRecharge;
  }
  target->Count = static_cast<int>(std::min<int64_t>(from + gained, INT32_MAX));
}

// Keeps the combinations that the player marked, each once and each one that the combination page offers: an open
// combination of runes, or a combination of rune types, which the page lists whether open or not.
CLOUD_FUNCTION(SaveRuneCombinationBookMark) {
  const List<int> marks = call.params.Ints("RuneCombinationBookMark");
  const auto& table = MasterTable::Instance().MasterRuneCombination;
  for (int i = 0; i < marks.Count(); ++i) {
    const Ref<MasterRuneCombination> row = FindByID(table, marks[i]);
    const bool offered = row && (row->Enabled || !row->TypeCombination.Empty());
    call.Require(offered && marks.IndexOf(marks[i]) == i, "ERR_RUNE_COMBINATION_INVALID");
  }
  call.user()->RuneCombinationBookMark = marks;
}
