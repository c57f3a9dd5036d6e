/*
 * Runs a day-by-day quest event: tabs that unlock by date, a quest list for the chosen day, and a
 * bar of points with milestone rewards. DayProgressQuestPopup picks the page whose enum name
 * equals the event type, and DayProgressEventUI::Init builds tabs and markers from the master
 * quests. Progress, claims and points are read afresh from the player's event at each
 * UpdateUserInfo. Rows, markers and tabs find their page among their parents and pass clicks to
 * it. Claims go to a cloud function, and the lists are refreshed through a callback given to the
 * reward pop-up.
 */
#include "features/meta/quests/day_progress_quest_popup.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_quest.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/player_host.h"
#include "data/player/quest_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/meta/quests/toast_count.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr const char* kSelectMythCard = "SelectMythCard";
constexpr int kMythTier = 4;

DateTime Now() { return Util::GetServerTime(); }

// A quest without an entry counts as 0. An entry may be a number or text, and text that does not
// parse also counts as 0.
int ProgressOf(const DayProgressEventInfo& event, const MasterDayProgressQuest& quest) {
  const Value value = event.Progress.GetOr(quest.Key());
  if (value.IsNone()) return 0;
  if (value.IsText()) return Text::TryParseInt(value.AsText()).value_or(0);
  return value.To<int>();
}

// Null entries are skipped. Callers test the result, as a quest may have no reward of that kind.
Ref<GeneralReward> FirstOfKind(const List<Ref<GeneralReward>>& rewards, const std::string& kind) {
  return rewards.Find([&](const Ref<GeneralReward>& reward) { return reward && reward->RewardType == kind; });
}

// The day a quest opens on: "Day3" is the third; a milestone has none.
std::optional<int> DayOf(const MasterDayProgressQuest& quest) {
  if (!quest.Type.starts_with("Day")) return std::nullopt;
  // A type such as "DayX" passes the prefix test but fails to parse, so it has no day and Init
  // gives it no tab.
  return Text::TryParseInt(quest.Type.substr(3));
}

// An empty list means no restriction: every gachable card of the myth tier is returned. A caller
// for whom empty means "nothing on offer" has to test that itself, as ClaimProgressReward does.
List<Ref<MasterCard>> MythCards(const List<int>& among) {
  return MasterTable::Instance().MasterCard.Where([&](const Ref<MasterCard>& card) {
    return card && card->Gachable && card->Tier == kMythTier && (among.Empty() || among.Contains(card->ID));
  });
}

// The pick's tooltip names the myth heroes on offer; empty when it offers none.
std::string MythPickTooltip(const GeneralReward& pick) {
  if (pick.ArrayValues.Empty()) return {};
  const List<std::string> names =
      MasterTable::Instance()
          .MasterCard.Where([&](const Ref<MasterCard>& card) { return card && pick.ArrayValues.Contains(card->ID); })
          .Select(&MasterCard::GetName);
  return names.Empty() ? std::string() : GetLocalStr(pick.GetTooltipKey(), false, Text::Join(names, ", "));
}

Handle<DayProgressEventUI> PageOf(const Component& part) { return part.GetInParents<DayProgressEventUI>(); }

}  // namespace

// ---- a day's tab ----

void DayProgressQuestTabBtn::Init(const std::string& type, int dayNumber) {
  eventType = type;
  day = dayNumber;
  for (const Handle<Label>& name : tabNames) name->SetText(GetLocalStr("CODE_DAY", false, dayNumber));
}

DateTime DayProgressQuestTabBtn::UnlockTime() const {
  // Day 1 opens at StartDate itself and day 3 two days later, hence day - 1. Without an event the
  // current time is returned, so there is no future date to count down to.
  const Ref<DayProgressEventInfo> event = DayProgressEventInfo::GetDayProgressInfoByType(user, eventType);
  return event ? event->StartDate.ToServerTime().AddDays(day - 1) : Now();
}

bool DayProgressQuestTabBtn::IsLocked() const { return user && UnlockTime() > Now(); }

