/*
 * Draws an event's quest page and claims its rewards. The page sorts the event's links into a
 * list, and each row shows its link as a single quest or, from two quests on, as a chain with one
 * quest selected. Both forms join the master quest with the player's current entry for it, which
 * may be missing, and derive counts, locks and the claim button from the pair. A claim climbs from
 * the row to the page above it and ends in ClaimEventQuest, which calls the server and reports
 * through the pop-up controller.
 */
#include "features/meta/events/event_quests.h"

#include "battle/model/card_info.h"
#include "core/colors.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/dungeon_event_popup_info.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/player/local_user_info.h"
#include "data/player/quest_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/meta/full_screen_notice.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/ui_infos.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

// Null when the player has no current entry for the quest. Callers rely on that: without an entry
// nothing can be claimed, and progress is either full or zero.
Ref<UserQuestInfo> EntryOf(const Ref<UserInfo>& user, int questID) {
  return user->CurQuests.Find([&](const Ref<UserQuestInfo>& quest) { return quest->MasterQuestID == questID; });
}

// "#RRGGBBFF" of the six digits the master data writes.
Color ColorOf(const std::string& digits) { return Color::TryParse("#" + digits + "FF").value_or(Color{}); }

// The quest's character in its picture and shadow, at the quest's scale.
void ShowCharacter(const Handle<Picture>& image, const Handle<Picture>& shadow, const MasterQuest& quest,
                   int characterID) {
  if (!image) return;
  const Ref<CharacterData> character = MasterTable::Instance().Character.GetOr(characterID);
  // An unknown character gives an empty picture name, which is still applied, so a reused row does
  // not keep the picture of its previous quest.
  const std::string picture = character ? character->Image : "";
  CardCharacterImageHelper::ApplyCardImage(image, picture, true);
  CardCharacterImageHelper::ApplyCardImage(shadow, picture, false);
  image->GetNode()->SetLocalScale(quest.CharacterScale);
}

// The myth hero that a myth quest speaks of, when the player has it.
Ref<CardInfo> MythCardOf(const Ref<UserInfo>& user, const MasterQuest& quest) {
  if ((quest.CheckType != "FirstMythCardLevel" && quest.CheckType != "MythCardLevel") || !user->MythQuest)
    return nullptr;
  const DayProgressEventInfo& myth = *user->MythQuest;
  // A MythCardLevel quest takes MythCardID and falls back to FirstMythCardID while that is 0; a
  // FirstMythCardLevel quest takes FirstMythCardID even when both are set.
  const int card = quest.CheckType == "MythCardLevel" && myth.MythCardID != 0 ? myth.MythCardID : myth.FirstMythCardID;
  return user->GetCardInfo(card);
}

void ShowTooltip(const Handle<TooltipBtn>& button, const MasterQuest& quest) {
  if (!button) return;
  // The button's active state doubles as the sign that the quest has a tooltip of its own;
  // AddGroupChain reads it to choose between appending and replacing.
  button->SetActive(!quest.Tooltip.empty());
  button->TOOLTIP_STRING = quest.GetTooltip();
}

// Why a locked quest is locked: the day's one go taken, the level, the chapter, or the quests before it.
std::string LockedText(const MasterQuest& quest, bool daily, bool lowLevel, bool lowChapter) {
  // The first matching reason wins, so a quest short of both level and chapter names the level.
  // The last text is also what an unlocked quest gets.
  if (daily) return GetLocalStr("Label_QuestClear_OnceToday");
  if (lowLevel) return FormatLocal("LABEL_QUEST_LOCKED_DESC_REQ_LEVEL", quest.ReqLevel);
  if (lowChapter) {
    const std::string hard =
        quest.ReqHardLevel >= 1 ? FormatLocal(Format("HardOutpost{0}", quest.ReqHardLevel)) + " " : "";
    return FormatLocal("LABEL_QUEST_LOCKED_DESC_REQ_CHAPTER", hard, quest.ReqChapterNumber);
  }
  return GetLocalStr("Label_QuestLocked_RemainPrevQuest");
}

