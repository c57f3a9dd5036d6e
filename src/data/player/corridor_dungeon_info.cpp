/*
 * Builds the player's deck and the monster preview for a corridor dungeon. GetDeckList copies the
 * season's target cards, adds the chosen extra cards, refreshes each one and then settles the wild
 * cards; GetTotalLevel sums over that same deck. GetLastStageMonsterList replays a battle's random
 * draws from a seed tied to the distance. The stage picks and BuildMonster share one generator, so
 * adding, removing or reordering a draw changes everything drawn after it.
 */
#include "battle/model/simple_rng.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/player/player_support.h"

namespace {

// A clone would share its stats with the owned card.
Ref<CardInfo> CopyOfCard(const Ref<CardInfo>& owned) {
  const Ref<CardInfo> copy = Clone(owned);
  copy->ResetStat();
  return copy;
}

// A target card the player lacks is replaced by a mock at the corridor's start level and grade. An
// owned card is copied and has only its grade raised here; a level below the start level stays as
// it is, and GetTotalLevel makes up for that itself.
Ref<CardInfo> SeasonCard(const MasterCorridor& corridor, const UserInfo& user, int masterCardID) {
  const Ref<CardInfo> owned = FindBy(user.allCards, &CardInfo::MasterCardID, masterCardID);
  if (!owned) {
    return CardInfo::CreateMockCardInfo(-1, masterCardID, corridor.TargetCardStartLevel, corridor.TargetCardStartGrade,
                                        false, false, 0, 1, true);
  }
  const Ref<CardInfo> card = CopyOfCard(owned);
  card->Grade = std::max(card->Grade, corridor.TargetCardStartGrade);
  return card;
}

// Counts one more of the allowed value that is rarest so far; the lowest wins a tie.
int TakeRarest(List<int>& counts, const std::function<bool(int)>& isAllowed = {}) {
  // At least one index must be allowed, because the result is used to index the counts. Counting
  // the pick at once spreads repeated calls: counts of 2, 0, 0 give index 1, then 2, then 1 again.
  int rarest = -1;
  for (int i = 0; i < counts.Count(); ++i) {
    if ((!isAllowed || isAllowed(i)) && (rarest < 0 || counts[i] < counts[rarest])) rarest = i;
  }
  ++counts[rarest];
  return rarest;
}

// Gives the wild cards the jobs and elements that the deck has least of.
void BalanceWildCards(const List<Ref<CardInfo>>& deck) {
  // Works in two passes: the fixed cards must all be counted before the first wild card is given
  // anything, or the result would depend on where the wild cards stand in the deck.
  List<int> jobs = List<int>::Filled(JOB_COUNT);
  List<int> elements = List<int>::Filled(DECK_SLOT_COUNT / JOB_COUNT);
  for (const Ref<CardInfo>& card : deck) {
    const Ref<MasterCard> row = card->GetMasterCard();
    if (row->IsWildCard()) continue;
    if (card->IsWildCard()) {  // Made wild by a skill, which does not count here.
      card->job = ParseEnum<Job>(row->Job);
      card->atb = ParseEnum<CardAttribute>(row->Element);
    }
    // Values outside the counted range are left out rather than stretching the lists.
    if (const int job = static_cast<int>(card->job); jobs.HasIndex(job)) ++jobs[job];
    if (const int element = static_cast<int>(card->atb); elements.HasIndex(element)) ++elements[element];
  }
  for (const Ref<CardInfo>& card : deck) {
    const Ref<MasterCard> row = card->GetMasterCard();
    if (!row->IsWildCard()) continue;
    if (row->IsAtbWildCard()) card->atb = CardAttribute{TakeRarest(elements)};
    // "Wild" may become any job. Other wild jobs name a category, and only jobs of that category
    // compete, but both kinds draw on the same counts and so see each other's picks.
    if (row->Job == "Wild") {
      card->job = Job{TakeRarest(jobs)};
    } else if (row->IsJobWildCard()) {
      const auto category = ParseEnum<JobCategory>(row->Job);
      card->job = Job{TakeRarest(jobs, [&](int job) { return CardInfo::GetJobCategory(Job{job}) == category; })};
    }
  }
}

template <class Row>
Ref<Row> Pick(const Ref<SimpleRNG>& random, const List<Ref<Row>>& rows) {
  // The upper bound is exclusive, so the draw is a valid index as long as the list has rows.
  return rows[Util::RandomRange(random, 0, rows.Count())];
}

Ref<MonsterInfo> BuildMonster(const MasterCorridor& corridor, const MasterCorridorMonster& row,
                              const List<Ref<MasterCorridorMonsterSkill>>& skills, const Ref<SimpleRNG>& random) {
  const auto monster = New<MonsterInfo>();
  // The chance is rolled for each monster, but the second draw happens only when the roll
  // succeeds. The pick is made even if its skill then adds nothing here, which keeps the later
  // draws in step.
  if (Util::RandomValue(random) <= corridor.SkillAddRatio) {
    // Generate rebuilds the list of table skills, so only a pick of skill objects shows in the preview.
    const auto skill = Pick(random, skills);
    if (skill->MasterSkillID < 0) monster->MonsterSkills.AddRange(skill->GetAdditionalSkills());
  }
  if (row.IsBoss) {
    monster->AuraEffect = corridor.BossEff;
    monster->AuraEffectScale = row.BossEffectScale;
    monster->scale = row.BossScale;
  }
  monster->Generate(nullptr, row.MasterID, 1, 1);
  return monster;
}

}  // namespace

