#include "server/calls/wallet.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_user_level.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/event_records.h"
#include "data/player/mode_records.h"
#include "data/player/user_mail.h"
#include "data/player/user_title.h"
#include "server/accounts/secrets.h"
#include "server/calls/abyss_crack_season.h"
#include "server/calls/board_dice.h"
#include "server/calls/card_draws.h"
#include "server/calls/cloud_call.h"
#include "server/calls/item_draws.h"
#include "server/calls/mail_box.h"
#include "server/calls/weighted_draw.h"
#include "server/players/player_records.h"

namespace {

int Plus(int amount, int change) { return SaturateToInt32(static_cast<double>(amount) + change); }

void AddOnce(List<int>& ids, int id) {
  if (!ids.Contains(id)) ids.Add(id);
}

// Banks what has recharged, keeping the part of a point that is under way.
void SettleStamina(UserInfo& user) {
  const int current = user.CurStamina();
  const double rechargeSeconds = MasterTable::Const()->StaminaRechargeTime;
  user.LastStaminaSpent = current >= user.GetMaxStamina()
                              ? Util::GetServerTime()
                              : user.LastStaminaSpent.AddSeconds((current - user.Stamina) * rechargeSeconds);
  user.Stamina = current;
}

// Where the amount is kept, by the same precedence as UserInfo::GetCurrency.
int& Balance(UserInfo& user, const std::string& currency) {
  Ref<InventoryItem> item = user.Inventory.Find([&](const auto& held) { return held->ItemType == currency; });
  if (item) return item->Amount;
  if (currency == "Stamina") SettleStamina(user);
  if (const FieldInfo* field = ClassOf<UserInfo>().FindField(currency)) {
    if (field->type->kind != TypeKind::Int32) throw ArgumentError(currency + " is not a currency");
    return *static_cast<int*>(field->In(InstanceOf(user)));
  }
  item = New<InventoryItem>();
  item->ItemType = currency;
  user.Inventory.Add(item);
  return item->Amount;
}

void AddPieces(List<Ref<UserCardPiece>>& held, int masterCardID, int count) {
  Ref<UserCardPiece> pieces = held.Find([&](const auto& entry) { return entry->MasterCardID == masterCardID; });
  if (!pieces) {
    pieces = New<UserCardPiece>();
    pieces->MasterCardID = masterCardID;
    held.Add(pieces);
  }
  pieces->Count = Plus(pieces->Count, count);
}

Ref<CardInfo> FindCardOfKind(const UserInfo& user, int masterCardID) {
  return user.allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
}

// The kinds of reward that are more than an amount. Each gives its reward and answers with its entry.
using Reward = const GeneralReward&;

Dict PlainEntry(Reward reward) { return {{reward.RewardType, reward.RewardValue}}; }

Dict GiveCard(UserInfo& user, Reward reward) {
  const bool isNew = !FindCardOfKind(user, reward.RewardValue);
  const int copies = std::max(reward.Extra, 1);
  Ref<CardInfo> card;
  for (int copy = 0; copy < copies; ++copy) card = AddCard(user, reward.RewardValue);
  return {{isNew ? "NewCard" : "UpdatedCard", PlayerRecords::ShortForm(*card)}, {"OverlapCnt", copies}};
}

Dict GiveCardPiece(UserInfo& user, Reward reward) {
  AddPieces(user.CardPieces, reward.Extra, reward.RewardValue);
  return {{"CardPiece", reward.RewardValue}, {"CardPieceID", reward.Extra}};
}

Dict GiveTrPiece(UserInfo& user, Reward reward) {
  AddPieces(user.TrPieces, reward.Extra, reward.RewardValue);
  return {{"TrPiece", reward.RewardValue}, {"TrPieceID", reward.Extra}};
}

Dict GiveHeroPiece(UserInfo& user, Reward reward) {
  const Ref<CardInfo> card = FindCardOfKind(user, reward.Extra);
  if (!card) throw Refusal("hero pieces need their card");
  card->HeroPiece = Plus(card->HeroPiece, reward.RewardValue);
  return {{"HeroPiece", reward.RewardValue}, {"Extra", reward.Extra}};
}

// A selection gacha that runs for RewardValue days from `now`, with the looks of the extra info that Extra names.
Dict GiveSelectionGacha(UserInfo& user, Reward reward, DateTime now) {
  const auto gacha = New<SelectionGachaInfo>();
  gacha->EndDate = now.AddDays(std::max(reward.RewardValue, 1));
  gacha->Extra = reward.Extra;
  user.SelectionGachaList.Add(gacha);
  return PlainEntry(reward);
}

template <auto Add>
Dict GiveBy(UserInfo& user, Reward reward) {
  Add(user, reward.RewardValue);
  return PlainEntry(reward);
}

void AddCardBack(UserInfo& user, int id) { AddOnce(user.CardBackList, id); }
void AddUISkin(UserInfo& user, int id) { AddOnce(user.UISkinList, id); }
void AddCardSkin(UserInfo& user, int id) { AddToBitSet(user.CardSkinList, id); }
// The abyss crack's tokens and tickets are kept on the season's record, which every abyss call has joined.
void AddAbyssToken(UserInfo& user, int amount) {
  user.CurAbyssCrack->Token = SaturateToInt32(static_cast<double>(user.CurAbyssCrack->Token) + amount);
}
// The player's record of an event, which the first token or piece of it opens.
Ref<DungeonEventInfo> EventRecord(UserInfo& user, int eventID) {
  Ref<DungeonEventInfo> record = user.DungeonEvent.Find([&](const auto& one) { return one->ID == eventID; });
  if (!record) {
    record = New<DungeonEventInfo>();
    record->ID = eventID;
    user.DungeonEvent.Add(record);
  }
  return record;
}
// An event's tokens are kept on the player's record of that event.
Dict GiveEventToken(UserInfo& user, Reward reward) {
  const Ref<DungeonEventInfo> record = EventRecord(user, reward.Extra);
  record->Token = SaturateToInt32(static_cast<double>(record->Token) + reward.RewardValue);
  // The result's rows and the reward pop-up name the event by "DungeonEventID"; the totals of a direct event read
  // "Extra".
  Dict entry = PlainEntry(reward);
  entry.Set("Extra", reward.Extra);
  entry.Set("DungeonEventID", reward.Extra);
  return entry;
}
// A piece of an event's picture is a hero named in its first array value; the event's record keeps each piece once, in
// the order they came.
int PieceOf(Reward reward) { return reward.ArrayValues.Empty() ? reward.RewardValue : reward.ArrayValues[0]; }
Dict GiveEventCardPiece(UserInfo& user, Reward reward) {
  const int piece = PieceOf(reward);
  AddOnce(EventRecord(user, reward.Extra)->EventCardPieces, piece);
  return {{"EventCardPiece", piece}, {"EventCardPieceID", piece}, {"DungeonEventID", reward.Extra}};
}
void AddAbyssEnterTicket(UserInfo& user, int amount) {
  user.CurAbyssCrack->EnterTicket = SaturateToInt32(static_cast<double>(user.CurAbyssCrack->EnterTicket) + amount);
}

// A title for a time (`Duration` days) runs that long from `now`, or on from where a held one ends; the others are held
// for ever. A title that the master data lacks is paid as nothing, as a list of rewards shows it.
Dict GiveTitle(UserInfo& user, Reward reward, DateTime now) {
  const Ref<MasterUserTitle> title = FindByID(MasterTable::Instance().MasterUserTitle, reward.RewardValue);
  if (!title) return PlainEntry(reward);
  AddToBitSet(user.GainedTitleHistory, title->ID);
  if (title->Duration > 0) {
    Ref<TemporaryUserTitle> held = user.TemporaryTitleList.Find(
        [&](const Ref<TemporaryUserTitle>& entry) { return entry->MasterTitleID == title->ID; });
    if (!held) {
      held = New<TemporaryUserTitle>();
      held->MasterTitleID = title->ID;
      user.TemporaryTitleList.Add(held);
    }
    held->EndDate =
        ServerDateTime::FromServerTime(std::max(held->EndDate.ToServerTime(), now).AddDays(title->Duration));
    if (user.CurrentTitle && user.CurrentTitle->MasterTitleID == title->ID) user.CurrentTitle->EndDate = held->EndDate;
  }
  return PlainEntry(reward);
}

const Map<std::string, Dict (*)(UserInfo&, Reward)> kRewardKinds = {
    {"Card", GiveCard},
    {"CardPiece", GiveCardPiece},
    {"TrPiece", GiveTrPiece},
    {"HeroPiece", GiveHeroPiece},
    {"UserExp", GiveBy<AddUserExp>},
    {"Rune", GiveBy<AddRune>},
    {"Equipment", GiveBy<AddEquipment>},
    {"CardBack", GiveBy<AddCardBack>},
    {"UISkin", GiveBy<AddUISkin>},
    {"CardSkin", GiveBy<AddCardSkin>},
    {"AbyssToken", GiveBy<AddAbyssToken>},
    {"AbyssEnterTicket", GiveBy<AddAbyssEnterTicket>},
    {"DungeonEventToken", GiveEventToken},
    {"EventCardPiece", GiveEventCardPiece},
};
// The kinds that run for a time, from the time of the call.
const Map<std::string, Dict (*)(UserInfo&, Reward, DateTime)> kTimedRewardKinds = {
    {"SelectionGacha", GiveSelectionGacha},
    {"UserTitle", GiveTitle},
};

// Counting these as an item would swallow the reward.
bool NeedsOwnRule(Reward reward) {
  return !reward.IsAddableType() || reward.RewardType.ends_with("Membership") || reward.RewardType == "CardExp" ||
         reward.RewardType == "DungeonEventToken" || reward.RewardType.starts_with("Random");
}

}  // namespace