// Reads the dot's own state, so the answer is only meaningful after UpdateUserInfo has set it.
bool DayProgressQuestTabBtn::ShowsNoti() const { return noti->IsActive(); }

void DayProgressQuestTabBtn::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  const Ref<DayProgressEventInfo> event = DayProgressEventInfo::GetDayProgressInfoByType(user, eventType);
  const int count = event ? event->GetFinishedQuestCount(day) : 0;
  noti->SetActive(count > 0);
  notiNum->SetText(std::to_string(count));
  // A tab that is not active in the scene starts no timer here; OnEnable does so once it is shown.
  // Restarting under the same name replaces the running countdown instead of adding a second one.
  if (IsActiveInScene()) RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void DayProgressQuestTabBtn::OnEnable() {
  if (user) StartRoutine(UpdateTimer(), "UpdateTimer");
}

void DayProgressQuestTabBtn::UpdateBtnState(int selectedDay) {
  selected->SetActive(day == selectedDay);
  btn->SetActive(day != selectedDay);
}

void DayProgressQuestTabBtn::OnChosen() {
  if (const Handle<DayProgressEventUI> page = PageOf(*this)) page->Select(this);
}

// Sets the lock state at once and ends there if the day is already open. Otherwise it counts down
// frame by frame, then swaps the lock for the open look and recounts the dot, so the tab opens
// without a new UpdateUserInfo.
Routine DayProgressQuestTabBtn::UpdateTimer() {
  TimeSpan remaining = UnlockTime() - Now();
  const bool locked = remaining.TotalSeconds() > 0;
  lockRoot->SetActive(locked);
  unlockRoot->SetActive(!locked);
  if (!locked) {
    timer->SetActive(false);
    co_return;
  }
  while (true) {
    // The countdown is visible only within the last day: hidden at 30 hours, shown at 20.
    timer->SetActive(remaining.TotalDays() < 1);
    timer->SetText(ClientUtil::GetRemainTimeStr(remaining));
    co_await NextFrame();
    if (remaining.TotalSeconds() <= 0) break;
    remaining = UnlockTime() - Now();
  }
  timer->SetActive(false);
  lockRoot->SetActive(false);
  unlockRoot->SetActive(true);
  // The day's quests may be claimable from now on.
  const Ref<DayProgressEventInfo> event = DayProgressEventInfo::GetDayProgressInfoByType(user, eventType);
  const int count = event ? event->GetFinishedQuestCount(day) : 0;
  noti->SetActive(count > 0);
  notiNum->SetText(std::to_string(count));
}

// ---- a milestone ----

void DayProgressQuestReward::Init(const Ref<MasterDayProgressQuest>& quest) {
  // Stored before the early return, so a milestone without a reward box or rewards can still work
  // out its claimable state.
  info = quest;
  if (!reward || quest->Rewards.Empty()) return;
  const Ref<GeneralReward>& first = quest->Rewards[0];
  reward->SetBox(first);
  if (reward->tooltip && first->RewardType == kSelectMythCard) {
    if (const std::string text = MythPickTooltip(*first); !text.empty()) reward->tooltip->SetDesc(text);
  }
}

void DayProgressQuestReward::UpdateUserInfo(const List<int>& claimed, int score) {
  const bool taken = info && claimed.Contains(info->ID);
  // With a goal of 50, a score of 40 leaves the plain background, 60 shows the button, and 60
  // after claiming shows the grey background with the check. Button and background never show
  // together.
  const bool claimable = info && score >= info->Repeat && !taken;
  button->SetActive(claimable);
  background->SetActive(!claimable);
  background->SetColor(taken ? Color{0.5f, 0.5f, 0.5f, 1} : Color{1, 1, 1, 1});
  check->SetActive(taken);
}

void DayProgressQuestReward::OnChosen() {
  if (const Handle<DayProgressEventUI> page = PageOf(*this)) page->ClaimProgressReward(this);
}

// ---- a quest row ----

