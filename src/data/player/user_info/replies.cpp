/*
 * Merges server replies into the player object in memory. Apply takes the full reply at start-up,
 * while ApplyUserDiff takes a partial one: first the user's own fields, then the lists in the
 * order of kReplyLists, then the guild, and at the end the screens are notified. New things join
 * an owned list, a badge list in NotiData, or both. The AddNew methods do the same for a single
 * thing and save the badges straight away.
 */
#include "core/radio_station.h"
#include "data/player/player_support.h"

using Util::CopySameNameValues;
using Util::RecordFrom;

namespace {

// Only the local player has badges; on the server things are simply owned.
template <class T>
void MarkNew(UserInfo& user, List<T> NotiData::* badges, const T& thing) {
  if (user.NotiData) ((*user.NotiData).*badges).Add(thing);
}

// The owned list and the badge list share the same object, so a later update in place shows in
// both.
template <class T>
void Gain(UserInfo& user, List<Ref<T>>& owned, List<Ref<T>> NotiData::* badges, const Ref<T>& thing) {
  owned.Add(thing);
  MarkNew(user, badges, thing);
}

void GainCard(UserInfo& user, const Value& values) {
  const Ref<CardInfo> card = RecordFrom<CardInfo>(values);
  card->UpdateBasicInfo();
  // Runs before Gain puts the card into allCards, so IsOpen still answers for the player without
  // it. Afterwards a story could already count as open and would get no badge.
  for (const Ref<MasterStoryDungeon>& story : Tables().MasterStoryDungeon) {
    if (story->ReqCardIDs.Contains(card->MasterCardID) && !story->IsOpen(&user)) {
      MarkNew(user, &NotiData::NewOpenedStoryDungeon, story->ID);
    }
  }
  Gain(user, user.allCards, &NotiData::NewCards, card);
}

// A quest's progress only rises until the quest is settled, and the guild keeps every quest it has begun. The guild
// room may tell of a member's deed before the reply of a call that shows the guild as it stood earlier arrives: such a
// quest keeps what the room told, and a quest the room began stays.
void KeepNewerQuestProgress(List<Ref<GuildQuestInfo>>& shown, const List<Ref<GuildQuestInfo>>& held) {
  for (const Ref<GuildQuestInfo>& kept : held) {
    // Finished quests are left to the reply, whether it still lists them or not.
    if (kept->Finished) continue;
    const int at = shown.FindIndex([&](const Ref<GuildQuestInfo>& quest) { return quest->QuestID == kept->QuestID; });
    if (at < 0) {
      shown.Add(kept);
      continue;
    }
    const Ref<GuildQuestInfo>& quest = shown[at];
    if (quest->Finished) continue;
    // The held quest wins only if the reply is behind in some element and ahead in none. Against a
    // held 5, 2, 0, a reply of 4, 2, 0 is older and gives way, but 4, 3, 0 stands because it knows
    // something new.
    bool lower = false;
    bool higher = false;
    for (int element = 0; element < 3; ++element) {
      lower |= quest->GetProgress(element) < kept->GetProgress(element);
      higher |= quest->GetProgress(element) > kept->GetProgress(element);
    }
    if (lower && !higher) shown[at] = kept;
  }
  // Quests carried over were appended at the end, so the order by id has to be restored.
  shown.SortBy(&GuildQuestInfo::QuestID);
}

// Copies the values into the first record whose field matches theirs, and gives that record.
template <class T, class Key, class Owner>
Ref<T> UpdateMatching(const List<Ref<T>>& records, Key Owner::* field, std::string_view key, const Value& values) {
  const Ref<T> record = FindBy(records, field, values[key].To<Key>());
  if (record) CopySameNameValues(values, record);
  return record;
}

// The card may come as a stored object that wraps its values or as the values themselves. The
// result tells AddedCards whether the card was already owned, which keeps it from being added
// twice.
bool UpdateCard(UserInfo& user, const Value& values) {
  const Ref<StoredObject> stored = values.RecordIf<StoredObject>();
  const Ref<CardInfo> card = UpdateMatching(user.allCards, &CardInfo::ID, "ID", stored ? stored->values : values);
  if (card) card->UpdateBasicInfo();
  return card != nullptr;
}

// A piece that has become another piece shows as new again.
void UpdateEquipment(UserInfo& user, const Value& values) {
  const auto piece = FindBy(user.allEquipItems, &EquipmentInfo::objectId, values["objectId"].ToString());
  if (!piece) return;
  // Must be read before the copy overwrites it, or the change could not be noticed.
  const int formerMasterID = piece->MasterID;
  CopySameNameValues(values, piece);
  if (piece->MasterID == formerMasterID || !user.NotiData) return;
  // Drops an earlier badge first, so the piece is not listed twice.
  user.NotiData->NewEquips.RemoveAll([&](const auto& badge) { return badge->objectId == piece->objectId; });
  user.NotiData->NewEquips.Add(piece);
}

void AddOrRenewTitle(UserInfo& user, const Value& values) {
  // A title already held only gets its new values and no badge.
  if (UpdateMatching(user.TemporaryTitleList, &TemporaryUserTitle::MasterTitleID, "MasterTitleID", values)) return;
  Gain(user, user.TemporaryTitleList, &NotiData::NewTempUserTitles, RecordFrom<TemporaryUserTitle>(values));
}

// With the badge list as a template argument, the function needs no captured state and fits the
// plain pointer in ReplyList.
template <List<int> NotiData::* badges>
void MarkNewID(UserInfo& user, const Value& id) {
  MarkNew(user, badges, id.To<int>());
}

// Null when the player has no guild, so callers test the result.
Ref<GuildUser> OwnMembership(const UserInfo& user) {
  return user.GuildInfo ? user.GuildInfo->GetGuildUser(user.objectId) : nullptr;
}

// The lists of a reply, in the order in which they are applied, each with what one of its elements does.
struct ReplyList {
  std::string_view key;
  // Has to be true for any list whose function can mark a badge; ApplyUserDiff saves the badges on
  // the strength of it.
  bool changesBadges;
  void (*apply)(UserInfo& user, const Value& element);
};

// Additions stand before the updates of the same kind, so a reply can add a rune and update it as
// well.
const ReplyList kReplyLists[] = {
    {"AddedCards", true,
     [](auto& user, auto& card) {
       if (!UpdateCard(user, card)) GainCard(user, card);
     }},
    {"DirtyCards", false, [](auto& user, auto& card) { UpdateCard(user, card); }},
    {"AddedRunes", true,
     [](auto& user, auto& rune) { Gain(user, user.allRunes, &NotiData::NewRunes, RecordFrom<RuneInfo>(rune)); }},
    {"UpdatedRunes", false,
     [](auto& user, auto& rune) { UpdateMatching(user.allRunes, &RuneInfo::objectId, "objectId", rune); }},
    {"AddedEquipments", true,
     [](auto& user, auto& piece) {
       Gain(user, user.allEquipItems, &NotiData::NewEquips, RecordFrom<EquipmentInfo>(piece));
     }},
    {"UpdatedEquipments", true, UpdateEquipment},
    {"AddedInventoryItems", false, [](auto& user, auto& item) { user.Inventory.Add(RecordFrom<InventoryItem>(item)); }},
    {"UpdatedInventoryItems", false,
     [](auto& user, auto& item) { UpdateMatching(user.Inventory, &InventoryItem::ItemType, "ItemType", item); }},
    {"AddedCardBack", true, MarkNewID<&NotiData::NewCardBack>},
    {"AddedUISkin", true, MarkNewID<&NotiData::NewUISkin>},
    {"AddedTitles", true, AddOrRenewTitle},
    {"NewTitles", true, MarkNewID<&NotiData::NewUserTitles>},
};

}  // namespace