void Charge(CloudCall& call, const std::string& currency, int amount) {
  if (amount < 0) throw Refusal("a price cannot be negative");
  if (amount == 0) return;
  const Ref<UserInfo> user = call.user();
  call.Require(user->GetCurrency(currency) >= amount, "SHORTAGE_" + Text::ToUpper(currency));
  Balance(*user, currency) -= amount;
  if (currency == "Stamina") {
    CountAbyssCrackStamina(call, amount);
    CountZuduZoredeStamina(call, amount);
  }
  user->HardCash = std::min(user->HardCash, user->Cash);  // the paid part of Cash is spent last
}

void Charge(CloudCall& call, const List<Ref<GeneralReward>>& price) {
  for (const auto& part : price) Charge(call, part->RewardType, part->RewardValue);
}

void SpendHeroPieces(CloudCall& call, CardInfo& card, int price) {
  call.Require(card.GetHeroPieceCnt(call.user()) >= price, "NotEnough_HeroPiece");
  const int own = std::min(card.HeroPiece, price);
  card.HeroPiece -= own;
  if (own < price) card.GetShareCardInfo(call.user())->HeroPiece -= price - own;
}

int EquipmentRoom(const UserInfo& user) {
  return std::max(MasterTable::Const()->EquipmentMaxCount - user.allEquipItems.Count(), 0);
}

