/*
 * Serves the campaign's chapters and dungeons: finds a chapter by number, picks the buffs of a
 * hard level, names dungeons and rates a battle by stars. The member forms of the star and
 * turn-text methods pass their own TurnToStar to static overloads, which other kinds of dungeon
 * can call with their own limit. The texts are ordered from the star count, so the two
 * calculations must stay in step.
 */
#include "data/master/master_outpost.h"

#include "battle/model/battle_snapshot.h"
#include "battle/rules/components/extra_component.h"
#include "data/master/master_monster.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

std::string MasterOutpostBuff::GetDesc() const { return Format(MasterData::GetDesc(), Buff->Param1, Buff->Param2); }

List<int> MasterOutpost::GetHardBuffIDs(int hardLevel) const {
  // The first entry with the level wins. A level without an entry gives an empty list, and
  // GetHardBuffs then returns no buffs either.
  for (const Dict& buffs : HardLevelBuffs) {
    if (buffs["HardLevel"].To<int>() == hardLevel) return buffs["BuffList"].To<List<int>>();
  }
  return {};
}

List<Ref<MasterOutpostBuff>> MasterOutpost::GetHardBuffs(int hardLevel) const {
  return GetHardBuffIDs(hardLevel).Select([](int id) { return Tables().MasterOutpostBuff[id]; });
}

// Finds disabled chapters too, unlike FindEnabledChapter, which also passes over a disabled row to
// reach an enabled one with the same number.
Ref<MasterOutpost> MasterOutpost::FindChapter(int chapterNumber) {
  return FindRow(Tables().MasterOutpost, [&](const auto& outpost) { return outpost.ChapterNumber == chapterNumber; });
}

Ref<MasterOutpost> MasterOutpost::FindEnabledChapter(int chapterNumber) {
  return FindRow(Tables().MasterOutpost,
                 [&](const auto& outpost) { return outpost.Enabled && outpost.ChapterNumber == chapterNumber; });
}

std::string MasterOutpostDungeon::GetName() const {
  if (!IsNullOrEmptyOrNone(Name)) return MasterData::GetName();
  // IndexOf counts from 0, so the first dungeon in the chapter's list is shown as "1".
  return std::to_string(Tables().MasterOutpost[OutpostID]->Dungeons.IndexOf(ID) + 1);
}

std::string MasterOutpostDungeon::GetDungeonName() const {
  return JoinDungeonName(Tables().MasterOutpost[OutpostID]->GetName(), GetName());
}

List<Ref<MasterMonster>> MasterOutpostDungeon::GetTotalMonsterList() const { return MonstersOfStages(Stage); }

List<Ref<MasterMonster>> MasterOutpostDungeon::GetMonsterList() const { return DistinctMonstersOfStages(Stage); }

int MasterOutpostDungeon::GetStarCount(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user) const {
  return GetStarCount(battleStatus, TurnToStar, user);
}

int MasterOutpostDungeon::GetStarCount(const Ref<BattleSnapShot>& battleStatus, int turnToStar,
                                       const Ref<UserInfo>& user) {
  const bool inTime = battleStatus->turn <= turnToStar;
  // Paid and free continues count together; a single one of either kind loses this star.
  const bool neverContinued = user->CashContinueTime + user->FreeContinueTime < 1;
  // Each condition met adds one star: a clear in 12 turns with a limit of 10 and no continue gives
  // 1 + 0 + 1 = 2.
  return battleStatus->Clear + inTime + neverContinued;
}

List<std::string> MasterOutpostDungeon::GetTurnText(const Ref<BattleSnapShot>& battleStatus,
                                                    const Ref<UserInfo>& user) const {
  return GetTurnText(battleStatus, TurnToStar, user);
}

List<std::string> MasterOutpostDungeon::GetTurnText(const Ref<BattleSnapShot>& battleStatus, int turnToStar,
                                                    const Ref<UserInfo>& user) {
  return GetTurnText(GetStarCount(battleStatus, turnToStar, user), battleStatus->turn, turnToStar);
}

List<std::string> MasterOutpostDungeon::GetTurnText(int star, int turn, int turnToStar) {
  List<std::string> texts = {GetLocalStr("CODE_CLEAR"), GetLocalStr("NO_RESURRECT"),
                             FormatLocal("CODE_BELOWTURN", turnToStar)};
  // Moves the turn line ahead of the no-continue line when the limit was kept but a star is
  // missing. A clear in 8 turns with a limit of 10 and one continue has 2 stars, so the swap puts
  // the two conditions met first and the missed one last. With 3 stars all are met and the order
  // stays.
  if (star <= 2 && turn <= turnToStar) std::swap(texts[1], texts[2]);
  return texts;
}
