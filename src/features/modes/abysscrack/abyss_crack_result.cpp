/*
 * Carries a finished crack battle from its last turn to the buttons that lead on. Init takes the
 * battle, hides the parts and sends the end call; a good reply reaches OnReply, which starts
 * Reveal, and Reveal fills the texts, stores the record and rank, rolls the score and shows the
 * buttons near its end. The base class holds the call, its failures and the shared steps, while
 * the floor's and the warden's screens differ in their parts and in how they treat a loss. Scores
 * and rewards come from the server's reply and are not worked out here.
 */
#include "features/modes/abysscrack/abyss_crack_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/general_reward.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/modes/abysscrack/abyss_crack_menu.h"
#include "features/modes/mode_battle.h"
#include "platform/scene/clock.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/ui_list.h"

namespace {

// The battle screen opens the result named after the battle's mode; the screen takes the battle from it.
const bool kResultScreens = [] {
  // The constant exists for its initializer, which registers both names at start-up. Both register
  // the base type, so the set-up relies on Init being virtual to reach the right screen.
  for (const char* name : {"AbyssCrackDungeonResult", "AbyssCrackBossDungeonResult"}) {
    BattleResults::SetUpWithEngine<AbyssCrackResult>(name);
  }
  return true;
}();

// Reading through text takes a number whether the reply holds it as a number or as a string. A
// missing or unreadable value counts as 0, so without "OldScore" a score above 0 is a new best.
int64_t NumberOf(const Dict& reply, const std::string& key) {
  return Text::TryParseInt64(reply.GetOr(key).ToString()).value_or(0);
}

// A missing key gives an empty list, and entries that are not maps are skipped, so the result can
// be shorter than the reply's list.
List<Ref<GeneralReward>> RewardsOf(const Dict& reply, const std::string& key) {
  List<Ref<GeneralReward>> rewards;
  if (const Value list = reply.GetOr(key); list.IsList()) {
    for (const Value& entry : list.AsList()) {
      if (entry.IsMap()) rewards.Add(Util::RecordFrom<GeneralReward>(entry));
    }
  }
  return rewards;
}

}  // namespace

// CanClose is false for these screens, so the buttons are the player's way out: a path that stays
// on the screen has to end in ShowButtons.
void AbyssCrackResult::OnCreate() {
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnNext}) button->SetActive(false);
}

// Reveal switches these parts on again, so a part added here needs its own step there;
// scoreRenewRoot comes back only for a beaten score.
void AbyssCrackDungeonResult::HideParts() {
  for (const Handle<Node>& part :
       {rewardList->GetNode(), resultRoot, scoreRenewRoot, baseScoreRoot, turnScoreRoot, scoreRatioRoot}) {
    part->SetActive(false);
  }
}

// Must run before SendBattleEnd, which reads both master and user. The season or the floor may
// turn out null; IsLastFloor allows for that.
void AbyssCrackResult::Take(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  master = engine;
  user = player;
  mac = AbyssSeasonOf(user);
  dungeonInfo = MasterTable::Instance().MasterAbyssCrackDungeon.GetOr(engine->battleOrigin->GetIntModID());
  HideParts();
}

void AbyssCrackDungeonResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  Take(engine, player);
  score->SetGauge(0, std::numeric_limits<double>::max(), true);
  if (engine->battleStatus->Clear) {
    winLose->Init(true);
  } else {
    GetNode()->SetActive(false);  // a lost climb is reported unseen
  }
  SendBattleEnd({}, false, false);
}

// The name of the server call is the battle's mode with "End" after it. The reply can arrive after
// the screen is gone, so the callback holds a handle and tests it before each use.
void AbyssCrackResult::SendBattleEnd(const List<int>& rejected, bool freeMulligan, bool byAd) {
  SendToFather(EPopupMsg::WaitBoxOn, {});
  Dict params = ModeBattle::EndParams(*master, {.rejected = rejected, .freeMulligan = freeMulligan, .byAd = byAd});
  const Handle<AbyssCrackResult> self = this;
  user->CallCloudFunction(
      master->battleStatus->Mod + "End", params,
      [self](const CloudResult& result) {
        // A closed screen no longer relays messages to its father, so the wait box is taken down
        // through the app services instead.
        if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
        self->SendToFather(EPopupMsg::WaitBoxOff, {});
        // Sent for a floor but not for the warden, and before the result is examined, so it goes
        // out for a failed call as well.
        if (!self.As<AbyssCrackBossDungeonResult>()) self->SendToFather(EPopupMsg::OnBattleEndResult, {});
        if (result.failed) {
          // The floor's Init switches the node off after a loss; it has to be on again for the
          // player to see the buttons that follow the error. The battle progress is kept here,
          // since the server gave no verdict.
          self->GetNode()->SetActive(true);
          ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(result.error), self, [self] {
            if (self) self->ShowButtons(false, false);
          });
          return;
        }
        if (const std::string error = result.ErrNo(); error != "0") {
          self->GetNode()->SetActive(true);
          // Other refusals leave the stored battle progress in place, though the player is sent to
          // the menu either way.
          if (ModeBattle::EndsTheBattle(error)) AppServices::Get().ClearBattleProgress();
          ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(error), self, [self] {
            if (self) self->GoMenu();
          });
          return;
        }
        self->OnReply(result.reply);
      },
      ModeBattle::EndCallId(*master));
}

