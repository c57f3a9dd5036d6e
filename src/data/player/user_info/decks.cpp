/*
 * Works out a deck's cost, stats, guild skills, remaining mastery points and counts of certain
 * cards. A deckIndex must be a valid position in BattleSetting. Card ids are resolved against the
 * owned cards, so ids the player does not own drop out of sums and counts.
 */
#include "data/player/player_support.h"

namespace {

// Each owned card once, however often its id is listed.
List<Ref<CardInfo>> OwnedAmong(const UserInfo& user, const List<int>& cardIDs) {
  return user.allCards.Where([&](const Ref<CardInfo>& card) { return cardIDs.Contains(card->ID); });
}

List<Ref<MasterCard>> MasterCardsOfDeck(const UserInfo& user, int deckIndex) {
  return OwnedAmong(user, user.BattleSetting[deckIndex]->CardList).Select(&CardInfo::GetMasterCard);
}

}  // namespace

int UserInfo::GetTotalCost(int deckIndex) {
  const auto deck = BattleSetting[deckIndex];
  // The stats are calculated once and kept on the deck, so a changed deck shows its new cost only
  // after they are dropped or recalculated.
  if (!deck->totalUserStat) deck->CalcTotalUserStat(Ref<UserInfo>(this));
  return deck->totalUserStat->totalCost;
}

int UserInfo::CalcCurrentCost(const List<int>& cardIDs) const {
  return OwnedAmong(*this, cardIDs).Sum(&CardInfo::GetCost);
}

double UserInfo::GetOverCostStatRatio(int cost, int allowance) {
  if (cost <= allowance) return 1;
  // The excess is rounded to whole percents first: cost 110 with allowance 100 is 10 percent over,
  // which gives BaseOverStatRatio - 0.1 * DecOverStatRatio. The result never falls below 0.
  const double percentOver = RoundHalfAway((static_cast<double>(cost) / allowance - 1) * 100);
  const Ref<ConstValue> tunables = MasterTable::Const();
  return std::max(0.0, tunables->BaseOverStatRatio - percentOver / 100 * tunables->DecOverStatRatio);
}

// A card listed twice counts twice here, unlike the cost; a free place (-1) counts nothing.
List<int> UserInfo::CalcTotalStats(const Ref<struct BattleSetting>& deck) const {
  const List<Ref<CardInfo>> cards =
      deck->CardList.Select([&](int id) { return GetCardInfo(id); }).Where([](const auto& card) { return bool(card); });
  return {cards.Sum(&CardInfo::attack), cards.Sum(&CardInfo::health), cards.Sum(&CardInfo::recover)};
}

List<int> UserInfo::GetGuildSkills(int deckIndex) {
  const int slots = MasterTable::Const()->GuildSkillCount;
  // A reference, so the padding stays in the deck: with 3 slots, {5} becomes {5, -1, -1}. Entries
  // beyond the slots are kept but not returned.
  List<int>& skills = BattleSetting[deckIndex]->GuildSkills;
  while (skills.Count() < slots) skills.Add(-1);
  return skills.Take(slots);
}

int UserInfo::GetGuildSkillLevel(int guildSkillID) const { return GuildSkillLevels.GetOr(guildSkillID); }

int UserInfo::GetRemainMasteryPoint(int deckIndex) const {
  constexpr int kMasterySlots = 12;
  // Only the first twelve Mastery entries count as spent points.
  return GetTotalMasteryStat() + GetTotalBaseMasteryStat() -
         BattleSetting[deckIndex]->Mastery.Take(kMasterySlots).Sum();
}

int UserInfo::GetUsingMonsterCardCount(int deckIndex) const {
  return MasterCardsOfDeck(*this, deckIndex).Count(&MasterCard::KappasFriend);
}

int UserInfo::GetUsingDevilCardCount(int deckIndex) const {
  return MasterCardsOfDeck(*this, deckIndex).Count([](const Ref<MasterCard>& card) { return card->Type == "Devil"; });
}