void UIListItemDayProgressQuest::Apply(const Ref<MasterDayProgressQuest>& quest) {
  UIListItem::Apply(quest);
  desc->SetText(quest->GetDesc());
  if (quest->Rewards.Empty()) return;
  const Ref<GeneralReward>& first = quest->Rewards[0];
  rewardBox->SetBox(first);
  if (first->RewardType == "RewardInfoBox" && rewardBox->tooltip) {
    // This kind of reward describes the quest's whole reward list, although the box itself shows
    // only the first entry.
    rewardBox->tooltip->SetDesc(ClientUtil::GetRewardInfoBoxTooltip(first, quest->Rewards));
    rewardBox->tooltip->SetEnabled(true);
  }
}

void UIListItemDayProgressQuest::UpdateUserInfo(const Ref<UserInfo>& player) {
  const Ref<DayProgressEventInfo> event = DayProgressEventInfo::GetDayProgressInfoByType(player, data->EventType);
  const int value = event ? ProgressOf(*event, *data) : 0;
  // Only the displayed number is capped, so 7 of 5 reads "(5/5)"; the tests below use the uncapped
  // value. Those tests give one of three states: in progress, claimable, or claimed and blocked.
  const int shown = std::min(value, data->Repeat);
  const bool taken = event && Util::ConvertBitArray(event->RewardedHistory).Contains(data->ID);
  if (questProgress) questProgress->SetGauge(shown, data->Repeat, true);
  if (progressLabel) progressLabel->SetText(Format("({0}/{1})", shown, data->Repeat));
  onProgress->SetActive(value < data->Repeat);
  rewardBtn->SetActive(value >= data->Repeat && !taken);
  onFinished->SetActive(value >= data->Repeat && taken);
  blocker->SetActive(value >= data->Repeat && taken);
}

void UIListItemDayProgressQuest::OnReward() {
  if (const Handle<DayProgressEventUI> page = PageOf(*this)) page->ClaimReward(this);
}

// ---- the page ----

void DayProgressEventUI::OnCreate() {
  // The templates stay hidden and serve only as sources for Instantiate; Init switches each copy
  // on itself.
  if (tabBtnTemplate) tabBtnTemplate->SetActive(false);
  if (progressRewardTemplate) progressRewardTemplate->SetActive(false);
}

Ref<DayProgressEventInfo> DayProgressEventUI::Event() const {
  return DayProgressEventInfo::GetDayProgressInfoByType(user, eventType);
}

void DayProgressEventUI::SendUp(EPopupMsg msg, const List<Value>& param) {
  if (father) father->Send(msg, param);
}

int DayProgressEventUI::TooltipSide(int index, int count) {
  // A single milestone returns early, which also keeps count - 1 from being a zero divisor. With
  // seven milestones, indexes 0 and 1 give 2, indexes 2 and 3 give 1, and 4 to 6 give 0; the clamp
  // catches the last index, which would give -1.
  if (count <= 1) return 2;
  return std::clamp(2 - (3 * index) / (count - 1), 0, 2);
}

// Finds the step the score lies in and maps its share of that step onto the stretch between two
// markers. With thresholds 20, 50, 100, markers at 100 and 200 and a width of 300, a score of 35
// is halfway from 20 to 50, so p is 150 and the result about 0.487. The thresholds must ascend,
// because the search stops at the first one above the score.
float DayProgressEventUI::BarValue(int score, const List<int>& thresholds, const List<float>& markerX, float width) {
  const int n = thresholds.Count();
  if (n == 0 || width <= 0) return 0;
  int j = 0;
  while (j < n && score >= thresholds[j]) ++j;
  int lower = j == 0 ? 0 : thresholds[j - 1];
  int upper = j < n ? thresholds[j] : thresholds[n - 1];
  // Once the last threshold is reached, the last step is used again, so the share is 1 or more and
  // the caller's clamp holds the bar at full.
  if (j == n) lower = n >= 2 ? thresholds[n - 2] : 0;
  const auto markerAt = [&](int k) { return k >= 0 && k < markerX.Count() ? markerX[k] : width; };
  const int stepIndex = std::min(j, n - 1);
  const float start = stepIndex == 0 ? 0 : markerAt(stepIndex - 1);
  const float end = stepIndex < n - 1 ? markerAt(stepIndex) : width;
  // Two equal thresholds count as a full step, which avoids dividing by zero.
  const float share = upper == lower ? 1 : static_cast<float>(score - lower) / static_cast<float>(upper - lower);
  const float p = start + share * (end - start);
  // A full bar still gives exactly 1, while p = 0 gives -8 / width. The result can therefore leave
  // the range 0 to 1, and UpdateUserInfo clamps it.
  return ((p / width) * (width + 8) - 8) / width;
}

