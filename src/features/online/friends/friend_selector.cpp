/*
 * Lists the helpers a player may take into battle, marks the one picked and reports it to the
 * enclosing screen. FriendSelector::Apply starts the filter, which gathers and shuffles candidates
 * and calls back through OnFilterChanged; the selector then hands them to the list, where each row
 * fills its FriendViewer. Presses travel the other way, from the card view to its row, to the
 * selector and on to the screen as messages. The map user->dicLastFriendUsedTime is shared:
 * OnBattleStart writes it, the filter orders event friends by it, and rows count down from it and
 * drop entries that have run out.
 */
#include "features/online/friends/friend_selector.h"
#include "ui/widgets/ranks/rank_widgets.h"

#include "features/cards/card_menus.h"
#include "ui/framework/app_services.h"
#include "ui/framework/load_scene.h"

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/local_text.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/textures.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/online/friends/friend_manager.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

// The play-alone row is not counted here: with six candidates the list still waits for recommended
// players, with seven it does not.
constexpr int kFewCandidates = 6;
constexpr float kWaitStep = 0.1f;
constexpr float kBlockToastHeight = -32;
constexpr float kBlockToastSeconds = 1.5f;

// A player without a card counts as None, so the filter can compare attributes without testing for
// a missing card.
CardAttribute AttributeOf(const Ref<UserBase>& player) {
  return player->RepresentCard ? player->RepresentCard->atb : CardAttribute::None;
}

}  // namespace

// ---- FriendFilter ----

bool FriendFilter::CheckUsable(const Ref<CardInfo>& card) {
  const auto& cards = MasterTable::Instance().MasterCard;
  // The card's number serves as an index into the table, so it is checked against both ends first.
  // In a table of 200 entries, 0 to 199 pass and 200 is refused.
  if (!card || card->MasterCardID < 0 || card->MasterCardID >= cards.Count()) return false;
  const Ref<MasterCard> master = cards[card->MasterCardID];
  // A number within range may still lead to an empty or disabled entry, and wild cards cannot be
  // lent.
  return master && master->Enabled && !master->IsWildCard();
}

// The owner sets mom before this call, because FetchFriends ends in Filtering, which calls the
// owner back at once. The player and the attribute are stored first for the same reason: the list
// is already read during that call.
void FriendFilter::Init(CardAttribute firstAtb, const Ref<UserInfo>& player) {
  if (!IsActive()) SetActive(true);
  user = player;
  filterType = firstAtb;
  FetchFriends();
  ShowToggles();
}

void FriendFilter::FetchFriends() {
  const DateTime now = Util::GetServerTime();
  const double disableDays = MasterTable::Const()->FriendDisableDays;
  // The limit itself is excluded: with a limit of 7 days, a friend last seen 6.9 days ago stays
  // and one seen exactly 7 days ago is left out.
  myFriendList = Util::Randomize(user->FriendInfos.Where([&](const Ref<UserBase>& player) {
    return (now - player->LastMailFetch).TotalDays() < disableDays && CheckUsable(player->RepresentCard);
  }));
  FriendManager& manager = FriendManager::Instance();
  // Must follow the building of myFriendList, which it searches by objectId so that a player
  // already listed as a friend is not offered again as a recommended one.
  otherFriendList = Util::Randomize(manager.recommendInfos.Where([&](const Ref<UserBase>& player) {
    return !myFriendList.Any([&](const Ref<UserBase>& mine) { return mine->objectId == player->objectId; }) &&
           CheckUsable(player->RepresentCard);
  }));
  if (user->CheckOpen("FriendCardEvent")) {
    eventFriendList = manager.EventFriend;
  } else {
    eventFriendList->Clear();
  }
  Filtering();
}

void FriendFilter::Filtering() {
  // Recommended players fill the places that own friends leave free, up to twelve in all. With 3
  // own friends of the attribute, 7 + 5 - 3 gives 9 places; with 10, the count is capped at 7 and
  // 5 places remain.
  const int mine =
      myFriendList.Count([this](const Ref<UserBase>& player) { return AttributeOf(player) == filterType; });
  otherPlaces = MY_FRIEND_COUNT + RECOMMEND_FRIEND_COUNT - std::min(mine, MY_FRIEND_COUNT);
  if (mom) mom->OnFilterChanged();
}

