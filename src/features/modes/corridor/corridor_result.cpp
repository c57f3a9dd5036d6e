/*
 * Plays the end screen of a corridor battle, from the end call to the buttons that lead away. Init
 * stores the battle and the player, hides the parts that are revealed later and calls
 * SendBattleEnd, whose reply goes to OnError when refused and otherwise to the routine
 * OnBattleEndComplete. That routine fills the texts, updates the ranking record and reveals the
 * score, the outcome and then either the prizes or the standing in timed steps. The ranking info
 * is the one CorridorDungeonMenu keeps as a static, so changes made here are seen there too.
 */
#include "features/modes/corridor/corridor_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "data/master/master_corridor.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/corridor/corridor_menu.h"
#include "features/modes/mode_battle.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "platform/scene/clock.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/ui_list.h"

namespace {

// The call runs while this constant is initialised, so the screen is set up without any function
// here having to be called.
const bool kResultScreen = BattleResults::SetUpWithEngine<CorridorDungeonResult>("CorridorDungeonResult");

// Reads the value through its text, so a number and a string of digits give the same result. Text
// that does not parse counts as 0.
int64_t NumberOf(const Dict& reply, const std::string& key) {
  return Text::TryParseInt64(reply.GetOr(key).ToString()).value_or(0);
}

// The distances' rewards that the walk reached, as the reply lists them.
List<Ref<CorridorDungeonReward>> RewardsOf(const Dict& reply) {
  List<Ref<CorridorDungeonReward>> rewards;
  if (const Value list = reply.GetOr("Rewards"); list.IsList()) {
    for (const Value& entry : list.AsList()) {
      // An entry that is not a map is dropped, so the result can be shorter than the reply's list,
      // and empty when there is no list.
      if (!entry.IsMap()) continue;
      const auto reward = New<CorridorDungeonReward>();
      reward->Distance = Text::TryParseInt(entry.Get("Distance").ToString()).value_or(0);
      reward->Reward = Util::RecordFrom<GeneralReward>(entry.Get("Reward"));
      rewards.Add(reward);
    }
  }
  return rewards;
}

}  // namespace

// The buttons stay hidden until the end call has been answered, so the player cannot leave or
// retry while it is pending.
void CorridorDungeonResult::OnCreate() {
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnNext}) button->SetActive(false);
}

void CorridorDungeonResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  master = engine;
  user = player;
  mcd = user->CurCorridorDungeonInfo ? user->CurCorridorDungeonInfo->GetMasterData() : nullptr;
  for (const Handle<Node>& part : {resultRoot, scoreRenewRoot, baseScoreRoot, turnScoreRoot, scoreRatioRoot, winRoot,
                                   loseRoot, rewardRoot, oldRank->GetNode(), newRank->GetNode()}) {
    part->SetActive(false);
  }
  // The largest double serves as the upper bound here and in the later roll, so a score does not
  // run into the gauge's end.
  score->SetGauge(0, std::numeric_limits<double>::max(), true);
  winLose->Init(engine->battleStatus->Clear);
  // Comes last, because SendBattleEnd reads both master and user.
  SendBattleEnd({}, false, false);
}

void CorridorDungeonResult::SendBattleEnd(const List<int>& discardIndex, bool freeMulligan, bool byAd) {
  const Dict params =
      ModeBattle::EndParams(*master, {.rejected = discardIndex, .freeMulligan = freeMulligan, .byAd = byAd});
  SendToFather(EPopupMsg::WaitBoxOn, {});
  // The reply may come after the screen is gone, so the callbacks hold a handle they can test
  // instead of a bare this.
  const Handle<CorridorDungeonResult> self = this;
  user->CallCloudFunction(
      master->battleStatus->Mod + "End", params,
      [self](const CloudResult& result) {
        if (!ModeBattle::EndAnswered(self)) return;
        // A failed call leaves the battle's saved progress in place, and once the box is dismissed
        // the menu button is the one way on. The clearing below happens after an answer whose
        // error number is "0".
        if (result.failed) {
          ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(result.error), self, [self] {
            if (!self) return;
            self->btnMenu->SetActive(true);
            if (self->btnGrid) self->btnGrid->Reposition();
          });
          return;
        }
        if (const std::string error = result.ErrNo(); error != "0") return self->OnError(error);
        AppServices::Get().ClearBattleProgress();
        self->StartRoutine(self->OnBattleEndComplete(result.reply), "OnBattleEndComplete");
      },
      ModeBattle::EndCallId(*master));
}

