/*
 * Runs the event screen where quests yield the pieces of a card picture. Init loads the event,
 * links piece IDs to sprites, fills the quest lists, opens the first tab and starts the countdown
 * that closes the screen. A quest row sends its claim as a message, which OnMessage turns into a
 * claim for the player. Preferences remember, for each event, which pieces have been revealed and
 * whether the picture has been turned, so flashes and the turn notice aren't repeated.
 */
#include "features/meta/events/card_collect_dungeon_popup.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/dungeon_event_popup_info.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/player/mode_records.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/meta/events/event_quests.h"
#include "features/meta/full_screen_notice.h"
#include "platform/device/preferences.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

using QuestState = UIListItemCardCollectDungeonEventQuest::QuestState;

// Half of a piece's flash: half a second up to white and half a second back, which fills the one
// second that each new piece gets.
constexpr float kFlashSeconds = 0.5f;
// Added to the turning time before the next turn is accepted.
constexpr float kTurnSettle = 0.1f;
const Color kSettled{0.5f, 0.5f, 0.5f, 1};
const Color kFlash{1, 1, 1, 1};

// The IDs of the event's pieces, or an empty list when the parameter is missing or isn't a list.
List<int> PieceIDsOf(const MasterDungeonEvent& event) {
  const Value ids = event.EventParams.GetOr("EventCardPieceIDs");
  return ids.IsList() ? ids.To<List<int>>() : List<int>();
}

// Reads back the comma-separated IDs that ShowPieceAnimation saves. Parts that aren't numbers are
// skipped, so "12, x,15" gives 12 and 15.
List<int> ParseIDs(const std::string& text) {
  List<int> ids;
  for (const std::string& part : Text::Split(text, ',')) {
    if (const std::optional<int> id = Text::TryParseInt(Text::Trim(part))) ids.Add(*id);
  }
  return ids;
}

// Gives null when the player has no entry for the quest, so callers test the result.
Ref<UserQuestInfo> EntryOf(const Ref<UserInfo>& user, int questID) {
  return user->CurQuests.Find([&](const Ref<UserQuestInfo>& quest) { return quest->MasterQuestID == questID; });
}

// A flash of `seconds` from one colour to another, after `delay`.
void Fade(const Handle<Sprite>& piece, Color from, Color to, float delay) {
  Tween::Number(piece, 0, 1, kFlashSeconds, [piece, from, to](float t) {
    if (piece)
      piece->SetColor({Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t)});
  }).Delay(delay);
}

}  // namespace

// ---- The picture ----

void CardCollectDungeonPictureViewer::Init(const Handle<CardCollectDungeonEventPopup>& popup,
                                           const List<int>& pieceIDs) {
  eventPopup = popup;
  // A sprite belongs to an ID when its node's name contains that number as text, and the first
  // match wins. Names therefore need numbers that don't contain one another. A repeated ID is
  // linked once, and an ID without a sprite stays out of the map.
  for (const int id : pieceIDs) {
    if (pieceIDDic.Contains(id)) continue;
    const std::string name = std::to_string(id);
    const Handle<Sprite> piece = cardPicturePieces.Find(
        [&](const Handle<Sprite>& sprite) { return sprite && Text::Contains(sprite->GetNode()->Name(), name); });
    if (!piece) continue;
    piece->SetActive(false);
    pieceIDDic.Set(id, piece);
  }
  if (allCollectPicture) allCollectPicture->SetActive(false);
}

// Needs Init first, for the popup that supplies the key and for the sprite map. It puts the
// picture into the state last seen, then flashes the pieces gained since, one after another.
void CardCollectDungeonPictureViewer::ShowPieceAnimation(const Ref<DungeonEventInfo>& record) {
  const std::string key = eventPopup->GetShowAniKey();
  const List<int> revealed = ParseIDs(Preferences::GetString(key));
  for (const auto& [id, piece] : pieceIDDic) {
    piece->SetActive(revealed.Contains(id));
    // A flash cut short leaves no colour running on the piece or on anything drawn with it.
    Tween::CancelAll(piece);
    for (const Handle<Node>& child : piece->GetNode()->Children()) Tween::CancelAll(child);
    piece->SetColor(kSettled);
  }
  // With no more pieces held than were revealed before, there is nothing to flash and the saved
  // list stays as it is.
  if (!record || revealed.Count() >= record->EventCardPieces.Count()) return;

  List<int> shown;
  float delay = 0;
  for (const int id : record->EventCardPieces) {
    // Skips pieces seen before and an ID that the record lists twice, so neither takes up a second
    // of the sequence.
    if (revealed.Contains(id) || shown.Contains(id)) continue;
    shown.Add(id);
    if (const Handle<Sprite>* piece = pieceIDDic.Find(id)) {
      (*piece)->SetActive(true);
      (*piece)->SetColor(Color{0, 0, 0, 0});
      // The second fade starts when the first ends. With 1 revealed and 1, 2, 3 held, piece 2
      // brightens from 0 to 0.5 s and settles by 1 s, and piece 3 does the same from 1 to 2 s.
      Fade(*piece, kSettled, kFlash, delay);
      Fade(*piece, kFlash, kSettled, delay + kFlashSeconds);
    }
    delay += 1;
  }
  if (allCollectPicture && record->EventCardPieces.Count() == pieceIDDic.Count()) allCollectPicture->SetActive(true);
  // Saved as soon as the flashes are queued, not when they end. A call that interrupts them finds
  // the pieces already revealed and shows them settled.
  Preferences::SetString(key,
                         Text::Join(record->EventCardPieces.Select([](int id) { return std::to_string(id); }), ","));
}