// Keys read with [] are expected in the reply, while those read with GetOr may be absent and then
// leave the present value alone.
void UserInfo::Apply(const Dict& bootReply) {
  ApplyUserInfo(bootReply["GameUser"].AsMap());
  CopySameNameValues(bootReply["MyCards"].AsList(), allCards);
  allCards.SortBy(&CardInfo::ID);
  CopySameNameValues(bootReply["MyRunes"].AsList(), allRunes);
  CopySameNameValues(bootReply["MyEquipments"].AsList(), allEquipItems);
  CopySameNameValues(bootReply["MyTitles"].AsList(), TemporaryTitleList);
  CopySameNameValues(bootReply["MyInventory"].AsList(), Inventory);
  // The member GuildInfo hides the type of the same name, hence the word struct in the template
  // argument.
  if (const Value guild = bootReply.GetOr("GuildInfo"); !guild.IsNone())
    GuildInfo = RecordFrom<struct GuildInfo>(guild);
  if (const Value cards = bootReply.GetOr("InvalidIndexCardInfo"); !cards.IsNone()) {
    CopySameNameValues(cards.AsList(), invalidIndexCardInfos);
  }
}

void UserInfo::ApplyUserInfo(const Dict& gameUser) {
  rawData = gameUser;
  CopySameNameValues(gameUser, *this);
  if (gameUser.Contains("AchievementProgress")) ++achievementProgressStamp;
  // Rebuilt from scratch out of the pairs of name and time, so entries missing from the new list
  // disappear. Pairs of any other length are skipped, and a time may come as UTC text or as a
  // date.
  dicLastFriendUsedTime.Clear();
  for (const List<Value>& pair : LastFriendUsedTime) {
    if (pair.Count() != 2) continue;
    const DateTime time = pair[1].IsText() ? DateTime::ParseUtc(pair[1].AsText()) : pair[1].As<DateTime>();
    dicLastFriendUsedTime.Set(pair[0].ToString(), time);
  }
  ApplyLocalData();
}