List<Ref<UserBase>> FriendFilter::filteredFriendList() const {
  // Own friends and recommended players must match the chosen attribute. Event friends are not
  // tested against it and appear under each one.
  const auto hasAttribute = [this](const Ref<UserBase>& player) { return AttributeOf(player) == filterType; };
  const auto usedLately = [this](const Ref<UserBase>& player) {
    // Tests for an entry in the map, not for its age. An entry goes away when a row's countdown
    // finds its time run out.
    return user && user->dicLastFriendUsedTime.Contains(player->objectId);
  };
  // Event friends are split by one test into two parts, one put here and the other at the end, so
  // none is listed twice.
  List<Ref<UserBase>> list = eventFriendList->Where([&](const Ref<UserBase>& player) { return !usedLately(player); });
  // Takes from the front of the shuffled list, so after a removal the next recommended player
  // moves up while the others keep their order.
  list.AddRange(otherFriendList.Where(hasAttribute).Take(otherPlaces));
  list.AddRange(myFriendList.Where(hasAttribute).Take(MY_FRIEND_COUNT));
  list.AddRange(eventFriendList->Where(usedLately));
  return list;
}

// Leaves myFriendList alone, since a friend who was used stays listed and rests. The owner is not
// called back, so it has to take the row away itself.
void FriendFilter::Remove(const std::string& fiObjectId) {
  otherFriendList.RemoveAll([&](const Ref<UserBase>& player) { return player->objectId == fiObjectId; });
}

void FriendFilter::Choose(CardAttribute attribute) {
  // A tap on the attribute already shown changes nothing, which keeps the current choice and the
  // scroll position.
  if (attribute == filterType) return;
  filterType = attribute;
  ShowToggles();
  Filtering();
}

void FriendFilter::ShowToggles() {
  for (int index = 0; index < toggleBtns.Count(); ++index) {
    // The button's index is compared with the attribute's number, so the buttons have to stand in
    // the order of the enum.
    toggleBtns[index]->OnClicked(index == static_cast<int>(filterType));
  }
}

// ---- FriendViewer ----

void FriendViewer::ApplyUserInfo(const Ref<UserInfo>& player, const Ref<UserBase>& lender,
                                 const Handle<CardViewerSimple>& cardTemplate, bool isEventCard) {
  // Stored before anything else because Resting, ShowRelation and ShowEventLender read the lender
  // and the player from these fields.
  fi = lender;
  user = player;
  if (rank) rank->SetActive(false);  // a list that ranks its helpers shows the badge again after this
  if (!cardViewer && !MakeCardViewer(cardTemplate)) return;
  // The copy takes the changes below, the new ID and the adjusted level, so that the lender's own
  // record keeps its values.
  const auto card = Util::DeepCopy(lender->RepresentCard);
  card->ID = -1;  // a borrowed card
  card->AdjustFriendCardLevel(user);
  // The lender's own choice of transcendence skill, as their card shows it to them.
  const int trSlot = card->RepresentTRSlotIdx;
  card->UpdateBasicInfo(trSlot, false);
  cardViewer->Apply(card);
  cardViewer->GetNode()->SetLayerWithChildren(GetNode()->Layer());
  cardViewer->GetNode()->SetParent(cardViewerPivot, Keep::LocalPose);
  cardViewer->GetNode()->ResetLocalPose();
  userNameLabel->SetText(lender->GetNickname());
  userNameRoot->SetActive(true);

  const Ref<ConstValue> values = MasterTable::Const();
  // Must be set before the event or relation part is filled in, as Resting measures the rest with
  // it.
  Cooltime = isEventCard ? values->FriendCardEventUseCoolTime : values->FriendUseCooltime;
  // Rows are reused, so the cover and the time of the previous lender are cleared here. The two
  // methods below switch the cover on and do not switch it off.
  blocker->SetActive(false);
  friendUseTimeSpan->SetText("");
  ShowTrSkill(*card, trSlot);
  if (eventFriend) eventFriend->SetActive(isEventCard);
  if (isEventCard) {
    ShowEventLender(*card);
  } else {
    ShowRelation();
  }
  // Comes after both branches, since they decide whether the title is shown. A player without a
  // title, on a row with no relation label, gets no divider.
  if (splitLine) splitLine->SetActive(userTitle->IsActive() || (eventFriend && eventFriend->IsActive()));
  // Undoes what NoFriend set, in case the row was the play-alone row before; IsPlayAlone reads
  // this node.
  playAlone->SetActive(false);
}

