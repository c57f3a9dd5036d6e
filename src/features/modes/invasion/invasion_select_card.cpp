/*
 * Lets the player pick borrowed cards for the invasion's boss and start that battle. Init lists
 * leaders and friends, shows the boss and, while the screen is active, starts the countdown that
 * closes it when the battles end. Taps pass through Pressed, Drag and Unpressed into
 * selectedFriends, from which UpdateSelectedCards redraws the slots, the blockers and the deck
 * selector's extra cards. StartBossBattle checks deck and stamina, StartBossBattle_ trims and
 * tests the picks, and SendBattleStartPacket sends them. Init runs again after a battle, so the
 * rows in created are reused.
 */
#include "features/modes/invasion/invasion_boss.h"

#include "core/radio_station.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_invasion.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/cards/card_menus.h"
#include "features/modes/invasion/invasion_menu.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/stages/stamina_station.h"
#include "features/online/friends/borrowed_picks.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

constexpr const char* kMode = "InvasionBossBattle";
constexpr float kToastHeight = -32;
constexpr float kBlockerFade = 0.15f;

}  // namespace

// ---- The card selection ----

List<Ref<UserBase>> InvasionSelectCard::Entries(const Ref<UserInfo>& player, const List<Ref<UserBase>>& leaders) {
  // A friend who is also a leader is left out here and listed once, as a leader. With leaders A,
  // the player and B, and friends B and C, the result is A, B, C.
  List<Ref<UserBase>> friends = player->FriendInfos.Where([&](const Ref<UserBase>& lender) {
    if (!lender || !lender->RepresentCard) return false;
    if (leaders.Any([&](const Ref<UserBase>& leader) { return leader && leader->objectId == lender->objectId; })) {
      return false;
    }
    // A friend's card must still be in the tables and enabled to be offered.
    const Ref<MasterCard> card = lender->RepresentCard->GetMasterCard();
    return card && card->isEnabled;
  });
  friends.Sort([](const Ref<UserBase>& a, const Ref<UserBase>& b) {
    return a->RepresentCard->CompareCardInfo(b->RepresentCard) < 0;
  });
  // Leaders keep the order they came in and stand before the sorted friends; only the player and
  // those without a card are dropped.
  List<Ref<UserBase>> entries = leaders.Where([&](const Ref<UserBase>& leader) {
    return leader && leader->RepresentCard && leader->objectId != player->objectId;
  });
  entries.AddRange(friends);
  return entries;
}

// Must stay repeatable, since OnUncovered calls it again with the same leaders. It closes at once
// if the player's invasion has no table row, because the code below reads invasionInfo freely.
void InvasionSelectCard::Init(const Ref<UserInfo>& player, const List<Ref<UserBase>>& leaders) {
  user = player;
  top3Users = leaders;
  invasionInfo = user->CurInvasionInfo->GetMasterInvasion();
  if (!invasionInfo) return Close();
  const List<Ref<UserBase>> entries = Entries(user, top3Users);
  ShowEntries(entries);
  battleSettingSelector->Apply(user, this, std::string(BattleSettingSelector::kCachedIndexKey));
  if (battleSettingSelector->comfortLevel) battleSettingSelector->comfortLevel->SetActive(false);
  empty->SetActive(entries.Empty());
  // Laid out only after ShowEntries has switched rows on and off.
  grid->Reposition();
  UpdateSelectedCards();
  ShowBoss();
  // The countdown is started under a name, so a repeated Init restarts it instead of adding a
  // second one.
  if (IsActiveInScene()) {
    RestartRoutine(CheckTimerOver(), "CheckTimerOver");
  }
}

void InvasionSelectCard::ShowEntries(const List<Ref<UserBase>>& entries) {
  for (int i = 0; i < entries.Count(); ++i) {
    const Ref<UserBase>& entry = entries[i];
    Handle<FriendViewer> row;
    // Rows made earlier are filled again before new ones are made, so entry i is shown by
    // created[i].
    if (i < created.Count()) {
      row = created[i];
    } else {
      const Handle<Node> made = Instantiate(rowTemplate, grid);
      row = made->GetInChildren<FriendViewer>(Search::WithInactive);
      created.Add(row);
    }
    if (entry->RepresentCard) entry->RepresentCard->UpdateBasicInfo(entry->RepresentCard->RepresentTRSlotIdx, false);
    // The viewer sits below the row's own root, so the parent is what gets placed, shown and
    // hidden.
    const Handle<Node> rowNode = row->GetNode()->Parent();
    ClientUtil::InitTransform(rowNode);
    rowNode->SetActive(true);
    row->mom = this;
    row->ApplyUserInfo(user, entry, cardTemplate, false);
    // Routines left from the row's last use are stopped before its blocker and labels are reset.
    row->StopAllRoutines();
    row->blockMsg = "TOAST_NO_SAME_CARD";
    row->blocker->SetActive(false);
    row->friendUseTimeSpan->SetActive(false);
    if (row->friendOrNot) row->friendOrNot->SetActive(false);
    // A leader shows their place among the leaders; a row that showed one before and now holds a friend does not.
    if (const int leaderPlace = top3Users.IndexOf(entry); leaderPlace >= 0) {
      // The place is counted in top3Users, not in the shown list. With leaders A, the player and
      // B, B is the second row but still shows rank 3.
      row->SetRank(leaderPlace + 1);
    } else if (row->rank) {
      row->rank->SetActive(false);
    }
  }
  // Surplus rows are hidden and kept for later. With 12 rows made and 9 entries, rows 9 to 11 are
  // switched off.
  for (int i = entries.Count(); i < created.Count(); ++i) created[i]->GetNode()->Parent()->SetActive(false);
}

