/*
 * Works out a deck's totals and writes them to the labels. Deck and seed overloads let the deck
 * calculate into its totalUserStat and pass that on to the Apply that also shows cost and warning.
 * The overloads for cards in battle, a team or master card ids add the cards up here and leave the
 * cost alone. The over-cost flag given to one call is kept in a field and reused by a later friend
 * preview.
 */
#include "ui/widgets/decks/user_stat_viewer.h"

#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "battle/model/card_interface.h"
#include "data/player/user_info.h"
#include "platform/scene/tweener.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/optional_widgets.h"

// Copies the switches only; artifacts and extra cards are added by the callers that have them, for
// that one calculation.
DeckStatOptions UserStatViewer::Options() const {
  return {.useTeamBonus = useTeamBonus,
          .useOverCostRatio = useOverCostRatio,
          .useAllGuildSkills = useAllGuildSkills,
          .useRunes = useRune};
}

Ref<TotalUserStat> UserStatViewer::CalcUserStat(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user,
                                                bool overCost) {
  useOverCostRatio = overCost;
  deck->CalcTotalUserStat(user, Options());
  return deck->totalUserStat;
}

// Only health takes a ratio, applied to the sum and not card by card: 1000 health with a
// MaxHPRatio of 0.1 gives 1100. Health never falls below 1, so an empty list gives 0, 0 and 1.
Ref<UserStatViewer::UserStatInfo> UserStatViewer::CalcUserStat(const List<Ref<CardInfoInBattle>>& cards,
                                                               const Ref<BattleUser>& user) {
  const auto sums = New<UserStatInfo>();
  for (const Ref<CardInfoInBattle>& card : cards) {
    sums->attack += ToInt32(card->AtkOrigin);
    sums->recover += ToInt32(card->RcvOrigin);
    sums->health += card->HthOrigin;
  }
  sums->health = ToInt32(std::max(1.0, (user->MaxHPRatio + 1) * sums->health));
  return sums;
}

void UserStatViewer::Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user, bool overCost) {
  Apply(CalcUserStat(deck, user, overCost));
}

void UserStatViewer::Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user,
                           const std::optional<List<int>>& guildBattleArtifacts, bool overCost) {
  useOverCostRatio = overCost;
  DeckStatOptions options = Options();
  options.guildBattleArtifacts = guildBattleArtifacts;
  deck->CalcTotalUserStat(user, options);
  Apply(deck->totalUserStat);
}

// Here the calculation takes the seed alone; the viewer's own switches play no part.
void UserStatViewer::Apply(const Ref<BattleSeed>& seed) {
  seed->battleSetting->CalcTotalUserStat(seed);
  Apply(seed->battleSetting->totalUserStat);
}

void UserStatViewer::Apply(const Ref<TotalUserStat>& stat) {
  SetActive(true);
  ShowTotals(stat->atk, stat->rcv, stat->hth);
  // A total cost below 1 means no limit to show: a cost of 120 reads "120", and "120/100" with a
  // limit of 100.
  WriteIfBound(cost, Format(stat->totalCost < 1 ? "{0}" : "{0}/{1}", stat->cost, stat->totalCost));
  if (stat->totalCost >= 1) ShowOverCost(*stat);
}

void UserStatViewer::ShowOverCost(const TotalUserStat& stat) {
  // Meeting the limit exactly is not over: 100 of 100 brings no warning.
  const bool over = stat.totalCost < stat.cost;
  if (costOver) {
    // A blink stopped midway would leave the label in a passing colour, so its starting colour is
    // put back. This has to read the enabled state before SetEnabled below changes it.
    if (costOver->IsEnabled() && !over && cost) {
      const Handle<ColorTweener> blink = costOver.As<ColorTweener>();
      cost->color = blink ? blink->from : ViewColor::kWhite;
    }
    costOver->SetEnabled(over);
  }
  // The share that is lost, not the one that is kept: a ratio of 0.8 gives 0.2.
  const double decrease = 1 - UserInfo::GetOverCostStatRatio(stat.cost, stat.totalCost);
  const std::string warning = ClientUtil::GetLocalStr("FORM_DEC_OVERCOST_STAT", false, decrease);
  ShowIfBound(decreaseStatInfo, over);
  if (decreaseStatInfo) decreaseStatInfo->SetDesc(warning);
  ShowIfBound(decreaseStatLabel, over);
  WriteIfBound(decreaseStatLabel, warning);
}