// A random box opens as it is received: one of its contents, by the contents' chances.
Ref<GeneralReward> OpenRandomBox(int boxID) {
  const List<Ref<MasterRandomBox>> contents = MasterTable::Instance().MasterRandomBox.Where(
      [boxID](const Ref<MasterRandomBox>& row) { return row->Enabled && row->BoxID == boxID && row->Reward; });
  const int drawn = DrawIndex(contents.Select([](const Ref<MasterRandomBox>& row) { return double{row->Chance}; }));
  if (drawn < 0) throw Refusal("an empty random box");
  return contents[drawn]->Reward;
}

namespace {

// One reward as it stands, with no box to open or runes to draw. `received` is false for a purse at its limit that
// took nothing of it.
Dict GrantOne(CloudCall& call, const GeneralReward& reward, const std::string& label, bool& received) {
  received = true;
  Dict entry = PlainEntry(reward);
  if (reward.RewardType == "Equipment" && EquipmentRoom(*call.user()) == 0) {
    // A full store of equipment keeps the piece in the mailbox until a place is free.
    const Ref<UserMail> mail = New<UserMail>();
    mail->Title = "MAIL_EQUIPMENT_FULL_TITLE";
    mail->Msg = "MAIL_EQUIPMENT_FULL_MSG";
    mail->Rewards = {New<GeneralReward>(reward.RewardType, reward.RewardValue, reward.Extra)};
    MailBox(call.service, call.user()->objectId).Deliver(*mail);
  } else if (const auto give = kTimedRewardKinds.GetOr(reward.RewardType)) {
    entry = give(*call.user(), reward, call.now);
  } else if (const auto give = kRewardKinds.GetOr(reward.RewardType)) {
    if (reward.RewardType == "EventCardPiece" &&
        !EventRecord(*call.user(), reward.Extra)->EventCardPieces.Contains(PieceOf(reward))) {
      call.deeds.Add({.checkType = "GainEventCardPiece", .condition = "EventCardPiece"});
    }
    entry = give(*call.user(), reward);
    // A card of a kind that the player owns takes a card's or its pieces in place.
    if (reward.RewardType == "Card" || reward.RewardType == "HeroPiece") {
      const int kind = reward.RewardType == "Card" ? reward.RewardValue : reward.Extra;
      if (const Ref<CardInfo> card = FindCardOfKind(*call.user(), kind)) call.ChangedInPlace(*card);
    }
  } else if (NeedsOwnRule(reward)) {
    NotYet("rewards of the kind " + reward.RewardType, Asked::InBackground);
    call.Refuse("NOT_AVAILABLE_YET");
  } else {
    const bool hasSubKind = reward.Extra != -1;
    const std::string purse = hasSubKind ? reward.RewardType + ToText(reward.Extra) : reward.RewardType;
    const int before = Balance(*call.user(), purse);
    AddCurrency(*call.user(), purse, reward.RewardValue);
    // The entry names what the purse took: one at its limit takes less than the reward, or nothing.
    const int taken = Balance(*call.user(), purse) - before;
    entry.Set(reward.RewardType, taken);
    received = taken > 0 || reward.RewardValue <= 0;
    if (hasSubKind) entry.Set("Extra", reward.Extra);
  }
  if (label.empty()) return entry;
  // The label leads: a result's row takes the names of the keys in order, so the reward's own name ("Gold") is the
  // one that it shows, and the label only says where the entry belongs.
  Dict labelled{{"Name", Value(label)}};
  for (const auto& [key, value] : entry) labelled.Set(key, value);
  return labelled;
}

// What a reward comes to: a random box opens to one of its contents, a draw of runes gives the runes it drew, and
// anything else is itself.
List<Ref<GeneralReward>> Unpack(CloudCall& call, const GeneralReward& reward) {
  if (reward.RewardType == "RandomBox") return Unpack(call, *OpenRandomBox(reward.RewardValue));
  if (IsRuneDraw(reward)) return DrawRuneReward(call, reward);
  return {New<GeneralReward>(reward)};
}

}  // namespace

