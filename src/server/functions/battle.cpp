#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

namespace {

constexpr int kContinueHealPercent = 100;
// A crash report is kept with its battle, but a client in trouble may not fill the store with them.
constexpr int kMostCrashReports = 5;
constexpr size_t kLongestStackTrace = 8000;

void PayForContinue(CloudCall& call, const OpenBattle& battle) {
  const Ref<UserInfo> user = call.user();
  const bool isCash = call.params.Bool("IsCash");
  const bool isAd = call.params.Bool("IsAd");
  const bool isFree = call.params.Bool("IsFree");
  if (isCash) {
    Charge(call, "Cash", user->GetContinuePrice("Cash", battle.Mod(), battle.ModID(), -1));
    user->CashContinueTime += 1;
  } else if (isAd || isFree) {
    call.Require(!isFree || user->IsDoubleMember(call.now), "NOT_DOUBLE_MEMBERSHIP");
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
  // A caller names the continues that its battle has had, from the battle's own log: one the server has granted beyond
  // them was never heard, also by a game that was killed and resumed the battle, where no press of it is left to
  // repeat, so it is answered again for nothing.
  if (call.params.Has("Continued")) {
    const int continued = call.params.Int("Continued");
    if (continued >= 0 && continued < battle->continues.Count()) {
      call.reply.Set("HPRatio", battle->continues[continued]);
      return;
    }
  }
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
    // An arena run's seed starts without the count: it has not been started over yet.
    const int startsOver = battle->seed.GetOr("ResumeFromBeginning", Value(0)).As<int>();
    battle->seed.Set("ResumeFromBeginning", startsOver + 1);
    battle->Keep(call);
  }
  call.Return(battle->seed);
}

CLOUD_FUNCTION(ClearPlayStatus) { OpenBattle::Drop(call); }

// An error broke into the client's battle. The report stays with the open battle, for whoever looks into its end.
CLOUD_FUNCTION(BattleCrashed) {
  std::optional<OpenBattle> battle = OpenBattle::Find(call);
  call.Require(battle && battle->seed["objectId"].AsText() == call.params.Text("battleSeedId"), "INVALID_BATTLE_INFO");
  List<Value> reports = battle->notes.GetOr("CrashReports", Value(List<Value>())).As<List<Value>>();
  if (reports.Count() >= kMostCrashReports) return;
  // The game sends the whole trace and the battle's whole log.
  const std::string trace = call.params.Text("stackTrace", std::string::npos);
  Value actions;
  try {
    actions = ParseJson(call.params.Text("UserActions", std::string::npos));
  } catch (const Error&) {
    Parameters::Refuse("UserActions", "a text of JSON");
  }
  reports.Add(Dict{{"At", call.now.ToString("yyyy-MM-dd HH:mm:ss")},
                   {"StackTrace", trace.substr(0, kLongestStackTrace)},
                   {"Actions", actions.IsList() ? actions.AsList().Count() : 0}});
  battle->notes.Set("CrashReports", reports);
  battle->Keep(call);
  Log::Warning("The client's battle {0} crashed after {1} actions", battle->seed["objectId"],
               reports.Last()["Actions"]);
}