// The row's card, made from the template on the first apply. The card takes the pointer first: it passes it on to
// the row.
bool FriendViewer::MakeCardViewer(const Handle<CardViewerSimple>& cardTemplate) {
  if (!cardTemplate) return false;
  cardViewer = Instantiate(cardTemplate, cardViewerPivot);
  cardViewer->SetActive(true);
  const Handle<FriendViewer> self = this;
  // One flag shared by the press and drag callbacks. It lives as long as either of them, beyond
  // this call.
  const auto dragged = New<bool>(false);
  cardViewer->onPressed = [self, dragged](bool down, Handle<Node>) {
    if (down) *dragged = false;
    if (self) self->OnPress(down);
  };
  cardViewer->onDrag = [self, dragged](Vec2, Handle<Node>) {
    // The first movement after a press finds the flag false, sets it and reports the drag. Later
    // movements find it true and are ignored until the next press.
    if (self && !std::exchange(*dragged, true)) self->OnDragStart();
  };
  cardViewer->onClick = [self] {
    if (self) self->OnClick();
  };
  return true;
}

void FriendViewer::ShowTrSkill(const CardInfo& card, int trSlot) {
  // Each step may end in null: a card that is not transcended, an empty slot, a skill with ID -1,
  // or one the table does not have. The skill's area is then hidden.
  const Ref<TrSkill> skill = card.IsTr ? card.GetTrSkill(trSlot) : nullptr;
  const Ref<MasterTR> tr = skill && skill->ID != -1 ? MasterTable::Instance().MasterTR.GetOr(skill->ID) : nullptr;
  if (trSkillRoot) trSkillRoot->SetActive(bool(tr));
  if (tr) {
    // The folder is passed separately, so it is cut from the stored path: "SkillIcon/abc" is asked
    // for as "abc".
    if (trSkillIcon) ClientUtil::SetTexture(trSkillIcon, "SkillIcon", Text::Replace(tr->Img, "SkillIcon/", ""));
    if (trSkillName) trSkillName->SetText(tr->GetName());
  }
}

// An event's hero, lent by no one: its own name and the event's title, and its own rest.
void FriendViewer::ShowEventLender(const CardInfo& card) {
  // Ends the countdown of the row's previous lender, so that two of them do not write to the same
  // label.
  StopAllRoutines();
  // The cover has to be up before the countdown starts below, because that loop ends at once when
  // it finds the cover hidden.
  if (Resting()) blocker->SetActive(true);
  // The name label reads no markup, as it shows names that players type: the hero's plain name, not its tier's colour.
  userNameLabel->SetText(card.GetMasterCard()->MasterData::GetName());
  if (eventFriend) {
    eventFriend->SetText(ClientUtil::GetLocalStr(fi->EventTitle));
    eventFriend->SetColor(Color::Rgb(0xFFEB04));
    eventFriend->applyGradient = true;
    eventFriend->gradientTop = Color{1, 1, 1, 1};
    eventFriend->gradientBottom = Color{1, 1, 1, 1};
  }
  StartRoutine(UpdateCooltime(Cooltime));
  if (friendOrNot) friendOrNot->SetActive(false);
  userTitle->SetActive(false);
}

// A player's hero: a friend's, a guild member's or another's, with the lender's title. A friend's hero rests after
// use.
void FriendViewer::ShowRelation() {
  std::string relation = "CODE_NON_FRIEND";
  // Friendship is tested before the guild, so a friend who is also a guild member reads as a
  // friend and is the one who may rest.
  if (user->IsFriend(fi->objectId)) {
    if (Resting()) blocker->SetActive(true);
    relation = "CODE_FRIEND";
  } else if (user->HasGuild() && user->GuildInfo->IsGuildUser(fi->objectId)) {
    relation = "CODE_GUILDUSER";
  }
  if (friendOrNot) {
    friendOrNot->SetActive(true);
    friendOrNot->SetText(ClientUtil::GetLocalStr(relation));
  }
  std::string title = fi->GetTitle(true);
  // Where the row has a relation label, a dash keeps the title's place filled. Without that label
  // an empty title is hidden.
  if (title.empty() && friendOrNot) title = "-";
  userTitle->SetText(title);
  userTitle->SetActive(!title.empty());
  // A covered friend shows what is left of the rest at once, also on a row reused by a rebuild.
  if (blocker->IsActive()) StartRoutine(UpdateCooltime(Cooltime));
}

