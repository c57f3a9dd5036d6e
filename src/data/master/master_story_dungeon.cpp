/*
 * Answers questions about story books by joining the master tables with a user's progress. The two
 * local helpers collect a book's shop items and battles by scanning their tables for its ID, and
 * the checks below build on them. Nothing is stored between calls, so a replaced table or changed
 * progress shows in the next answer.
 */
#include "data/master/master_story_dungeon.h"

#include "battle/rules/components/extra_component.h"
#include "data/master/master_card.h"
#include "data/master/master_outpost.h"
#include "data/master/master_skill.h"
#include "data/master/presentation_records.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

namespace {

List<Ref<MasterStoryDungeonShopItem>> ShopOfBook(int bookID) {
  return RowsWhere(Tables().MasterStoryDungeonShop, [&](const auto& item) { return item.DungeonID == bookID; });
}

List<Ref<MasterStoryDungeonDungeon>> BattlesOfBook(int bookID) {
  return RowsWhere(Tables().MasterStoryDungeonDungeon, [&](const auto& battle) { return battle.DungeonID == bookID; });
}

}  // namespace

bool MasterStoryDungeon::IsOpen(const Ref<UserInfo>& user) const {
  // A ReqChapterID of -1 means no chapter is needed. Any other ID without a row keeps the book
  // closed.
  if (!Enabled || user->Level < ReqUserLevel || !MeetsCardRequirement(user, ReqCardIDs)) return false;
  if (ReqChapterID == -1) return true;
  const auto chapter = FindByID(Tables().MasterOutpost, ReqChapterID);
  return chapter && user->CheckOutpostClear(chapter);
}

// BookColor carries no alpha, so "#102030" is parsed as "#102030FF", fully opaque.
Color MasterStoryDungeon::GetBookColor() const { return ClientUtil::ParseColor(BookColor + "FF"); }

bool MasterStoryDungeon::AllCollect(const Ref<UserInfo>& user) const {
  return ShopOfBook(ID).All(
      [&](const auto& item) { return item->ProductType != "Card" || OwnsMasterCard(user, item->ProductValue); });
}

int MasterStoryDungeon::GetRemainPurchaseCnt(const Ref<UserInfo>& user) const {
  const List<int> itemIDs = ShopOfBook(ID).Select(&MasterData::ID);
  // Counts purchases, not distinct items: with a limit of 5 and a history holding one item of this
  // book twice, 3 remain. Lowering the limit later can make this negative, which CanPurchase
  // treats as none left.
  return PurchaseLimit - user->StoryShopPurchaseHistory.Count([&](int id) { return itemIDs.Contains(id); });
}

bool MasterStoryDungeon::CanPurchase(const Ref<UserInfo>& user) const { return GetRemainPurchaseCnt(user) > 0; }

bool MasterStoryDungeon::AllClear(const Ref<UserInfo>& user) const {
  return user->GetStoryDungeonClearCount(ShareRow(this)) >= BattlesOfBook(ID).Count();
}

bool MasterStoryDungeon::IsFinished(const Ref<UserInfo>& user) const {
  // A training book ends with its battles; the others end only once the collection reward is
  // taken.
  return IsOpen(user) && (TrainingBook ? AllClear(user) : user->CheckStoryCollectRewardTakeHistory(ID));
}

bool MasterStoryDungeon::RemainAllCollectReward(const Ref<UserInfo>& user) const {
  return AllClear(user) && AllCollect(user) && !user->CheckStoryCollectRewardTakeHistory(ID);
}

// The default SkillID of -1 matches no row, so a tip without a skill yields null from
// GetMasterSkill.
Ref<MasterCard> MasterStoryLoseTip::GetMasterCard() const { return FindByID(Tables().MasterCard, CardID); }

Ref<MasterSkill> MasterStoryLoseTip::GetMasterSkill() const { return FindByID(Tables().MasterSkill, SkillID); }

std::string MasterStoryDungeonDungeon::GetName() const {
  return IsNullOrEmptyOrNone(Name) ? OrdinalAmong(BattlesOfBook(DungeonID), this) : MasterData::GetName();
}

std::string MasterStoryDungeonDungeon::GetDungeonName() const {
  // A name of "None" asks for the bare number.
  return Name.empty() ? Tables().MasterStoryDungeon[DungeonID]->GetName() + " - " + GetName() : GetName();
}

List<Ref<MasterLoadingTip>> MasterStoryDungeonDungeon::GetLoadingTips() const {
  return RowsWithIDs(Tables().LoadingTip, LoadingTipIDs);
}

int MasterStoryDungeonDungeon::GetTurnLimit() const {
  const auto limit = FindRow(ExtraComponents,
                             [](const ExtraComponent& rule) { return Text::Contains(rule.Type, "TurnLimitCounter"); });
  return limit ? limit->LifeTime : -1;
}

Ref<MasterStoryDungeon> MasterStoryDungeonShopItem::GetStoryDungeon() const {
  return FindByID(Tables().MasterStoryDungeon, DungeonID);
}