void UserStatViewer::Apply(const List<Ref<CardInfoInBattle>>& cards, const Ref<BattleUser>& user) {
  SetActive(true);
  const Ref<UserStatInfo> sums = CalcUserStat(cards, user);
  ShowTotals(sums->attack, sums->recover, sums->health);
}

void UserStatViewer::Apply(const List<Ref<CardInfo>>& team) {
  double atk = 0, rcv = 0, hth = 0;
  for (const Ref<CardInfo>& card : team) {
    atk += card->GetATK();
    rcv += card->GetRCV();
    hth += card->GetHTH();
  }
  ShowTotals(atk, rcv, hth);
}

void UserStatViewer::Apply(const List<int>& masterCardIds, const Ref<UserInfo>& user) {
  (void)user;  // the team's pre-battle skills are the team's own, whoever looks at it
  List<Ref<CardInfo>> team;
  // Each entry becomes a card of its own, with its position as the first argument, so an id listed
  // twice counts twice.
  for (int n = 0; n < masterCardIds.Count(); ++n) {
    team.Add(CardInfo::CreateMockCardInfo(n, masterCardIds[n], -1, -1, /*maxSkill=*/true, false, 0, -1, true));
  }
  // Has to run before the sum, which reads the cards' values as the skills leave them.
  UserInfo::ApplyPreApplySkills(UserInfo::GetPreApplySkills(AsICardInfos(team)));
  Apply(team);
}

// Both decks are worked out for the same user with the same switches, so the arrows tell only what
// the change of deck does. The labels show the new deck.
void UserStatViewer::Preview(const Ref<BattleSetting>& oldDeck, const Ref<BattleSetting>& newDeck,
                             const Ref<UserInfo>& user, bool overCost) {
  const Ref<TotalUserStat> before = CalcUserStat(oldDeck, user, overCost);
  const Ref<TotalUserStat> after = CalcUserStat(newDeck, user, overCost);
  Apply(after);
  UpdateStatArrow(attackArrow, attack, before->atk, after->atk);
  UpdateStatArrow(recoverArrow, recover, before->rcv, after->rcv);
  UpdateStatArrow(healthArrow, health, before->hth, after->hth);
}

// Takes no over-cost flag: useOverCostRatio stands as the last call that was given one left it.
// The friends' cards travel in the options, yet the result lands in the deck's totalUserStat.
void UserStatViewer::PreviewWithFriendCard(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user,
                                           const List<Ref<CardInfo>>& friendCards) {
  DeckStatOptions options = Options();
  options.extraCards = friendCards;
  deck->CalcTotalUserStat(user, options);
  Apply(deck->totalUserStat);
}

// Colours the label even where no arrow is bound. From 100 to 120 the arrow stands upright, from
// 120 to 100 it is turned by 180 degrees, and equal values hide it and make the label white.
void UserStatViewer::UpdateStatArrow(const Handle<Node>& arrow, const Handle<Label>& label, int64_t oldValue,
                                     int64_t newValue) {
  const bool up = oldValue < newValue;
  label->color = oldValue == newValue ? ViewColor::kWhite : up ? ViewColor::kBetter : ViewColor::kWorse;
  if (!arrow) return;
  arrow->SetActive(oldValue != newValue);
  if (oldValue != newValue) arrow->SetLocalEuler({0, 0, up ? 0.f : 180.f});
}

void UserStatViewer::ResetStat() {
  ShowTotals(0, 0, 0);
  WriteIfBound(cost, "0");
}

// Writes text only; the labels' colours belong to UpdateStatArrow.
void UserStatViewer::ShowTotals(const Value& atk, const Value& rcv, const Value& hth) {
  attack->SetText(ToText(atk));
  recover->SetText(ToText(rcv));
  health->SetText(ToText(hth));
}
