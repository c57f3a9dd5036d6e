/*
 * Lets the player borrow friends' cards for a raid and starts the battle with them. Init builds a
 * row and a badge for each lender; a tap ends in Unpressed, which changes selectedFriends, and
 * UpdateSelectedCards redraws slots, blockers and the deck's extra cards from that list. StartRaid
 * checks the deck and stamina, StartRaid_ checks the picks, and SendBattleStartPacket asks the
 * server and opens the battle. The lists created and createdPickCount run in parallel, a row and
 * its badge at the same index.
 */
#include "features/modes/raid/raid_select_card.h"

#include "battle/engine/game_master.h"
#include "battle/model/card_info.h"
#include "core/radio_station.h"
#include "core/server_clock.h"
#include "core/services/node_util.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/cards/card_menus.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/raid/enter_raid.h"
#include "features/modes/raid/raid_bar.h"
#include "features/modes/stages/stamina_station.h"
#include "features/online/friends/borrowed_picks.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/widget.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/event_strip.h"

namespace {

constexpr const char* kMode = "Raid";
constexpr float kBlockerFade = 0.15f;  // seconds

// The friends whose representative card may be borrowed, as many as a friend list can hold at most, in the cards'
// order.
List<Ref<UserBase>> Lenders(const RaidUserFriendList& friends) {
  const Ref<ConstValue> values = MasterTable::Const();
  // A base of 30, a top level of 100, a slot every 8 levels and 10 extra slots give 30 + 12 + 10 =
  // 52, as 100 / 8 = 12.5 is rounded down. The max with 1 keeps a zero step from dividing by zero.
  const int longest = values->BaseMaxFriendCount +
                      static_cast<int>(std::floor(static_cast<float>(values->MaxUserLevel) /
                                                  static_cast<float>(std::max(values->IncMaxFriendCountLevel, 1)))) +
                      values->MaxExtraFriendSlot;
  List<Ref<UserBase>> shown;
  // The limit counts places in the friend list, not lenders found, so a friend who is passed over
  // still uses one up.
  for (int index = 0; index < friends.friendList.Count() && index < longest; ++index) {
    const Ref<UserBase>& lender = friends.friendList[index];
    // The sort below and ShowLenders use RepresentCard without testing it, so friends without a
    // usable card have to drop out here.
    if (lender && lender->RepresentCard && lender->RepresentCard->GetMasterCard() &&
        lender->RepresentCard->GetMasterCard()->isEnabled) {
      shown.Add(lender);
    }
  }
  shown.Sort([](const Ref<UserBase>& a, const Ref<UserBase>& b) {
    return a->RepresentCard->CompareCardInfo(b->RepresentCard) < 0;
  });
  return shown;
}

}  // namespace

// ---- The badge.

void RaidCardPickCount::Apply(int, int pickCount) {
  count = pickCount;
  label->SetColor(Color{1, 1, 1, 1});
  // The selected state outlives a new count, so a refresh of the list keeps a picked card's badge
  // as picked.
  selected ? Selected() : Unselected();
}

void RaidCardPickCount::Selected() {
  selected = true;
  if (tweener) {
    tweener->ResetToBeginning();
    tweener->PlayForward();
  }
  // Counts the pick being made as well: a card borrowed twice shows 3 while selected and 2 again
  // once let go, and one not borrowed yet shows 1 and then hides.
  label->SetText(ToText(count + 1));
  GetNode()->SetActive(count + 1 > 0);
}

void RaidCardPickCount::Unselected() {
  selected = false;
  label->SetText(ToText(count));
  GetNode()->SetActive(count > 0);
}

// ---- The screen.

void RaidSelectCard::Init(const Ref<UserInfo>& player, const std::string& ownerID, bool timer) {
  user = player;
  ownerObjectID = ownerID;
  pickCountTemplate->GetNode()->SetActive(false);
  friendViewerTemplate->GetNode()->SetActive(false);
  cardViewerTemplate->GetNode()->SetActive(false);
  const RaidCache& cache = RaidCache::Instance();
  const Ref<RaidDetailInfo> detail = cache.raidDetailInfos.GetOr(mom ? mom->selectedRaidObjectID : "");
  // Everything below reads the raid's details, so with none cached Init stops here and leaves
  // raidInfo and the rows as they were.
  if (!detail) return;
  raidInfo = detail->raidInfo;
  raidInfoViewer->Apply(raidInfo);
  raidFriendList = cache.raidFriendList.GetOr(ownerID);
  // An empty list stands in for a missing one, so the lines below can read friends and nickname
  // without a test.
  if (!raidFriendList) raidFriendList = New<RaidUserFriendList>();

  ShowLenders(Lenders(*raidFriendList));
  battleSettingSelector->Apply(user, this, BattleSettingSelector::kCachedIndexKey, CardInfo::StatReviseType::None);
  // A raid's battle takes the deck as it is: no comfort bonus to show.
  if (battleSettingSelector->comfortLevel) battleSettingSelector->comfortLevel->GetNode()->SetActive(false);
  empty->SetActive(raidFriendList->friendList.Empty());
  grid->Reposition();
  // Greys the tag behind the name: "Ann#12" becomes "Ann[AAAAAA]#12[-]", where [-] ends the
  // colour.
  title->SetText(
      FormatLocal("CODE_RAID_SELECT_FRIEND_TITLE", Text::Replace(raidFriendList->nickname, "#", "[AAAAAA]#") + "[-]"));
  UpdateSelectedCards();
  if (eventGrid) eventGrid->Apply(kMode);
  if (timer) {
    // Restarted, not just started, because Init runs again on the same screen after a battle.
    RestartRoutine(CheckTimerOver(), "CheckTimerOver");
  }
}

