/*
 * Plays one side of a live match by replaying it. Each synced frame leads to Think, which builds a
 * local referee from the match's seeds once, feeds it the actions of the room's list that it has
 * not seen yet and, when that referee gives the turn to this player, picks a move and sends it
 * after a delay. `played_` is how far the list has been replayed, `sent_` the length at which a
 * move was last sent.
 */
#include "server/rooms/pvp_bot.h"

#include "base/json.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/gm_pvp.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/engine/pvp_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/endless_rule_error.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/rooms/room_schema.h"
#include "core/rooms/room_states.h"
#include "data/player/user_info.h"
#include "server/rooms/house_player.h"
#include "server/rooms/room_server.h"

namespace {

// Lives on the battle room's thread.
class Player : public HousePlayer {
 public:
  Player(RoomServer& rooms, std::string id, int64_t thinkMs)
      : HousePlayer(rooms, std::move(id), New<BattleRoomState>()), thinkMs_(thinkMs) {}

 private:
  void Heard(const Value& frame, bool synced) override {
    if (!synced) return;
    if (frame.Contains("joined")) Send("PvPCommand", Dict{{"Action", "Ready"}});
    Think();
  }

  // Takes the second master without checking its id. Needs `referee_`, which Think builds before
  // it calls Choose.
  Ref<GMPvP> Own() const { return referee_->master1->User()->objectId == id_ ? referee_->master1 : referee_->master2; }

  // Catches up with the room's list, and moves when it is its turn.
  void Think() {
    const auto match = sync_.As<BattleRoomState>();
    if (match->status != "playing") return;
    if (!referee_) {
      const auto packet = Util::DeserializeJson<PvPInfoPacket>(match->seedObjectJson);
      const auto engine = [&packet](const Ref<BattleSeed>& seed) {
        return MakePvPEngine(packet->GameMod,
                             GameMaster::GenerateBattleStatus(seed));  // the rules of the room's engines
      };
      referee_ = New<PvPMaster>();
      referee_->Init(engine(packet->BattleSeeds[0]), engine(packet->BattleSeeds[1]));
    }
    // `played_` outlives the call, so each action is applied once: with 3 replayed and 5 in the
    // list, this pass applies indexes 3 and 4.
    for (; played_ < match->userActions.Count(); ++played_) {
      const Ref<UserActionPvp>& taken = match->userActions[played_];
      const auto action = New<UserAction>(taken->Action, taken->Param1, taken->Param2);
      action->UserId = taken->UserId;
      action->ExtraBool = taken->ExtraBool;
      action->Param3 = taken->Param3;
      try {
        referee_->Action(action);
      } catch (const EndlessRuleError&) {
        // The room went past it too.
      }
    }
    // One move for each length of the list: after a move sent at `played_` 4, later frames stop
    // here until the list grows to 5.
    if (referee_->gameover || referee_->currentTurn != id_ || sent_ == played_) return;
    sent_ = played_;
    const Ref<UserAction> move = Choose();
    // `Index` is the place in the list that the move is meant for, as `played_` actions stand
    // before it.
    const Value body = List<Value>{Value(Dict{{"UserId", id_},
                                              {"Action", move->Action},
                                              {"Param1", move->Param1},
                                              {"Param2", move->Param2},
                                              {"Index", played_},
                                              {"ExtraBool", move->ExtraBool},
                                              {"Param3", move->Param3}})};
    // A waiting move does not keep the player alive; if the player is gone by then, nothing is
    // sent.
    std::weak_ptr<Player> weak = std::static_pointer_cast<Player>(shared_from_this());
    rooms_.Later(thinkMs_, [weak, body] {
      if (const auto self = weak.lock()) self->Send("UserActions", body);
    });
  }

  Ref<UserAction> Choose() const {
    const BattleSnapShot& battle = *Own()->battleStatus;
    // An open box is answered before any other move, and its ID goes in as Param2.
    if (const Ref<InGamePopupBox>& box = battle.currentPopupBox) {
      if (box.Is<IGPB_NextMonsterPopup>()) return New<UserAction>("NextMonsterSelect", 0, box->ID);
      return New<UserAction>("Continue", 0, box->ID);
    }
    return BestCombinationBot(battle);
  }

  const int64_t thinkMs_;
  Ref<PvPMaster> referee_;
  int played_ = 0;
  int sent_ = -1;
};

}  // namespace

void PvPBot::Seat(RoomServer& rooms, const std::string& battleRoomId, const std::string& botId, int64_t thinkMs) {
  std::make_shared<Player>(rooms, botId, thinkMs)->Join(battleRoomId);
}