// ---- A quest ----

void UIListItemCardCollectDungeonEventQuest::Apply(const Ref<QuestLinkInfo>& link) {
  UIListItem::Apply(link);
  // Null when the table has no such quest; UpdateUI then hides the row.
  masterQuest = MasterTable::Instance().MasterQuest.GetOr(link->QuestID);
  UpdateUI();
}

// Reads the entry and the state that UpdateUI sets, so it has to run after them. Without an entry,
// a finished quest counts as full and others as 0. With a goal of 5 and a count of 7, a repeatable
// quest gives 7 and any other gives 5.
float UIListItemCardCollectDungeonEventQuest::GetProgressValue() const {
  if (!userQuestInfo) return questState == QuestState::Finished ? static_cast<float>(masterQuest->Repeat) : 0;
  if (masterQuest->Repeatable) return static_cast<float>(userQuestInfo->Count);
  return static_cast<float>(std::min<int64_t>(userQuestInfo->Count, masterQuest->Repeat));
}

void UIListItemCardCollectDungeonEventQuest::UpdateUI() {
  if (!masterQuest) return SetActive(false);
  userQuestInfo = EntryOf(_userInfo, masterQuest->ID);
  // The row tells a reward waiting before a finish, so a finished quest whose reward waits shows its claim.
  questState = userQuestInfo && userQuestInfo->IsRewardable(_userInfo) ? QuestState::Rewardable
               : masterQuest->IsFinished(_userInfo)                    ? QuestState::Finished
                                                                       : QuestState::OnProgress;
  desc->SetText(masterQuest->GetDesc(masterQuest->Desc));
  onRewardable->SetActive(questState == QuestState::Rewardable);
  onProgress->SetActive(questState == QuestState::OnProgress);
  onFinished->SetActive(questState == QuestState::Finished);
  const float progress = GetProgressValue();
  // A goal of 0 would divide by zero, so the bar stays empty instead.
  progressBar->SetValue(masterQuest->Repeat > 0 ? progress / static_cast<float>(masterQuest->Repeat) : 0);
  if (progressLabel) progressLabel->SetText(Format("({0}/{1})", static_cast<int64_t>(progress), masterQuest->Repeat));
  // The box shows the first reward only; for a reward box the tooltip below is built from the
  // quest's whole list.
  const Ref<GeneralReward> reward = masterQuest->Rewards.GetOr(0, nullptr);
  rewardBox->SetActive(static_cast<bool>(reward));
  if (!reward) return;
  rewardBox->SetBox(reward);
  if (reward->RewardType == "RewardInfoBox" && rewardBox->tooltip) {
    rewardBox->tooltip->TOOLTIP_STRING = "InCode";
    rewardBox->tooltip->descTextOverride = true;
    rewardBox->tooltip->desc = ClientUtil::GetRewardInfoBoxTooltip(reward, masterQuest->Rewards);
    rewardBox->tooltip->SetEnabled(true);
  }
}

void UIListItemCardCollectDungeonEventQuest::ReqQuestReward() {
  // Relies on the state worked out by the last UpdateUI. A row that isn't rewardable just redraws
  // itself. Past this line the entry exists, since a row becomes Rewardable only with one.
  if (questState != QuestState::Rewardable) return UpdateUI();
  if (listener) listener->Send(EPopupMsg::ReqQuestReward, {userQuestInfo->MasterQuestID});
}

void UIListItemCardCollectDungeonEventQuest::OnLink() {
  if (!data || data->Link.Empty()) return;
  // Asks the screen to close only if following the link returned true; otherwise it stays open.
  if (FullScreenNotice::OnLink(data->Link, _userInfo, listener) && listener) listener->ReqClose();
}