void DayProgressEventUI::Init(const Handle<ScenePopupController>& popup, const Ref<UserInfo>& player,
                              const std::string& type) {
  father = popup;
  user = player;
  eventType = type;
  // The page is switched on before the tabs are made, as a tab starts its timer in UpdateUserInfo
  // only when it is active in the scene. Init appends to the quest and marker lists without
  // clearing them, so it is to run once for a page.
  SetActive(true);
  const Ref<DayProgressEventInfo> event = Event();
  const Ref<MasterDayProgressEvent> master = event ? event->GetMasterEvent() : nullptr;
  if (!master) return;
  if (title) title->SetText(master->GetName());
  if (desc) desc->SetText(master->GetDesc());

  const List<Ref<MasterDayProgressQuest>> quests = master->GetAllQuests();
  for (const Ref<MasterDayProgressQuest>& quest : quests) {
    const std::optional<int> day = DayOf(*quest);
    if (!day) continue;
    // The first quest of a day creates its tab, so tabs stand in the order in which days first
    // appear among the quests. The choice of the opening day below relies on that order being day
    // 1, 2, 3 and so on without gaps.
    if (!questInfos.Contains(*day)) {
      questInfos.Set(*day, {});
      const Handle<DayProgressQuestTabBtn> tab = Instantiate(tabBtnTemplate, tabBtnGrid);
      tab->Init(eventType, *day);
      tab->SetActive(true);
      createdTabBtns.Add(tab);
    }
    questInfos[*day].Add(quest);
  }

  progressQuestInfos = quests.Where([](const Ref<MasterDayProgressQuest>& quest) { return quest->Type == "Progress"; });
  const int n = progressQuestInfos.Count();
  // Stops one short: the last milestone gets no marker, because it is shown by the separate final
  // reward at the end of the bar.
  for (int index = 0; index + 1 < n; ++index) {
    const Handle<DayProgressQuestReward> marker = Instantiate(progressRewardTemplate, progressRewardGrid);
    marker->SetActive(true);
    marker->Init(progressQuestInfos[index]);
    if (marker->reward && marker->reward->tooltip) {
      marker->reward->tooltip->x = static_cast<TooltipBtn::horizon>(TooltipSide(index, n));
    }
    createdProgressRewards.Add(marker);
  }
  if (n > 0) {
    const Ref<MasterDayProgressQuest>& last = progressQuestInfos[n - 1];
    // The last milestone has two possible widgets. One that offers a choice of myth card uses
    // selectMythReward, any other finalReward, and targetFinalReward remembers which of them later
    // updates go to.
    const bool pick = static_cast<bool>(FirstOfKind(last->Rewards, kSelectMythCard));
    targetFinalReward = pick ? selectMythReward : finalReward;
    finalReward->SetActive(!pick);
    selectMythReward->SetActive(pick);
    targetFinalReward->Init(last);
    if (pick && mythRewardTooltip) {
      if (const std::string text = MythPickTooltip(*FirstOfKind(last->Rewards, kSelectMythCard)); !text.empty())
        mythRewardTooltip->SetDesc(text);
    }
  }

  if (!createdTabBtns.Empty() && createdTabBtns.Last()->line) createdTabBtns.Last()->line->SetActive(false);
  // Must come before the search for the opening day: it gives the tabs their user and sets their
  // dots, and a tab without a user never reports itself locked.
  UpdateUserInfo();
  int first = 1;
  for (int k = 1; k <= createdTabBtns.Count(); ++k) {
    first = k;
    // Stops at the first tab with a dot, else at the last one before a locked tab. With days 1 to
    // 3 open and day 4 locked, a dot on day 2 opens day 2, and no dots open day 3. Since k counts
    // from 1, createdTabBtns[k] is the next tab, and the count test must come first to keep that
    // index in range.
    if (k == createdTabBtns.Count() || createdTabBtns[k]->IsLocked() || createdTabBtns[k - 1]->ShowsNoti()) break;
  }
  SelectDay(first);
}

