// The player's side in the corridor, where the season's target cards join the deck several times over.

#include "battle/engine/setup/setup_steps.h"
#include "data/master/master_card.h"
#include "data/master/master_corridor.h"
#include "data/player/user_info.h"

using namespace BattleSetup;

namespace {

// Raises the target cards that the player owns to the season's level and lends the others.
void ProvideTargetCards(const MasterCorridor& corridor, UserInfo& user, BattleSetting& setting) {
  int lastCardID = 0;
  for (const auto& card : user.allCards) lastCardID = std::max(lastCardID, card->ID);
  for (const int masterCardID : corridor.TargetCards) {
    const auto owned =
        user.allCards.Find([=](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
    if (owned) {
      owned->Level = std::max(owned->Level, corridor.TargetCardStartLevel);
      owned->Grade = std::max(owned->Grade, corridor.TargetCardStartGrade);
      for (int* level : {&owned->SkillLevel1, &owned->SkillLevel2, &owned->SkillLevel3}) *level = std::max(*level, 1);
    } else {
      user.allCards.Add(CardInfo::CreateMockCardInfo(++lastCardID, masterCardID, corridor.TargetCardStartLevel,
                                                     corridor.TargetCardStartGrade, /*maxSkill=*/false, /*isTr=*/false,
                                                     /*skinID=*/0, /*minSkillLevel=*/1));
      setting.CardList.Add(lastCardID);
    }
  }
}

// How many cards of each job, or of each element, the deck has.
template <class Kind>
class Census {
 public:
  explicit Census(int kindCount) : counts_(List<int>::Filled(kindCount)) {}

  void Count(Kind kind) {
    if (counts_.HasIndex(static_cast<int>(kind))) ++counts_[static_cast<int>(kind)];
  }

  // Counts one more of the rarest kind that is allowed; of equally rare ones, the first.
  Kind TakeRarest(const std::function<bool(Kind)>& isAllowed) {
    int rarest = -1;
    for (int kind = 0; kind < counts_.Count(); ++kind) {
      if (isAllowed(static_cast<Kind>(kind)) && (rarest < 0 || counts_[kind] < counts_[rarest])) rarest = kind;
    }
    ++counts_[rarest];
    return static_cast<Kind>(rarest);
  }

 private:
  List<int> counts_;
};

// The corridor has no deck slots to settle a wild card. One that is wild by a skill goes back to what it was born as,
// and one that is wild by birth becomes what the deck lacks most.
void SettleWildCards(const List<Ref<CardInfo>>& deck, const List<Ref<CardInfoInBattle>>& cards) {
  Census<Job> jobs(JOB_COUNT);
  Census<CardAttribute> elements(DECK_SLOT_COUNT / JOB_COUNT);
  for (int i = 0; i < deck.Count(); ++i) {
    CardInfoInBattle& card = *cards[i];
    const Ref<MasterCard> row = card.GetMasterCard();
    if (deck[i]->IsWildCard() && !row->IsJobWildCard()) card.Set(&CardInfoInBattle::job, ParseEnum<Job>(row->Job));
    if (deck[i]->IsWildCard() && !row->IsAtbWildCard()) {
      card.Set(&CardInfoInBattle::attribute, ParseEnum<CardAttribute>(row->Element));
    }
    jobs.Count(card.job);
    elements.Count(card.attribute);
  }
  for (const auto& card : cards) {
    const Ref<MasterCard> row = card->GetMasterCard();
    if (row->IsAtbWildCard()) {
      card->Set(&CardInfoInBattle::attribute, elements.TakeRarest([](CardAttribute) { return true; }));
    }
    if (!row->IsJobWildCard()) continue;
    const JobCategory category = CardInfo::GetJobCategory(row->Job);
    card->job = jobs.TakeRarest(
        [category](Job job) { return category == JobCategory::Wild || CardInfo::GetJobCategory(job) == category; });
  }
}

void AddCopiesOfTargets(const MasterCorridor& corridor, BattleUser& player, int& nextCardID) {
  for (const int masterCardID : corridor.TargetCards) {
    const auto original =
        player.cardinfos.Find([=](const Ref<CardInfoInBattle>& card) { return card->MasterCardID == masterCardID; });
    if (!original) throw KeyError(Format("the deck lacks the corridor's target card {0}", masterCardID));
    for (int i = 0; i < corridor.TargetCardCopyCnt; ++i) {
      const auto copy = Clone(original);
      copy->Set(&CardInfoInBattle::ID, nextCardID++);
      for (const auto& skill : copy->skills) skill->OwnerCardID = copy->ID;
      player.AddCard(copy);
    }
  }
}

}  // namespace

Ref<BattleUser> GameMaster::CreateCorridorBattleUser(const Ref<MasterCorridor>& mcd, const Ref<UserInfo>& user,
                                                     const Ref<BattleSetting>& setting, int& cardIndexToClone,
                                                     const List<Ref<CardInfoBase>>& extraCardInfos, double comfortRatio,
                                                     bool useRune, bool initCardBasicInfo, bool useTeamBonus,
                                                     bool useOverCostRatio,
                                                     const std::optional<List<int>>& guildGuildSkillLevels,
                                                     bool useAllGuildSkills, double increaseCardStatRatio) {
  ProvideTargetCards(*mcd, *user, *setting);
  if (initCardBasicInfo) PrepareOwnedCards(*user, *setting, {});

  List<Ref<CardInfo>> deck;
  for (const int cardID : setting->CardList) {
    const Ref<CardInfo> card = user->GetCardInfo(cardID);
    if (!card) continue;
    card->ClearTempCardIndex();
    if (useTeamBonus) card->CalcTeamBonus(user);
    deck.Add(card);
  }
  deck.AddRange(
      BorrowCards(extraCardInfos, user, {.capLevel = false, .useTeamBonus = useTeamBonus, .bannedCards = {}}));
  setting->CardList.Clear();  // so that no card takes its element and job from its place in the list

  const auto player = _CreateBattleUser(user, deck, setting, comfortRatio, useRune, useOverCostRatio,
                                        guildGuildSkillLevels, useAllGuildSkills, increaseCardStatRatio);
  player->StartSwapChance = std::min(mcd->StartSwapChance, player->MaxSwapChance);
  player->maxMP = mcd->InitManaMax;
  if (deck.Any(&CardInfo::IsWildCard)) SettleWildCards(deck, player->cardinfos);
  AddCopiesOfTargets(*mcd, *player, cardIndexToClone);
  return player;
}
