/*
 * Computes the buff a season grants for its target cards and answers questions about its shop. The
 * buff sums start from the player's owned target cards and add up GetBuffValue for each. Shop
 * questions are passed to EventShopRules, built per call from the season's shop list and the
 * player's progress.
 */
#include "data/master/master_abyss_crack.h"

#include "battle/model/card_info.h"
#include "data/master/event_shop_item.h"
#include "data/master/master_monster.h"
#include "data/master/master_skill.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

namespace {

// For each target card, the player's first copy.
List<Ref<CardInfo>> OwnedTargetCards(const MasterAbyssCrack& season, const Ref<UserInfo>& user) {
  List<Ref<CardInfo>> cards;
  for (const int id : season.TargetCards) {
    // Just one copy per target card is taken, so duplicates add nothing to the sums.
    if (const auto card = FindRow(user->allCards, [&](const CardInfo& owned) { return owned.MasterCardID == id; }))
      cards.Add(card);
  }
  return cards;
}

}  // namespace

double MasterAbyssCrack::GetBuffValue(const Ref<CardInfo>& ci) const {
  if (!TargetCards.Contains(ci->MasterCardID)) return 0;
  // Transcending counts as a step of its own: grade 3 is step 3, and the same card transcended at
  // TrGrade 0 is step 4.
  const int step = ci->Grade + (ci->IsTr ? ci->TrGrade + 1 : 0);
  // Steps past the end of the list use its last ratio. With ratios 0.1, 0.2 and 0.3, step 4 gives
  // 0.3; three pluses at 0.05 raise it to 0.45, and a MaxBuffRatio of 0.4 cuts it to 0.4.
  const double byEvolution = BuffByEvolveRatio.GetOr(std::min(step, BuffByEvolveRatio.Count() - 1), 0);
  return std::min(byEvolution + BuffByPlusRatio * std::max(ci->Plus, 0), MaxBuffRatio);
}

double MasterAbyssCrack::GetTotalBuffValue(const Ref<UserInfo>& user, int bsIdx) const {
  const auto deck = user->BattleSetting[bsIdx];
  return OwnedTargetCards(*this, user).Sum([&](const Ref<CardInfo>& card) {
    return deck->CardList.Contains(card->ID) ? GetBuffValue(card) : 0;
  });
}

double MasterAbyssCrack::GetMaxBuffValue(const Ref<UserInfo>& user) const {
  return OwnedTargetCards(*this, user).Sum([this](const Ref<CardInfo>& card) { return GetBuffValue(card); });
}

Ref<MasterSkill> MasterAbyssCrack::GetAdditionalSkill() const {
  return FindByID(Tables().MasterSkill, TargetCardsAdditionalSkillID);
}

Ref<MasterMonster> MasterAbyssCrack::GetBoss() const { return FindByID(Tables().MasterMonster, BossID); }

Ref<AbyssCrackInfo> MasterAbyssCrack::GetEventInfo(const Ref<UserInfo>& user) const {
  const auto progress = user->CurAbyssCrack;
  // Progress from another season is treated like no progress at all.
  return progress && progress->MasterID == ID ? progress : nullptr;
}

int MasterAbyssCrack::RemainSellCnt(const Ref<AbyssCrackInfo>& userEventInfo,
                                    const Ref<EventShopItemBase>& shopItem) const {
  return EventShopRules(Shop, userEventInfo).RemainSellCnt(shopItem);
}

bool MasterAbyssCrack::IsLockedItem(const Ref<AbyssCrackInfo>& userEventInfo,
                                    const Ref<EventShopItemBase>& shopItem) const {
  return EventShopRules(Shop, userEventInfo).IsLockedItem(shopItem);
}

bool MasterAbyssCrack::PageSoldOut(const Ref<AbyssCrackInfo>& userEventInfo, int page) const {
  return EventShopRules(Shop, userEventInfo).PageSoldOut(page);
}

bool MasterAbyssCrack::RemainBuyableItem(const Ref<UserInfo>& user) const {
  const auto progress = GetEventInfo(user);
  // The null check has to come first, since the token balance is read from the progress.
  return progress && EventShopRules(Shop, progress).CanBuyAny("AbyssToken", progress->Token);
}

List<Ref<MasterMonster>> MasterAbyssCrackDungeon::GetMonsterList() const { return DistinctMonstersOfStages(Stage); }
