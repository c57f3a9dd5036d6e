/*
 * Runs the trial tower's menu, which shows the running season or else the last one ended, with the
 * player's score and rank, the grade rewards and a countdown. Init picks the season and fills the
 * reward rows, UpdateUI refreshes what depends on the player, and UpdateTimer ticks each second
 * while the season is open or in calculation. The ready screen and rank board open over the menu,
 * which hides and returns on their Opened and Closed messages. The map token reads the season data
 * by itself to announce a waiting reward or an unplayed season.
 */
#include "features/modes/tower/trial_tower_menu.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rankings/trial_tower_season.h"
#include "data/master/const_value.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/master_world_map_token.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/mode_battle.h"
#include "features/modes/tower/trial_tower_ranks.h"
#include "features/modes/tower/trial_tower_ready.h"
#include "features/modes/tower/trial_tower_season_reward.h"
#include "platform/scene/clock.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/record_pictures.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/rank_reward_list_popup.h"

namespace {

// Minutes before a season's end date that are set aside for calculating its results; UpdateTimer
// takes them off the time left to play.
double CalcMinutes() { return MasterTable::Const()->TrialTowerCalcSeasonResultTime; }

// A missing record or season counts as no match, so callers can pass either one unchecked and read
// the record after a true answer.
bool RecordIsOf(const Ref<TrialTowerRankRecord>& record, const Ref<MasterTrialTower>& season) {
  return record && season && record->Season == season->ID;
}

}  // namespace

// ---- The grade reward row ----

void UIListItemTrialTowerReward::OnCreate() {
  rewardedRoot->SetActive(false);
  realReward->SetActive(false);
}

void UIListItemTrialTowerReward::Apply(const Ref<MasterTrialTowerReward>& reward) {
  UIListItem::Apply(reward);
  title->SetText(FormatLocal("Format_Trial_Grade", reward->MinTrialGrade));
  // A random box carries its box ID as the reward's value, so the box's name is shown in its
  // place. An ID with no row leaves the text empty.
  if (const Ref<GeneralReward>& given = reward->Reward; given && given->RewardType == "RandomBox") {
    const auto& boxes = MasterTable::Instance().MasterRandomBox;
    const Ref<MasterRandomBox> box =
        FindRow(boxes, [&](const MasterRandomBox& row) { return row.BoxID == given->RewardValue; });
    valueLB->SetText(box ? box->GetBoxName() : "");
  } else {
    valueLB->SetText(given ? ToText(given->RewardValue) : "");
  }
  SetRewardIcon(*reward, reward_sprite, reward_tex);
  if (tooltip && reward->Reward) ItemBox::SetRewardTooltip(tooltip, reward->Reward);
}

void UIListItemTrialTowerReward::UpdateUserInfo(const Ref<UserInfo>& player) {
  // Shown only if the player's reward history holds this row's ID; with no player, tower info or
  // row data the mark is hidden. TrialTowerMenu::UpdateUI reads this node's state back to find the
  // first open reward.
  rewardedRoot->SetActive(player && player->TrialTowerInfo && data &&
                          player->TrialTowerInfo->RewardedHistory.Contains(data->ID));
}

Routine UIListItemTrialTowerReward::OpenRandomBox(Ref<GeneralReward> real, float delay) {
  if (showRealRewardEff) {
    const Handle<Node> effect = Instantiate(showRealRewardEff, GetNode());
    effect->SetActive(true);
  }
  // Only the reward types are compared. A row that promised a "RandomBox" and gave a "CardPiece"
  // differs, so its tooltip is switched off at once and the real reward takes the row's place
  // after the delay.
  const bool same = data && data->Reward && real && real->RewardType == data->Reward->RewardType;
  if (tooltip) tooltip->SetEnabled(same);
  if (real) realReward->SetBox(real);
  // The real reward is filled in before the wait, so it is ready when the two boxes change places.
  co_await Seconds(delay);
  rewardRoot->SetActive(same);
  realReward->SetActive(!same);
}

// ---- The menu ----

void TrialTowerMenu::OnCreate() { waitForNextSeason->SetActive(false); }