Ref<MasterCorridor> CorridorDungeonInfo::GetMasterData() const { return FindByID(Tables().MasterCorridor, MasterID); }

int CorridorDungeonInfo::GetCardTrSkillIdx(int cardID) const { return NumberUnder(CardTrSkillIdxList, cardID); }

List<Ref<CardInfo>> CorridorDungeonInfo::GetDeckList(const Ref<UserInfo>& user, bool withAdditionalCards,
                                                     const std::optional<List<int>>& overrideAdditionalCards) const {
  const Ref<MasterCorridor> corridor = GetMasterData();
  List<Ref<CardInfo>> deck = corridor->TargetCards.Select([&](int id) { return SeasonCard(*corridor, *user, id); });
  // An override replaces the saved extra cards entirely, so an empty override means none, while a
  // missing one falls back to AdditionalCards. Cards the player no longer owns are dropped.
  for (const int id : withAdditionalCards ? overrideAdditionalCards.value_or(AdditionalCards) : List<int>()) {
    if (const Ref<CardInfo> owned = user->GetCardInfo(id)) deck.Add(CopyOfCard(owned));
  }
  for (const Ref<CardInfo>& card : deck) {
    if (corridor->TargetCards.Contains(card->MasterCardID)) {
      // Target cards have each of their three skills at level 1 or higher, even if the owner has
      // not raised them.
      for (int* level : {&card->SkillLevel1, &card->SkillLevel2, &card->SkillLevel3}) *level = std::max(*level, 1);
    }
    card->ClearTempCardIndex();
    card->UpdateBasicInfo(GetCardTrSkillIdx(card->ID));
    card->CalcTeamBonus(user);
  }
  // Balancing compares the whole deck, so it waits until every card has been added and updated.
  if (deck.Any(&CardInfo::IsWildCard)) BalanceWildCards(deck);
  return deck;
}

int CorridorDungeonInfo::GetTotalLevel(const Ref<UserInfo>& user,
                                       const std::optional<List<int>>& overrideAdditionalCards) const {
  const Ref<MasterCorridor> corridor = GetMasterData();
  return GetDeckList(user, true, overrideAdditionalCards).Sum([&](const Ref<CardInfo>& card) {
    // A target card under the start level counts as exactly that level, without its TrLevel or
    // BTAddLevel. With a start level of 100, a card at level 80 counts 100, while one at level 100
    // with IsTr set and TrLevel 0 counts 101 before BTAddLevel.
    if (corridor->TargetCards.Contains(card->MasterCardID) && card->Level < corridor->TargetCardStartLevel) {
      return corridor->TargetCardStartLevel;
    }
    return card->Level + (card->IsTr ? std::max(card->TrLevel, 1) : 0) + std::max(card->BTAddLevel, 0);
  });
}

// Every stage makes its draws, in the battle's order, or the last one would differ from what is fought.
List<Ref<MonsterInfo>> CorridorDungeonInfo::GetLastStageMonsterList(int distance) const {
  const Ref<MasterCorridor> corridor = GetMasterData();
  const auto isReached = [&](const auto& row) { return row.Enabled && row.Distance <= distance; };
  const auto monsters = RowsWhere(Tables().MasterCorridorMonster, isReached);
  const auto bosses = monsters.Where(&MasterCorridorMonster::IsBoss);
  const auto commoners = monsters.Where(std::not_fn(&MasterCorridorMonster::IsBoss));
  const auto skills = RowsWhere(Tables().MasterCorridorMonsterSkill, isReached);

  // The pattern repeats over the distance: with 5 entries, distance 7 uses place 2. The entry
  // gives the number of stages, and only the pattern's last place ends with a boss.
  const int place = Remainder(distance, corridor->StagePattern.Count());
  const bool endsWithBoss = place == corridor->StagePattern.Count() - 1;
  const auto random = New<SimpleRNG>();
  random->SetSeed(corridor->GetDungeonSeed(distance));

  auto stages = List<List<Ref<MasterCorridorMonster>>>::Filled(corridor->StagePattern[place]);
  // The rows of all stages are picked before any monster is built, since building draws from the
  // same generator.
  for (int i = 0; i < stages.Count(); ++i) {
    const bool isBossStage = endsWithBoss && i == stages.Count() - 1;
    // A boss stage takes its count without a draw; any other stage draws a count from 2 to 5.
    const int count = isBossStage ? 1 : Util::RandomRange(random, 2, 6);
    while (stages[i].Count() < count) stages[i].Add(Pick(random, isBossStage ? bosses : commoners));
  }
  List<Ref<MonsterInfo>> lastStage;
  for (const auto& picks : stages) {
    // Earlier stages are built only for their draws, and each result is overwritten by the next.
    lastStage = picks.Select([&](const auto& row) { return BuildMonster(*corridor, *row, skills, random); });
  }
  return lastStage;
}
