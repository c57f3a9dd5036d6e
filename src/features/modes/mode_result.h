#pragma once

#include "features/modes/mode_battle.h"
#include "ui/framework/fast_forward_screen.h"

class ThreeCardPicker;
struct CardInfo;
struct GameMaster;
struct UserInfo;

// What the result screens of the staged modes share: the end call after the pick, and what its answer means.
//
// A loss is reported at once and closes the screen. A win is reported with the pick's claim; a refusal that keeps the
// battle offers the claim again, and one that ends it leads to the map.
class ModeResult : public FastForwardScreen {
 public:
  Handle<Node> btnClaim;  // [optional] claims again after an end call that failed, where the pick no longer can

  Ref<GameMaster> master;
  Ref<UserInfo> user;

  bool CanClose() override { return false; }

  void SendBattleEnd(const List<int>& rejected, bool freeMulligan, bool byAd);
  void ClaimAgain();  // the claim button: the same claim as the last one
  void GoMenu();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  bool Won() const;
  // After the server has accepted a win. `reply` keeps the keys that the screen has not taken.
  virtual Routine OnBattleEndComplete(Dict reply) = 0;
  // Asks for a review of the game once a device, after a win whose pick went well.
  Routine AskForReview(float multiplier);
  // A refusal that leaves the battle open for another claim.
  virtual void OnClaimRefused(const std::string& errorKey) {}
  // The pick after a win: `picker` takes the battle's starting cards, a change costing `price` friend points. Without
  // places chosen for the pick, the free empty claim is the only way on: it is sent, and no cards are dealt. Else the
  // cards at those places, for the screen to show.
  std::optional<List<Ref<CardInfo>>> DealPick(ThreeCardPicker& picker, int price);

  // When the battle screen hears that the end call was answered.
  ModeBattle::BattleHears battleHearsEnd = ModeBattle::BattleHears::AfterWaitBox;
  // A result without the pick reports a win with no discards at all ("Rejected" null), not an empty pick.
  bool offersPick = true;

 private:
  void OnEndReply(bool success, Dict& reply);

  ModeBattle::Claim lastClaim;
};