void InvasionSelectCard::ShowBoss() {
  const Ref<MasterMonster> boss = MasterTable::Instance().MasterMonster.GetOr(invasionInfo->BossTokenID);
  title->SetText(boss ? boss->GetName() : "");
  stamina->SetText(Format("{0}", invasionInfo->EnterStaminaPrice));
  if (background) ClientUtil::LoadTexture("Map/" + invasionInfo->BossMapImage, background);
  if (boss) {
    // The boss and its shadow at the picture's own size; the root scales them both.
    const Ref<Texture> figure = CharacterManager::Instance()->LoadCharacterTexture(boss->Img);
    for (const Handle<Picture>& picture : {monster, shadow}) {
      if (!picture) continue;
      picture->SetTexture(figure);
      // If the figure did not load, the picture keeps its old size.
      if (figure) picture->SetSize({static_cast<float>(figure->Width()), static_cast<float>(figure->Height())});
    }
  }
  monsterRoot->SetLocalScale({invasionInfo->BossImgScale, invasionInfo->BossImgScale, 1});
  // The ranking is shared by the whole process, so its record is shown only if it belongs to this
  // player and invasion; otherwise the score reads "--".
  const Ref<UserEventRankRecord> mine = InvasionMenu::InvasionRankInfos()->myRecord;
  LBScore->SetText(ClientUtil::GetLocalStr("CODE_BESTRECORD_SCORE", false,
                                           OwnsInvasionRecord(*user, *mine) ? Format("{0}", mine->Score) : "--"));
}

// Slot i mirrors selectedFriends[i], which may be shorter than the slots or have gaps. With A,
// nothing, C in three slots, the middle one is hidden and only A and C count for conflicts.
void InvasionSelectCard::UpdateSelectedCards() {
  List<Handle<FriendViewer>> inSlots;
  for (int i = 0; i < selectedCards.Count(); ++i) {
    const bool filled = i < selectedFriends.Count() && selectedFriends[i];
    selectedCards[i]->SetActive(filled);
    if (!filled) continue;
    selectedCards[i]->Apply(selectedFriends[i]->cardViewer->ci);
    inSlots.Add(selectedFriends[i]);
  }
  for (const Handle<FriendViewer>& row : created) {
    // Hidden spare rows are passed over, as they may still hold a card from an earlier list.
    if (!row || !row->cardViewer || !row->cardViewer->ci || !row->GetNode()->Parent()->IsActive()) continue;
    // A chosen row is never blocked, or its own hero would clash with itself and it could not be
    // tapped to let go.
    const bool conflicts = !selectedFriends.Contains(row) && BorrowedPicks::Blocks(inSlots, BorrowedPicks::HeroOf(row));
    row->FadeBlocker(conflicts, kBlockerFade);
  }
  battleSettingSelector->SetExtraCards(BorrowedPicks::Cards(selectedFriends));
}

void InvasionSelectCard::Pressed(const Handle<FriendViewer>& row) {
  // Each press starts as a tap; Drag turns it into a scroll, and Unpressed then leaves the
  // selection alone.
  isDrag = false;
  if (row->cardViewer) {
    Send(EPopupMsg::ShowCardInfoBox, {Value(row->cardViewer->ci), Value(row->GetNode()->WorldPosition())});
  }
}

void InvasionSelectCard::Drag() {
  isDrag = true;
  Send(EPopupMsg::HideCardInfoBox);
}

void InvasionSelectCard::Unpressed(const Handle<FriendViewer>& row) {
  if (isDrag) return;
  Send(EPopupMsg::HideCardInfoBox);
  // Toggle changes selectedFriends itself, so the slots are redrawn only when a card was taken or
  // let go. A full selection only brings a toast.
  switch (BorrowedPicks::Toggle(selectedFriends, row, MasterTable::Const()->RaidMaxAdditionalCardCount)) {
    case BorrowedPicks::Tap::Full:
      return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("MAX_SELECT_RAID_CARD"), kToastHeight});
    case BorrowedPicks::Tap::Repeated: return;
    case BorrowedPicks::Tap::LetGo:
    case BorrowedPicks::Tap::Taken: return UpdateSelectedCards();
  }
}

void InvasionSelectCard::UnselectCard(const Handle<CardViewerSimple>& slot) {
  const int place = selectedCards.IndexOf(slot);
  if (place >= 0) UnselectSlot(place);
}

