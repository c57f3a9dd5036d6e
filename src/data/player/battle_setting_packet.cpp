#include "data/player/battle_setting_packet.h"

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/local_text.h"
#include "core/text_util.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/deck_slots.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kBase = 62;
constexpr int kEquipSlots = 7;
constexpr int kRuneSlots = 3;
constexpr int kGuildSkillSlots = 3;
constexpr int kEquipStart = 2 * DECK_SLOT_COUNT;
constexpr int kRuneStart = kEquipStart + 3 * kEquipSlots;
constexpr int kGuildSkillStart = kRuneStart + 2 * kRuneSlots;
constexpr int kMythStart = kGuildSkillStart + 2 * kGuildSkillSlots;
constexpr int kPairLength = 5;

[[noreturn]] void Unreadable() { throw FormatError(BattleSettingPacket::UNREADABLE); }

std::string IDToCode(int number, int count) {
  int rest = number + BattleSettingPacket::CODE_NEGATIVE_BUFFER;
  int limit = 1;
  for (int i = 0; i < count; ++i) limit *= kBase;
  if (rest < 0 || rest >= limit)
    throw FormatError(Format("{0} does not fit in {1} digits of a deck code", number, count));
  std::string digits(count, '0');
  for (int i = count - 1; i >= 0; --i, rest /= kBase) digits[i] = BattleSettingPacket::CHAR_LIST()[rest % kBase];
  return digits;
}

std::string IDToCode2(int number) { return IDToCode(number, 2); }
std::string IDToCode3(int number) { return IDToCode(number, 3); }

int CodeToID(std::string_view digits) {
  int value = 0;
  for (const char c : digits) {
    const size_t position = BattleSettingPacket::CHAR_LIST().find(c);
    if (position == std::string::npos) Unreadable();
    value = value * kBase + static_cast<int>(position);
  }
  return value - BattleSettingPacket::CODE_NEGATIVE_BUFFER;
}

// The first line that does not begin with "#" and has at least that many characters.
std::optional<std::string> CodeLine(const std::string& text, size_t shortest) {
  for (const std::string& line : Text::Split(text, '\n')) {
    if (!line.starts_with('#') && line.size() >= shortest) return line;
  }
  return std::nullopt;
}

List<int> ReadNumbers(std::string_view line, int start, int count, int digits) {
  List<int> numbers;
  for (int i = 0; i < count; ++i) numbers.Add(CodeToID(line.substr(start + i * digits, digits)));
  return numbers;
}

template <class Row>
Ref<Row> Known(const List<Ref<Row>>& table, int id) {
  return id < 0 ? nullptr : FindByID(table, id);
}

std::string NamesOf(const List<std::string>& names) {
  return names.Empty() ? GetLocalStr("EMPTY_GET_ITEM") : Text::Join(names, ", ");
}

template <class Row>
std::string NamesOf(const List<Ref<Row>>& table, const List<int>& ids) {
  List<std::string> names;
  for (const int id : ids) {
    if (id == -1) continue;
    const Ref<Row> row = Known(table, id);
    names.Add(row ? GetLocalStr(row->Name) : "?");
  }
  return NamesOf(names);
}

// The master cards that the packet names, in slot order.
List<int> NamedCards(const BattleSettingPacket& packet) {
  List<int> named;
  for (int slot = 0; slot < packet.CardList.Count(); ++slot) {
    if (!packet.FreePlaces.GetOr(slot, false)) named.Add(packet.CardList[slot]);
  }
  return named;
}