// A reply without "Win" counts as a loss. The progress is cleared first, so both outcomes leave no
// battle to resume.
void AbyssCrackDungeonResult::OnReply(const Dict& reply) {
  AppServices::Get().ClearBattleProgress();
  // A lost climb shows nothing: the battle closes over the floor's ready screen.
  if (!reply.GetOr("Win", false).To<bool>()) return Retry();
  StartRoutine(Reveal(reply), "Reveal");
}

// The values are copied into the player's existing record object, not a new one. A reply without
// "NewRecord" or "NewRank" leaves the old value alone, while a rank that is present but unreadable
// becomes kUnranked. The message goes last, so its receivers find both already updated.
void AbyssCrackResult::TakeRecord(const Dict& reply) {
  if (const Value record = reply.GetOr("NewRecord"); record.IsMap()) {
    Util::CopySameNameValues(record, Ref<Object>(user->LastAbyssCrackRecord));
  }
  if (const Value rank = reply.GetOr("NewRank"); !rank.IsNone()) {
    AbyssCrackRanks::MyAbyssCrackRank = Text::TryParseInt(rank.ToString()).value_or(kUnranked);
  }
  SendToFather(EPopupMsg::ReCalcAbyssCrackRank, {});
}

// Missing data counts as the last floor, so no way on is offered that could not be named. With the
// floors 11, 12, 13, only 13 is the last.
bool AbyssCrackResult::IsLastFloor() const {
  return !mac || !dungeonInfo || mac->DungeonIDs.Empty() || mac->DungeonIDs.Last() == dungeonInfo->ID;
}

void AbyssCrackResult::ShowButtons(bool retry, bool next) {
  btnMenu->SetActive(true);
  btnRetry->SetActive(retry);
  btnNext->SetActive(next);
  // The layout comes after the switches so that it is made for the buttons as they now stand.
  if (btnGrid) btnGrid->Reposition();
}

// A battle that the server's check refused shows only the buttons, to try it again or leave.
bool AbyssCrackResult::Refused(const Dict& reply) {
  // True means that the reply is dealt with and Reveal must stop. Fast-forward is ended here
  // because Reveal never reaches its own call for it.
  if (!GameView::CheckValidateFail(reply)) return false;
  ShowButtons(true, false);
  SendToFather(EPopupMsg::FFMode, {false});
  return true;
}

// The player as the server answers, then the rewards of a first clear in their pop-up, whenever the reply names them.
Routine AbyssCrackResult::TakeFirstClear(Dict reply) {
  // This changes the player object given to Init, so Reveal reads the season's dates and sends
  // NewUserInfoReceived only after this routine.
  if (const Value player = reply.GetOr("GameUser"); player.IsMap()) {
    Util::CopySameNameValues(player, Ref<Object>(user));
    user->ApplyLocalData();
  }
  if (const Value first = reply.GetOr("FirstClearRewards"); first.IsList()) {
    co_await Seconds(0.25f);
    // Waiting on the pop-up holds back the buttons that Reveal shows next.
    co_await ClientUtil::ShowRewardPopup(this, first.AsList());
  }
}

// The result opens, and the score rolls up to `total` on `counter`.
Routine AbyssCrackResult::RollScore(Handle<Count> counter, int64_t total) {
  resultRoot->SetActive(true);
  co_await Seconds(0.2f);
  counter->GetNode()->SetActive(true);
  counter->SetSound(pointUpSound, false);
  // The counter takes a double, which is exact for whole numbers up to 2^53, about 9.0e15.
  counter->SetTargetValue(static_cast<double>(total));
  co_await Seconds(0.55f);
}

