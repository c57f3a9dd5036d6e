/*
 * Plays the rewards of a battle as a timed sequence of rows, each stage a coroutine that Show
 * awaits in turn. The stages share the reward record and the list of basic rows: early stages take
 * entries out of the record, and later ones show what is left. Their order therefore matters, as a
 * row would otherwise appear twice or experience be fed before its bonus is added.
 */
#include "battle/view/results/reward_list.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "data/player/reward_data.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/card_exp_reward_bar.h"
#include "ui/widgets/results/chapter_star_bar.h"
#include "ui/widgets/results/reward_bar.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kRowPause = 0.3f;
const Color kDroppedBackground{1, 0, 0, 0.75f};
const Color kDroppedText{0.5f, 0.5f, 0.5f, 1};

bool IsBasic(const Value& entry) {
  return entry.IsMap() && entry.AsMap().Contains("Name") && entry.AsMap()["Name"].ToString() == "BasicReward";
}

// Removes the placeholder; an entry left empty is not shown.
bool Showable(Dict& pairs) {
  pairs.Remove("None");
  return !pairs.Empty();
}

}  // namespace

void RewardList::OnCreate() {
  // The templates stay hidden in the scene, so every clone has to be switched on after it is made.
  rewardTemplate->SetActive(false);
  cardExpRewardBar->SetActive(false);
  chapterStarBar->SetActive(false);
}

void RewardList::Init(const Handle<GameView>& view, int cardBack, const std::string& sortingLayer) {
  gv = view;
  cardBackID = cardBack;
  sortingLayerName = sortingLayer;
}

// The record is passed by value so that the coroutine holds its own reference while it is
// suspended.
Routine RewardList::Show(Ref<RewardData> r, bool updateBasicRewards) {
  father = GetInParents<ScenePopupController>();
  co_await ShowBasicRewards(r);
  // Needs the rows that ShowBasicRewards has just collected, and must come before the experience
  // is fed because it can raise CardExp.
  if (updateBasicRewards) {
    UpdateBasicRewards(r);
    co_await Seconds(r->cardExpMultiplier > 1 ? 0.4f : 0.2f);
  } else {
    co_await Seconds(0.2f);
  }
  co_await UpdateCardExpRewards(r);
  co_await Seconds(0.1f);
  if (r->GainedChapterStars()) co_await ShowChapterStar(r);
  co_await ShowExtraRewards(r);
  co_await ShowDroppedRewards(r);
}

Handle<RewardBar> RewardList::AddRow(const Dict& entry, float multiplier) {
  const Handle<RewardBar> bar = Instantiate(rewardTemplate, grid);
  bar->SetActive(true);
  bar->Apply(entry, father, multiplier);
  grid->Reposition();
  return bar;
}

Routine RewardList::ShowBasicRewards(Ref<RewardData> r) {
  List<Value> shown;
  for (const Value& entry : r->extraRewards) {
    if (!IsBasic(entry)) continue;
    basicRewards.Add(AddRow(entry.AsMap(), r->cardExpMultiplier));
    // Shown entries are only noted here and leave the record after the loop, which is still
    // walking that list.
    shown.Add(entry);
    co_await Seconds(kRowPause);
  }
  if (r->CardExp > 0) {
    const Handle<CardExpRewardBar> bar = Instantiate(cardExpRewardBar, grid);
    bar->SetActive(true);
    // The name last, so that the row reads as a basic reward like the gold the server labels so.
    bar->Apply(Dict{{"CardExp", r->CardExp}, {"Name", "BasicReward"}}, father, r->cardExpMultiplier);
    bar->InitCards(r->expCards, cardBackID, sortingLayerName);
    basicRewards.Add(bar);
    grid->Reposition();
    co_await Seconds(kRowPause);
  }
  // With no basic row on screen there is nothing to look at, so the closing pause is skipped.
  if (shown.Empty() && r->CardExp < 1) co_return;
  r->extraRewards = r->extraRewards.Where([&shown](const Value& entry) { return !shown.Contains(entry); });
  grid->Reposition();
  co_await Seconds(1);
}