bool IsRuneDraw(const GeneralReward& reward) {
  return reward.RewardType == "RuneGacha" || reward.RewardType == "RandomRuneByRange";
}

// A summon's row names its range of levels, its chance group and how many runes it brings; a rune by level lies within
// the shown spread of its level, the top no higher than the highest rune. Both fit in the store of runes or are
// refused whole.
List<Ref<GeneralReward>> DrawRuneReward(CloudCall& call, const GeneralReward& reward) {
  const MasterTable& tables = MasterTable::Instance();
  std::string group = "RuneGacha";
  int lowest = 0;
  int highest = 0;
  int count = 1;
  bool legendGuarantee = false;
  if (reward.RewardType == "RuneGacha") {
    const Ref<GachaTable> row = FindByID(tables.GachaTable, reward.RewardValue);
    call.Require(row && row->Enabled, "GACHA_NOT_SOLD");
    group = row->ChanceType;
    lowest = row->RuneLevelMin;
    highest = row->RuneLevelMax;
    count = std::max(row->Count, 1);
    legendGuarantee = row->LegendGuarentee;
  } else {
    const int spread = MasterTable::Const()->RandomRuneLevelRange;
    int top = 0;
    for (const Ref<MasterRune>& rune : tables.MasterRune) {
      if (rune && rune->Enabled) top = std::max(top, rune->ReqLv);
    }
    lowest = reward.RewardValue - spread;
    highest = std::min(reward.RewardValue + spread, top);
  }
  call.Require(call.user()->allRunes.Count() + count <= MasterTable::Const()->EquipmentMaxCount, "MAX_RUNE_COUNT");
  List<Ref<GeneralReward>> runes;
  bool legendDrawn = false;
  for (int i = 0; i < count; ++i) {
    const bool lastChance =
        legendGuarantee && !legendDrawn && i == count - 1 && RuneRangeOdds(group, lowest, highest, true).Sum() > 0;
    const Ref<MasterRune> rune = DrawRuneInRange(group, lowest, highest, lastChance);
    call.Require(rune != nullptr, "GACHA_NOT_SOLD");
    legendDrawn = legendDrawn || rune->Tier >= kGuaranteedTier;
    runes.Add(New<GeneralReward>("Rune", rune->ID));
  }
  return runes;
}

