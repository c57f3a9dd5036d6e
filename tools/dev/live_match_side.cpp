#include "dev/live_match_side.h"

#include "battle/model/endless_rule_error.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"

using Code = PvPMaster::EPvPMessage;

void LiveMatchSide::Init(const Ref<PvPMaster>& referee, const Handle<GameView>& screen, const std::string& sideUserId) {
  referee_ = referee;
  view_ = screen;
  side_ = sideUserId;
  if (view_->ccc) view_->ccc->UserActionHandler = Handle<UserActionHandler>(this);
  StartRoutine(Loop(), "LiveMatchLoop");
}

void LiveMatchSide::Action(const Ref<UserAction>& act) {
  Ref<PvPMaster::PvPMessage> answer;
  try {
    answer = referee_->Action(act);
  } catch (const EndlessRuleError&) {
    // The engines stopped the data that went round in circles halfway through: the replay goes as far.
    log.Add(act);
    throw;
  }
  if (!answer) return;
  log.Add(act);
  Hear(answer);
  answers_.Add({answer, act});
}

void LiveMatchSide::Hear(const Ref<PvPMaster::PvPMessage>& node) {
  if (node->innerMsg && node->target == side_ && heard) heard(node->innerMsg);
  for (const Ref<PvPMaster::PvPMessage>& child : node->children) Hear(child);
}

Routine LiveMatchSide::Loop() {
  while (true) {
    if (answers_.Empty()) {
      co_await NextFrame();
      continue;
    }
    const Answer next = answers_.First();
    answers_.RemoveAt(0);
    playing_ = true;
    // Before the answer plays, the acting player's input closes when the turn passes, a pop-up opens or one has won.
    const auto holds = [&](Code code) {
      return next.tree->msg == code ||
             next.tree->children.Any([code](const auto& child) { return child->msg == code; });
    };
    if (holds(Code::EndPlayerTurn) || holds(Code::PopupOpen) || holds(Code::PlayerWin)) EndTurnOf(next.act->UserId);
    co_await Play(next.tree);
    playing_ = false;
  }
}

// The message for this side's screen, then the children in order, then what the node says of the turns.
Routine LiveMatchSide::Play(Ref<PvPMaster::PvPMessage> node) {
  if (over_) co_return;
  if (node->innerMsg && node->target == side_ && view_) co_await view_->HandleMessage(node->innerMsg);
  for (int i = 0; i < node->children.Count(); ++i) co_await Play(node->children[i]);
  if (node->msg == Code::StartPlayerTurn && node->target == side_ && view_ && view_->ccc) view_->ccc->PlayerTurnStart();
  if (node->msg == Code::PlayerWin) over_ = true;
}

void LiveMatchSide::EndTurnOf(const std::string& userId) {
  if (userId == side_ && view_ && view_->ccc) view_->ccc->PlayerTurnEnd();
}