// Takes the reply by value because the routine outlives the callback that delivered it.
Routine AbyssCrackDungeonResult::Reveal(Dict reply) {
  if (Refused(reply)) co_return;
  baseScore->SetText(ModeBattle::ReplyText(reply, "BaseScore", "0"));
  // The sign and the "x" are added here: a TurnScore of 120 reads "-120" and a ScoreRatio of 1.5
  // reads "x1.5".
  turnScore->SetText("-" + ModeBattle::ReplyText(reply, "TurnScore", "0"));
  scoreRatio->SetText("x" + ModeBattle::ReplyText(reply, "ScoreRatio", "1"));
  const int64_t total = NumberOf(reply, "Score");
  const int64_t oldScore = NumberOf(reply, "OldScore");
  rewardList->Apply(RewardsOf(reply, "ClearRewards"), user, this);
  // Stored before the first wait, so the new record does not depend on the animation running to
  // its end.
  TakeRecord(reply);
  co_await RollScore(score, total);
  // An equal score is no new best: 5000 against an old 5000 shows no mark.
  scoreRenewRoot->SetActive(total > oldScore);
  for (const Handle<Node>& line : {baseScoreRoot, turnScoreRoot, scoreRatioRoot}) line->SetActive(true);
  co_await Seconds(0.75f);
  rewardList->SetActive(true);
  co_await Seconds(0.1f);
  co_await TakeFirstClear(reply);
  const bool retry = Util::GetServerTime() <= user->CurAbyssCrack->DungeonEndDate;
  SendToFather(EPopupMsg::NewUserInfoReceived, {});
  ShowButtons(retry, retry && master->battleStatus->Clear && !IsLastFloor());
  SendToFather(EPopupMsg::FFMode, {false});
}

// Like Retry and GoNext, this sends its message before closing, while the screen can still pass it
// on.
void AbyssCrackResult::GoMenu() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void AbyssCrackResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}

void AbyssCrackResult::GoNext() {
  SendToFather(EPopupMsg::GoNext, {});
  Close();
}

// ---- The warden's result ----

void AbyssCrackBossDungeonResult::HideParts() {
  // The reward list is hidden through rewardRoot here, and Reveal shows it again the same way, not
  // by switching the list itself.
  for (const Handle<Node>& part : {resultRoot, rewardRoot, scoreRenewRoot, scoreRoot, scoreRatioRoot}) {
    part->SetActive(false);
  }
}

// Unlike a floor's, this screen stays visible after a loss, and OnReply reveals the score and the
// rewards whether the warden fell or not.
void AbyssCrackBossDungeonResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  Take(engine, player);
  totalScore->SetGauge(0, std::numeric_limits<double>::max(), true);
  winLose->Init(engine->battleStatus->DungeonInfo->IsClear());
  SendBattleEnd({}, false, false);
}

void AbyssCrackBossDungeonResult::OnReply(const Dict& reply) {
  AppServices::Get().ClearBattleProgress();
  StartRoutine(Reveal(reply), "Reveal");
}

Routine AbyssCrackBossDungeonResult::Reveal(Dict reply) {
  if (Refused(reply)) co_return;
  // "BossScore" is one line of the result; the rolling counter shows "Score", the total, which
  // alone is compared with the old score.
  score->SetText(ModeBattle::ReplyText(reply, "BossScore", "0"));
  scoreRatio->SetText("x" + ModeBattle::ReplyText(reply, "ScoreRatio", "1"));
  const int64_t total = NumberOf(reply, "Score");
  const int64_t oldScore = NumberOf(reply, "OldScore");
  rewardList->Apply(RewardsOf(reply, "ClearRewards"), user, this);
  TakeRecord(reply);
  co_await RollScore(totalScore, total);
  scoreRenewRoot->SetActive(total > oldScore);
  scoreRoot->SetActive(true);
  scoreRatioRoot->SetActive(true);
  co_await Seconds(0.75f);
  rewardRoot->SetActive(true);
  co_await Seconds(0.1f);
  co_await TakeFirstClear(reply);
  const bool retry = Util::GetServerTime() < user->CurAbyssCrack->DungeonEndDate;
  SendToFather(EPopupMsg::NewUserInfoReceived, {});
  ShowButtons(retry, master->battleStatus->Clear && !IsLastFloor());
  SendToFather(EPopupMsg::FFMode, {false});
}