void InvasionSelectCard::UnselectSlot(int index) {
  if (index < 0 || index >= selectedFriends.Count() || !selectedFriends[index]) return;
  selectedFriends[index]->Cursor->SetActive(false);
  // The place is emptied, not removed, so the other cards stay in their slots.
  selectedFriends[index] = {};
  UpdateSelectedCards();
}

void InvasionSelectCard::ShowFriendCardInfo(const Handle<FriendViewer>& row) {
  if (!row->cardViewer || !row->cardViewer->ci) return;
  const Ref<CardInfo> card = row->cardViewer->ci;
  const Handle<Node> from = row->cardViewerPivot;
  RadioStation::UserDataUpdated(user);
  ShowCardMenu(user, card, from, card->RepresentTRSlotIdx, this);
}

void InvasionSelectCard::StartBossBattle() {
  // A ratio of zero or less means the deck is over its cost, and the battle is refused before
  // stamina is looked at.
  if (battleSettingSelector->GetOverCostStatRatio() <= 0) {
    return Toast(ClientUtil::GetLocalStr("WARNING_COST_EXCEEDED"));
  }
  if (user->CurStamina() < invasionInfo->EnterStaminaPrice) return OpenStaminaChargingStation(user, this);
  const Handle<InvasionSelectCard> self = this;
  ModeEntry::ConfirmStaffOrBook(*this, *battleSettingSelector, [self] { self->StartBossBattle_(); });
}

void InvasionSelectCard::StartBossBattle_() {
  // Gaps are dropped, then picks are cut from the end down to the invasion's own limit, with a
  // negative limit taken as zero. Four picks under a limit of 3 lose the last. The selection on
  // screen is not changed.
  List<Handle<FriendViewer>> chosen = selectedFriends.Where([](const Handle<FriendViewer>& row) { return bool(row); });
  while (chosen.Count() > std::max(invasionInfo->MaxAdditionalCardCount, 0)) chosen.RemoveAt(chosen.Count() - 1);
  for (const Handle<FriendViewer>& row : chosen) {
    const Ref<CardInfo>& card = row->fi->RepresentCard;
    // A card and the card it shares with cannot go together. If any other pick is this card's
    // share card, a toast names both and nothing is sent.
    const Ref<MasterCard> share = card->GetShareCard();
    if (!share) continue;
    if (chosen.Any(
            [&](const Handle<FriendViewer>& other) { return other->fi->RepresentCard->MasterCardID == share->ID; })) {
      return Toast(ClientUtil::GetLocalStr("Toast_ShareCard_CantUse2", false, card->GetName(), share->GetName()));
    }
  }
  const List<std::string> ids =
      chosen.Select([](const Handle<FriendViewer>& row) { return row->fi->RepresentCard->objectId; });
  // Going without borrowed cards is allowed but asked about first.
  if (!ids.Empty()) return SendBattleStartPacket(ids);
  const Handle<InvasionSelectCard> self = this;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_RAID_ALONE"), this, [self] {
    // The answer may come after the countdown has closed the screen, so both the handle and
    // sceneClosed are tested before sending.
    if (self && !self->sceneClosed) self->SendBattleStartPacket({});
  });
}

void InvasionSelectCard::SendBattleStartPacket(const List<std::string>& cardIds) {
  if (father) SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, "Raid"});
  // The borrowed cards are named by their own objectId, not by their lender's; the list is empty
  // when the player goes alone.
  const Dict params{{"SelectedCards", cardIds},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex}};
  const Handle<InvasionSelectCard> self = this;
  ModeBattle::Start(user, kMode, params, this, [self](const Ref<GameMaster>& engine, const Dict& reply) {
    ModeEntry::OpenStarted(engine, reply, self);
  });
}

Routine InvasionSelectCard::CheckTimerOver() {
  co_await CountToBattlesEnd(invasionInfo, timer);
  Close();
  // The toast goes to the father, since this screen has just closed.
  SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("LABEL_INVASION_TIMEOVER")});
}

bool InvasionSelectCard::CoveredBy(const std::string& sceneName) { return sceneName == "Battle2"; }

// Back from the boss's battle, the boss and the best three are shown anew.
void InvasionSelectCard::OnUncovered() { Init(user, top3Users); }

void InvasionSelectCard::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (!ModeEntry::Receive<ScenePopupController>(*this, sender, msg, param,
                                                {EPopupMsg::GoToWorldMap, EPopupMsg::GoToRaidMain}))
    return;
  // A retry is turned away once the battles have ended, the very second of the end included. It is
  // DungeonEndDate that counts, as the invasion itself may run on after it.
  if (msg == EPopupMsg::Retry && invasionInfo && invasionInfo->DungeonEndDate.ToServerTime() <= Util::GetServerTime()) {
    Toast(ClientUtil::GetLocalStr("LABEL_INVASION_TIMEOVER"));
    Close();
  }
}

void InvasionSelectCard::Close() {
  // The info box is normally hidden on release or drag; a close in the middle of a press, as by
  // the countdown, would otherwise leave it open.
  Send(EPopupMsg::HideCardInfoBox);
  ScenePopupController::Close();
}
