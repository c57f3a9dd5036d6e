/*
 * Works out a card's attack, recovery and health and keeps the parts in cardStat. UpdateBasicInfo
 * comes first: it creates cardStat, fills the base, plus and breakthrough parts, and sets the
 * element, job and skills. CalcTeamBonus runs after it, because the bonus is limited by the stored
 * base stat and depends on the element and job. Clear then removes what skills and team mates
 * added and leaves the card's own growth in place. The stat getters read cardStat directly, so
 * they need it to exist.
 */
#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"

namespace {

// These values also serve as indexes into the stat lists, which hold three entries, so they must
// stay consecutive from 0.
constexpr StatType kCardStats[] = {StatType::Atk, StatType::Rcv, StatType::Hth};

constexpr int Index(StatType type) { return static_cast<int>(type); }

bool IsCardStat(StatType type) { return type >= StatType::Atk && type <= StatType::Hth; }

}  // namespace

// Builds a card that needs no stored record. A level or grade of -1 asks for the highest one.
Ref<CardInfo> CardInfo::CreateMockCardInfo(int cardID, int masterCardID, int level, int grade, bool maxSkill, bool isTr,
                                           int skinID, int minSkillLevel, bool showTRSkin) {
  auto card = New<CardInfo>();
  card->ID = cardID;
  card->MasterCardID = masterCardID;
  card->IsMockCard = true;
  // Set before the grade and level, whose setters write the transcended or the normal fields by
  // this flag.
  card->IsTr = isTr;
  card->SkinID = skinID;
  card->ShowTRSkin = showTRSkin;
  const Ref<MasterCard> row = card->GetMasterCard();
  card->SetGrade(grade == -1 ? row->LvLimit.Count() : grade);
  // Comes after SetGrade, since maxLevel() depends on the grade.
  card->SetLevel(level == -1 ? card->maxLevel() : level);

  int* const skillLevels[] = {&card->SkillLevel1, &card->SkillLevel2, &card->SkillLevel3};
  for (int i = 0; i < SKILL_COUNT; ++i) {
    int& skillLevel = *skillLevels[i];
    // The grade may allow more than the skill's MaxLv; the surplus stays in the field, and
    // SetSkills caps the level that takes effect.
    if (maxSkill && card->IsSkillUpgradable(i)) skillLevel = card->SkillLevelAllowedByGrade(i);
    // The highest of the three wins, so a requested minimum never lowers a skill that the row
    // starts at a higher level.
    skillLevel = std::max({skillLevel, minSkillLevel, row->BaseSkillLv.GetOr(i)});
  }
  card->UpdateBasicInfo(0, false);
  return card;
}

void CardInfo::UpdateBasicInfo(int trSkillIdx, bool isBanned) {
  // An initialised cardStat is kept, so a second call refreshes the growth parts and leaves
  // skillStat and teamBonus as they were.
  if (!cardStat || !cardStat->init) {
    ResetStat();
    cardStat->init = true;
  }

  // A revision lends the card other growth for the length of this call.
  const ScopeExit restoreGrowth([this, own = std::tuple(Grade, Level, Plus, BTLevel, IsTr)] {
    std::tie(Grade, Level, Plus, BTLevel, IsTr) = own;
  });
  // The standard revision is the lab's: its battle evens out level, grade and transcendence and keeps what the hero
  // gained by plus and breakthrough, and its page shows the deck as the battle will have it.
  if (reviseType != StatReviseType::None) {
    // Written straight to the fields and not through SetLevel and SetGrade, which would change the
    // transcended fields as well, and those are not restored at the end.
    Level = STANDARD_LEVEL;
    Grade = STANDARD_GRADE;
  }
  if (reviseType == StatReviseType::Normal) BTLevel = 0;
  if (reviseType == StatReviseType::Standard) IsTr = false;

  // Has to run while the lent growth is in place, because the stat methods read the level, grade
  // and plus from the card. The results stay in cardStat after the card's own growth returns.
  for (const StatType type : kCardStats) {
    cardStat->baseStat[Index(type)] = GetBaseStat(type);
    cardStat->plusStat[Index(type)] = GetPlusStat(type);
    cardStat->btStat[Index(type)] = GetBTStat(type);
  }
  const Ref<MasterCard> row = GetMasterCard();
  // Read from the row again on each call, so wildness from a skill the card no longer has
  // disappears before the loop at the end grants it anew.
  atb = ParseEnum<CardAttribute>(row->Element);
  job = ParseEnum<Job>(row->Job);

  // Runs under the revision as well: with Standard, IsTr is false here and no transcendence skill
  // is added.
  SetSkills(trSkillIdx);
  // A banned card keeps its stats but loses its skills and their costs. With the lists empty it
  // cannot become wild below either.
  if (isBanned) {
    skillIDs.Clear();
    skillLVs.Clear();
    skillCosts = {0, 0};
  }
  if (ID < 0) return;  // a borrowed card takes no deck slot, so it is never wild
  for (const auto& skill : GetMasterSkills(true)) {
    if (skill->IsJobWildSkill()) job = Job::Wild;
    if (skill->IsAtbWildSkill()) atb = CardAttribute::Wild;
  }
}

// Puts back what a battle set-up changes. skillCosts[0] stays, since it comes from the
// transcendence skill and not from the set-up. Needs cardStat, so UpdateBasicInfo or ResetStat
// must have run before.
void CardInfo::Clear() {
  if (cardStat->init) cardStat->skillStat = cardStat->teamBonus = {0, 0, 0};
  CriticalRatio = 2.0;
  CriticalChance = 0;
  BaseLeech = 0;
  skillCosts[1] = 0;
  ClearTempCardIndex();
}

void CardInfo::ResetStat() { cardStat = New<CardStat>(); }

