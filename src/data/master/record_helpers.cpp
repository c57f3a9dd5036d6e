/*
 * Answers small questions for data rows: whether a player owns a card, which voice clip to use and
 * how a dungeon is titled.
 */
#include "data/master/record_helpers.h"

#include "battle/model/card_info.h"
#include "data/player/user_info.h"

bool OwnsMasterCard(const Ref<UserInfo>& user, int masterCardID) {
  return user->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
}

bool MeetsCardRequirement(const Ref<UserInfo>& user, const List<int>& masterCardIDs) {
  // Owning one card of the list is enough.
  return masterCardIDs.Empty() || masterCardIDs.Any([&](int id) { return OwnsMasterCard(user, id); });
}

std::string VoicePath(const std::string& soundType, const std::string& format, int variant) {
  return IsNullOrEmptyOrNone(soundType) ? "" : Format(format, soundType, variant);
}

// From 1 to 3 the divisor is 3, so remainders 0, 1 and 2 become variants 1, 2 and 3.
int RandomVoiceVariant(int min, int max) { return min + Remainder(Util::RandomInt(), max - min + 1); }

std::string JoinDungeonName(const std::string& chapter, const std::string& dungeon) {
  return chapter.empty() ? dungeon : chapter + " - " + dungeon;
}