void RewardList::UpdateBasicRewards(const Ref<RewardData>& r) {
  for (const Handle<RewardBar>& bar : basicRewards) {
    // Event tokens are not multiplied; their rows are recognised by the node name of the value
    // label.
    if (bar->rewardValue->GetNode()->Name() == "EventToken") continue;
    // A multiplier of 1.5 adds " x1.50" to the name.
    bar->SetName(bar->GetName() + "[ff8534] x" + Format("{0:0.00}", r->cardExpMultiplier));
    bar->ApplyMultiplier(r->cardExpMultiplier);
    const Handle<CardExpRewardBar> expBar = bar.As<CardExpRewardBar>();
    if (!expBar) continue;
    List<int> bonus;
    List<Value> rest;
    // Bonus experience moves out of the extra rewards into the total, or it would get rows of its
    // own later. With CardExp at 100 and entries of 20 and 30, the total becomes 150 and the bar
    // is given 20 and 30 as bonuses.
    for (const Value& entry : r->extraRewards) {
      if (entry.IsMap() && entry.AsMap().Contains("CardExp")) {
        const int exp = entry.AsMap()["CardExp"].To<int>();
        r->CardExp += exp;
        bonus.Add(exp);
      } else {
        rest.Add(entry);
      }
    }
    r->extraRewards = rest;
    expBar->ShowBonus(bonus);
  }
}

Routine RewardList::UpdateCardExpRewards(Ref<RewardData> r) {
  // Walks a copy, since the member list could change while the coroutine waits.
  for (const Handle<RewardBar>& bar : List<Handle<RewardBar>>(basicRewards)) {
    if (const Handle<CardExpRewardBar> expBar = bar.As<CardExpRewardBar>()) {
      co_await expBar->FeedExp(r->CardExp, r->levelUpCardList);
    }
  }
}

Routine RewardList::ShowChapterStar(Ref<RewardData> r) {
  if (r->OldStar >= r->Star) co_return;
  const Handle<ChapterStarBar> bar = Instantiate(chapterStarBar, grid);
  bar->SetActive(true);
  bar->Init(r->StartingTotalStar(), r->MaxTotalStar);
  grid->Reposition();
  co_await Seconds(0.8f);
  // The bar starts from the earlier total and then gains the difference: going from 1 star to 3
  // adds 2.
  bar->AddStar(r->Star - r->OldStar);
  co_await Seconds(0.4f);
}

Routine RewardList::ShowExtraRewards(Ref<RewardData> r) {
  for (const Value& entry : List<Value>(r->extraRewards)) {
    if (!Showable(entry.AsMap())) continue;
    AddRow(entry.AsMap(), 1);
    co_await Seconds(kRowPause);
  }
  if (!gv) co_return;
  for (const auto& [key, count] : gv->master->battleStatus->GetTakenItemDictionary(true)) {
    AddRow(Dict{{key, count}, {"Name", GetLocalStr(key)}}, 1);
    co_await Seconds(kRowPause);
    // Runs on its own timer, so the next row does not wait for it. The message goes out about 0.8
    // seconds after its row appeared: the row pause of 0.3 and then 0.5.
    After(0.5f, &RewardList::SendQuestCount, key, count);
  }
}

void RewardList::SendQuestCount(std::string key, int count) {
  if (father) father->Send(EPopupMsg::AddQuestCount, {"TakeQuestItem", key, count});
}

Routine RewardList::ShowDroppedRewards(Ref<RewardData> r) {
  while (!r->droppedRewards.Empty()) {
    // Taken out before the check, so entries that are not shown leave the list too and the loop
    // ends.
    const Ref<DroppedReward> dropped = r->droppedRewards.RemoveAt(0);
    if (!Showable(dropped->Entry)) continue;
    const Handle<RewardBar> bar = AddRow(dropped->Entry, 1);
    bar->SetBackgroundColor(kDroppedBackground);
    bar->SetName(Format("[999999]{0}[-] [FF0000]({1})[-]", bar->GetName(), GetLocalStr("LABEL_FULL_INVENTORY")));
    if (bar->tex2) bar->tex2->SetColor(kDroppedText);
    if (bar->tex1) bar->tex1->SetColor(kDroppedText);
    bar->rewardValue->SetColor(kDroppedText);
    // AddRow placed the row before its name grew longer, so the grid is laid out again.
    grid->Reposition();
    co_await Seconds(kRowPause);
  }
}
