/*
 * Converts between levels and experience, and decides which upgrades a card can take and what they
 * need. Normal and transcended growth share one quadratic curve with different coefficients,
 * chosen by IsTr; breakthrough levels follow a curve of their own. In both, an accumulated total
 * and its inverse must stay in step, so a change to one formula needs the same change in the
 * other. Hero pieces and shared cards are looked up in the user's whole collection.
 */
#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"

namespace {

// Searches by master card, not by the owned ID, and gives null when the user has no such card.
Ref<CardInfo> FindOwnedCard(const UserInfo& user, int masterCardID) {
  return user.allCards.Find([masterCardID](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
}

}  // namespace

double CardInfo::growthRatio() const { return IsTr ? GetMasterCard()->TrGrowthRatio : GetMasterCard()->GrowthRatio; }

double CardInfo::growthBase() const { return IsTr ? GetMasterCard()->TrGrowthBase : GetMasterCard()->GrowthBase; }

double CardInfo::growthCalcVal() const { return (growthRatio() + 2 * growthBase()) / (2 * growthRatio()); }

// The total needed to complete a level. With base 100 and ratio 20, level 1 takes 120 and level 2
// brings it to 260, so each level costs 20 more than the one before.
int CardInfo::GetAccExp(double level) const {
  return level < 1 ? 0 : ToInt32(growthBase() * level + (level + 1) * level * growthRatio() * 0.5);
}

int CardInfo::GetReqExp(double level) const { return GetAccExp(level) - GetAccExp(level - 1); }

// Completed levels plus the progress within the present one, hence level() - 1.
int CardInfo::exp() const { return GetAccExp(level() - 1) + currentExp(); }

int CardInfo::GetLevelFromExp(double totalExp) const {
  if (totalExp <= 0) return 1;
  const double offset = growthCalcVal();  // from solving GetAccExp for the level
  // The root gives completed levels, and the card stands on the next one. With base 100 and ratio
  // 20 the offset is 5.5, so 260 exp gives sqrt(26 + 30.25) - 5.5 = 2, and the result is level 3.
  // The growth ratio must not be 0.
  return ToInt32(std::sqrt(2 * totalExp / growthRatio() + offset * offset) - offset) + 1;
}

bool CardInfo::MaxUpgrade() const {
  const Ref<MasterCard> row = GetMasterCard();
  // A card that can transcend is finished only once it has done so and its transcended level has
  // reached MaxLv.
  return IsTr == row->TRable && level() == row->MaxLv;
}

void CardInfo::AdjustFriendCardLevel(const Ref<UserInfo>& user) {
  if (!IsFriendCard()) return;
  // The allowance counts transcended levels on from 100.
  const int allowance = user->GetFriendCardLevelBase();
  if (allowance > TrLevel + Level) return;
  // IsTr has to change before SetLevel and SetGrade below, since both choose the fields they write
  // by it.
  if (allowance < 100 && IsTr) {
    IsTr = false;
    TrSkill = nullptr;
    TRSkills.Clear();
  }
  const int allowedLevel = allowance % 100;
  SetLevel(allowedLevel);
  // The grade follows from the level: limits {30, 50, 70} at level 60 give grade 2.
  SetGrade(GetMasterCard()->LvLimit.Count([allowedLevel](int limit) { return limit <= allowedLevel; }));
}

// Level 0 already costs the base, which pays for the first step: with base 100 and increment 50
// the totals for 0, 1 and 2 are 100, 150 and 250.
int CardInfo::GetAccBTExp(int addLevel) const {
  if (addLevel < 0) return 0;
  const Ref<MasterCard> row = GetMasterCard();
  return row->BTAddLevelBaseExp + row->BTAddLevelIncExp * (addLevel * (addLevel + 1) / 2);
}

int CardInfo::GetReqBTExp(int addLevel) const { return GetAccBTExp(addLevel) - GetAccBTExp(addLevel - 1); }

int CardInfo::btExp() const { return GetAccBTExp(BTAddLevel - 1) + BTCurrentExp; }

int CardInfo::GetBTAddLevelFromExp(double totalExp) const {
  if (totalExp <= 0) return 0;
  const Ref<MasterCard> row = GetMasterCard();
  const double beyondFirst = std::max(0.0, totalExp - row->BTAddLevelBaseExp);
  // Inverts the triangular sum of GetAccBTExp. With base 100 and increment 50, 250 exp leaves 150
  // beyond the first level; (sqrt(25) - 1) / 2 = 2, and the first level makes it 3.
  const int laterLevels = FloorToInt((std::sqrt(1 + 2 * beyondFirst / row->BTAddLevelIncExp * 4) - 1) * 0.5);
  return laterLevels + (row->BTAddLevelBaseExp <= totalExp ? 1 : 0);
}

bool CardInfo::CanBTAddLevelUp() const { return BTAddLevel < BTLevel && BTCurrentExp < GetReqBTExp(BTAddLevel) - 1; }

bool CardInfo::CanAnyBTSkillLevelUp() const {
  const auto canRise = [this](int skillLevel, const List<int>& requiredAddLevels) {
    // The entry at the present skill level is the requirement for the next one. With {1, 4}, a
    // skill at level 1 needs BTAddLevel 4, and at level 2 the count check stops the read past the
    // end.
    return skillLevel < requiredAddLevels.Count() && BTAddLevel >= requiredAddLevels[skillLevel];
  };
  const Ref<MasterCard> row = GetMasterCard();
  return canRise(BTSkill1Lv, row->ReqBTLevelForSkill1) || canRise(BTSkill2Lv, row->ReqBTLevelForSkill2);
}

int CardInfo::GetReqHeroPiece() const {
  const Ref<MasterCard> row = GetMasterCard();
  return row->BaseReqHeroPiece + FloorToInt(row->IncReqHeroPiece * BTLevel);
}

// Two cards that share pieces pool them; a partner that is not owned adds nothing.
int CardInfo::GetHeroPieceCnt(const Ref<UserInfo>& user) const {
  const int sharedWith = GetMasterCard()->HeroPieceShareCardID;
  const auto partner = sharedWith >= 0 ? FindOwnedCard(*user, sharedWith) : nullptr;
  return HeroPiece + (partner ? partner->HeroPiece : 0);
}

bool CardInfo::CanBTUpgrade(const Ref<UserInfo>& user) const {
  return BTLevel < GetMasterCard()->MaxBTLevel && GetHeroPieceCnt(user) >= GetReqHeroPiece();
}

Ref<MasterCard> CardInfo::GetShareCard() const { return GetMasterCard()->GetShareCard(); }

Ref<CardInfo> CardInfo::GetShareCardInfo(const Ref<UserInfo>& user) const {
  const auto shareCard = GetShareCard();
  return shareCard ? FindOwnedCard(*user, shareCard->ID) : nullptr;
}

int CardInfo::GetEnchantMythPrice() const { return GetEnchantMythPrice(Util::GetServerTime()); }

int CardInfo::GetEnchantMythPrice(DateTime now) const {
  // The count matters only on the day it was made, so the first enchant of a new day costs 0
  // without any reset. With base 100 and increment 50, a count of 3 from today gives 200.
  if (LastEnchantCount <= 0 || LastEnchantDate.Date() != now.Date()) return 0;
  const Ref<ConstValue> tunables = MasterTable::Const();
  return FloorToInt(tunables->MythEnchantPriceBase + tunables->MythEnchantPriceInc * (LastEnchantCount - 1));
}

bool CardInfo::IsShowFreeMythEnchantNoti() const {
  return tier() == MYTH_TIER && GetEnchantMythPrice() <= 0 && level() <= maxLevel() &&
         currentExp() <= GetReqExp(maxLevel()) - 2;
}