// Writes an empty value into each named field, found through the class's field table. Names that
// match no field are ignored.
void UserInfo::ClearFields(const Value& names) {
  for (const Value& name : names.AsList()) {
    const FieldInfo* field = ClassOf<UserInfo>().FindField(name.ToString());
    if (field) WriteValue(*field->type, field->In(InstanceOf(*this)), Value());
  }
}

void UserInfo::ApplyUserDiff(const Dict& reply) {
  if (const Value gameUser = reply.GetOr("GameUser"); !gameUser.IsNone()) {
    CopySameNameValues(gameUser, this);
    // Clearing follows copying, so a field named in both ends up cleared. The list is read only
    // when the reply also carries GameUser.
    const Value cleared = reply.GetOr("GameUserCleared");
    if (!cleared.IsNone()) ClearFields(cleared);
    // Achievement progress may change by a new value or by being cleared, and the stamp has to
    // move in either case.
    const bool newFeats = (gameUser.IsMap() && gameUser.AsMap().Contains("AchievementProgress")) ||
                          (cleared.IsList() && cleared.AsList().Contains(Value("AchievementProgress")));
    if (newFeats) ++achievementProgressStamp;
    ApplyLocalData();
    if (UserInfoUpdatedCallback) UserInfoUpdatedCallback(this);
    // The guild's member list refers to the player through Owner, which needs the same values to
    // stay in step.
    if (const Ref<GuildUser> membership = OwnMembership(*this)) CopySameNameValues(gameUser, membership->Owner);
  }

  // Saved once for the whole reply: a hundred draws would otherwise write the badges a hundred times.
  bool badgesChanged = false;
  for (const ReplyList& list : kReplyLists) {
    const Value elements = reply.GetOr(list.key);
    if (elements.IsNone()) continue;
    for (const Value& element : elements.AsList()) {
      list.apply(*this, element);
      // Set per element, so an empty list causes no save.
      badgesChanged |= list.changesBadges;
    }
  }
  if (badgesChanged) SaveNotiData();

  if (const Value guild = reply.GetOr("Guild"); GuildInfo && !guild.IsNone()) {
    // Taken before the copy below can overwrite them. Held quests are merged back only if the
    // guild is still the same, so a former guild's quests do not slip into a new one.
    const std::string heldGuild = GuildInfo->objectId;
    const List<Ref<GuildQuestInfo>> heldQuests = GuildInfo->Quests;
    CopySameNameValues(guild, GuildInfo);
    if (GuildInfo->objectId == heldGuild) KeepNewerQuestProgress(GuildInfo->Quests, heldQuests);
  }
  // Comes after the guild, so these values land on the membership as the reply's guild left it.
  if (const Value values = reply.GetOr("GuildUser"); !values.IsNone()) {
    if (const Ref<GuildUser> membership = OwnMembership(*this)) CopySameNameValues(values, membership);
  }
  // The purses on screen show what the reply left, whichever screen made the call.
  if (reply.Contains("GameUser")) RadioStation::UserDataUpdated(this);
}

// Swaps the object itself, unlike UpdateCard: whoever holds the former one keeps the old values. A
// card the player does not own is ignored.
void UserInfo::ApplyUpdatedCard(const Ref<CardInfo>& card) {
  if (const Ref<CardInfo> owned = GetCardInfo(card->ID)) allCards[allCards.IndexOf(owned)] = card;
}

// Builds the card from raw values and also marks the stories it unlocks, which AddNewCard does not
// do for a finished card object.
void UserInfo::ReceiveNewCard(const Dict& values) {
  GainCard(*this, values);
  SaveNotiData();
}

void UserInfo::AddNewCard(const Ref<CardInfo>& card) {
  Gain(*this, allCards, &NotiData::NewCards, card);
  SaveNotiData();
}

void UserInfo::AddNewRune(const Ref<RuneInfo>& rune) {
  Gain(*this, allRunes, &NotiData::NewRunes, rune);
  SaveNotiData();
}

void UserInfo::AddNewEquipment(const Ref<EquipmentInfo>& equipment) {
  Gain(*this, allEquipItems, &NotiData::NewEquips, equipment);
  SaveNotiData();
}

void UserInfo::AddNewTemporaryTitle(const Ref<TemporaryUserTitle>& title) {
  Gain(*this, TemporaryTitleList, &NotiData::NewTempUserTitles, title);
  SaveNotiData();
}

// Sets only the badge; no owned list is touched here. The same goes for card backs, skins and
// story dungeons below.
void UserInfo::AddNewTitle(int titleID) {
  MarkNew(*this, &NotiData::NewUserTitles, titleID);
  SaveNotiData();
}

void UserInfo::AddNewCardBack(int cardBackID) {
  MarkNew(*this, &NotiData::NewCardBack, cardBackID);
  SaveNotiData();
}

void UserInfo::AddNewUISkin(int skinID) {
  MarkNew(*this, &NotiData::NewUISkin, skinID);
  SaveNotiData();
}

void UserInfo::AddNewOpenedStoryDungeon(int dungeonID) {
  MarkNew(*this, &NotiData::NewOpenedStoryDungeon, dungeonID);
  SaveNotiData();
}