Dict Grant(CloudCall& call, const GeneralReward& reward, const std::string& label) {
  const List<Ref<GeneralReward>> given = Unpack(call, reward);
  // A single entry cannot hold several runes: such a reward is granted in a list.
  if (given.Count() != 1) throw ArgumentError(reward.RewardType + " gives several rewards: grant it in a list");
  bool received = true;
  return GrantOne(call, *given[0], label, received);
}

List<Value> GrantEach(CloudCall& call, const GeneralReward& reward, const std::string& label) {
  List<Value> entries;
  for (const Ref<GeneralReward>& given : Unpack(call, reward)) {
    bool received = true;
    Dict entry = GrantOne(call, *given, label, received);
    // What a full purse could not take is not told as received.
    if (received) entries.Add(Value(std::move(entry)));
  }
  return entries;
}

List<Value> Grant(CloudCall& call, const List<Ref<GeneralReward>>& rewards, const std::string& label) {
  List<Value> entries;
  for (const Ref<GeneralReward>& reward : rewards) entries.AddRange(GrantEach(call, *reward, label));
  return entries;
}

namespace {

// The most of a purse that a player may hold, or 0 for a purse without a limit.
int PurseLimit(const std::string& currency) {
  const ConstValue& tunables = *MasterTable::Const();
  if (currency == "FriendPoint") return tunables.MaxFriendPoint;
  if (currency == "SoulStone") return tunables.MaxSoulStone;
  if (currency == "DarkPiece") return tunables.MaxDarkPiece;
  if (currency == "GuildPoint") return tunables.MaxGuildPoint;
  return 0;
}

}  // namespace

void AddCurrency(UserInfo& user, const std::string& currency, int amount) {
  if (amount < 0) throw ArgumentError("a gift cannot be negative");
  int& balance = Balance(user, currency);
  const int limit = PurseLimit(currency);
  // A purse with a limit fills up to it and no further; one that an older save left above it is not cut down.
  if (limit > 0 && balance >= limit) return;
  balance = limit > 0 ? std::min(Plus(balance, amount), limit) : Plus(balance, amount);
}

