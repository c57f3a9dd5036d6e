/*
 * Builds a card's stats from separately kept parts; until init is set, the totals read 0 and
 * SetStat does nothing.
 */
#include "battle/model/card_info.h"

int CardStat::GetBaseStat(int index) const { return init ? baseStat[index] : 0; }

int CardStat::GetBTStat(int index) const { return btStat[index]; }

int CardStat::GetTotalStatWithoutSkillStat(int index) const {
  return init ? baseStat[index] + plusStat[index] + teamBonus[index] : 0;
}

int CardStat::GetExtraStat(int index) const { return init ? skillStat[index] + btStat[index] : 0; }

int CardStat::GetStat(int index) const { return GetTotalStatWithoutSkillStat(index) + GetExtraStat(index); }

// Solves for skillStat: with 100 before skills and 20 from btStat, setting 150 stores 30.
void CardStat::SetStat(int index, int value) {
  if (init) skillStat[index] = value - GetTotalStatWithoutSkillStat(index) - btStat[index];
}