// The quests of the quest's group, when they all start together, follow its tooltip or make one.
void AddGroupChain(const Handle<TooltipBtn>& button, const MasterQuest& quest) {
  // Must run after ShowTooltip, which sets the text anew; run before it, the chain would be
  // overwritten.
  const std::string chain = DungeonEventQuest::GroupChainText(quest);
  if (chain.empty()) return;
  if (button && button->IsActive()) {
    button->TOOLTIP_STRING += "\n\n" + chain;
  } else if (button) {
    button->SetActive(true);
    button->TOOLTIP_STRING = chain;
  }
}

void ShowReward(const Handle<ItemBox>& box, const Ref<GeneralReward>& reward, bool randomCardIcon) {
  if (!reward) return box->SetActive(false);
  box->SetActive(true);
  box->SetBox(reward);
  // Comes after SetBox so that the random icon replaces the one the reward has just set.
  if (randomCardIcon && reward->RewardType == "Card") box->SetRandomCardIcon();
}

}  // namespace

// ---- A single quest ----

double DungeonEventQuest::ShownCount(const Ref<UserInfo>& player, const MasterQuest& quest,
                                     const Ref<UserQuestInfo>& entry) {
  // Without an entry the quest is either finished, shown as full, or not begun, shown as 0. With
  // one, a count of 7 for a Repeat of 5 shows as 5, but as 7 when the quest is repeatable.
  if (!entry) return quest.IsFinished(player) ? quest.Repeat : 0;
  return static_cast<double>(quest.Repeatable ? entry->Count : std::min<int64_t>(entry->Count, quest.Repeat));
}

bool DungeonEventQuest::IsDone() const { return questInfo && questInfo->IsFinished(user); }

// Draws the whole row from the player and the quest, and can be called again for another quest.
// The entry is looked up first, since the count, the daily lock, the reward and the claim button
// depend on it. The texts are written before UpdateUserInfo, which fills in names inside them.
void DungeonEventQuest::Apply(const Ref<UserInfo>& player, const Ref<MasterQuest>& quest) {
  user = player;
  questInfo = quest;
  data = EntryOf(user, quest->ID);
  const double count = ShownCount(user, *quest, data);
  const bool lowLevel = user->Level < quest->ReqLevel;
  const bool lowChapter = user->GetLastOutpostChapterNumber(quest->ReqHardLevel) < quest->ReqChapterNumber;
  const bool waiting = !quest->IsFinishedPrevQuests(user);
  isLocked = lowLevel || lowChapter || waiting;
  // Set only when level, chapter and earlier quests are all in order, so the daily reason never
  // hides one of those. Having an entry lifts it.
  lockedByDaily = quest->StartType.starts_with("OnceToday") && !isLocked && !data;
  const bool done = IsDone();
  if (shortcut) shortcut->SetInteractable(!IsLocked() && !done);
  if (locked) locked->SetActive(IsLocked());
  if (lockedDesc) lockedDesc->SetText(LockedText(*quest, lockedByDaily, lowLevel, lowChapter));
  if (doneRoot) doneRoot->SetActive(done);
  if (onProgressRoot) onProgressRoot->SetActive(static_cast<bool>(data));
  progress->SetText(done ? GetLocalStr("QUEST_CLEAR") : Format("{0:0} / {1}", count, quest->Repeat));
  desc->SetText(quest->GetDesc());
  desc->SetColor(ColorOf(quest->TextColor));
  if (progressBar) {
    // A Repeat of 0 leaves the bar empty instead of dividing by zero.
    progressBar->SetValue(quest->Repeat > 0 ? static_cast<float>(count / quest->Repeat) : 0, false);
    if (progressBar->foreground) progressBar->foreground->SetColor(ColorOf(quest->GaugeColor));
  }
  // The doubled reward needs an entry with a MembershipCount of 2 or more and a filled list of
  // doubled rewards; otherwise the first normal reward shows, and a quest without rewards hides
  // the box.
  const bool doubled = data && data->MembershipCount > 1 && !quest->DoubleMembershipRewards.Empty();
  ShowReward(rewardBox, doubled ? quest->DoubleMembershipRewards.First() : quest->Rewards.GetOr(0, nullptr),
             setRandomCardIcon);
  // Needs the entry as well as the count: a finished quest whose entry is gone shows a full count
  // but can no longer be claimed. The cap in ShownCount does no harm here, as a capped count
  // equals Repeat.
  const bool claimable = data && count >= quest->Repeat;
  rewardBtn->SetInteractable(claimable);
  if (rewardBtnImage) rewardBtnImage->SetActive(claimable);
  ShowCharacter(charImage, charShadow, *quest, quest->CharacterID);
  // Ends the countdown of the quest shown before, which would otherwise go on writing to the
  // label. The new one starts only while the row is active in the scene; for an inactive row
  // OnEnable starts it later.
  StopRoutine("UpdateTimer");
  if (timer) {
    timer->SetActive(quest->Duration > 0);
    if (timer->IsActive() && IsActiveInScene()) StartRoutine(UpdateTimer(), "UpdateTimer");
  }
  ShowTooltip(tooltipBtn, *quest);
  AddGroupChain(tooltipBtn, *quest);
  applied = true;
  // Has to follow the description and both tooltip steps, because it replaces [CARD_NAME] in the
  // texts they have just written.
  UpdateUserInfo(user);
  ClientUtil::ApplyUIInfos(this, quest->UIInfos);
}