void TrialTowerMenu::OnEnable() {
  // The menu can be enabled before Init has chosen a season; Init then starts the countdown
  // itself.
  if (!info) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void TrialTowerMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  const Ref<MasterTrialTower> current = MasterTrialTower::GetCurTrialTowerInfo();
  // Between seasons the last ended one is shown. Entry stays disabled then, because UpdateUI
  // compares this season with the running one.
  info = current ? current : MasterTrialTower::GetLastEndedTrialTowerInfo();
  if (!info) return;  // no season has run yet: there is nothing to show
  dungeonElementDesc->SetText(
      FormatLocal("Format_Monster_AppearInfo", ClientUtil::GetLocalStr("Label_Attribute_" + info->Element)));
  dungeonBuffDesc->SetText(info->GetBuffDesc());
  // Several seasons can share a set of grade rewards: the rows are chosen by the season's reward
  // type, not by its ID.
  rewardList->Apply(
      RowsWhere(MasterTable::Instance().MasterTrialTowerReward,
                [&](const MasterTrialTowerReward& row) { return row.TrialRewardType == info->TrialRewardType; }),
      user, this);
  // Done before UpdateUI, which writes the record's rank on the screen, and only for a record of
  // the season shown.
  if (RecordIsOf(user->LastTrialTowerSeasonRecord, info)) TrialTowerRanks::ReCalcTrialTowerRank(user);
  UpdateUI();
  if (IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void TrialTowerMenu::UpdateUI() {
  if (!info) return;
  const Ref<TrialTowerRankRecord> record = user->LastTrialTowerSeasonRecord;
  // The last record may belong to an earlier season; its score and rank must not appear under this
  // one, so both read "-". A player with a score but no rank yet gets "-" for the rank alone.
  const bool mine = RecordIsOf(record, info);
  curTrialHighestScore->SetText(mine ? ToText(record->HighestScore) : "-");
  curTrialRank->SetText(mine && record->Rank != kUnranked ? FormatLocal("CODE_RANK", record->Rank) : "-");
  const Ref<MasterTrialTower> current = MasterTrialTower::GetCurTrialTowerInfo();
  if (const Handle<Button> button = enterBtn->Get<Button>()) button->SetInteractable(current == info);
  // The reward history is applied only when the player's tower progress belongs to the season
  // shown; otherwise the rows and the scroll stay as they are.
  if (user->TrialTowerInfo && user->TrialTowerInfo->CurID == info->ID) {
    Handle<UIListItemTrialTowerReward> firstOpen;
    for (const Handle<UIListItemTrialTowerReward>& reward : rewardList->GetAllItems<UIListItemTrialTowerReward>()) {
      reward->UpdateUserInfo(user);
      // The row must have been updated just before, as its rewarded mark serves as the answer
      // here. The first row without the mark is the next reward to earn.
      if (!firstOpen && !reward->rewardedRoot->IsActive()) firstOpen = reward;
    }
    // Scrolls sideways to that reward and keeps the vertical position. If it is the very first
    // row, the scroll is left alone.
    if (firstOpen && firstOpen->idx != 0) {
      const Vec3 at = firstOpen->GetNode()->LocalPosition();
      scrollView->SetScroll({at.x, scrollView->Scroll().y});
    }
  }
  UpdateUIBySeasonState();
}

void TrialTowerMenu::UpdateUIBySeasonState() {
  switch (TrialTowerRanks::PhaseOf(*info, Util::GetServerTime())) {
    case TrialTowerPhase::Open: {
      TrialTowerRanks::FetchTrialTowerRankInfo(user);
      const Ref<TrialTowerRankRecord> record = user->LastTrialTowerSeasonRecord;
      // Only the season directly before this one is settled here: in season 7 an untaken reward of
      // season 6 opens the pop-up, one of season 5 does not.
      if (record && info->ID == record->Season + 1 && !record->RewardTaken) ReqSeasonEndReward();
      break;
    }
    case TrialTowerPhase::Calculation:
      // While results are being calculated, the notice about the next season takes the place of
      // the enter button.
      enterBtn->SetActive(false);
      waitForNextSeason->SetActive(true);
      break;
    default: break;
  }
}

void TrialTowerMenu::ReqSeasonEndReward() {
  // Held from the request on, so that a second refresh while the pop-up loads opens no second one.
  if (newSeasonStartPop || seasonEndPopLoading) return;
  seasonEndPopLoading = true;
  const Handle<TrialTowerMenu> self = this;
  ClientUtil::LoadScene<TrialTowerSeasonEndRewardPopup>(
      "TrialTowerSeasonEndRewardPopup",
      [self](Handle<TrialTowerSeasonEndRewardPopup> popup) {
        if (!self) return;
        // The handle is stored before the loading flag falls, so the guard above holds without a
        // gap. OnMessage empties the handle when the pop-up closes.
        self->newSeasonStartPop = popup;
        self->seasonEndPopLoading = false;
        popup->Init(self->user, false);
      },
      this);
}

Routine TrialTowerMenu::UpdateTimer() {
  // The routine keeps counting for the season it was started with, even if info changes during a
  // wait.
  const Ref<MasterTrialTower> season = info;
  while (true) {
    const DateTime now = Util::GetServerTime();
    const TrialTowerPhase phase = TrialTowerRanks::PhaseOf(*season, now);
    if (phase == TrialTowerPhase::Open) {
      // Counts down to the start of the calculation, not to the end date. With 30 minutes of
      // calculation and an end at 12:00, the text at 11:00 shows 30 minutes left. The calculation
      // phase below then counts to 12:00 itself.
      timer->SetText(FormatLocal("Season_Timer_Prefix", ClientUtil::GetRemainTimeStr(DateTime(season->EndDate) -
                                                                                     now.AddMinutes(CalcMinutes()))));
    } else if (phase == TrialTowerPhase::Calculation) {
      timer->SetText(FormatLocal("Season_Timer_Wait_NextSeason_Prefix",
                                 ClientUtil::GetRemainTimeStr(DateTime(season->EndDate) - now)));
    } else {
      timer->SetText(ClientUtil::GetLocalStr("LABEL_WAIT_NEXT_SEASON"));
      // The season is over, so one last refresh disables the enter button; the routine then ends,
      // as nothing is left to count.
      UpdateUI();
      co_return;
    }
    co_await RealSeconds(1);
  }
}

void TrialTowerMenu::OpenTrialTowerReady() {
  const Handle<TrialTowerMenu> self = this;
  // The token to focus is named by the menu's own mode, with "TrialTower" if it has none.
  // CloseChild uses the same fallback, so both address the same token.
  const std::string tokenMod = gameMod ? gameMod->Mod : "TrialTower";
  ClientUtil::LoadScene<TrialTowerReady>(
      "TrialTowerReady",
      [self, tokenMod](Handle<TrialTowerReady> ready) {
        // The menu may be gone by the time the scene has loaded; the handle is tested before
        // anything is read through it.
        if (!self) return;
        ready->Init(self->user, self->info);
        if (!ready || ready->sceneClosed) return;  // no season has run: the ready screen had nothing to show
        ready->CloseCallback = [self] {
          if (self) self->CloseChild();
        };
        // The token leaves the highlighted layer and the camera moves to the ready screen's view.
        // CloseChild reverses both when the screen closes.
        self->Send(EPopupMsg::ChangeGameTokenFocusLayer, {tokenMod, "WorldMap"});
        self->Send(EPopupMsg::MoveWorldMapCamera, {self->offsetY, self->distance, self->duration});
      },
      this);
}

void TrialTowerMenu::OpenTrialTowerRankBoard() {
  const Handle<TrialTowerMenu> self = this;
  const std::string tokenMod = gameMod ? gameMod->Mod : "TrialTower";
  ClientUtil::LoadScene<TrialTowerRankMenu>(
      "TrialTowerRankMenu",
      [self, tokenMod](Handle<TrialTowerRankMenu> board) {
        if (!self) return;
        board->Init(self->user);
        board->CloseCallback = [self] {
          if (self) self->CloseChild();
        };
        self->Send(EPopupMsg::ChangeGameTokenFocusLayer, {tokenMod, "WorldMap"});
        // The rank board has a camera view of its own, apart from the ready screen's, but returns
        // through the same CloseChild.
        self->Send(EPopupMsg::MoveWorldMapCamera, {self->rankOffsetY, self->rankDistance, self->rankDuration});
      },
      this);
}

void TrialTowerMenu::CloseChild() {
  // If the menu itself has closed, a child that closes after it must not move the camera or
  // highlight the token again.
  if (sceneClosed) return;
  Send(EPopupMsg::MoveWorldMapCamera, {oriOffsetY, oriDistance, returnDuration});
  Send(EPopupMsg::ChangeGameTokenFocusLayer, {gameMod ? gameMod->Mod : "TrialTower", "WorldMapHighlight"});
}

void TrialTowerMenu::ShowGameRule() {
  ClientUtil::ShowRulesBox(PvPPage::GetCombinedText("TRIAL_TOWER_RULE_DESC", 1), this, true);
}

void TrialTowerMenu::ShowRankRewardInfo() {
  SendToFather(EPopupMsg::ReCalcTrialTowerRank, {});
  const List<Ref<MasterTrialTowerRankReward>> tiers = info->GetSortedRankRewardInfo();
  Ref<MasterTrialTowerRankReward> mine;
  const Ref<TrialTowerRankRecord> record = user->LastTrialTowerSeasonRecord;
  // The player's own tier is looked up only in the running season and with a record of it.
  // Otherwise mine stays empty and the list opens without one.
  if (MasterTrialTower::GetCurTrialTowerInfo() == info && RecordIsOf(record, info)) {
    mine = info->GetRankRewardFor(record->Rank, TrialTowerRanks::TotalRecordCnt);
  }
  ClientUtil::LoadScene<RankRewardListPopup>(
      "RankRewardListPopup",
      [tiers, mine](Handle<RankRewardListPopup> list) { list->Init("LABEL_RANK_REWARD", "LABEL_RANK", tiers, mine); },
      this);
}

void TrialTowerMenu::ShowCard() {
  int masterCardID = -1;
  for (const auto& tier : info->GetRankRewardInfo()) {
    for (const auto& reward : tier->Rewards) {
      // The first card piece found in the tiers decides the card; -1 means none yet, so later ones
      // are ignored. Its Extra field holds the card's master ID.
      if (masterCardID == -1 && reward && reward->RewardType == "CardPiece") masterCardID = reward->Extra;
    }
  }
  // A season whose rank rewards hold no card piece opens nothing.
  if (masterCardID == -1) return;
  const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(-1, masterCardID, -1, -1, true, false, 0, -1, true);
  // Without a place set for the card, it opens at the menu's own node.
  const Handle<Node> anchor = cardPopPos ? cardPopPos : GetNode();
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu", [player, card, anchor](Handle<CardMenu> menu) { menu->Open(player, card, anchor, 0, {}, 0.01f); },
      this);
}

void TrialTowerMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string senderName = sender ? sender->GetName() : "";
  if ((msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) && senderName == "TrialTowerSeasonEndRewardPopup") {
    customClose = msg == EPopupMsg::Opened;
    // Emptying the handle lets ReqSeasonEndReward open the pop-up again if a reward is still
    // waiting at a later refresh.
    if (msg == EPopupMsg::Closed) newSeasonStartPop = {};
  }
  // Handled ahead of the base class and ended here: the menu closes and passes the message on to
  // its father itself.
  if (msg == EPopupMsg::GoToWorldMap) {
    Close();
    SendToFather(msg, param);
    return;
  }
  GameModMenu::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated: UpdateUI(); break;
    case Retry:
      // A climb taken up after a restart stands over the menu itself: its retry leads to the ready screen all the same.
      if (!GetPopups().Any([](const Handle<IPopup>& open) { return open && open->GetName() == "TrialTowerReady"; })) {
        OpenTrialTowerReady();
      }
      break;
    case Opened:
      if (senderName == "Battle2" || senderName == "CardBook" || senderName == "RuneBook" ||
          senderName == "TrialTowerReady" || senderName == "TrialTowerRankMenu") {
        // The menu hides under these screens; the Closed case below brings it back for the battle,
        // the ready screen and the rank board.
        SetActive(false);
      }
      break;
    case Closed:
      if ((senderName == "Battle2" || senderName == "TrialTowerReady" || senderName == "TrialTowerRankMenu") &&
          !sceneClosed) {
        const List<Handle<IPopup>>& open = GetPopups();
        // After a battle the menu returns only if no other pop-up is open, so a ready screen still
        // standing keeps it hidden. The other two screens bring it back at once. The texts are
        // refreshed either way, since the score may have changed.
        if (senderName != "Battle2" || open.Empty()) SetActive(true);
        UpdateUI();
      }
      break;
    default: break;
  }
}