// ---- The screen ----

std::string CardCollectDungeonEventPopup::GetShowAniKey() const {
  // The event's ID is part of the key, so each event keeps its own list of revealed pieces.
  return Format("LastShowAniPieces{0}", masterEventInfo->ID);
}

std::string CardCollectDungeonEventPopup::GetTurnedKey() const {
  return Format("Already_Turn_Picture_{0}", masterEventInfo->ID);
}

void CardCollectDungeonEventPopup::Init(const Ref<UserInfo>& player, const Ref<MasterDungeonEvent>& event) {
  user = player;
  masterEventInfo = event;
  userEventInfo = event->GetEventInfo(user);
  totalEventPieceIDs = PieceIDsOf(*event);
  // Has to come before SelectTab, which can start the piece animation and so needs the sprite map.
  pictureViewer->Init(this, totalEventPieceIDs);
  title->SetText(GetLocalStr(event->DungeonPopupInfo->PopTitle));
  desc->SetText(event->GetDesc());
  // Sets the player's event record and fills both lists before the first tab is shown.
  UserInfoUpdated();
  if (!tabBtns.Empty()) SelectTab(tabBtns.First());
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<Object>(this))});
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

QuestState CardCollectDungeonEventPopup::GetQuestState(const Ref<UserInfo>& player, int questID) {
  const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest.GetOr(questID);
  // Tests for a finish before a reward, the reverse of the row's UpdateUI. A finished quest whose
  // reward still waits is Finished here, and this result is what orders the collection list.
  if (quest && quest->IsFinished(player)) return QuestState::Finished;
  const Ref<UserQuestInfo> entry = EntryOf(player, questID);
  return entry && entry->IsRewardable(player) ? QuestState::Rewardable : QuestState::OnProgress;
}

// Builds the heading and then one line for each piece in the event's order, white when held and
// grey when not. Without a record each piece counts as not held.
std::string CardCollectDungeonEventPopup::PieceTooltip(const MasterDungeonEvent& event,
                                                       const Ref<DungeonEventInfo>& record) {
  std::string text = GetLocalStr(Format("TOOLTIP_DUNGEONEVENT_CARDPIECE_{0}", event.ID)) + "\n";
  const std::string pieceFormat = Format("EventCardPiece_{0}", event.ID);
  for (const int id : PieceIDsOf(event)) {
    const bool held = record && record->EventCardPieces.Contains(id);
    // A piece whose card isn't in the table still gets its line, with an empty name.
    const Ref<MasterCard> card = MasterTable::Instance().MasterCard.GetOr(id);
    text += Format("\n{0}{1} ({2})[-]", held ? "[FFFFFF]" : "[999999]",
                   FormatLocal(pieceFormat, card ? GetLocalStr(card->Name) : ""),
                   GetLocalStr(held ? "LABEL_HAS" : "LABEL_HAS_NOT"));
  }
  return text;
}

void CardCollectDungeonEventPopup::UserInfoUpdated() {
  userEventInfo = masterEventInfo->GetEventInfo(user);
  // Keeps the links whose quest exists and whose previous quests are finished, so a chain shows
  // its next quest only once the earlier ones are done.
  const List<Ref<QuestLinkInfo>> visible =
      masterEventInfo->DungeonPopupInfo->QuestLinkInfos.Where([&](const Ref<QuestLinkInfo>& link) {
        const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest.GetOr(link->QuestID);
        return quest && quest->IsFinishedPrevQuests(user);
      });
  const auto isPieceQuest = [](const Ref<QuestLinkInfo>& link) {
    // Indexes the table and uses the result unchecked, which holds because `visible` has already
    // dropped links without a quest.
    return MasterTable::Instance().MasterQuest[link->QuestID]->Condition == "EventCardPiece";
  };
  const List<Ref<QuestLinkInfo>> pieceQuests = visible.Where(isPieceQuest);
  List<Ref<QuestLinkInfo>> collectQuests = visible.Where([&](const auto& link) { return !isPieceQuest(link); });
  // The order follows the numeric values of QuestState, so reordering that enum reorders this
  // list.
  collectQuests.SortBy(
      [&](const Ref<QuestLinkInfo>& link) { return static_cast<int>(GetQuestState(user, link->QuestID)); });
  pieceQuestList->Apply(pieceQuests, user, this);
  cardCollectQuestList->Apply(collectQuests, user, this);

  pieceTooltip->TOOLTIP_STRING = "InCode";
  pieceTooltip->descTextOverride = true;
  pieceTooltip->desc = PieceTooltip(*masterEventInfo, userEventInfo);
  pieceCountLabel->SetText(FormatLocal("LABEL_PIECE_COUNT", userEventInfo ? userEventInfo->EventCardPieces.Count() : 0,
                                       totalEventPieceIDs.Count()));
  // Looks at the rows' own states, so the lists must have been applied before the notices are set.
  const auto anyRewardable = [](const Handle<UIList>& list) {
    return list->GetAllItems<UIListItemCardCollectDungeonEventQuest>().Any(
        [](const auto& row) { return row->GetQuestState() == QuestState::Rewardable; });
  };
  pieceQuestNoti->SetActive(anyRewardable(pieceQuestList));
  cardCollectQuestNoti->SetActive(anyRewardable(cardCollectQuestList));
  // What counts is whether the key exists, not its value; TurnPicture stores 0 there.
  turnButtonNoti->SetActive(!Preferences::HasKey(GetTurnedKey()));
}