bool FriendViewer::Resting() const {
  if (!fi || fi->objectId.empty() || !user->dicLastFriendUsedTime.Contains(fi->objectId)) return false;
  // With 12 hours, a helper used at 08:00 rests until 20:00 and is free at 20:00 exactly, the same
  // limit that UpdateCooltime applies.
  return user->dicLastFriendUsedTime[fi->objectId] + TimeSpan::FromHours(Cooltime) > Util::GetServerTime();
}

void FriendViewer::FadeBlocker(bool shown, float seconds) {
  if (!blocker || blocker->IsActive() == shown) return;
  Tween::CancelAll(blocker);
  if (shown) {
    // The parts are made transparent before the cover is switched on, so it does not flash at full
    // strength.
    for (const Handle<Component>& part : Fadable::Of(blocker)) part.As<Fadable>()->SetAlpha(0);
    blocker->SetActive(true);
    Tween::Alpha(blocker, 1, seconds);
    return;
  }
  // The end action holds the cover itself and not the row, and tests it again in case it is gone
  // by then.
  const Handle<Node> cover = blocker;
  // The cover stays active until the fade has ended, so the row refuses presses during that time.
  Tween::Alpha(cover, 0, seconds).OnComplete([cover] {
    if (cover) cover->SetActive(false);
  });
}

void FriendViewer::NoFriend() {
  // With no lender and no cover, a countdown still running on this row ends at its next pass and
  // does not overwrite the text set below.
  fi = nullptr;
  userNameRoot->SetActive(false);
  blocker->SetActive(false);
  if (trSkillRoot) trSkillRoot->SetActive(false);
  if (friendOrNot) friendOrNot->SetActive(false);
  if (eventFriend) eventFriend->SetActive(false);
  userTitle->SetActive(false);
  if (splitLine) splitLine->SetActive(false);
  if (cardViewer) cardViewer->SetActive(false);
  friendUseTimeSpan->SetText(ClientUtil::GetLocalStr("PLAY_ALONE"));
  playAlone->SetActive(true);
}

void FriendViewer::SetRank(int place) {
  if (!rank) return;
  userTitle->SetActive(false);
  if (eventFriend) eventFriend->SetActive(false);
  if (splitLine) splitLine->SetActive(false);
  rank->SetActive(true);
  rank->Apply(place);
}

bool FriendViewer::IsPlayAlone() const { return playAlone->IsActive(); }

void FriendViewer::LongClick() {
  // The cover is not tested here, so the card of a resting helper can still be looked at.
  if (!IsPlayAlone() && mom) mom->ShowFriendCardInfo(this);
}

std::string FriendViewer::RemainingText(TimeSpan remaining) {
  // Each part is padded to two digits: 3661 seconds left are shown as 01:01:01.
  return ClientUtil::GetLocalStr(
      "WAIT_TO_USE", false,
      Format("{0:D2}:{1:D2}:{2:D2}", remaining.Hours(), remaining.Minutes(), remaining.Seconds()));
}

// Takes the countdown up again when the row is shown once more. On a row without a cover or a
// player the loop ends at once.
void FriendViewer::OnEnable() { StartRoutine(UpdateCooltime(Cooltime)); }

// Reads the lender, the time of use and the clock anew on each pass, so the text follows server
// time and small delays in the wait do not add up.
Routine FriendViewer::UpdateCooltime(int hours) {
  while (blocker && blocker->IsActive() && user) {
    if (!fi || fi->objectId.empty() || !user->dicLastFriendUsedTime.Contains(fi->objectId)) break;
    const DateTime until = user->dicLastFriendUsedTime[fi->objectId] + TimeSpan::FromHours(hours);
    const DateTime now = Util::GetServerTime();
    if (until <= now) {
      // The time label stands outside the cover: an uncovered row reads as a friend's row that never rested.
      blocker->SetActive(false);
      friendUseTimeSpan->SetText("");
      // The filter reads the same map, so at its next reading the lender no longer counts as used
      // lately.
      user->dicLastFriendUsedTime.Remove(fi->objectId);
      break;
    }
    friendUseTimeSpan->SetText(RemainingText(until - now));
    co_await Seconds(1);
  }
}

