#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

namespace {

constexpr int kContinueHealPercent = 100;

void PayForContinue(CloudCall& call, const OpenBattle& battle) {
  const Ref<UserInfo> user = call.user();
  const bool isCash = call.params.Bool("IsCash");
  const bool isAd = call.params.Bool("IsAd");
  const bool isFree = call.params.Bool("IsFree");
  if (isCash) {
    Charge(call, "Cash", user->GetContinuePrice("Cash", battle.Mod(), battle.ModID(), -1));
    user->CashContinueTime += 1;
  } else if (isAd || isFree) {
    call.Require(!isFree || user->IsDoubleMember(), "NOT_DOUBLE_MEMBERSHIP");
    call.Require(user->FreeContinueTime == 0, "NO_MORE_FREE_CONTINUE");
    user->FreeContinueTime += 1;
  } else {
    const Value hardLevel = battle.seed["battleInfo"].Get("HardLevel");
    Charge(call, "Gold",
           user->GetContinuePrice("Gold", battle.Mod(), battle.ModID(), hardLevel.IsNone() ? 0 : hardLevel.As<int>()));
  }
}

}  // namespace

CLOUD_FUNCTION(BattleContinue) {
  std::optional<OpenBattle> battle = OpenBattle::Find(call);
  call.Require(battle && battle->Mod() == call.params.Text("Mod") && battle->ModID() == call.params.Int("ModID"),
               "INVALID_BATTLE_INFO");
  PayForContinue(call, *battle);
  battle->continues.Add(kContinueHealPercent);
  battle->Keep(call);
  call.reply.Set("HPRatio", kContinueHealPercent);
}

// Without a save the player starts over, knowing the cards to come. The ranked modes limit how often.
CLOUD_FUNCTION(GetLastBattleSeed) {
  std::optional<OpenBattle> battle = OpenBattle::Find(call);
  call.Require(battle.has_value(), "NO_BATTLE_TO_RESUME");
  if (!call.params.Bool("BattleLoadable")) {
    battle->seed.Set("ResumeFromBeginning", battle->seed["ResumeFromBeginning"].As<int>() + 1);
    battle->Keep(call);
  }
  call.Return(battle->seed);
}

CLOUD_FUNCTION(ClearPlayStatus) { OpenBattle::Drop(call); }