void DayProgressEventUI::UpdateUserInfo() {
  for (const Handle<DayProgressQuestTabBtn>& tab : createdTabBtns) tab->UpdateUserInfo(user);
  const Ref<DayProgressEventInfo> event = Event();
  if (!event) return;
  const List<int> claimed = Util::ConvertBitArray(event->RewardedHistory);
  int score = 0;
  for (const Ref<MasterDayProgressQuest>& quest : event->GetAllQuests()) {
    // The score is summed from claimed quests and not stored: claiming quests worth 10 and 20
    // gives 30, while a finished but unclaimed quest adds nothing yet.
    if (claimed.Contains(quest->ID)) score += quest->Score;
  }
  for (const Handle<DayProgressQuestReward>& marker : createdProgressRewards) marker->UpdateUserInfo(claimed, score);
  if (targetFinalReward) targetFinalReward->UpdateUserInfo(claimed, score);

  List<int> thresholds = progressQuestInfos.Select(&MasterDayProgressQuest::Repeat);
  // Markers stand in the cells of their grid, measured from the bar's left end.
  const Handle<Widget> fill = progress->GetNode()->Get<Widget>();
  const Handle<Node> space = fill->GetNode()->Parent();
  // The grid is laid out before it is measured, since the marker positions are derived from its
  // bounds. Bar and grid are measured in the same parent space so that their left edges can be
  // subtracted.
  progressRewardGrid->Reposition();
  const Rect bar = fill->BoundsIn(space);
  // This is the centre of the first cell: with the grid's left edge at 40, cells 100 wide and the
  // bar starting at -10, it is 100, and the next marker stands at 200.
  const float firstCell = progressRewardGrid->BoundsIn(space).Left() + progressRewardGrid->cellWidth / 2 - bar.Left();
  List<float> markerX;
  for (int k = 0; k < createdProgressRewards.Count(); ++k) markerX.Add(firstCell + progressRewardGrid->cellWidth * k);
  const float width = bar.width;
  progress->SetValue(std::clamp(BarValue(score, thresholds, markerX, width), 0.0f, 1.0f));
  const int last = thresholds.Empty() ? 0 : thresholds.Last();
  progressText->SetText(Format("{0} / {1}", score, last));
  if (finalRewardEff) finalRewardEff->SetActive(!event->Done);
}

void DayProgressEventUI::SelectDay(int day) {
  selectedDay = day;
  UpdateQuestList(day);
  for (const Handle<DayProgressQuestTabBtn>& tab : createdTabBtns) tab->UpdateBtnState(day);
}

void DayProgressEventUI::UpdateQuestList(int day) {
  // The default of -1 stands for the day already selected. A day without quests then leaves the
  // list as it is.
  if (day < 0) day = selectedDay;
  if (!questInfos.Contains(day)) return;
  List<Ref<MasterDayProgressQuest>>& quests = questInfos[day];
  const Ref<DayProgressEventInfo> event = Event();
  if (sortQuestList && event) {
    const List<int> claimed = Util::ConvertBitArray(event->RewardedHistory);
    const auto rank = [&](const Ref<MasterDayProgressQuest>& quest) {
      // Claimed is tested first, because a claimed quest has normally reached its goal too and
      // would otherwise rank as claimable. Claimable quests come first, unfinished ones next,
      // claimed ones last. The sort works on the stored list itself, so the new order remains in
      // questInfos.
      if (claimed.Contains(quest->ID)) return 2;
      return ProgressOf(*event, *quest) >= quest->Repeat ? 0 : 1;
    };
    quests.Sort([&](const auto& x, const auto& y) { return rank(x) < rank(y); });
  }
  questList->Apply(quests);
  // Rows are updated after Apply has given them their quests, because UpdateUserInfo reads the
  // event type, ID and goal from the row's data.
  for (const Handle<UIListItemDayProgressQuest>& row : questList->GetAllItems<UIListItemDayProgressQuest>()) {
    row->UpdateUserInfo(user);
  }
}