// Any refusal is shown, and leads back to the menu; the two that end the battle also drop its saved moves.
void CorridorDungeonResult::OnError(const std::string& error) {
  if (ModeBattle::EndsTheBattle(error)) AppServices::Get().ClearBattleProgress();
  const Handle<CorridorDungeonResult> self = this;
  ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(error), this, [self] {
    if (self) self->GoMenu();
  });
}

// The reply is taken by value, since the routine waits several times and outlives the callback
// that started it.
Routine CorridorDungeonResult::OnBattleEndComplete(Dict reply) {
  // A reply that fails validation ends the presentation here, before the shared ranking record is
  // touched, with the menu and retry buttons as ways out.
  if (GameView::CheckValidateFail(reply)) {
    btnMenu->SetActive(true);
    btnRetry->SetActive(true);
    SendToFather(EPopupMsg::FFMode, {false});
    co_return;
  }
  baseScore->SetText(ModeBattle::ReplyText(reply, "BaseScore", "0"));
  turnScore->SetText("-" + ModeBattle::ReplyText(reply, "TurnScore", "0"));
  scoreRatio->SetText("x" + ModeBattle::ReplyText(reply, "ScoreRatio", "1"));
  const bool win = reply.GetOr("Win", false).To<bool>();
  const int64_t scoreValue = NumberOf(reply, "Score");
  const int64_t oldScore = NumberOf(reply, "OldScore");
  const int addDist = reply.GetOr("AddDistance", 0).To<int>();
  const List<Ref<CorridorDungeonReward>> rewards = RewardsOf(reply);
  const Ref<UserEventRankInfo> infos = CorridorDungeonMenu::CorridorDungeonRankInfos();
  oldRank->_userInfo = user;
  // The old row gets a deep copy because the same record is overwritten in place just below;
  // sharing it would let the new values into the old row.
  oldRank->Apply(Util::DeepCopy(infos->myRecord));
  const int oldRankNum = infos->myRecord->Rank;
  if (const Value record = reply.GetOr("NewRecord"); record.IsMap()) {
    Util::CopySameNameValues(record, Ref<Object>(infos->myRecord));
  }
  // A missing or unreadable rank becomes 0, and that 0 is also what the comparison with the old
  // rank sees.
  const int newRankNum = Text::TryParseInt(reply.GetOr("NewRank").ToString()).value_or(0);
  infos->MyRank = newRankNum;
  newRank->_userInfo = user;
  newRank->Apply(infos->myRecord);

  resultRoot->SetActive(true);
  co_await Seconds(0.2f);
  score->GetNode()->SetActive(true);
  score->SetSound(pointUpSound, false);
  score->SetGauge(static_cast<double>(scoreValue), std::numeric_limits<double>::max());
  co_await Seconds(0.55f);
  // Only a strictly higher score counts as renewed; equalling the old one does not. The waits of
  // 0.2, 0.55 and 0.75 put the win or loss 1.5 seconds after the result root appears.
  scoreRenewRoot->SetActive(scoreValue > oldScore);
  for (const Handle<Node>& line : {baseScoreRoot, turnScoreRoot, scoreRatioRoot}) line->SetActive(true);
  co_await Seconds(0.75f);
  winRoot->SetActive(win);
  loseRoot->SetActive(!win);
  if (win) {
    addDistance->SetText(FormatLocal("CODE_ADD_DISTANCE_CORRIDORDUNGEON", addDist));
    rewardList->Apply(rewards, user, this);
    // Prizes and standing exclude each other: a win without rewards shows the ranking, a win with
    // rewards deals them, and a loss shows neither.
    if (rewards.Empty()) {
      co_await ShowRank(scoreValue != oldScore || oldRankNum != newRankNum);
    } else {
      co_await DealRewards();
    }
  }
  co_await Seconds(0.1f);
  infos->ReCalcRank(master->battleOrigin->GetIntModID());
  btnMenu->SetActive(true);
  // A loss offers another try and a win the way on, so two buttons stand beside each other and the
  // grid has to be laid out again.
  btnRetry->SetActive(!win);
  btnNext->SetActive(win);
  if (btnGrid) btnGrid->Reposition();
  SendToFather(EPopupMsg::FFMode, {false});
  SendToFather(EPopupMsg::NewUserInfoReceived, {});
}

