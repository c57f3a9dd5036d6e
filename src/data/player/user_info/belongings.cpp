/*
 * Answers what the player owns, from cards, runes and equipment to currencies and cosmetic ids,
 * and drops runes and equipment by id. The lookups search lists held in the UserInfo object
 * itself. Currency amounts are resolved by name through several sources, and the card experience
 * total is built on that lookup. The card back and skin lists share one helper, which merges the
 * owned ids and can append what the shop sells at the moment.
 */
#include "data/player/player_support.h"

// These records exist from construction on, so their members can be read before anything else has
// filled them. DailyAttendanceInfo needs the word struct because the member of the same name hides
// the type.
UserInfo::UserInfo()
    : CurGuideQuest(New<UserGuideQuestInfo>()),
      MythQuest(New<DayProgressEventInfo>()),
      JumpingQuest(New<DayProgressEventInfo>()),
      ModClearRecord(New<ModClearRecordList>()),
      ModStarRecord(New<ModStarRecordList>()),
      CurAbyssCrack(New<AbyssCrackInfo>()),
      LastAbyssCrackRecord(New<AbyssCrackRankRecord>()),
      LastTrialTowerSeasonRecord(New<TrialTowerRankRecord>()),
      CurCorridorDungeonInfo(New<CorridorDungeonInfo>()),
      CurInvasionInfo(New<InvasionInfo>()),
      EventGacha(New<UserEventGacha>()),
      TradeShop(New<TradeShopInfo>()),
      PackManShop(New<PackManShopInfo>()),
      CurZuduZoredeEvent(New<ZuduZoredeEventInfo>()),
      DailyAttendanceInfo(New<struct DailyAttendanceInfo>()),
      CurSeasonPass(New<SeasonPassInfo>()),
      CurRaidPassInfo(New<RaidPassInfo>()) {}

namespace {

// The owned ids and, if asked, those on sale in the shop's order.
template <class Row>
List<int> OwnedAndBuyable(List<int> ids, const List<int>& additional, const List<Ref<Row>>& table,
                          const UserInfo* buyer) {
  ids.AddRange(additional);
  // An id found in both lists must appear once: {1, 2} with {2, 3} leaves a single 2.
  ids = ids.Distinct();
  // A null buyer means that only the owned ids are wanted.
  if (!buyer) return ids;
  const DateTime now = GetServerTime();
  // Rows already owned are filtered out, so appending keeps the ids distinct. Only the rows on
  // sale are sorted by Order; they follow the owned ids, which keep their places.
  List<Ref<Row>> onSale =
      RowsWhere(table, [&](const Row& row) { return !ids.Contains(row.ID) && row.IsSellable(ShareRow(buyer), now); });
  onSale.SortBy(&Row::Order);
  ids.AddRange(onSale.Select(&Row::ID));
  return ids;
}

}  // namespace

// Resets only these numbers and the cards. Inventory, runes, equipment and the remaining fields
// keep what they held.
void UserInfo::Init() {
  Gold = Cash = Stamina = Level = 0;
  allCards.Clear();
  initialized = true;
}

Ref<CardInfo> UserInfo::GetCardInfo(int cardID) const { return FindBy(allCards, &CardInfo::ID, cardID); }

// Compares objectId and not ID, so another player's card with the same ID does not pass as this
// player's own.
bool UserInfo::IsMyCard(const Ref<CardInfo>& card) const {
  return FindBy(allCards, &CardInfo::objectId, card->objectId) != nullptr;
}

// The index packs attribute and job as attribute * JOB_COUNT + job. If JOB_COUNT were 4, index 6
// would mean attribute 1 and job 2. Wild cards pass the test they are wild for, and cards from
// MYTH_TIER up are left out.
List<Ref<CardInfo>> UserInfo::GetCardsByIndex(int index, const List<int>& cardList) const {
  const CardAttribute attribute{index / JOB_COUNT};
  const Job job{index % JOB_COUNT};
  return allCards.Where([&](const Ref<CardInfo>& card) {
    // A card already in cardList is offered only for the place it holds, so it cannot be chosen
    // for a second one.
    const int placedAt = cardList.IndexOf(card->ID);
    return card->tier() < MYTH_TIER && (card->atb == attribute || card->IsAtbWildCard()) &&
           (card->job == job || card->IsJobWildCard()) &&
           (card->jobCatagory() == CardInfo::GetJobCategory(job) || card->IsJobCaregoryWild()) &&
           (placedAt < 0 || placedAt == index);
  });
}