void DayProgressEventUI::ClaimReward(const Handle<UIListItemDayProgressQuest>& row) {
  if (row && row->data) ClaimReward(row->data, {});
}

// Shared by quest rows and milestones; extra carries further parameters such as the chosen card.
// The wait box goes up before the call and comes down first thing in the reply, so neither a
// refusal nor a reply without rewards leaves it standing.
void DayProgressEventUI::ClaimReward(const Ref<MasterDayProgressQuest>& quest, const Dict& extra) {
  SendUp(EPopupMsg::WaitBoxOn);
  Dict params{{"ID", quest->ID}};
  for (const auto& [key, value] : extra) params.Set(key, value);
  user->CallCloudFunction(
      "ClaimDayProgressQuestReward", params, BindWeak([this](const CloudResult& result) {
        SendUp(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) return SendUp(EPopupMsg::RequireToastMsg, {RefusalText(result)});
        if (!result.reply.Contains("Rewards")) return;
        // Redraws the points, markers and dots and sorts the current day again, which moves a
        // quest now marked as claimed to the end of the list.
        const auto refresh = BindWeak([this] {
          UpdateUserInfo();
          UpdateQuestList(selectedDay);
        });
        StartRoutine(ClientUtil::ShowRewardPopup(father, result.reply["Rewards"].AsList(), {}, {}, refresh));
        SendUp(EPopupMsg::NewUserInfoReceived, {user});
      }));
}

// A milestone without a card choice is claimed at once. With one, the claim is sent only after the
// player has picked a card and confirmed it, and the picked ID travels along as MythCardID.
void DayProgressEventUI::ClaimProgressReward(const Handle<DayProgressQuestReward>& marker) {
  if (!marker || !marker->info) return;
  const Ref<MasterDayProgressQuest> quest = marker->info;
  const Ref<GeneralReward> pick = FirstOfKind(quest->Rewards, kSelectMythCard);
  if (!pick) return ClaimReward(quest, {});
  const Ref<DayProgressEventInfo> event = Event();
  // Only when Extra is 1 are the event's RewardedMythMasterIDs handed to the selector as excluded;
  // otherwise that list is empty.
  const List<int> excluded = pick->Extra == 1 && event ? event->RewardedMythMasterIDs : List<int>();
  // The empty case is handled here because MythCards would take an empty list as "no restriction"
  // and offer every myth card.
  const List<Ref<MasterCard>> candidates =
      pick->ArrayValues.Empty() ? List<Ref<MasterCard>>() : MythCards(pick->ArrayValues);
  const Handle<Node> layerOf = GetNode();
  ClientUtil::LoadScene<MythCardSelector>(
      "MythCardSelector", BindWeak([this, quest, candidates, excluded, layerOf](Handle<MythCardSelector> selector) {
        SendUp(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<IPopup>(selector.Lock()))});
        if (layerOf) selector->GetNode()->SetLayerWithChildren(layerOf->Layer());
        selector->Init(candidates, BindWeak([this, quest, selector](int id) {
                         const Ref<MasterCard> card = MasterTable::Instance().MasterCard.GetOr(id);
                         if (!card) return;
                         ClientUtil::ShowYesNoPopupBox(GetLocalStr("CONFIRM_CLAIM_MYTH_CARD", false, card->GetName()),
                                                       selector, BindWeak([this, quest, selector, id] {
                                                         // The claim works on the captured quest and id, so
                                                         // it does not depend on the selector, which is
                                                         // closed afterwards if it still exists.
                                                         ClaimReward(quest, {{"MythCardID", id}});
                                                         if (selector) selector->Close();
                                                       }),
                                                       {}, 1, TextAlignment::Automatic, "Top");
                       }),
                       excluded, -1);
      }),
      father);
}