void CardCollectDungeonEventPopup::SelectTab(const Handle<ToggleBtnBase>& tab) {
  if (tab == selectedTab) return;
  selectedTab = tab;
  for (const Handle<ToggleBtnBase>& button : tabBtns) button->OnClicked(button == tab);
  // Pages go by their position in the list and tabs by their Idx, so the two numberings have to
  // agree.
  for (int page = 0; page < tabPages.Count(); ++page) tabPages[page]->SetActive(page == tab->Idx);
  // The picture may have just come into view, so pieces gained in the meantime are revealed now.
  ShowPieceAnimation();
}

void CardCollectDungeonEventPopup::SelectTabAt(int index) {
  if (const Handle<ToggleBtnBase> tab = tabBtns.Find([&](const auto& button) { return button->Idx == index; })) {
    SelectTab(tab);
  }
}

void CardCollectDungeonEventPopup::ShowPieceAnimation() {
  // Revealing also saves the pieces as seen. Doing that while the picture is hidden would use up
  // their flash before the player could watch it.
  if (!pictureRoot->IsActiveInScene()) return;
  pictureViewer->ShowPieceAnimation(userEventInfo);
  // The picture can be turned only when the record holds as many pieces as the event lists.
  turnPictureButton->SetActive(userEventInfo && userEventInfo->EventCardPieces.Count() == totalEventPieceIDs.Count());
}

void CardCollectDungeonEventPopup::TurnPicture() {
  turnButtonNoti->SetActive(false);
  // Stored even when the press is ignored below because a turn is running.
  Preferences::SetInt(GetTurnedKey(), 0);
  if (isTurning) return;
  isTurning = true;
  // The target is kept in a field and moves on by exactly half a turn each time, whatever angle
  // the node has.
  turnTargetRot.y += 180;
  Tween::Rotate(pictureRoot, turnTargetRot, turningTime);
  // Wrapped after the rotation is requested: from 180 the turn is asked for 360, and the field
  // then goes back to 0. Wrapping earlier would ask for 0 instead.
  if (turnTargetRot.y >= 360) turnTargetRot.y -= 360;
  const Handle<CardCollectDungeonEventPopup> self = this;
  // An empty tween that serves as a timer, holding further turns back until the rotation and the
  // settling time have passed.
  Tween::Number(this, 0, 1, turningTime + kTurnSettle, [](float) {}).OnComplete([self] {
    if (self) self->isTurning = false;
  });
}

// The rewards of a claim answer to the screen's father, not to the screen.
void CardCollectDungeonEventPopup::OnQuestReward(int questID) { ClaimEventQuest(user, questID, this, {}, father); }

// Takes the time left from the server's clock on each pass rather than counting down itself, so a
// late wake-up adds no error. When no time is left to show, the screen closes.
Routine CardCollectDungeonEventPopup::UpdateTimer() {
  while (const std::optional<TimeSpan> left =
             DungeonEventRules::TimeLeftShown(*masterEventInfo, Util::GetServerTime())) {
    timer->SetText(ClientUtil::GetRemainTimeStr(*left, false, false));
    co_await RealSeconds(1);
  }
  Close();
}

void CardCollectDungeonEventPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A claim with a quest ID is handled here and goes no further. One without a number falls
  // through to the base class like other messages.
  if (msg == EPopupMsg::ReqQuestReward && !param.Empty() && param[0].IsNumber()) {
    return OnQuestReward(param[0].To<int>());
  }
  ScenePopupController::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    case GoToWorldMap: Close(); break;
    // `using enum` brings in an enumerator of the same name, which hides the method inside the
    // switch; `this->` reaches the method.
    case UserInfoUpdated: this->UserInfoUpdated(); break;
    default: break;
  }
}