void FriendViewer::OnPress(bool down) {
  // A covered row passes on neither press nor release, and as the choice is made on release, a
  // resting helper cannot be chosen.
  if (blocker->IsActive() || !mom) return;
  down ? mom->Pressed(this) : mom->Unpressed(this);
}

void FriendViewer::OnDragStart() {
  CancelCalls();
  if (mom) mom->Drag();
}

bool FriendViewer::OnLongPress() {
  LongClick();
  return true;
}

void FriendViewer::OnClick() {
  if (blocker->IsActive())
    AppServices::Get().Toast(ClientUtil::GetLocalStr(blockMsg), kBlockToastHeight, kBlockToastSeconds);
}

void UIListItemFriendCard::Apply(const Ref<UserBase>& lender) {
  UIListItem::Apply(lender);
  if (!lender) return fv->NoFriend();
  // An event title that is not empty is what marks the lender as an event's hero.
  fv->ApplyUserInfo(_userInfo, lender, cardTemplate, !lender->EventTitle.empty());
}

// ---- FriendSelector ----

void FriendSelector::OnCreate() {
  if (!father) father = GetInParents<ScenePopupController>();
}

void FriendSelector::Apply(const Ref<UserInfo>& player, const Handle<BattleSettingSelector>& selector, int firstAtb) {
  user = player;
  battleSettingSelector = selector;
  // Has to be set before Init, which calls OnFilterChanged before it returns.
  filter->mom = this;
  filter->Init(static_cast<CardAttribute>(firstAtb), user);  // which rebuilds the list
}

void FriendSelector::OnFilterChanged() {
  UpdateFriendList();
  scrollView->ResetPosition();
}

void FriendSelector::UpdateFriendList() {
  // A rebuilt list shows other helpers: the one chosen before may not be the one the start would name.
  if (selectedFriend) {
    selectedFriend->Cursor->SetActive(false);
    selectedFriend = nullptr;
    // Sent without any value to say that nothing is chosen. Choosing the play-alone row sends one
    // empty value instead.
    SendToScreen(EPopupMsg::FriendSelectorCardSelected, {});
  }
  const List<Ref<UserBase>> candidates = filter->GetFriendList();
  // The null entry reaches UIListItemFriendCard::Apply, which shows it through NoFriend.
  List<Ref<UserBase>> entries{nullptr};  // the play-alone row
  // The candidates that are known are listed while more are awaited, so that no wait is without an end.
  entries.AddRange(candidates);
  const bool awaitMore =
      waitBox && candidates.Count() <= kFewCandidates && FriendManager::Instance().recommendInfos.Empty();
  if (waitBox) waitBox->SetActive(awaitMore);
  if (awaitMore) {
    // Ends a wait begun by an earlier rebuild, so that one loop at most is left to fetch the
    // friends again.
    StopAllRoutines();
    StartRoutine(WaitFetchRecommendFriends());
  }
  friendList->Apply(entries, user, father);
  // The rows exist after the list has been applied, so they are tied to this selector here. A
  // reused row may still show the cursor of an earlier choice.
  for (const Handle<UIListItemFriendCard>& row : friendList->GetAllItems<UIListItemFriendCard>()) {
    row->fv->mom = this;
    row->fv->Cursor->SetActive(false);
  }
}

Routine FriendSelector::WaitFetchRecommendFriends() {
  while (FriendManager::Instance().recommendInfos.Empty()) co_await Seconds(kWaitStep);
  // Shuffles and rebuilds the list through OnFilterChanged. Recommended players are there by now,
  // so that rebuild hides the wait box and starts no new wait.
  filter->FetchFriends();
}

void FriendSelector::Pressed(const Handle<FriendViewer>& row) {
  isDrag = false;
  // The play-alone row has no visible card, so pressing it opens no box.
  if (row->cardViewer && row->cardViewer->IsActive()) {
    SendToScreen(EPopupMsg::ShowCardInfoBox,
                 {Value(Ref<Object>(row->cardViewer->ci)), row->GetNode()->WorldPosition()});
  }
}