// A row for each lender, made as the list grows and used again after, with the badge of how often the raid borrowed
// its card.
void RaidSelectCard::ShowLenders(const List<Ref<UserBase>>& shown) {
  for (int index = 0; index < shown.Count(); ++index) {
    const Ref<UserBase>& lender = shown[index];
    // With 3 rows made and 5 lenders to show, indexes 0 to 2 use their old rows again and 3 and 4
    // get new ones.
    const bool fresh = created.Count() <= index;
    const Handle<FriendViewer> row = fresh ? Instantiate(friendViewerTemplate, grid) : created[index];
    lender->RepresentCard->UpdateBasicInfo(lender->RepresentCard->RepresentTRSlotIdx, 0);
    ClientUtil::InitTransform(row->GetNode());
    row->GetNode()->SetActive(true);
    row->mom = this;
    row->ApplyUserInfo(user, lender, cardViewerTemplate, false);
    row->StopAllRoutines();
    row->blockMsg = "TOAST_NO_SAME_CARD";
    // Cleared for every row here; UpdateSelectedCards, later in Init, fades it back in where a
    // pick blocks the row.
    if (row->blocker) row->blocker->SetActive(false);
    if (row->friendUseTimeSpan) row->friendUseTimeSpan->GetNode()->SetActive(false);
    if (row->friendOrNot) row->friendOrNot->GetNode()->SetActive(false);
    Handle<RaidCardPickCount> badge = fresh ? Handle<RaidCardPickCount>() : createdPickCount[index];
    if (!badge)
      badge = Instantiate(pickCountTemplate, row->additionalIconRoot ? row->additionalIconRoot : row->GetNode());
    ClientUtil::InitTransform(badge->GetNode());
    badge->Apply(raidInfo->GetPickRank(lender->objectId), raidInfo->GetPickCount(lender->objectId));
    if (fresh) {
      // Both lists grow together, which keeps a row and its badge at one index; Unpressed and
      // UnselectCard find the badge that way.
      created.Add(row);
      createdPickCount.Add(badge);
    }
  }
}

void RaidSelectCard::UpdateSelectedCards() {
  List<Handle<FriendViewer>> chosen;
  for (int slot = 0; slot < selectedCards.Count(); ++slot) {
    // A slot is empty when the list is shorter than the slots or holds null there, as UnselectCard
    // leaves it.
    const bool shown = slot < selectedFriends.Count() && selectedFriends[slot];
    selectedCards[slot]->GetNode()->SetActive(shown);
    if (!shown) continue;
    // The card as its row shows it, at the level it fights at and with the share the player's own heroes give it,
    // which is what it adds to the deck: the lender's own record would show other figures for the same hero.
    const Handle<FriendViewer>& row = selectedFriends[slot];
    selectedCards[slot]->Apply(row->cardViewer && row->cardViewer->ci ? row->cardViewer->ci : row->fi->RepresentCard);
    chosen.Add(selectedFriends[slot]);
  }
  for (const Handle<FriendViewer>& row : created) {
    if (!row || !row->blocker) continue;
    // A chosen row is left out of the test, because its own hero is among the chosen.
    const bool blocked = !selectedFriends.Contains(row) && BorrowedPicks::Blocks(chosen, BorrowedPicks::HeroOf(row));
    row->FadeBlocker(blocked, kBlockerFade);
  }
  // Sent on each change, even with no picks left, so that a card let go also leaves the deck's
  // extra cards.
  battleSettingSelector->SetExtraCards(BorrowedPicks::Cards(selectedFriends));
}

