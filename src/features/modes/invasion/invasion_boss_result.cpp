/*
 * Ends an invasion boss battle on screen. Init hides the result's parts and sends the battle's end
 * to the server; the answer leads either to an error box or to OnBattleEndComplete, which rolls
 * the score, waits for ShowRank, shows the daily rewards and copies the new player data.
 * ShowButtons comes last and offers the ways on. The ranking changed here is the one shared object
 * from InvasionMenu::InvasionRankInfos, so the invasion menu reads the same new values afterwards.
 */
#include "features/modes/invasion/invasion_boss.h"

#include "battle/engine/game_master.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "data/master/master_invasion.h"
#include "data/player/refusal_text.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/invasion/invasion_menu.h"
#include "features/modes/mode_battle.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"

namespace {

// The battle screen opens "InvasionBossBattleResult" at the end of the invasion's boss battle.
const bool kResultScreen = BattleResults::SetUpWithEngine<InvasionBossBattleResult>("InvasionBossBattleResult");

}  // namespace

// ---- The boss battle's result ----

void InvasionBossBattleResult::OnCreate() {
  // The ways on stay hidden until ShowButtons, so none is offered before the server has answered.
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnNext}) button->SetActive(false);
}

void InvasionBossBattleResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                                    const Handle<ScenePopupController>&) {
  master = engine;
  user = player;
  // May be null, which is why OnBattleEndComplete tests it before the rank is worked out again.
  mi = user->CurInvasionInfo->GetMasterInvasion();
  for (const Handle<Node>& part : {resultRoot, scoreRenewRoot, baseScoreRoot, scoreRatioRoot, calcRankEndRoot}) {
    part->SetActive(false);
  }
  oldRank->SetActive(false);
  newRank->SetActive(false);
  winLose->Init(master->battleStatus->Clear);
  SendBattleEnd(std::nullopt, false, false);
}

void InvasionBossBattleResult::SendBattleEnd(const std::optional<List<int>>& rejected, bool freeMulligan, bool byAd) {
  // A passed list sets picked even when it is empty, which keeps "nothing rejected" apart from "no
  // choice made". Init passes nullopt, so its call sends an empty list with picked false.
  const ModeBattle::Claim claim{.rejected = rejected.value_or(List<int>()),
                                .freeMulligan = freeMulligan,
                                .byAd = byAd,
                                .picked = rejected.has_value()};
  const Dict params = ModeBattle::EndParams(*master, claim);
  SendToFather(EPopupMsg::WaitBoxOn);
  // The answer may come when the screen is already gone, so the callbacks hold a handle they can
  // test instead of a bare this.
  const Handle<InvasionBossBattleResult> self = this;
  user->CallCloudFunction(
      master->battleStatus->Mod + "End", params,
      [self](const CloudResult& result) {
        if (!ModeBattle::EndAnswered(self)) return;
        // A failure without ErrNo has no error key to show, so RefusalText supplies the words and
        // only the menu button is offered. A failure with a key goes to OnError.
        if (!result.Succeeded() && result.reply.GetOr("ErrNo").IsNone()) {
          ClientUtil::ShowPopupBox(RefusalText(result), self, [self] {
            if (self) self->ShowButtons(false);
          });
          return;
        }
        if (!result.Succeeded()) return self->OnError(result.ErrNo());
        // The saved progress goes only once the end is accepted, or in OnError when the error
        // itself ends the battle; other failures keep it.
        AppServices::Get().ClearBattleProgress();
        self->StartRoutine(self->OnBattleEndComplete(result.reply));
      },
      ModeBattle::EndCallId(*master));
}

void InvasionBossBattleResult::OnError(const std::string& errorKey) {
  if (ModeBattle::EndsTheBattle(errorKey)) {
    AppServices::Get().ClearBattleProgress();
    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(errorKey), this, Bind(&InvasionBossBattleResult::GoMenu));
    return;
  }
  // Any other refusal: the player learns why, and may leave or fight again.
  ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(errorKey), this, Bind(&InvasionBossBattleResult::ShowButtons, true));
}

// The grid is laid out after the switches, so that it arranges the buttons by their new state.
void InvasionBossBattleResult::ShowButtons(bool retry) {
  btnMenu->SetActive(true);
  btnRetry->SetActive(retry);
  btnNext->SetActive(false);
  btnGrid->Reposition();
}

