/*
 * Paints the player's standing as it was before the match, then animates it to the new one. Init
 * keeps the player and the result, notes the old tier and starts ShowResult, which writes the new
 * record into the player's own, notifies the father and steps through tier, points, inhibitors,
 * wins and experience. The old tier must be noted before that write, because afterwards the
 * player's record holds the new values. The buttons stay hidden until the sequence ends.
 */
#include "features/online/pvp/pvp_result.h"

#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/master/const_value.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "platform/scene/resources.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"
#include "ui/widgets/ranks/rank_widgets.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

constexpr float kErrorWait = 1.5f;
constexpr float kPointWait = 0.5f;

// A player missing from the result gets a blank entry, made anew on each call and not stored in
// the result, so callers need no null check.
Ref<PvPResultUserInfo> EntryOf(const PvPResultInfo& result, const UserInfo& user) {
  const Ref<PvPResultUserInfo> entry = result.Of(user.objectId);
  return entry ? entry : New<PvPResultUserInfo>();
}

Ref<PvPRankRecord> RecordOr(const Ref<PvPRankRecord>& record) { return record ? record : New<PvPRankRecord>(); }

}  // namespace

void PvPResult::OnCreate() {
  ScenePopupController::OnCreate();
  upTemplate->GetNode()->SetActive(false);
  downTemplate->GetNode()->SetActive(false);
  destroyedInhibiCnt->SetGauge(0, MasterTable::Const()->PvPInhiCnt, true);
  win = winLose->rankText;
  lose = winLose->lose ? winLose->lose->Get<Label>() : nullptr;
}

void PvPResult::Init(const Ref<UserInfo>& player, const List<Ref<BattleSeed>>&, const Ref<PvPResultInfo>& result) {
  user = player;
  resultInfo = result;
  isWin = user->objectId == resultInfo->Winner;
  winLose->Init(isWin);
  if (win) win->SetText("WIN");
  if (lose) lose->SetText("LOSE");
  userNameLv->SetText(ClientUtil::GetLocalStr("CODE_LV", false, user->Level) + "   " + user->GetNickname());
  if (userInfo) userInfo->Init(user, this);
  wins->SetText(ToText(user->PvPWin));
  const Ref<PvPResultUserInfo> entry = EntryOf(*resultInfo, *user);
  oldRec = RecordOr(entry->OldPvPRecord);
  newRec = RecordOr(entry->NewPvPRecord);
  // The player's record is still the one before the match.
  const Ref<PvPRankRecord> before = RecordOr(user->LastPvPSeasonRecord);
  oldTier = before->GetPvPTier();
  myRank->Apply(before);
  btns->SetActive(false);
  StartRoutine(ShowResult(), "ShowResult");
}

Routine PvPResult::ShowResult() {
  // An error only delays the sequence: the rest still plays after the wait.
  if (!resultInfo->Error.empty()) {
    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(resultInfo->Error), this);
    co_await Seconds(kErrorWait);
  }
  const Ref<PvPResultUserInfo> entry = EntryOf(*resultInfo, *user);
  const Ref<PvPRankRecord> oldRecord = RecordOr(entry->OldPvPRecord);
  // The copy below needs a target, and the record is read further down even when the result brings
  // no new one.
  if (!user->LastPvPSeasonRecord) user->LastPvPSeasonRecord = New<PvPRankRecord>();
  if (entry->NewPvPRecord) Util::Copy(entry->NewPvPRecord, user->LastPvPSeasonRecord);
  // Sent after the copy, so that a listener reading the player's record finds the new values.
  SendToFather(EPopupMsg::ReCalcPvPRank);
  SendToFather(EPopupMsg::NewUserInfoReceived);
  SendToFather(EPopupMsg::OnBattleEndResult);
  const Ref<PvPRankRecord> record = user->LastPvPSeasonRecord;
  newTier = record->GetPvPTier();

  // No tier counts as order 0, so going from none to a tier of order 3 plays as a promotion; equal
  // orders play no effect and add no wait.
  const int oldOrder = oldTier ? oldTier->Order : 0;
  const int newOrder = newTier ? newTier->Order : 0;
  if (oldOrder < newOrder) {
    Resources::Spawn("ParticleEffect/" + newTier->TierUpParticle, myRank->GetNode());
    co_await Seconds(tierUpTerm);
  } else if (oldOrder > newOrder) {
    Resources::Spawn("ParticleEffect/pvp_grade_Down", myRank->GetNode());
    co_await Seconds(tierDownTerm);
  }

  myRank->UpdateRecord(record);
  // From 1200 to 1185 points gives -15 on the down template; an unchanged score shows "+0" on the
  // up template.
  const int change = record->PvPPoint - oldRecord->PvPPoint;
  // A replay runs this again, and the label of the previous run would otherwise stay beside the
  // new one.
  if (pointChange) DestroyNow(pointChange->GetNode());
  const Handle<Label> shown = change < 0 ? downTemplate : upTemplate;
  pointChange = Instantiate(shown, shown->GetNode()->Parent());
  pointChange->SetText(change < 0 ? Format("{0}", change) : Format("+{0}", change));
  pointChange->GetNode()->SetActive(true);
  co_await Seconds(kPointWait);

  destroyedInhibiCnt->SetGauge(record->InhibitorDestroyCount - oldRecord->InhibitorDestroyCount,
                               MasterTable::Const()->PvPInhiCnt);
  wins->SetText(ToText(entry->Win));
  if (isWin) {
    wins->GetNode()->SetLocalScale({0, 0, 1});
    Tween::Scale(wins->GetNode(), 1, 0.2f).Eased(Ease::OutBack);
  }
  if (userInfo && userInfo->GetNode()->IsActiveInScene()) co_await userInfo->ShowUserExpGauge(user);
  // Applied only once the experience gauge has finished, and before the buttons offer a way out.
  if (entry->UserDiff.IsMap()) user->ApplyUserDiff(entry->UserDiff.AsMap());
  btns->SetActive(true);
}

void PvPResult::GoToMainMenu() {
  SendToFather(EPopupMsg::GoToWorldMap);
  Close();
}

void PvPResult::Retry() {
  SendToFather(EPopupMsg::Retry);
  Close();
}

void PvPResult::Dev_ReplayResult() {
  if (!user || !resultInfo) return;
  destroyedInhibiCnt->SetGauge(0, MasterTable::Const()->PvPInhiCnt, true);
  const Ref<PvPResultUserInfo> entry = EntryOf(*resultInfo, *user);
  entry->OldPvPRecord = oldRec;
  entry->NewPvPRecord = newRec;
  // Only the badge goes back to the old record; oldTier still holds what Init noted, so the tier
  // comparison comes out as before.
  myRank->Apply(oldRec);
  btns->SetActive(false);
  RestartRoutine(ShowResult(), "ShowResult");
}
