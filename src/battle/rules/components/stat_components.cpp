/*
 * Works out how much battle components raise card stats. Data fills the fields through ReadParams,
 * and Param2 holds the size of one raise. ECIncreaseStat computes a bonus on request and leaves
 * the card alone, while ECIncreaseStatCreateInBattle writes the raise into the card itself.
 */
#include "battle/rules/components/stat_components.h"

#include "battle/model/battle_model.h"
#include "core/util.h"

void ECIncreaseStat::ReadParams() {
  if (!Params.Contains("IncreaseStat")) return;
  IncreaseStat = Params["IncreaseStat"].ToString();
  IncreaseType = Params["IncreaseType"].To<IncreaseStatType>();
}

double ECIncreaseStat::GetParam() const { return Param2; }

double ECIncreaseStat::GetIncreaseValue(const Ref<CardInfoInBattle>& card, std::string_view stat, double base) const {
  // The result is the bonus alone, without the base. For a base of 500 and Param2 of 0.2, Ratio
  // gives 100.
  if (!Text::Contains(IncreaseStat, stat) || !CheckCondition(card)) return 0;
  if (IncreaseType == IncreaseStatType::Fixed) return GetParam();
  return IncreaseType == IncreaseStatType::Ratio ? GetParam() * base : 0;
}

bool ECIncreaseStat::CheckCondition(const Ref<CardInfoInBattle>& card) const {
  if (!Params.Contains("TierCondition")) return true;
  return Util::CheckInequality(Params["TierConditionSign"].ToString(), card->Tier, Params["TierCondition"].To<int>());
}

void ECOnEventIncreaseStat::ReadParams() {
  // The base may return early when no stat is named, but the event settings are read regardless.
  ECIncreaseStat::ReadParams();
  EventTiming = Params["EventTiming"].ToString();
  ToastKey = Params.GetOr("ToastKey").ToString();
}

void ECOnEventIncreaseStat::OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) {
  if (event != EventTiming) return;
  ++OnEventCount;
  if (!ToastKey.empty()) parent->Add(master, MessageType::ShowToast)->Set("Message", ToastKey);
}

// Zero until the first matching event; a Param2 of 0.1 gives 0.3 after three.
double ECOnEventIncreaseStat::GetParam() const { return Param2 * OnEventCount; }

void ECIncreaseStatCreateInBattle::ReadParams() {
  IncreaseStat = Params["IncreaseStat"].ToString();
  IncreaseType = Params["IncreaseType"].To<IncreaseStatType>();
  ApplyOneTime = GetBoolParam("ApplyOneTime");
}

void ECIncreaseStatCreateInBattle::ApplyIncreaseStat(const Ref<CardInfoInBattle>& card) const {
  // The card remembers the component's battle ID, so a second call changes nothing, while other
  // components can still add theirs.
  if (card->alreadyIncECIDs.Contains(IDInBattle)) return;
  if (Text::Contains(IncreaseStat, "Atk")) {
    card->Set(&CardInfoInBattle::AtkOrigin, GetIncreaseStat(card->AtkOrigin));
    // The current value restarts from the raised origin, dropping any earlier difference between
    // the two.
    card->Set(&CardInfoInBattle::AtkCurrent, card->AtkOrigin);
  }
  if (Text::Contains(IncreaseStat, "Rcv")) {
    card->Set(&CardInfoInBattle::RcvOrigin, GetIncreaseStat(card->RcvOrigin));
    card->Set(&CardInfoInBattle::RcvCurrent, card->RcvOrigin);
  }
  card->Edit(&CardInfoInBattle::alreadyIncECIDs).Add(IDInBattle);
}

double ECIncreaseStatCreateInBattle::GetIncreaseStat(double base) const {
  // Unlike GetIncreaseValue, this gives the new total: 200 with a Ratio of 0.25 becomes 250.
  if (IncreaseType == IncreaseStatType::Fixed) return base + Param2;
  return IncreaseType == IncreaseStatType::Ratio ? base + Param2 * base : 0;
}