void AddUserExp(UserInfo& user, int exp) {
  if (exp < 0) throw ArgumentError("a gift cannot be negative");
  const auto nextLevel = [&]() -> Ref<MasterUserLevel> {
    if (user.Level >= MasterTable::Const()->MaxUserLevel) return nullptr;
    return FindRow(MasterTable::Instance().MasterUserLevel,
                   [&](const MasterUserLevel& row) { return row.level() == user.Level + 1; });
  };
  user.CurrentExp = Plus(user.CurrentExp, exp);
  while (user.CurrentExp >= user.GetMaxExp()) {
    const Ref<MasterUserLevel> next = nextLevel();
    if (!next) {
      user.CurrentExp = static_cast<int>(user.GetMaxExp());
      return;
    }
    AddCurrency(user, "Stamina", next->ChargeStamina);  // while the old limit still decides what has recharged
    user.CurrentExp -= static_cast<int>(user.GetMaxExp());
    user.Level += 1;
  }
}

Ref<CardInfo> AddCard(UserInfo& user, int masterCardID) {
  const Ref<MasterCard> row = MasterTable::Instance().MasterCard[masterCardID];
  if (const Ref<CardInfo> owned = FindCardOfKind(user, masterCardID)) {
    owned->HeroPiece = Plus(owned->HeroPiece, row->HeroPiece);
    return owned;
  }
  const auto card = New<CardInfo>();
  card->ID = 0;
  for (const auto& other : user.allCards.Items()) card->ID = std::max(card->ID, other->ID + 1);
  card->objectId = Secrets::NewObjectId();
  card->createdAt = Util::GetServerTime();
  card->MasterCardID = masterCardID;
  card->Level = 1;
  // A skill that a later grade unlocks starts at level 0.
  card->SkillLevel1 = row->Skill1ReqGrade == 0 ? 1 : 0;
  card->SkillLevel2 = row->Skill2ReqGrade == 0 ? 1 : 0;
  card->SkillLevel3 = row->Skill3ReqGrade == 0 ? 1 : 0;
  card->UpdateBasicInfo();
  user.allCards.Add(card);
  // A new myth hero takes the throne of every deck that has none, where the home's table shows it beside the deck.
  if (row->Tier == MYTH_TIER) {
    for (const Ref<BattleSetting>& deck : user.BattleSetting) {
      if (deck && deck->MythCard <= 0) deck->MythCard = card->ID;
    }
  }
  return card;
}

Ref<RuneInfo> AddRune(UserInfo& user, int masterRuneID) {
  // Every rune is a record of its own: three of one master are what a composition or the collection takes. A rune
  // that wears out starts with all its uses.
  const Ref<MasterRune> row = RequireByID(MasterTable::Instance().MasterRune, masterRuneID);
  const auto rune = New<RuneInfo>();
  rune->objectId = Secrets::NewObjectId();
  rune->createdAt = Util::GetServerTime();
  rune->MasterID = row->ID;
  rune->Count = std::max(row->UseCount, 1);
  user.allRunes.Add(rune);
  AddToBitSet(user.RuneTakeHistory, masterRuneID);
  return rune;
}

Ref<EquipmentInfo> AddEquipment(UserInfo& user, int masterEquipmentID) {
  const auto piece = New<EquipmentInfo>();
  piece->objectId = Secrets::NewObjectId();
  piece->MasterID = RequireByID(MasterTable::Instance().MasterEquipment, masterEquipmentID)->ID;
  piece->Level = 1;
  user.allEquipItems.Add(piece);
  AddToBitSet(user.EquipTakeHistory, masterEquipmentID);
  return piece;
}

void AddToBitSet(std::string& bitSet, int id) {
  List<int> ids = Util::ConvertBitArray(bitSet);
  AddOnce(ids, id);
  bitSet = Util::MakeBitArray(ids);
}