// An inventory item of this name wins, even with an amount of 0. Stamina must be handled before
// the field lookup, because the field holds the stored value without what has recharged since.
int UserInfo::GetCurrency(const std::string& name) const {
  if (const auto item = FindBy(Inventory, &InventoryItem::ItemType, name)) return item->Amount;
  if (name == "Stamina") return CurStamina();
  const FieldInfo* field = ClassOf<UserInfo>().FindField(name);
  // An unknown name gives 0 silently, while a field that is not a 32-bit integer is logged as an
  // error.
  if (!field) return 0;
  if (field->type->kind == TypeKind::Int32) return field->Read(*this).As<int>();
  Log::Error("OnUsing - Invalid Currency ({0})", name);
  return 0;
}

int UserInfo::GetScrollCnt(int equipType) const {
  const List<int> scrolls = {EquipEnchantScroll0, EquipEnchantScroll1, EquipEnchantScroll2,
                             EquipEnchantScroll3, EquipEnchantScroll4, EquipEnchantScroll5};
  // equipType is the position in the list above; one outside it gets the count of
  // EquipEnchantScroll0.
  return scrolls.GetOr(equipType, EquipEnchantScroll0);
}

int UserInfo::GetResourceCount(const std::string& type, const Ref<CardInfo>& card) const {
  if (type == "Plus") return card ? card->Plus : 0;
  if (type == "TrPiece") {
    const auto pieces = FindBy(TrPieces, &UserCardPiece::MasterCardID, card->MasterCardID);
    return pieces ? pieces->Count : 0;
  }
  const Map<std::string, int> gems = {
      {"FireGem", FireGem}, {"WaterGem", WaterGem}, {"EarthGem", EarthGem}, {"SuperGem", SuperGem}};
  // An unknown type yields the largest int, so a caller comparing it with a price finds it
  // sufficient.
  return gems.GetOr(type, std::numeric_limits<int>::max());
}

// Weights each item's experience by the amount owned: 3 items of 100 and 2 of 500 give 1300.
int UserInfo::GetTotalCardExp() const {
  return MasterTable::Const()->CardExpItems.Sum(
      [&](const Ref<CardExpItemInfo>& item) { return item->Exp * GetCurrency(item->Type); });
}

// Ids with the collection prefix have no entry in allRunes. Their number is a master id, and
// ownership is a bit in RuneCollection.
Ref<RuneInfo> UserInfo::GetRuneInfo(const std::string& runeID) const {
  if (!runeID.starts_with(RuneInfo::kCollectionPrefix)) return FindBy(allRunes, &RuneInfo::objectId, runeID);
  const std::optional<int> masterID = Text::TryParseInt(runeID.substr(RuneInfo::kCollectionPrefix.size()));
  if (!masterID || !CheckBitArray(RuneCollection, *masterID)) return nullptr;
  // A new object is built on each call, so changes made to it are not kept. Only these two fields
  // are filled in here.
  const auto rune = New<RuneInfo>();
  rune->objectId = runeID;
  rune->MasterID = *masterID;
  return rune;
}

bool UserInfo::IsUsingRune(const std::string& runeID) const {
  return BattleSetting.Any([&](const auto& deck) { return deck->RuneSetting.Contains(runeID); });
}

bool UserInfo::IsEquipped(const std::string& runeID) const { return IsUsingRune(runeID); }

// Ids that are not owned are ignored. The decks' RuneSetting lists are left as they are.
void UserInfo::DeleteRune(const List<std::string>& runeIDs) {
  allRunes.RemoveAll([&](const Ref<RuneInfo>& rune) { return runeIDs.Contains(rune->objectId); });
}

// The result has one entry per id, in the same order, so positions still match the slots: {"a",
// "", "b"} gives a's piece, null, b's piece. An id that is not owned gives null too.
List<Ref<EquipmentInfo>> UserInfo::GetEquips(const List<std::string>& equipmentIDs) const {
  return equipmentIDs.Select([&](const std::string& id) {
    return id.empty() ? nullptr : FindBy(allEquipItems, &EquipmentInfo::objectId, id);
  });
}

void UserInfo::DeleteEquipment(const List<std::string>& equipmentIDs) {
  allEquipItems.RemoveAll([&](const Ref<EquipmentInfo>& piece) { return equipmentIDs.Contains(piece->objectId); });
}

List<int> UserInfo::GetCardBackList(bool includeBuyable) const {
  return OwnedAndBuyable(CardBackList, AdditionalCardBackList, Tables().MasterCardBack,
                         includeBuyable ? this : nullptr);
}

List<int> UserInfo::GetUISkinList(bool includeBuyable) const {
  return OwnedAndBuyable(UISkinList, AdditionalUISkinList, Tables().UISkin, includeBuyable ? this : nullptr);
}

int UserInfo::GetUISkinItemCount(int skinID) const {
  // The entries are keyed by text, so skin 3 is looked up as "Skin3".
  const auto skin = FindBy(SkinItems, &SkinItemInfo::SkinType, Format("Skin{0}", skinID));
  return skin ? skin->Items.Count() : 0;
}