// The ranking's row: when the score or the place changed, the old row slides off and the new one stands below it.
Routine CorridorDungeonResult::ShowRank(bool moved) {
  rankRoot->SetActive(true);
  if (moved) {
    // With a tween target of y = 60 the new row is placed at y = -60. Without a tweener the offset
    // is 0.
    const float slide = oldRankMove ? oldRankMove->to.y : 0;
    newRank->GetNode()->SetLocalPosition({0, -slide, 0});
    oldRank->GetNode()->SetActive(true);
    co_await Seconds(0.5f);
  } else {
    newRank->GetNode()->SetLocalPosition({0, 0, 0});
  }
  newRank->GetNode()->SetActive(true);
  co_await Seconds(0.3f);
}

// The reward list's rows, dealt one by one and each a little quicker. Rewards that fit stand in the middle; more run
// from the left, held still while they are dealt, and each that would stand past the right edge moves them a cell on
// at once.
Routine CorridorDungeonResult::DealRewards() {
  rewardRoot->SetActive(true);
  const List<Handle<UIListItemBase>> rows = rewardList->GetAllItems();
  for (const auto& row : rows) row->GetNode()->SetActive(false);
  co_await NextFrame();
  const Handle<Grid> grid = rewardGrid.As<Grid>();
  // Without a grid the cell counts as 0 wide, which makes the rows fit and skips the scrolling
  // below.
  const float cell = grid ? std::abs(grid->cellWidth) : 0;
  const float viewWidth = scrollView ? scrollView->Size().x : 0;
  // Five units of overhang are tolerated: four cells of 100 in a view of 396 give 395 and still
  // count as fitting.
  const bool fits = !scrollView || cell * static_cast<float>(rows.Count()) - 5 <= viewWidth;
  if (scrollView) {
    scrollView->contentPivot = fits ? Pivot::Center : Pivot::Left;
    scrollView->ResetPosition();
    scrollView->draggable = fits;
  }
  Vec2 scroll = scrollView ? scrollView->Scroll() : Vec2{};
  float delay = 0.4f;
  for (const auto& row : rows) {
    row->GetNode()->SetActive(true);
    if (rewardEff) Instantiate(rewardEff, row->activateRoot ? row->activateRoot : row->GetNode())->SetActive(true);
    // The waits run 0.36, 0.324, 0.2916 and so on, so however many rows there are, the dealing
    // takes less than 3.6 seconds.
    delay *= 0.9f;
    if (!fits && grid) {
      const float x = row->GetNode()->LocalPosition().x - grid->LocalRect().Left();  // from the line's left end
      // In a view of 300 with cells of 100, a row at 250 ends at exactly 300 and moves nothing.
      // The next, at 350, ends at 400 and scrolls by 100, and so does each row after it.
      if (x + cell / 2 > viewWidth) {
        scroll.x += cell;
        scrollView->SetScroll(scroll);
      }
    }
    co_await Seconds(delay);
  }
  if (scrollView) scrollView->draggable = true;
}

// Also the way out after a refusal, when OnError's box is dismissed. As in GoNext and Retry, the
// message goes up before the screen closes.
void CorridorDungeonResult::GoMenu() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void CorridorDungeonResult::GoNext() {
  SendToFather(EPopupMsg::GoNext, {});
  Close();
}

void CorridorDungeonResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}
