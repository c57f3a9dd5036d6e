/*
 * Decides which red dots to show by comparing the player's state with master rows and with the
 * marks kept in NotiData. Most checks are static and take the user; IsNewRune reads the marks of
 * the object it is called on. Nothing here clears a mark.
 */
#include "data/player/owned_items.h"
#include "data/player/player_support.h"

bool NotiData::IsAchievementNoti(const Ref<UserInfo>& user) { return GetAchievementNotiCount(user) > 0; }

int NotiData::GetAchievementNotiCount(const Ref<UserInfo>& user) {
  // Only as many leading rows are looked at as the player has progress entries, so achievements
  // beyond that list are not counted. A finished one counts until its reward is claimed.
  return Tables().MasterAchievement.Take(user->AchievementProgress.Count()).Count([&](const auto& row) {
    return user->GetAchieveProgress(row->ID) >= row->Repeat && !user->RewardedAchievement.Contains(row->ID);
  });
}

bool NotiData::IsCardPieceNoti(const Ref<UserInfo>& user) {
  return user->CardPieces.Any([](const Ref<UserCardPiece>& pieces) {
    return pieces->Count >= Tables().MasterCard[pieces->MasterCardID]->PieceCount;
  });
}

bool NotiData::IsMasteryNoti(const Ref<UserInfo>& user, int deckIndex) {
  return IsMasteryNoti(user, user->BattleSetting[deckIndex]->Mastery);
}

bool NotiData::IsMasteryNoti(const Ref<UserInfo>& user, const List<int>& mastery) {
  constexpr int kOrdinarySlots = 8;
  constexpr int kBaseSlots = 4;
  const int spent = mastery.Take(kOrdinarySlots).Sum();
  // The first eight entries are ordinary slots and the next four base slots, each with its own
  // pool of points. Eight entries of 2 and four of 1 sum to 20, so 16 are ordinary and 4 base.
  // Unspent points in either pool raise the dot.
  const int spentOnBase = mastery.Take(kOrdinarySlots + kBaseSlots).Sum() - spent;
  return spent < user->GetTotalMasteryStat() || spentOnBase < user->GetTotalBaseMasteryStat();
}

bool NotiData::IsNewRune(const Ref<RuneInfo>& rune) const {
  return rune && NewRunes.Any([&](const Ref<RuneInfo>& mark) { return mark && mark->objectId == rune->objectId; });
}

bool NotiData::IsNewEquipNoti(const Ref<UserInfo>& user, int) { return !user->NotiData->NewEquips.Empty(); }

bool NotiData::ExistEquippableRune(const Ref<UserInfo>& user, int deckIndex) {
  const List<std::string> slots = user->BattleSetting[deckIndex]->RuneSetting;
  // Takes both an empty slot and a rune that sits in none of this deck's slots; runes used by
  // other decks still qualify.
  return slots.Any(IsNullOrEmptyOrNone) &&
         user->allRunes.Any([&](const Ref<RuneInfo>& rune) { return !slots.Contains(rune->objectId); });
}

bool NotiData::ExistEquippableEquip(const Ref<UserInfo>& user, int deckIndex) {
  constexpr int kTypeWithTwoSlots = 5;
  const List<std::string> slots = user->BattleSetting[deckIndex]->EquippedItems;
  const auto isFree = [&](int slot) { return IsNullOrEmptyOrNone(slots.GetOr(slot)); };  // a short list is empty beyond
  return user->allEquipItems.Any([&](const Ref<EquipmentInfo>& piece) {
    const int type = piece->GetMasterEquip()->EquipType;
    // A slot's index is the equipment type, except that type 5 may also use slot 6. With slot 5
    // taken and slot 6 empty, a type 5 piece the deck does not wear still qualifies.
    return (isFree(type) || (type == kTypeWithTwoSlots && isFree(type + 1))) && !slots.Contains(piece->objectId);
  });
}

bool NotiData::IsMailNoti(const Ref<UserInfo>& user) {
  // Unclaimed mail that was already there at the last check does not raise the dot again.
  return user->mails.Any(
      [&](const Ref<UserMail>& mail) { return !mail->Claimed && mail->createdAt > user->lastCheckedMail; });
}

bool NotiData::IsUserTitleNoti(const Ref<UserInfo>& user) {
  return !user->NotiData->NewTempUserTitles.Empty() || !user->NotiData->NewUserTitles.Empty();
}