Ref<CardInfo> FirstCardOf(const UserInfo& owner, int masterCardID) {
  return owner.allCards.Find([masterCardID](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
}

// The owner's card for a place that the packet's card cannot fill: the card whose ID is the slot, as a newcomer's
// starting cards are numbered, in its base form. The server takes no card the owner lacks, none twice and none where
// it cannot stand, so the place stays free when that card is missing, already placed or cannot stand there.
Ref<CardInfo> StandIn(const UserInfo& owner, int slot, const List<int>& cardList) {
  const Ref<CardInfo> starter = owner.GetCardInfo(slot);
  return starter && !cardList.Contains(starter->ID) && FitsSlot(*starter, slot, 0) ? starter : nullptr;
}

Ref<EquipmentInfo> PickEquipment(const UserInfo& owner, int masterID, const List<std::string>& taken) {
  const Ref<MasterEquipment> row = Known(MasterTable::Instance().MasterEquipment, masterID);
  if (!row) return nullptr;
  List<Ref<EquipmentInfo>> free = owner.allEquipItems.Where(
      [&](const Ref<EquipmentInfo>& piece) { return !taken.Contains(piece->objectId) && piece->GetMasterEquip(); });
  free.SortByDescending(&EquipmentInfo::Level);  // stable: the first of equal levels stays first
  if (const Ref<EquipmentInfo> same = free.Find([&](const auto& piece) { return piece->MasterID == masterID; })) {
    return same;
  }
  List<Ref<EquipmentInfo>> alike = free.Where([&](const Ref<EquipmentInfo>& piece) {
    const Ref<MasterEquipment> other = piece->GetMasterEquip();
    return other->EquipType == row->EquipType && other->BaseType == row->BaseType;
  });
  alike.SortByDescending([](const Ref<EquipmentInfo>& piece) { return piece->GetMasterEquip()->Tier; });
  return alike.Empty() ? nullptr : alike[0];
}

// Slot by slot, each named card goes to its slot as the owner's first copy of it, with the named transcendence skill
// where that slot is unlocked; a slot whose card the owner lacks (also one no game knows), already placed or cannot
// stand there falls back to a stand-in.
void PlaceCards(const BattleSettingPacket& packet, const UserInfo& owner, BattleSetting& bs) {
  const MasterTable& tables = MasterTable::Instance();
  bs.CardList = List<int>::Filled(DECK_SLOT_COUNT, BattleSetting::kEmptySlot);
  const auto place = [&](int slot, const Ref<CardInfo>& card, int trSlot) {
    bs.CardList[slot] = card->ID;
    bs.CardTrSkillIdxList.Set(std::to_string(card->ID), trSlot);
  };
  for (int slot = 0; slot < DECK_SLOT_COUNT; ++slot) {
    const int masterID = packet.CardList.GetOr(slot, -1);
    const bool named = Known(tables.MasterCard, masterID) && !packet.FreePlaces.GetOr(slot, false);
    const Ref<CardInfo> card = named ? FirstCardOf(owner, masterID) : nullptr;
    if (card && card->tier() != MYTH_TIER && !bs.CardList.Contains(card->ID)) {
      const int skill = packet.TRSkillIdxList.GetOr(masterID, -1);
      int trSlot = skill < 0 ? 0 : card->GetTrSkillIdx(skill);
      if (card->TrSlotIsLocked(trSlot)) trSlot = 0;
      if (FitsSlot(*card, slot, trSlot)) {
        place(slot, card, trSlot);
        continue;
      }
    }
    if (const Ref<CardInfo> standIn = StandIn(owner, slot, bs.CardList)) place(slot, standIn, 0);
  }
}

// The named myth hero when the owner has it, else the owner's first myth hero, else none.
void PickMythCard(const BattleSettingPacket& packet, const UserInfo& owner, BattleSetting& bs) {
  const auto isMyth = [](const Ref<CardInfo>& card) { return card && card->tier() == MYTH_TIER; };
  Ref<CardInfo> myth = packet.MythCard > 0 ? FirstCardOf(owner, packet.MythCard) : nullptr;
  if (!isMyth(myth)) myth = owner.allCards.Find(isMyth);
  bs.MythCard = myth ? myth->ID : 0;
}

// A named rune is the owner's collected one, else a copy not placed yet; a place the owner cannot fill stays empty.
void PlaceRunes(const BattleSettingPacket& packet, const UserInfo& owner, BattleSetting& bs) {
  const MasterTable& tables = MasterTable::Instance();
  bs.RuneSetting.Clear();
  for (const int masterID : packet.RuneList) {
    std::string id;
    if (Known(tables.MasterRune, masterID)) {
      const std::string collection = std::string(RuneInfo::kCollectionPrefix) + std::to_string(masterID);
      if (owner.GetRuneInfo(collection)) {
        id = collection;
      } else if (const Ref<RuneInfo> rune = owner.allRunes.Find([&](const Ref<RuneInfo>& rune) {
                   return rune->MasterID == masterID && !bs.RuneSetting.Contains(rune->objectId);
                 })) {
        id = rune->objectId;
      }
    }
    bs.RuneSetting.Add(id);
  }
}

void PlaceEquipmentAndGuildSkills(const BattleSettingPacket& packet, const UserInfo& owner, BattleSetting& bs) {
  for (int slot = 0; slot < std::min(bs.EquippedItems.Count(), packet.EquipList.Count()); ++slot) {
    if (const Ref<EquipmentInfo> piece = PickEquipment(owner, packet.EquipList[slot], bs.EquippedItems)) {
      bs.EquippedItems[slot] = piece->objectId;
    }
  }
  // The server takes only guild skills that the owner has learnt.
  for (int slot = 0; slot < std::min(bs.GuildSkills.Count(), packet.GuildSkills.Count()); ++slot) {
    const int id = packet.GuildSkills[slot];
    if (Known(MasterTable::Instance().MasterGuildSkill, id) && owner.GetGuildSkillLevel(id) > 0)
      bs.GuildSkills[slot] = id;
  }
}

}  // namespace

const std::string& BattleSettingPacket::CHAR_LIST() {
  static const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  return alphabet;
}

Ref<BattleSettingPacket> BattleSettingPacket::FromDeck(const UserInfo& user, const BattleSetting& bs) {
  const auto packet = New<BattleSettingPacket>();
  packet->UID = user.objectId;
  packet->Nickname = user.Nickname;
  for (const int cardID : bs.CardList) {
    const Ref<CardInfo> card = user.GetCardInfo(cardID);
    packet->FreePlaces.Add(!card);
    if (!card) {
      // A free place is written as its slot, and its pair under the slot's number, which a hero of that master ID
      // elsewhere in the deck keeps for its own skill.
      packet->CardList.Add(packet->CardList.Count());
      if (!packet->TRSkillIdxList.Contains(packet->CardList.Count()))
        packet->TRSkillIdxList.Set(packet->CardList.Count(), -1);
      continue;
    }
    packet->CardList.Add(card->MasterCardID);
    const Ref<TrSkill> skill = card->GetTrSkill(bs.GetCardTrSkillIdx(card->ID));
    packet->TRSkillIdxList.Set(card->MasterCardID, skill ? static_cast<int>(skill->SkillParam1) : -1);
  }
  for (int slot = 0; slot < kRuneSlots; ++slot) {
    const std::string id = bs.RuneSetting.GetOr(slot);
    const Ref<RuneInfo> rune = Util::IsNullOrEmptyOrNone(id) ? nullptr : user.GetRuneInfo(id);
    packet->RuneList.Add(rune ? rune->MasterID : -1);
  }
  for (const Ref<EquipmentInfo>& piece : user.GetEquips(bs.EquippedItems))
    packet->EquipList.Add(piece ? piece->MasterID : -1);
  packet->GuildSkills = bs.GuildSkills;
  packet->CardBackID = bs.CardBackID;
  packet->UISkinID = bs.UISkinID;
  packet->CardDeckName = bs.CardDeckName;
  const Ref<CardInfo> myth = bs.MythCard > 0 ? user.GetCardInfo(bs.MythCard) : nullptr;
  packet->MythCard = myth ? myth->MasterCardID : 0;
  return packet;
}

Ref<BattleSettingPacket> BattleSettingPacket::FromCode(const std::string& text) {
  // The line that IsValidCode accepted, rather than a shorter one above it.
  std::optional<std::string> found = CodeLine(text, CODE_LENGTH);
  if (!found) found = CodeLine(text, SHORTEST_READABLE_LINE);
  if (!found) Unreadable();
  const std::string_view line = std::string_view(*found).substr(0, CODE_LENGTH);

  const auto packet = New<BattleSettingPacket>();
  packet->CardList = ReadNumbers(line, 0, DECK_SLOT_COUNT, 2);
  packet->EquipList = ReadNumbers(line, kEquipStart, kEquipSlots, 3);
  packet->RuneList = ReadNumbers(line, kRuneStart, kRuneSlots, 2);
  packet->GuildSkills = ReadNumbers(line, kGuildSkillStart, kGuildSkillSlots, 2);
  int pairStart = kMythStart;
  if (line.size() >= kMythStart + 2) {
    packet->MythCard = CodeToID(line.substr(kMythStart, 2));
    pairStart += 2;
  }
  if (static_cast<int>(line.size()) >= pairStart + kPairLength * DECK_SLOT_COUNT) {
    List<int> heroes;  // the master cards that a pair has named
    for (int slot = 0; slot < DECK_SLOT_COUNT; ++slot) {
      const int key = CodeToID(line.substr(pairStart + slot * kPairLength, 2));
      const int value = CodeToID(line.substr(pairStart + slot * kPairLength + 2, 3));
      // This game writes the card of the slot, or for a free place the slot and its number with no skill. A free
      // place's number may be a hero's master ID too: the hero's pair holds its skill, wherever it stands.
      // A pair names its card once: a second pair of one card is no code.
      const int card = packet->CardList[slot];
      const bool free = card == slot && key == slot + 1 && value == -1;
      if (!free && heroes.Contains(key)) Unreadable();
      if (!free) heroes.Add(key);
      packet->FreePlaces.Add(free);
      if (!free || !packet->TRSkillIdxList.Contains(key)) packet->TRSkillIdxList.Set(key, value);
    }
  }
  return packet;
}

bool BattleSettingPacket::IsValidCode(const std::string& text) {
  const std::optional<std::string> line = CodeLine(text, CODE_LENGTH);
  return line && line->find_first_not_of(CHAR_LIST()) == std::string::npos;
}

std::string BattleSettingPacket::GetCode() const {
  // A pair for each place, in slot order: a hero's with its skill, a free place's with its slot's number. A hero named
  // in two places would be read back as neither.
  std::string pairs;
  List<int> heroes;
  for (int slot = 0; slot < CardList.Count(); ++slot) {
    if (FreePlaces.GetOr(slot, false)) {
      pairs += IDToCode2(slot + 1) + IDToCode3(-1);
      continue;
    }
    const int card = CardList[slot];
    if (heroes.Contains(card)) {
      throw FormatError(Format("A deck that names the hero {0} in two places cannot be written as a code", card));
    }
    heroes.Add(card);
    pairs += IDToCode2(card) + IDToCode3(TRSkillIdxList.GetOr(card, -1));
  }
  std::string code;
  for (const int id : CardList) code += IDToCode2(id);
  for (const int id : EquipList) code += IDToCode3(id);
  for (const int id : RuneList) code += IDToCode2(id);
  for (const int id : GuildSkills) code += IDToCode2(id);
  code += IDToCode2(MythCard);
  return code + pairs;
}

std::string BattleSettingPacket::GetShareText() const {
  const MasterTable& tables = MasterTable::Instance();
  std::string cards = NamesOf(tables.MasterCard, NamedCards(*this));
  if (MythCard > 0) cards = NamesOf(tables.MasterCard, {MythCard}) + "," + cards;
  return GetLocalStr("DECK_SHARE_FORMAT", false, BattleSetting::GetDeckName(CardDeckName), cards,
                     NamesOf(tables.MasterEquipment, EquipList), NamesOf(tables.MasterRune, RuneList),
                     NamesOf(tables.MasterGuildSkill, GuildSkills), GetCode());
}

Ref<BattleSetting> BattleSettingPacket::toBattleSetting(const Ref<UserInfo>& owner) const {
  const auto bs = New<BattleSetting>();
  PlaceCards(*this, *owner, *bs);
  PickMythCard(*this, *owner, *bs);
  PlaceRunes(*this, *owner, *bs);
  PlaceEquipmentAndGuildSkills(*this, *owner, *bs);
  return bs;
}

bool BattleSettingPacket::IsInvalid(const UserInfo& user) const {
  for (int slot = 0; slot < CardList.Count(); ++slot) {
    const Ref<CardInfo> card = FirstCardOf(user, CardList[slot]);
    if (!card || card->CheckInvalidCardIndex(slot) || card->tier() == MYTH_TIER) return true;
  }
  const Ref<CardInfo> myth = FirstCardOf(user, MythCard);
  if (!myth || myth->tier() != MYTH_TIER) return true;
  for (const int rune : RuneList) {
    const bool inCollection =
        user.GetRuneInfo(std::string(RuneInfo::kCollectionPrefix) + std::to_string(rune)) != nullptr;
    if (!inCollection && !user.allRunes.Any([rune](const Ref<RuneInfo>& owned) { return owned->MasterID == rune; })) {
      return true;
    }
  }
  return EquipList.Any([&](int piece) {
    return !user.allEquipItems.Any([piece](const Ref<EquipmentInfo>& owned) { return owned->MasterID == piece; });
  });
}

bool BattleSettingPacket::IsMine(const UserInfo& user) const { return UID == user.objectId; }

void BattleSettingPacket::Copy(const BattleSettingPacket& other) {
  Nickname = other.Nickname;
  UID = other.UID;
  CardBackID = other.CardBackID;
  UISkinID = other.UISkinID;
  CardDeckName = other.CardDeckName;
  CardList = other.CardList;
  RuneList = other.RuneList;
  EquipList = other.EquipList;
  GuildSkills = other.GuildSkills;
  TRSkillIdxList = other.TRSkillIdxList;
  MythCard = other.MythCard;
  FreePlaces = other.FreePlaces;
}