// Goes by the server's time and reads raidInfo anew each frame, so when Init puts in a newer
// record the wait follows its EndDate.
Routine RaidSelectCard::CheckTimerOver() {
  while (raidInfo && Util::GetServerTime() < raidInfo->EndDate) co_await NextFrame();
  // Taken before Close, as the toast has to come from the screen that stays.
  const Handle<EnterRaid> hub = mom;
  Close();
  if (hub) hub->SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("RAID_TIME_OVER")});
}

void RaidSelectCard::Pressed(const Handle<FriendViewer>& row) {
  // Pressed clears the flag, Drag sets it and Unpressed gives up when it is set, so scrolling the
  // list by a row does not pick its card.
  isDrag = false;
  if (row && row->cardViewer)
    Send(EPopupMsg::ShowCardInfoBox, {Value(Ref<Object>(row->cardViewer->ci)), row->GetNode()->WorldPosition()});
}

void RaidSelectCard::Drag() {
  isDrag = true;
  Send(EPopupMsg::HideCardInfoBox);
}

void RaidSelectCard::Unpressed(const Handle<FriendViewer>& row) {
  if (isDrag || !row) return;
  Send(EPopupMsg::HideCardInfoBox);
  const int index = created.IndexOf(row);
  const Handle<RaidCardPickCount> badge = index >= 0 ? createdPickCount[index] : Handle<RaidCardPickCount>();
  // Toggle works on selectedFriends itself and reports what happened. Only a pick taken or let go
  // changes the list, so only those two redraw; a full list brings a toast and a repeated tap
  // nothing.
  switch (BorrowedPicks::Toggle(selectedFriends, row, MasterTable::Const()->RaidMaxAdditionalCardCount)) {
    case BorrowedPicks::Tap::Full:
      return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("MAX_SELECT_RAID_CARD"), -32});
    case BorrowedPicks::Tap::Repeated: return;
    case BorrowedPicks::Tap::LetGo:
      UpdateSelectedCards();
      if (badge) badge->Unselected();
      return;
    case BorrowedPicks::Tap::Taken:
      UpdateSelectedCards();
      if (badge) badge->Selected();
      return;
  }
}

// A long press on a friend's row: the borrowed hero in its menu.
void RaidSelectCard::ShowFriendCardInfo(const Handle<FriendViewer>& row) {
  if (!row || !row->cardViewer || !row->cardViewer->ci) return;
  RadioStation::UserDataUpdated(user);
  const Ref<CardInfo> card = row->cardViewer->ci;
  // The menu opens from the card's own pivot, or from the row where there is none.
  const Handle<Node> from = row->cardViewerPivot ? row->cardViewerPivot : row->GetNode();
  ShowCardMenu(user, card, from, card->RepresentTRSlotIdx, this);
}

void RaidSelectCard::UnselectCard(const Handle<CardViewerSimple>& slot) {
  const int index = selectedCards.IndexOf(slot);
  if (index < 0 || index >= selectedFriends.Count() || !selectedFriends[index]) return;
  const Handle<FriendViewer> row = selectedFriends[index];
  if (row->Cursor) row->Cursor->SetActive(false);
  if (const int at = created.IndexOf(row); at >= 0 && createdPickCount[at]) createdPickCount[at]->Unselected();
  // Emptied, not removed, so the other picks keep their slots: releasing the first of [A, B]
  // leaves [null, B], with B still in the second slot.
  selectedFriends[index] = nullptr;
  UpdateSelectedCards();
}

void RaidSelectCard::UnselectFirst() {
  if (!selectedCards.Empty()) UnselectCard(selectedCards[0]);
}
void RaidSelectCard::UnselectSecond() {
  if (selectedCards.Count() > 1) UnselectCard(selectedCards[1]);
}

void RaidSelectCard::StartRaid() {
  // Deck cost comes first, then stamina, then the missing staff or book. The first two stop the
  // start; the last only asks, and a yes goes on to StartRaid_.
  if (!ModeEntry::DeckCostFits(*this, *battleSettingSelector)) return;
  if (user->CurStamina() < raidInfo->GetEnterStamina(*user, Util::GetServerTime())) {
    return OpenStaminaChargingStation(user, this);
  }
  const Handle<RaidSelectCard> self = this;
  if (battleSettingSelector->IsStaffOrBookUnequiped()) {
    return ClientUtil::ShowYesNoPopupBox(GetLocalStr("Warning_StartBattle_Without_StaffORBook"), this, [self] {
      if (self) self->StartRaid_();
    });
  }
  StartRaid_();
}

