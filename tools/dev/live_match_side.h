#pragma once

#include "battle/engine/pvp_master.h"
#include "battle/view/widgets/card_control_center.h"
#include "platform/scene/component.h"

class GameView;

// One player's side of a live match, played as the live match screen plays it on that player's battle screen. Every
// action, the screen's and the other device's alike, goes to the referee; of each answer the messages meant for this
// side are played on its screen, one answer after another, and the turns open and close its input.
//
// The room is not here: no deadlines arrive, so the turn timer and the pop-ups' time limits never run.
class LiveMatchSide : public Component, public UserActionHandler {  // [no-reflect]
 public:
  // Takes over the input of `screen`, which shows the engine of `sideUserId`.
  void Init(const Ref<PvPMaster>& referee, const Handle<GameView>& screen, const std::string& sideUserId);

  // An action of either player. Refused ones are dropped, as the live match screen drops them.
  void Action(const Ref<UserAction>& act) override;

  bool Busy() const { return playing_ || !answers_.Empty(); }

  List<Ref<UserAction>> log;                           // what the referee took, in its order: the match's replay
  std::function<void(const Ref<GameMessage>&)> heard;  // [optional] each message for this side, as it arrives
  int treesForSide = 0;                                // answers that held something for this side

 private:
  struct Answer {
    Ref<PvPMaster::PvPMessage> tree;
    Ref<UserAction> act;
  };

  void Hear(const Ref<PvPMaster::PvPMessage>& node);
  Routine Loop();
  Routine Play(Ref<PvPMaster::PvPMessage> node);
  void EndTurnOf(const std::string& userId);

  Ref<PvPMaster> referee_;
  Handle<GameView> view_;
  std::string side_;
  List<Answer> answers_;
  bool playing_ = false;
  bool over_ = false;
};