// ---- The token ----

void TrialTowerToken::UpdateUserData(const Ref<UserInfo>& player) {
  GameContentToken::UpdateUserData(player);
  if (floatings) floatings->SetActive(!IsLocked());
  const Ref<MasterTrialTower> season = MasterTrialTower::GetCurTrialTowerInfo();
  const Ref<TrialTowerRankRecord> record = player->LastTrialTowerSeasonRecord;
  // The same rule as in the menu: only an untaken reward of the season directly before the running
  // one counts. Between seasons there is no current season, so the notice stays hidden.
  const bool rewardWaits = season && record && !record->RewardTaken && season->ID == record->Season + 1;
  if (remainRewardNoti) {
    remainRewardNoti->SetActive(rewardWaits);
    // The countdown starts only when the notice can be seen in the scene, not merely when it has
    // been switched on.
    if (rewardWaits && remainRewardNoti->IsActiveInScene()) {
      RestartRoutine(UpdateTimer(season), "UpdateTimer");
    }
  }
  // Without a running season there is no season to have played: the badge stays hidden.
  if (notiIcon) notiIcon->SetActive(!IsLocked() && !clicked && season && (!record || record->Season != season->ID));
}

void TrialTowerToken::OnClick() {
  GameContentToken::OnClick();
  clicked = true;  // the badge stays hidden from the next refresh on
}

// Counts to the running season's end date and stops by itself once that has passed. The season is
// passed by value, so the routine holds its own reference across the waits.
Routine TrialTowerToken::UpdateTimer(Ref<MasterTrialTower> season) {
  while (Util::GetServerTime() < DateTime(season->EndDate)) {
    if (notiLabel) {
      notiLabel->SetText(ClientUtil::GetLocalStr("PVP_PORTAL_NOTI_DESC") + "\n" +
                         ClientUtil::GetRemainTimeStr(DateTime(season->EndDate) - Util::GetServerTime()));
    }
    co_await RealSeconds(1);
  }
}