void FriendSelector::Drag() {
  // Stays set until the next press, so the release that ends a drag chooses nothing.
  isDrag = true;
  SendToScreen(EPopupMsg::HideCardInfoBox);
}

void FriendSelector::Unpressed(const Handle<FriendViewer>& row) {
  if (isDrag) return;
  SendToScreen(EPopupMsg::HideCardInfoBox);
  // Releasing on the chosen row again keeps the choice and does not undo it.
  if (row == selectedFriend) return;
  if (selectedFriend) selectedFriend->Cursor->SetActive(false);
  selectedFriend = row;
  row->Cursor->SetActive(true);
  const bool hasCard = row->cardViewer && row->cardViewer->IsActive();
  SendToScreen(EPopupMsg::FriendSelectorCardSelected, {hasCard ? Value(Ref<Object>(row->cardViewer->ci)) : Value()});
}

void FriendSelector::ShowFriendCardInfo(const Handle<FriendViewer>& row) {
  if (!row->cardViewer || !row->cardViewer->ci) return;
  const Ref<CardInfo> card = row->cardViewer->ci;
  // The card's information stands over the place that holds the card view.
  ShowCardMenu(AppServices::CurrentUser(), card, row->cardViewerPivot, card->RepresentTRSlotIdx, father.Lock());
}

Ref<UserBase> FriendSelector::ChosenLender() const {
  return selectedFriend && !selectedFriend->IsPlayAlone() ? selectedFriend->fi : nullptr;
}

void FriendSelector::OnBattleStart() {
  const Ref<UserBase> lender = ChosenLender();
  if (!lender) return;
  // Friends alone get a time of use here. Other lenders are taken out of the recommended players
  // below.
  if (user->IsFriend(lender->objectId)) user->dicLastFriendUsedTime.Set(lender->objectId, Util::GetServerTime());
  // Taken out of the manager's list as well as the filter's, or the next FetchFriends would bring
  // the player back.
  FriendManager::Instance().recommendInfos.RemoveAll(
      [&](const Ref<UserBase>& player) { return player->objectId == lender->objectId; });
  filter->Remove(lender->objectId);
  friendList->Remove([&](const Handle<UIListItemBase>& row) {
    // The play-alone row holds null and is kept. A friend's row goes too, and comes back under its
    // cover at the next rebuild.
    const Ref<UserBase> shown = row->Data().As<Ref<UserBase>>();
    return shown && shown->objectId == lender->objectId;
  });
  selectedFriend = nullptr;
}

// The release that would hide the box may not arrive once the selector is disabled.
void FriendSelector::OnDisable() { SendToScreen(EPopupMsg::HideCardInfoBox); }

void FriendSelector::SendToScreen(EPopupMsg msg, const List<Value>& param) {
  if (father) father->OnMessage(father.Lock(), msg, param);
}

// ---- SmallCardViewer ----

void SmallCardViewer::Apply(const Ref<CardInfo>& card) {
  const Ref<MasterCard> master = card->GetMasterCard();
  const bool known = master && master->Enabled;
  // For an unknown card the notice is shown and the other parts are left as they were.
  forOldVersion->SetActive(!known);
  if (!known) return;
  // The card's own picture: its skin or its transcended look where it has one.
  CardViewerBase::SetCardImage(card->GetCardImageString(), master->ImageScale, repCardImg, repShadow);
  const std::string element = EnumName(card->atb);
  // The sprite is named after the attribute, except that Wild uses the white one.
  cardImgBg->SetSprite("CardInner_" + (element == "Wild" ? std::string("White") : element));
  cardLevel->SetText(std::to_string(card->level()));
  // A transcended card's level wears the colours of transcendence.
  cardLevel->applyGradient = card->IsTr;
  if (card->IsTr) {
    cardLevel->gradientTop = MenuCardViewer::awakeUpper;
    cardLevel->gradientBottom = MenuCardViewer::awakeLower;
  }
  // Grades are drawn four above the tier: tier 1 uses grade_5.
  for (const Handle<Sprite>& box : boxList) box->SetSprite(Format("grade_{0}", master->Tier + 4));
}