void DayProgressEventUI::ShowMythCardList() {
  List<Ref<CardInfo>> cards;
  // Previews get the IDs -1, -2, -3 and so on, so each one in the list has its own.
  int mockID = -1;
  const auto& skills = MasterTable::Instance().MasterSkill;
  for (const Ref<MasterCard>& card : MythCards({})) {
    const Ref<CardInfo> preview = CardInfo::CreateMockCardInfo(mockID--, card->ID, -1, -1, true, true, 0, -1, true);
    // Every skill at its highest level; a skill the hero lacks at none.
    int* const levels[] = {&preview->SkillLevel1, &preview->SkillLevel2, &preview->SkillLevel3};
    const int ids[] = {card->Skill1, card->Skill2, card->Skill3};
    for (int index = 0; index < 3; ++index) {
      const Ref<MasterSkill> skill = ids[index] >= 0 ? skills.GetOr(ids[index]) : nullptr;
      *levels[index] = skill ? skill->MaxLv : 0;
    }
    preview->UpdateBasicInfo(0, false);
    cards.Add(preview);
  }
  // The menu is opened on cards[0], so at least one card is needed.
  if (cards.Empty()) return;
  const Handle<Node> from = cardPopPos;
  const Handle<Node> layerOf = GetNode();
  ClientUtil::LoadScene<MythCardMenu>("MythCardMenu", BindWeak([this, cards, from, layerOf](Handle<MythCardMenu> menu) {
                                        SendUp(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<IPopup>(menu.Lock()))});
                                        if (layerOf) menu->GetNode()->SetLayerWithChildren(layerOf->Layer());
                                        menu->Open(cards, cards[0], from, {}, 0.01f);
                                        menu->ShowBackground();
                                      }),
                                      father);
}

// ---- the pop-up ----

bool DayProgressQuestPopup::Open(const Ref<UserInfo>& player, const Ref<DayProgressEventInfo>& event,
                                 PopupListener listener) {
  const Ref<MasterDayProgressEvent> master = event ? event->GetMasterEvent() : nullptr;
  if (!master) return false;
  // The type is copied out because the popup is initialised in a callback, which captures what it
  // needs by value.
  const std::string type = master->Type;
  ClientUtil::LoadScene<DayProgressQuestPopup>(
      "DayProgressQuestPopup", [player, type](Handle<DayProgressQuestPopup> popup) { popup->Init(player, type); },
      std::move(listener));
  return true;
}

void DayProgressQuestPopup::Init(const Ref<UserInfo>& player, const std::string& type) {
  user = player;
  eventType = type;
  // The event type is matched against the enumerator's name as text, so "JumpingQuest" finds the
  // page set to that value. A new kind of event needs an enumerator spelled exactly like its type
  // and a page in eventUIList; without a match the popup closes.
  targetEventUI =
      eventUIList.Find([&](const Handle<DayProgressEventUI>& page) { return EnumName(page->eventUIType) == type; });
  if (!targetEventUI) return Close();
  // Every page is hidden first, so that only the matching one remains visible.
  for (const Handle<DayProgressEventUI>& page : eventUIList) page->SetActive(false);
  targetEventUI->Init(this, user, eventType);
  targetEventUI->SetActive(true);
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<IPopup>(this))});
}

void DayProgressQuestPopup::UpdateUserInfo() {
  if (targetEventUI) targetEventUI->UpdateUserInfo();
}

void DayProgressQuestPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::NewUserInfoReceived) UpdateUserInfo();
}

// ---- the toast ----

void DayProgressQuestToast::Apply(const Ref<MasterDayProgressQuest>& quest, int64_t oldVal, int64_t newVal,
                                  bool append) {
  desc->SetText(quest->GetDesc());
  // Raised before the roll begins and lowered by its callback, so IsAnimating covers the whole
  // roll.
  animating = true;
  RollToastCount(progressBar, progress, finishEff, oldVal, newVal, quest->Repeat, append,
                 BindWeak([this] { animating = false; }));
}
