/*
 * Fills a battle card from a player's card or a master row, and answers what the card is at the
 * moment: its element, job, skin and name. The constructor runs Apply first and then copies the
 * origins into the current stats. Later changes write the fields and end in Written or
 * SlotsChanged. The stored element and job stay as they are under buffs and skills, whose changes
 * are worked out at each call, while names and master tiers follow whatever row MasterCardID
 * points to.
 */
#include "battle/model/battle_model.h"
#include "core/local_text.h"
#include "core/text_util.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"

CardInfoInBattle::CardInfoInBattle(const Ref<CardInfo>& cii, const Ref<BattleSetting>& setting) {
  Apply(cii);
  ID = cii->ID;
  AtkCurrent = AtkOrigin;
  RcvCurrent = RcvOrigin;
  Hlh = HthOrigin;
  Level = cii->level();
  Tier = cii->tier();
  IsTr = cii->IsTr;
  AtkCntOrigin = cii->GetAtkCnt();
  RcvCntOrigin = cii->GetRcvCnt();
  CharImgScale = cii->CharImgScale;
  isGuildUserCard = cii->isGuildUserCard;
  SkinID = cii->SkinID;
  ShowTRSkin = cii->ShowTRSkin;

  // A card listed in the setting takes element and job from its place there, the reverse of
  // cardIndex: place JOB_COUNT + 2 gives element 1 and job 2. An unlisted card keeps those from
  // Apply.
  const int slot = setting ? setting->CardList.IndexOf(cii->ID) : -1;
  if (slot >= 0) {
    attribute = static_cast<CardAttribute>(slot / JOB_COUNT);
    job = static_cast<Job>(slot % JOB_COUNT);
  }
}

void CardInfoInBattle::Apply(const Ref<CardInfo>& card) {
  CardInfoID = card->ID;
  MasterCardID = card->MasterCardID;
  AtkOrigin = card->attack();
  RcvOrigin = card->recover();
  HthOrigin = card->health();
  attribute = card->atb;
  job = card->job;
  Grade = card->grade();
  Plus = card->Plus;
  OkayToBeInHand = card->OkayToBeInHand;
  BaseCriticalChance = card->CriticalChance;
  BaseCriticalRatio = card->CriticalRatio;
  BaseLeech = card->BaseLeech;
  Cost = card->GetCost();
  Extra1 = card->Extra1;

  ResetBaseStat();
  RemoveAllSkills();
  for (int i = 0; i < card->skillIDs.Count(); ++i) {
    SkillMetaDatas.Add(New<SkillMetaData>(card->skillIDs[i], card->GetSkillLevel(i), card->GetBTSkillLevel(i)));
  }
  SlotsChanged();
}

// Turns the card into another master card without touching its attack, recovery or health. A
// banned card still takes the new ID and job, but keeps its slots.
void CardInfoInBattle::Apply(const Ref<MasterCard>& masterCard) {
  MasterCardID = masterCard->ID;
  if (!IsBanned) {
    // Skills and monsters can have taken slots away.
    const List<int> skillIDs = {masterCard->Skill1, masterCard->Skill2, masterCard->Skill3};
    // A slot is never written where it lies, since clones of the card hold the same slots: a changed one takes its
    // place, with the level it had.
    for (int i = 0; i < skillIDs.Count() && i < SkillMetaDatas.Count(); ++i) {
      auto changed = New<SkillMetaData>(*SkillMetaDatas[i]);
      changed->MasterSkillID = std::max(skillIDs[i], 0);  // -1 leaves the empty skill
      SkillMetaDatas[i] = std::move(changed);
    }
    SlotsChanged();
  }
  if (!masterCard->IsJobWildCard()) job = ParseEnum<Job>(masterCard->Job);
  Written();
}

// The ratio is a bonus on the origin, so 0.5 turns 200 into 300, and a second call gives 450.
// Whatever raise the current value held is overwritten.
void CardInfoInBattle::ApplyAtkRatio(double ratio) {
  AtkCurrent = AtkOrigin = (ratio + 1) * AtkOrigin;
  Written();
}

void CardInfoInBattle::ApplyRcvRatio(double ratio) {
  RcvCurrent = RcvOrigin = (ratio + 1) * RcvOrigin;
  Written();
}

// Attack and recovery are divided from their current values, so raises held there become part of
// the origin: a current 250 at ratio 2 leaves both at 125. Health is divided from its origin, and
// Hlh is left alone.
void CardInfoInBattle::ApplyComfortRatio(double comfortRatio) {
  AtkOrigin = AtkCurrent = RoundHalfAway(AtkCurrent / comfortRatio);
  RcvOrigin = RcvCurrent = RoundHalfAway(RcvCurrent / comfortRatio);
  HthOrigin = ToInt32(RoundHalfAway(HthOrigin / comfortRatio));
  Written();
}

