/*
 * Turns a player's live objects into the dictionaries that are stored and sent, and describes the
 * belonging lists in one table, so that other code can handle cards, runes and the rest alike.
 * Reflection over a class gives its stored fields, found once per class and thread; the full form,
 * the short form and the change digest all draw on that same choice. The profile is built apart
 * from the belongings, and the battle profile joins the two again.
 */
#include "server/players/player_records.h"

#include <map>

#include "base/change_digest.h"
#include "battle/model/card_info.h"
#include "data/player/user_info.h"

namespace {

// With the list's member pointer as template argument, each list gets plain functions of its own,
// whose addresses can stand in the constexpr table.
template <auto list>
int CountIn(const UserInfo& user) {
  return (user.*list).Count();
}
template <auto list>
Object* RecordIn(const UserInfo& user, int place) {
  return (user.*list)[place].Get();
}
template <auto list>
Ref<Object> RefIn(const UserInfo& user, int place) {
  return (user.*list)[place];
}
// Compares addresses, not contents: a record changed in place still counts as held, while an equal
// copy put in its stead does not.
template <auto list>
bool HoldsIn(const UserInfo& user, std::span<const Object* const> records) {
  const auto& items = (user.*list).Items();
  if (items.size() != records.size()) return false;
  for (size_t place = 0; place < items.size(); ++place) {
    if (static_cast<const Object*>(items[place].Get()) != records[place]) return false;
  }
  return true;
}
// The four must stay in the order in which BelongingList declares countIn, recordIn, refIn and
// holdsIn, since the table fills them by position.
#define VORENDAL_LIST_OF(field) \
  &CountIn<&UserInfo::field>, &RecordIn<&UserInfo::field>, &RefIn<&UserInfo::field>, &HoldsIn<&UserInfo::field>

// The cards must stay first: the player store takes entry 0 for them when it counts levels and
// grades.
constexpr BelongingList kBelongingLists[] = {
    {"allCards", "ID", "MyCards", "AddedCards", "AddedCards", "NewCards", "UpdatedCards", VORENDAL_LIST_OF(allCards)},
    {"allRunes", "objectId", "MyRunes", "AddedRunes", "UpdatedRunes", "Runes", "Runes", VORENDAL_LIST_OF(allRunes)},
    {"allEquipItems", "objectId", "MyEquipments", "AddedEquipments", "UpdatedEquipments", "Equipments", nullptr,
     VORENDAL_LIST_OF(allEquipItems)},
    {"TemporaryTitleList", "MasterTitleID", "MyTitles", "AddedTitles", "AddedTitles", nullptr, nullptr,
     VORENDAL_LIST_OF(TemporaryTitleList)},
    {"Inventory", "ItemType", "MyInventory", "AddedInventoryItems", "UpdatedInventoryItems", nullptr, nullptr,
     VORENDAL_LIST_OF(Inventory)},
};
#undef VORENDAL_LIST_OF

// Fields of UserInfo that the game fills by itself or from other replies.
constexpr std::string_view kUnstoredFields[] = {"rawData",
                                                "initialized",
                                                "mails",
                                                "lastCheckedMail",
                                                "localInfo",
                                                "NotiData",
                                                "reporting",
                                                "chatInfos",
                                                "invalidIndexCardInfos",
                                                "GuildInfo",
                                                "PvPInfo",
                                                "FriendInfos",
                                                "dicLastFriendUsedTime",
                                                "LeftOutTeamMates"};

// What is stored of a card besides the fields of CardInfoBase; the game derives the rest.
constexpr std::string_view kStoredCardFields[] = {
    "LastEnchantCount",  "BatchExtractLock",     "LastEnchantDate",  "TrMulliganCnt", "TRSkillGuaranteeCount",
    "TrSkillCandidates", "AutoTargetTRSkillIDs", "GuaranteeSkillID", "HeroPiece",     "createdAt"};

bool IsListed(std::span<const std::string_view> names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

bool IsBelongingList(std::string_view name) {
  return std::ranges::any_of(kBelongingLists, [&](const BelongingList& list) { return name == list.field; });
}

// A stored field with the value it has in a newly created object of its class, against which the
// short form measures.
struct StoredField {
  const FieldInfo* info;
  Value initial;

  // Two empty lists count as the same. A list with anything in it counts as changed, even if a new
  // record starts with equal items.
  bool IsInitial(const Value& value) const {
    return value.IsList() ? value.AsList().Empty() && initial.IsList() && initial.AsList().Empty() : value == initial;
  }
};

// Only cards are filtered, to the fields of CardInfoBase and those listed above; a record of
// another class keeps all its reflected fields. A new card field outside CardInfoBase is therefore
// not stored until it is listed.
List<StoredField> FindStoredFields(const ClassInfo& type) {
  const bool isCard = &type == &ClassOf<CardInfo>();
  const Ref<Object> fresh = type.Create();
  List<StoredField> fields;
  for (const FieldInfo& field : type.Fields()) {
    if (!isCard || ClassOf<CardInfoBase>().FindField(field.name) || IsListed(kStoredCardFields, field.name)) {
      fields.Add({&field, field.Read(*fresh)});
    }
  }
  return fields;
}

const List<StoredField>& StoredFieldsOf(const Object& record) {
  thread_local Map<const ClassInfo*, List<StoredField>> known;  // each thread of the service finds its own
  const ClassInfo& type = ClassOf(record);
  if (!known.Contains(&type)) known.Add(&type, FindStoredFields(type));
  return known[&type];
}

// The same choice of fields without their initial values, in the shape that the digest takes.
const std::vector<const FieldInfo*>& StoredFieldInfosOf(const Object& record) {
  thread_local Map<const ClassInfo*, std::vector<const FieldInfo*>> known;
  const ClassInfo& type = ClassOf(record);
  if (!known.Contains(&type)) {
    std::vector<const FieldInfo*> infos;
    for (const StoredField& field : StoredFieldsOf(record).Items()) infos.push_back(field.info);
    known.Add(&type, std::move(infos));
  }
  return known[&type];
}

}  // namespace

// The list is new, but its entries refer to the player's own records, so a change made through it
// changes the player.
List<Ref<Object>> BelongingList::RecordsOf(const UserInfo& user) const {
  List<Ref<Object>> records;
  const int count = countIn(user);
  records.Reserve(count);
  for (int place = 0; place < count; ++place) records.Add(refIn(user, place));
  return records;
}

std::string BelongingList::KeyOf(const Object& record) const {
  // Looked up once for each class: a save asks for the key of every record.
  thread_local std::map<std::pair<const ClassInfo*, const char*>, const FieldInfo*> known;
  const ClassInfo& type = ClassOf(record);
  const auto [place, added] = known.try_emplace({&type, keyField}, nullptr);
  // A failed lookup is remembered as null too, and such a class goes through GetField below each
  // time.
  if (added) place->second = type.FindField(keyField);
  const FieldInfo* field = place->second;
  if (!field) return GetField(record, keyField).ToString();
  return field->Read(record).ToString();
}

namespace PlayerRecords {

std::span<const BelongingList> BelongingLists() { return kBelongingLists; }

Dict FullForm(const Object& record) {
  Dict form;
  for (const StoredField& field : StoredFieldsOf(record).Items()) form.Set(field.info->name, field.info->Read(record));
  return form;
}

// Uses the same fields as the forms, so a change to a field that is not stored leaves the digest
// as it was and causes no save.
uint64_t StoredDigestOf(const Object& record) { return ChangeDigestOf(record, StoredFieldInfosOf(record)); }

// A field that starts at 0 is left out while it is 0 and written once it is 5. Whoever reads the
// form must therefore start from a new record, which supplies what is missing.
Dict ShortForm(const Object& record) {
  Dict form;
  for (const StoredField& field : StoredFieldsOf(record).Items()) {
    const Value value = field.info->Read(record);
    // The game matches cards and titles by these two, also when they are 0.
    const bool isKey = field.info->name == "ID" || field.info->name == "MasterTitleID";
    if (isKey || !field.IsInitial(value)) form.Set(field.info->name, value);
  }
  return form;
}

List<Value> ShortForms(const List<Ref<Object>>& records) {
  return records.Select([](const Ref<Object>& record) { return Value(ShortForm(*record)); });
}

// A field without a value is left out altogether, not sent as null. That is how the save notices a
// cleared field: its name was in the last profile and is missing from this one.
Dict Profile(const UserInfo& user) {
  Dict profile;
  for (const FieldInfo& field : ClassOf<UserInfo>().Fields()) {
    if (IsListed(kUnstoredFields, field.name) || IsBelongingList(field.name)) continue;
    const Value value = field.Read(user);
    if (!value.IsNone()) profile.Set(field.name, value);
  }
  // Replaces what the loop may have set under this name with the card's short form.
  if (user.RepresentCard) profile.Set("RepresentCard", ShortForm(*user.RepresentCard));
  return profile;
}

// The user's RepresentCardID is the ID of an owned card, while the one returned is that card's
// master ID. If the card is not found, the IDs are 0 and level and grade are absent, so readers
// must not count on those two keys.
Dict RepresentCard(const UserInfo& user) {
  const Ref<CardInfo> card = user.GetCardInfo(user.RepresentCardID);
  if (!card) return {{"RepresentCardID", 0}, {"RepresentCardSkinID", 0}, {"RepresentCardIsTr", false}};
  return {{"RepresentCardID", card->MasterCardID},
          {"RepresentCardSkinID", card->SkinID},
          {"RepresentCardIsTr", card->IsTr},
          {"RepresentCardLevel", card->Level},
          {"RepresentCardGrade", card->Grade}};
}

// Works as a list of what is allowed: a field passes if UserBase declares it. Adding a field to
// UserBase thus shows it to other players wherever the profile has it.
Dict PublicProfile(const Dict& profile) {
  Dict shown;
  for (const FieldInfo& field : ClassOf<UserBase>().Fields()) {
    if (const Value* value = profile.Find(field.name)) shown.Set(field.name, *value);
  }
  return shown;
}

Dict BattleProfile(const UserInfo& user) {
  Dict profile = Profile(user);
  // Each list is set under its UserInfo field name, also when it is empty.
  for (const BelongingList& list : kBelongingLists) profile.Set(list.field, ShortForms(list.RecordsOf(user)));
  return profile;
}

}  // namespace PlayerRecords