int CardInfo::attack() const { return GetStat(StatType::Atk); }
int CardInfo::recover() const { return GetStat(StatType::Rcv); }
int CardInfo::health() const { return GetStat(StatType::Hth); }
void CardInfo::SetATK(double value) { cardStat->SetStat(Index(StatType::Atk), ToInt32(value)); }
void CardInfo::SetRCV(double value) { cardStat->SetStat(Index(StatType::Rcv), ToInt32(value)); }
void CardInfo::SetHTH(int value) { cardStat->SetStat(Index(StatType::Hth), value); }
double CardInfo::BaseATK() const { return cardStat->GetBaseStat(Index(StatType::Atk)); }
double CardInfo::BaseRCV() const { return cardStat->GetBaseStat(Index(StatType::Rcv)); }
int CardInfo::BaseHTH() const { return cardStat->GetBaseStat(Index(StatType::Hth)); }

int CardInfo::GetStat(StatType type) const { return IsCardStat(type) ? cardStat->GetTotalStat(type) : 0; }

int CardInfo::GetBaseStat(StatType type) const {
  switch (type) {
    case StatType::Atk: return GetMasterCard()->GetAttack(level(), grade(), IsTr);
    case StatType::Rcv: return GetMasterCard()->GetRecover(level(), grade(), IsTr);
    case StatType::Hth: return GetMasterCard()->GetHealth(level(), grade(), IsTr);
    default: return 0;
  }
}

int CardInfo::GetPlusStat(StatType type) const {
  if (Plus < 1 || !IsCardStat(type)) return 0;
  // Unlike MasterCard::GetPlusStat, a tier beyond the lists follows their last entries.
  const Ref<MasterCard> row = GetMasterCard();
  const Ref<ConstValue> tunables = MasterTable::Const();
  const auto ofTier = [&row](const List<double>& byTier) { return byTier.GetOr(row->Tier, byTier.Last()); };
  const double points = ofTier(tunables->PSAddValue) + ofTier(tunables->PSLogBase) * Plus;
  // The logarithm makes each further plus worth less. With an add value of 10, a log base of 9 and
  // Plus 10 the points are 100, whose logarithm is 2; a multiplier of 5 and a PlusStat of 3 then
  // give 30.
  return FloorToInt(std::log10(points) * tunables->PSMultiplier * row->PlusStat[Index(type)]);
}

int CardInfo::GetBTStat(StatType type) const {
  return BTAddLevel > 0 && IsCardStat(type) ? GetMasterCard()->GetBTStat(type, BTAddLevel) : 0;
}

void TeamMateStats::Add(const CardInfo& card) {
  while (Sums.Count() < static_cast<int>(std::size(kCardStats))) Sums.Add(0);
  // The sums are padded with zeros above, because a fresh list has no entries to add to.
  for (const StatType type : kCardStats) Sums[Index(type)] += card.TeamMateShare(type);
}

// Myths, and cards with a wild transcendence skill in a priced slot, give no team bonus to others.
bool CardInfo::CanBeTeamMate() const { return tier() != MYTH_TIER && GetWildTrSkillIdx() < 0; }

// A page that lends every card even growth counts each team mate at that growth too: the battles that even out growth
// even out the whole collection, the cards that give the team bonus as well as the deck's.
int CardInfo::TeamMateShare(StatType type) const {
  // The lent growth is gone once UpdateBasicInfo returns, so the stored parts are the only place
  // where it can still be read; computing afresh would give the card's own growth. Breakthrough
  // stats count in neither case.
  if (reviseType != StatReviseType::None && cardStat && cardStat->init) {
    return std::max(0, cardStat->baseStat[Index(type)] + cardStat->plusStat[Index(type)]);
  }
  return std::max(0, GetBaseStat(type) + GetPlusStat(type));
}

void CardInfo::CalcTeamBonus(const Ref<UserInfo>& user) {
  const double ratio = MasterTable::Const()->TeamBonusRatio;
  // Leaves teamBonus as it stands, which is 0 after Clear().
  if (ratio <= 0) return;
  const auto teamMates = user->allCards.Where([this](const Ref<CardInfo>& other) {
    // The card itself never counts. Job and element are compared as they stand now, slot and
    // wildness included, so UpdateBasicInfo should have run for the whole collection.
    return other->ID != ID && other->GetJob() == GetJob() && other->GetAtb() == GetAtb() && other->CanBeTeamMate();
  });
  // A seed that carries the deck alone brings what the rest of the collection adds.
  const Ref<TeamMateStats> leftOut = user->LeftOutTeamMates.Find([this](const Ref<TeamMateStats>& stats) {
    return stats->Job == static_cast<int>(GetJob()) && stats->Element == static_cast<int>(GetAtb());
  });
  for (const StatType type : kCardStats) {
    int teamStat = teamMates.Sum([type](const Ref<CardInfo>& mate) { return mate->TeamMateShare(type); });
    if (leftOut) teamStat += leftOut->Sums.GetOr(Index(type));
    const double ownStat = cardStat->GetBaseStat(Index(type));
    // The bonus never exceeds the card's own base stat: with a ratio of 0.1 and team mates worth
    // 6000, a base of 450 gets 450 and a base of 800 gets 600.
    cardStat->teamBonus[Index(type)] = ToInt32(std::max(0.0, std::min(ownStat, ratio * teamStat)));
  }
}

// Accepts a null user. For a borrowed card, or one outside the user's collection, the bonus is
// left unchanged.
void CardInfo::CalcTeamBonusIfOwnedBy(const Ref<UserInfo>& user) {
  if (!user || ID < 0 || !user->allCards.Any([this](const Ref<CardInfo>& own) { return own->ID == ID; })) return;
  CalcTeamBonus(user);
}