// The cast is unchecked, so `other` must be a CardInfoInBattle.
void CardInfoInBattle::TakeFieldsMark(const Object& other) const {
  written_.mark = static_cast<const CardInfoInBattle&>(other).written_.mark;
}

CardAttribute CardInfoInBattle::GetAtb(const Ref<BattleSnapShot>& battleStatus) const {
  CardAttribute element = attribute;
  if (battleStatus->User) {
    // Changes chain in list order: fire to water, then water to earth.
    for (const Ref<UserBuff>& buff : battleStatus->User->userBuffList.Items()) {
      // The test relies on the element-changing types standing together in the enum; the element
      // changed from is read from `atb`, not from the type.
      const bool changesElement = buff->buffType >= BuffType::ChangeFireTo && buff->buffType <= BuffType::ChangeEarthTo;
      if (changesElement && buff->atb == element) element = static_cast<CardAttribute>(ToInt32(buff->value));
    }
  }
  if (HoldsNoSkills()) return element;  // as most cards are: the walk would hold the list for nothing
  // Skills override the buffs, and the last match wins. The walk goes over `skills` itself, which
  // holds the list, since GetParam1 may read a card's attack and so give this card a new list.
  for (const auto& skill : skills) {
    if (Text::Contains(skill->CardMagic, "ChangeAtb") && !Text::Contains(skill->CardMagic, "Super")) {
      element = static_cast<CardAttribute>(ToInt32(skill->GetParam1(battleStatus)));
    }
  }
  return element;
}

Job CardInfoInBattle::GetJob() const {
  Job current = job;
  if (HoldsNoSkills()) return current;
  // Param1 is read here as a plain field, so walking the items without holding the list is enough.
  for (const Ref<Skill>& skill : skills->Items()) {
    if (Text::Contains(skill->CardMagic, "ChangeJob")) current = static_cast<Job>(ToInt32(skill->Param1));
  }
  return current;
}

JobCategory CardInfoInBattle::GetJobCategory(Job job) {
  if (job >= Job::Knight && job <= Job::Priest) return CardInfo::GetJobCategory(job);
  return job == Job::Wolf ? JobCategory::Beast : JobCategory::Wild;
}

// Counts a job changed by a skill, but takes the stored element, not the one GetAtb gives.
int CardInfoInBattle::cardIndex() const { return static_cast<int>(GetJob()) + static_cast<int>(attribute) * JOB_COUNT; }

Ref<MasterCard> CardInfoInBattle::GetMasterCard() const { return MasterTable::Instance().MasterCard[MasterCardID]; }

int CardInfoInBattle::GetTier() const { return GetMasterCard()->Tier; }

int CardInfoInBattle::GetSubTier() const { return GetMasterCard()->SubTier; }

int CardInfoInBattle::GetOriginalCost() const { return GetMasterCard()->Cost; }

// Gives null for a disabled skin too. With checkCardID, a skin stops matching once Apply has moved
// the card to another master row.
Ref<MasterCardSkin> CardInfoInBattle::GetMasterCardSkin(bool checkCardID) const {
  const auto skin = SkinID > 0 ? MasterTable::Instance().MasterCardSkin.GetOr(SkinID) : nullptr;
  return skin && skin->Enabled && (!checkCardID || skin->CardID == MasterCardID) ? skin : nullptr;
}

Ref<IllustrationInfo> CardInfoInBattle::GetIllustrationInfo(bool checkCardID) const {
  const auto skin = GetMasterCardSkin(checkCardID);
  return skin && skin->Illustration ? skin->Illustration : GetMasterCard()->Illustration;
}

std::string CardInfoInBattle::GetCardImageString() const {
  return CardInfo::GetCardImageString(GetMasterCard(), IsTr && ShowTRSkin, SkinID);
}

std::string CardInfoInBattle::GetName() const {
  const Ref<MasterCard> row = GetMasterCard();
  const std::string name = Util::IsNullOrEmptyOrNone(row->Name) ? "" : ClientUtil::GetLocalStr(row->Name);
  return row->Type == "Snowman" ? FormatSnowmanWeight(SnowManWeight()) + " " + name + "[-]" : name;
}

bool CardInfoInBattle::IsFriendCard() const { return CardInfoID < 0 && !isGuildUserCard; }

// Being cloned is not enough: the skill added on cloning must exist and be "DestroyCard", so a
// copy given another skill answers false.
bool CardInfoInBattle::IsCloneCard() const {
  if (ClonedBy <= 0 || AdditionalSkillWhenCloned <= 0) return false;
  const auto givenSkill = MasterTable::Instance().MasterSkill.GetOr(AdditionalSkillWhenCloned);
  return givenSkill && givenSkill->CardMagic == "DestroyCard";
}