std::string DungeonEventQuest::GroupChainText(const MasterQuest& quest) {
  const List<Ref<MasterQuest>>& all = MasterTable::Instance().MasterQuest;
  const auto sameGroup = [&](const Ref<MasterQuest>& row) { return row && row->Group == quest.Group; };
  // One row of the group with the start type AllStartSameGroup is enough to list the whole group;
  // without one the text is empty and the tooltip stays as it was.
  if (!all.Any([&](const Ref<MasterQuest>& row) { return sameGroup(row) && row->StartType == "AllStartSameGroup"; }))
    return "";
  std::string text = Format("[{0}]{1}[-]", quest.TextColor, GetLocalStr(quest.Group));
  for (const Ref<MasterQuest>& row : all) {
    if (!sameGroup(row)) continue;
    const Ref<GeneralReward> first = row->Rewards.GetOr(0, nullptr);
    text += Format("\n[{0}]{1} ({2})[-]", row->ID < quest.ID ? "00CC00" : "FFFFFF", row->GetDesc(row->Desc),
                   first ? ClientUtil::GetRewardName(first, true) : "");
  }
  return text;
}

void DungeonEventQuest::OnEnable() {
  // Before the first Apply there is no quest to count down. Afterwards this starts the timer for a
  // row that was filled while inactive.
  if (applied && timer) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

// Counts down to the quest's end from its start, but not past its expiry.
Routine DungeonEventQuest::UpdateTimer() {
  while (!user) co_await NextFrame();
  // Apply switches the timer on by Duration alone, so a quest with no entry yet, and hence no
  // start time, is hidden here.
  if (!questInfo || questInfo->Duration < 1 || !data) {
    timer->SetActive(false);
    co_return;
  }
  DateTime end = data->StartedAt.ToServerTime().AddHours(questInfo->Duration);
  // The earlier end wins: a quest started at 10:00 with a Duration of 48 that expires at 06:00 the
  // next day counts down to 06:00.
  end = std::min(end, questInfo->ExpireDate.ToServerTime());
  while (true) {
    // Taken from the server clock on every pass, so late or uneven waits do not add up to an
    // error.
    const TimeSpan left = end - Util::GetServerTime();
    if (left.ticks <= 0) {
      timer->SetActive(false);
      co_return;
    }
    timer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
    co_await RealSeconds(1);
  }
}

// Redraws what depends on the player's memberships and myth hero, using the entry that Apply
// stored. For an entry with a MembershipCount of 2, a player holding one membership sees the
// suggestion and one holding two sees the double icon; an entry below 2 shows neither.
void DungeonEventQuest::UpdateUserInfo(const Ref<UserInfo>& player) {
  const int wanted = data ? data->MembershipCount : 0;
  const int held = player->GetMembershipCount();
  if (suggestMembership) suggestMembership->SetActive(data && wanted >= 2 && held < wanted);
  if (doubleMemberIcon) doubleMemberIcon->SetActive(data && wanted >= 2 && held >= wanted);
  if (membershipIcon) membershipIcon->SetSprite(player->GetMembershipBonusIcon("button_icon_13"));
  if (!questInfo) return;
  if (const Ref<CardInfo> myth = MythCardOf(player, *questInfo)) {
    const std::string name = myth->GetMasterCard()->GetName();
    desc->SetText(Text::Replace(desc->GetText(), "[CARD_NAME]", name));
    if (tooltipBtn) tooltipBtn->TOOLTIP_STRING = Text::Replace(tooltipBtn->TOOLTIP_STRING, "[CARD_NAME]", name);
    ShowCharacter(charImage, charShadow, *questInfo, myth->GetMasterCard()->CharacterID);
  }
}

void DungeonEventQuest::OnQuestReward() {
  // The page is searched for among the row's parents when the claim is made; a row placed outside
  // such a page ignores it.
  if (const Handle<DungeonEventQuestPage> page = GetNode()->GetInParents<DungeonEventQuestPage>()) {
    page->OnQuestReward(Handle<DungeonEventQuest>(this));
  }
}

// ---- A chain ----

bool DungeonEventQuestMultiItem::IsLocked() const { return masterQuest && !masterQuest->IsFinishedPrevQuests(user); }

bool DungeonEventQuestMultiItem::IsDone() const { return masterQuest && masterQuest->IsFinished(user); }

void DungeonEventQuestMultiItem::Apply(const Handle<DungeonEventQuestMulti>& chain, const Ref<UserInfo>& player,
                                       const Ref<MasterQuest>& quest) {
  // The link back to the chain is what lets a chosen item make itself the selected quest in
  // ShowQuestInfo.
  father = chain;
  user = player;
  masterQuest = quest;
  data = EntryOf(user, quest->ID);
  ShowReward(reward, quest->Rewards.GetOr(0, nullptr), setRandomCardIcon);
  if (rewardTaken) rewardTaken->SetActive(IsDone());
  if (lockedRoot) lockedRoot->SetActive(IsLocked());
}

void DungeonEventQuestMultiItem::ShowArrow(bool shown) {
  if (Arrow) Arrow->SetActive(shown);
  if (doneArrow) doneArrow->SetActive(shown);
}

void DungeonEventQuestMultiItem::ShowQuestInfo() {
  // A locked or finished quest cannot become the selected one; its item only redraws itself and
  // the chain keeps its selection.
  if (IsLocked() || IsDone()) return Apply(father, user, masterQuest);
  if (father) father->ShowQuest(this);
}

Ref<UserQuestInfo> DungeonEventQuestMulti::GetData() const {
  // The entry of the selected quest, so a claim on the chain concerns that quest alone. Null
  // without a selection or an entry, and the page then drops the claim.
  return selectedQuestItem ? selectedQuestItem->data : nullptr;
}

// Spreads the link's quests over the fixed items in questList, hides the items left over, then
// picks the quest to show in large. With five items and three quests, the last two items are
// hidden.
void DungeonEventQuestMulti::Apply(const Ref<QuestLinkInfo>& link, const Ref<UserInfo>& player) {
  userInfo = player;
  title->SetText(GetLocalStr(link->Title));
  const List<Ref<MasterQuest>> targets = link->GetTargetQuests();
  int lockedCount = 0;
  int doneCount = 0;
  for (int i = 0; i < questList.Count(); ++i) {
    const Handle<DungeonEventQuestMultiItem>& item = questList[i];
    if (i >= targets.Count()) {
      // Arrows are never switched on: none follows the last quest shown.
      if (i > 0) questList[i - 1]->ShowArrow(false);
      item->SetActive(false);
      continue;
    }
    item->SetActive(true);
    item->Apply(this, player, targets[i]);
    if (item->IsLocked()) ++lockedCount;
    if (item->IsDone()) ++doneCount;
  }
  // Covers a chain that fills every item, where the loop never reaches a leftover item and so
  // clears no arrow.
  if (!questList.Empty()) questList.Last()->ShowArrow(false);
  isAllLocked = lockedCount == targets.Count();
  isAllDone = doneCount == targets.Count();
  if (locked) locked->SetActive(isAllLocked);
  if (doneRoot) doneRoot->SetActive(isAllDone);
  if (shortcut) shortcut->SetInteractable(!isAllLocked && !isAllDone);
  if (grid) grid->Reposition();
  // Each Apply chooses afresh, dropping what the player had picked: the first quest not done, or
  // the last one shown when all are. With the first two of three done, the third is selected, even
  // if it is still locked.
  selectedQuestItem = nullptr;
  const int shown = std::min(targets.Count(), questList.Count());
  for (int i = 0; i < shown && !selectedQuestItem; ++i) {
    if (!questList[i]->IsDone()) selectedQuestItem = questList[i];
  }
  if (!selectedQuestItem && shown > 0) selectedQuestItem = questList[shown - 1];
  UpdateUI();
}

void DungeonEventQuestMulti::ShowQuest(const Handle<DungeonEventQuestMultiItem>& item) {
  selectedQuestItem = item;
  UpdateUI();
}

void DungeonEventQuestMulti::UpdateUI() {
  // Nothing to draw when the chain has no items or no quests; the lines below read the selected
  // quest unchecked.
  if (!selectedQuestItem) return;
  const MasterQuest& quest = *selectedQuestItem->masterQuest;
  const Ref<UserQuestInfo>& data = selectedQuestItem->data;
  const bool done = quest.IsFinished(userInfo);
  const int64_t count = data ? data->Count : (done ? quest.Repeat : 0);
  if (progress) {
    progress->SetText(done ? GetLocalStr("QUEST_CLEAR")
                           : Format("{0} / {1}", std::min<int64_t>(count, quest.Repeat), quest.Repeat));
  }
  if (progressBar) {
    progressBar->SetValue(quest.Repeat > 0 ? static_cast<float>(count) / quest.Repeat : 0, false);
    if (progressBar->foreground) progressBar->foreground->SetColor(ColorOf(quest.GaugeColor));
  }
  ShowCharacter(charImage, charShadow, quest, quest.CharacterID);
  ShowTooltip(tooltipBtn, quest);
  ShowReward(reward, quest.Rewards.GetOr(0, nullptr), false);
  // Taken from the entry's own count, not the one shown: a finished quest without an entry reads
  // as cleared but offers no claim.
  const bool claimable = data && data->Count >= quest.Repeat;
  rewardBtn->SetInteractable(claimable);
  if (reqRewardRoot) reqRewardRoot->SetActive(claimable);
  for (const Handle<DungeonEventQuestMultiItem>& item : questList) {
    // Every item is set, not just the new choice, so the one selected before shrinks back to
    // normal size.
    item->GetNode()->SetLocalScale(item == selectedQuestItem ? 1.2f : 1.0f);
  }
}

void DungeonEventQuestMulti::OnQuestReward() {
  if (const Handle<DungeonEventQuestPage> page = GetNode()->GetInParents<DungeonEventQuestPage>()) {
    page->OnQuestReward(Handle<DungeonEventQuestMulti>(this));
  }
}

// ---- A row ----

void UIListItemQuestLinkInfo::Apply(const Ref<QuestLinkInfo>& link) {
  UIListItem::Apply(link);
  const List<Ref<MasterQuest>> targets = link->GetTargetQuests();
  // A link without quests has nothing to draw, and leaving here also keeps First from being asked
  // for an element of an empty list.
  if (targets.Empty()) return SetActive(false);
  const bool chain = targets.Count() >= 2;
  quest->SetActive(!chain);
  multiQuest->SetActive(chain);
  if (chain) {
    multiQuest->Apply(link, _userInfo);
  } else {
    quest->Apply(_userInfo, targets.First());
  }
}

void UIListItemQuestLinkInfo::OnLink() {
  if (data) FullScreenNotice::OnLink(data->Link, _userInfo, listener);
}

// ---- The page ----

List<Ref<QuestLinkInfo>> DungeonEventQuestPage::ShownLinks(const Ref<UserInfo>& player,
                                                           const MasterDungeonEvent& event) {
  const auto allFinished = [&](const Ref<QuestLinkInfo>& link) {
    return link->GetTargetQuests().All([&](const Ref<MasterQuest>& quest) { return quest->IsFinished(player); });
  };
  List<Ref<QuestLinkInfo>> open;
  List<Ref<QuestLinkInfo>> finished;
  // Both lists keep the order of the master data, and the finished one is joined on behind. With A
  // finished, B open and C finished but marked HideWhenFinished, the result is B, A.
  for (const Ref<QuestLinkInfo>& link : event.DungeonPopupInfo->QuestLinkInfos) {
    const bool over = allFinished(link);
    if (over && link->HideWhenFinished) continue;
    (over ? finished : open).Add(link);
  }
  open.AddRange(finished);
  return open;
}

void DungeonEventQuestPage::Apply(const Ref<UserInfo>& player, const Ref<MasterDungeonEvent>& event) {
  user = player;
  questLinkList->Apply(ShownLinks(player, *event), player, father);
  // The list is sorted anew: it opens again at its top.
  if (questScrollView) questScrollView->ResetPosition();
}

void DungeonEventQuestPage::OnQuestReward(const Handle<DungeonEventQuest>& row) {
  Claim(row->GetData(), row->rewardBtn);
}

void DungeonEventQuestPage::OnQuestReward(const Handle<DungeonEventQuestMulti>& row) {
  Claim(row->GetData(), row->rewardBtn);
}

void DungeonEventQuestPage::Claim(const Ref<UserQuestInfo>& data, const Handle<Button>& button) {
  if (!data) return;
  // Switched off before the call so that a second press cannot send the same claim while the first
  // is under way. Only a refusal switches it on again here; after a success it waits for the row
  // to be drawn anew.
  button->SetInteractable(false);
  ClaimEventQuest(user, data->MasterQuestID, father, [button] {
    // The row may be gone by the time the answer arrives, so the captured handle is tested first.
    if (button) button->SetInteractable(true);
  });
}

// The locally counted progress of the quest leaves with the claim and comes back only when the claim fails.
void ClaimEventQuest(const Ref<UserInfo>& user, int questID, const Handle<ScenePopupController>& father,
                     std::function<void()> onRefused, PopupListener rewardsListener) {
  // Paired with WaitBoxOff in the reply, which is sent for success and refusal alike before
  // anything else is shown.
  father->Send(EPopupMsg::WaitBoxOn, {});
  Ref<LocalData> kept;
  if (user->localInfo) {
    List<Ref<LocalData>>& counted = user->localInfo->QuestProgress;
    const int index = counted.FindIndex([&](const Ref<LocalData>& one) { return one->Key == questID; });
    // The removed progress is held in `kept`, which the reply captures; it stays null when nothing
    // was counted locally, and then there is nothing to put back.
    if (index >= 0) kept = counted.RemoveAt(index);
  }
  user->CallCloudFunction("ClaimQuestReward", {{"ID", questID}},
                          [father, user, kept, onRefused, rewardsListener](const CloudResult& result) {
                            // The player's own count comes back on a refusal even when the screen that asked has gone
                            // meanwhile.
                            if (!result.Succeeded() && kept && user->localInfo)
                              user->localInfo->QuestProgress.Add(kept);
                            // With the controller gone there is no one to show rewards or a
                            // message, so onRefused is not called either.
                            if (!father) return;
                            father->Send(EPopupMsg::WaitBoxOff, {});
                            if (result.Succeeded()) {
                              const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
                              // The caller's own listener takes the reward pop-up when one was
                              // given, otherwise the controller does. The news of the changed
                              // player goes to the controller in both cases.
                              const PopupListener listener = rewardsListener ? rewardsListener : PopupListener(father);
                              father->StartRoutine(ClientUtil::ShowRewardPopup(
                                  listener, rewards, GetLocalStr("LABEL_QUEST_REWARD"), {}, [father, user] {
                                    if (father)
                                      father->Send(EPopupMsg::NewUserInfoReceived, {Value(Ref<Object>(user))});
                                  }));
                              return;
                            }
                            // Optional, and called before the message so that the caller's button
                            // is restored by the time the reason for the refusal is sent.
                            if (onRefused) onRefused();
                            father->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                          });
}