Routine InvasionBossBattleResult::OnBattleEndComplete(Dict reply) {
  // This verdict comes inside a successful reply. No score, rank or reward is shown or stored, but
  // the buttons must still appear and FFMode must still be turned off, as at the normal end.
  if (reply.GetOr("ValidateResult") == Value("ERROR")) {
    ShowButtons(true);
    SendToFather(EPopupMsg::FFMode, {false});
    co_return;
  }
  baseScore->SetText(ModeBattle::ReplyText(reply, "BaseScore", "0"));
  scoreRatio->SetText("x" + ModeBattle::ReplyText(reply, "ScoreRatio", "1"));
  // A missing or unreadable number counts as 0, so without an OldScore any positive score is a new
  // best and its whole value is added to the total below.
  const int64_t newScore = Text::TryParseInt64(reply.GetOr("Score").ToString()).value_or(0);
  const int64_t oldScore = Text::TryParseInt64(reply.GetOr("OldScore").ToString()).value_or(0);
  resultRoot->SetActive(true);
  co_await Seconds(0.2f);
  score->SetActive(true);
  score->SetSound(pointUpSound, false);
  score->SetGauge(static_cast<double>(newScore), std::numeric_limits<double>::max());
  co_await Seconds(0.55f);
  baseScoreRoot->SetActive(true);
  scoreRatioRoot->SetActive(true);

  // Awaited before the total and the rank are updated below, because ShowRank writes the new
  // record into the same shared ranking.
  co_await ShowRank(reply, oldScore < newScore);
  const Ref<UserEventRankInfo> ranking = InvasionMenu::InvasionRankInfos();

  if (const Value rewards = reply.GetOr("Rewards"); rewards.IsList()) {
    co_await ClientUtil::ShowRewardPopup(this, rewards.AsList(), "LABEL_DAILY_REWARD");
  }
  co_await Seconds(0.1f);
  if (const Value* gameUser = reply.Find("GameUser"); gameUser && gameUser->IsMap()) {
    Util::CopySameNameValues(gameUser->AsMap(), user);
    user->ApplyLocalData();
  }
  // Only the gain over the old best is added: 1200 before and 1500 now adds 300, while an equal or
  // lower score adds nothing.
  if (oldScore < newScore) ranking->TotalScore += newScore - oldScore;
  if (mi) ranking->ReCalcRank(mi->ID);
  ShowButtons(true);
  SendToFather(EPopupMsg::FFMode, {false});
}

// The player's row of the ranking, the old one sliding away when the place or the score changed; while the ranks are
// counted there is no record, and the counting's notice shows instead.
Routine InvasionBossBattleResult::ShowRank(Dict reply, bool raised) {
  const Ref<UserEventRankInfo> ranking = InvasionMenu::InvasionRankInfos();
  const Value newRecord = reply.GetOr("NewRecord");
  if (!newRecord.IsMap()) {
    co_await Seconds(0.75f);
    calcRankEndRoot->SetActive(true);
    co_return;
  }
  scoreRenewRoot->SetActive(raised);
  co_await Seconds(0.75f);
  const Ref<UserEventRankRecord> record = ranking->myRecord;
  // The old row must be filled first: record is the shared object itself, and the copy below
  // overwrites it. The two old values are saved for the same reason.
  oldRank->Apply(record);
  const int oldMasterID = record->MasterID;
  const int oldRankNumber = record->Rank;
  Util::CopySameNameValues(newRecord, Ref<Object>(record));
  // Without a readable NewRank the record's own Rank stands, as the copy has just left it.
  const int rank = Text::TryParseInt(reply.GetOr("NewRank").ToString()).value_or(record->Rank);
  ranking->MyRank = rank;
  record->Rank = rank;
  newRank->Apply(record);
  rankRoot->SetActive(true);
  // An old row makes sense only if the record was already of this invasion; the unfetched
  // placeholder has MasterID -1 and fails this test. With the same rank and no new best there is
  // nothing to compare, so the new row appears alone.
  if (record->MasterID == oldMasterID && (rank != oldRankNumber || raised)) {
    // The new row starts opposite the end of the old row's move: a to.y of 80 puts it at y -80.
    // Without a tweener it stays at 0.
    const float drop = oldRankMove ? oldRankMove->to.y : 0;
    newRank->GetNode()->SetLocalPosition({0, -drop, 0});
    oldRank->SetActive(true);
    co_await Seconds(0.5f);
    newRank->SetActive(true);
    co_await Seconds(0.3f);
  } else {
    newRank->GetNode()->SetLocalPosition({0, 0, 0});
    newRank->SetActive(true);
    co_await Seconds(0.3f);
  }
}

// In this method and the two below the message goes out before Close, while the screen is still
// open.
void InvasionBossBattleResult::GoMenu() {
  SendToFather(EPopupMsg::GoToWorldMap);
  Close();
}

void InvasionBossBattleResult::Retry() {
  SendToFather(EPopupMsg::Retry);
  Close();
}

void InvasionBossBattleResult::GoNext() {
  SendToFather(EPopupMsg::GoNext);
  Close();
}