void RaidSelectCard::StartRaid_() {
  List<Handle<FriendViewer>> chosen;
  for (const Handle<FriendViewer>& row : selectedFriends) {
    // Skips the gaps left by UnselectCard and holds the picks to the number the raid allows.
    if (row && chosen.Count() < MasterTable::Const()->RaidMaxAdditionalCardCount) chosen.Add(row);
  }
  for (const Handle<FriendViewer>& row : chosen) {
    const Ref<MasterCard> share = row->fi->RepresentCard->GetShareCard();
    if (!share) continue;
    // If one pick's share card is master card 7 and another pick is card 7, the two cannot go
    // together: a toast names both and nothing is sent. Each row is compared with the whole list,
    // so the order of picking does not matter.
    if (chosen.Any(
            [&](const Handle<FriendViewer>& other) { return other->fi->RepresentCard->MasterCardID == share->ID; })) {
      return Send(EPopupMsg::RequireToastMsg,
                  {FormatLocal("Toast_ShareCard_CantUse2", row->fi->RepresentCard->GetName(), share->GetName())});
    }
  }
  const List<std::string> ids =
      chosen.Select([](const Handle<FriendViewer>& row) { return row->fi->RepresentCard->objectId; });
  // Going without borrowed cards is allowed, but only after the player confirms it; the call then
  // carries an empty list.
  if (!ids.Empty()) return SendBattleStartPacket(ids);
  const Handle<RaidSelectCard> self = this;
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("POPUP_RAID_ALONE"), this, [self] {
    if (self) self->SendBattleStartPacket({});
  });
}

void RaidSelectCard::SendBattleStartPacket(const List<std::string>& cardIDs) {
  // The cover goes up before the call, so each way out below that does not open the battle has to
  // take it down.
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode});
  const Handle<RaidSelectCard> self = this;
  // Held apart from raidInfo, which Init may replace while the call is under way; the answer is
  // about the raid that was asked for.
  const Ref<UserRaid> raid = raidInfo;
  List<Value> cards;
  for (const std::string& id : cardIDs) cards.Add(id);
  user->CallCloudFunction("RaidStart",
                          {{"RaidObjectID", raid->objectId},
                           {"SelectedCards", cards},
                           {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                           {"BattleSettingIndex", battleSettingSelector->battleSettingIndex}},
                          [self, raid](const CloudResult& result) {
                            // With the screen gone or closed there is nothing to send a message
                            // through, so the cover is taken down by way of the app's services.
                            if (!self || self->sceneClosed) return AppServices::Get().HideBattleLoading();
                            if (!result.Succeeded()) {
                              self->SendToFather(EPopupMsg::ShowBattleLoading, {false});
                              const std::string error = result.ErrNo();
                              const bool ended = error == "RAID_ALREADY_FINISHED";
                              // The raid's end closes this screen at once: its box stands on the screen beneath, or
                              // it would go with this one before it opened, and nobody would read why.
                              ClientUtil::ShowPopupBox(GetLocalStr(error), ended && self->father
                                                                               ? PopupListener(self->father)
                                                                               : PopupListener(self));
                              if (ended) {
                                // Asks the hub for the raid's details again, so that it does not
                                // go on showing the finished raid from old ones.
                                if (self->mom) self->mom->GetRaidDetail(raid->objectId, false, false, {});
                                self->Send(EPopupMsg::GoToRaidMain);
                              }
                              return;
                            }
                            Ref<GameMaster> engine;
                            // A seed that cannot be turned into an engine ends in a message box
                            // with the cover down; uncaught, the error would leave this callback
                            // and the cover would stay up.
                            try {
                              engine = ModeBattle::MakeEngine(result.reply.GetOr("BattleSeed").AsMap());
                            } catch (const Error& error) {
                              Log::Exception(error);
                              self->SendToFather(EPopupMsg::ShowBattleLoading, {false});
                              return ClientUtil::ShowPopupBox(GetLocalStr("INVALID_BATTLE_INFO"), self);
                            }
                            ModeEntry::OpenStarted(engine, result.reply, self);
                            // The owner's own start is marked on the local record at once, without
                            // fetching the raid again, and only after the battle has been opened.
                            if (raid->OwnerObjectID == self->user->objectId) raid->SupportedStamina = true;
                          });
}

void RaidSelectCard::Close() {
  // The box that Pressed opened may still be up when the timer or a message closes the screen.
  Send(EPopupMsg::HideCardInfoBox);
  ScenePopupController::Close();
}

void RaidSelectCard::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (!ModeEntry::Receive<ScenePopupController>(*this, sender, msg, param,
                                                {EPopupMsg::GoToWorldMap, EPopupMsg::GoToRaidMain}))
    return;
  // Only noted here: OnUncovered hands the flag to Init as its timer argument and clears it, so
  // one retry starts the end check once and a plain return does not.
  if (msg == EPopupMsg::Retry) checkRaidEnd = true;
}

// Back from a battle, the lenders and the raid as they are now, and the raid's end checked after a retry.
void RaidSelectCard::OnUncovered() {
  Init(user, ownerObjectID, checkRaidEnd);
  checkRaidEnd = false;
}
