#include "features/modes/invasion/invasion_boss.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_invasion.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/player/mode_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/invasion/invasion_menu.h"
#include "features/modes/mode_battle.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "platform/scene/clock.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

constexpr const char* kMode = "InvasionBossBattle";
constexpr float kToastHeight = -32;
constexpr float kBlockerFade = 0.15f;
constexpr double kLadder = 1000;

// The battle screen opens "InvasionBossBattleResult" at the end of the invasion's boss battle.
const bool kResultScreen = [] {
  BattleResults::SetUp("InvasionBossBattleResult", [](GameView& view, Handle<ScenePopupController> screen, bool) {
    if (const Handle<InvasionBossBattleResult> result = screen.As<InvasionBossBattleResult>()) {
      result->Init(view.master, view.user, Handle<ScenePopupController>(&view));
    }
  });
  return true;
}();

std::string RemainText(const std::string& key, TimeSpan remaining) {
  constexpr double kShortenAboveDays = 2;
  return ClientUtil::GetLocalStr(
      key, false, ClientUtil::GetRemainTimeStr(remaining, false, remaining.TotalDays() > kShortenAboveDays));
}

bool OwnsRecordOf(const UserInfo& player, const UserEventRankRecord& record) {
  return record.MasterID == player.CurInvasionInfo->MasterID;
}

}  // namespace

InvasionBossPeriod BossPeriodOf(const MasterInvasion& invasion, DateTime now) {
  const DateTime dungeonEnd = invasion.DungeonEndDate.ToServerTime();
  if (now <= dungeonEnd) return InvasionBossPeriod::Open;
  return now.AddMinutes(-invasion.CalcRankDurationM) < dungeonEnd ? InvasionBossPeriod::Counting
                                                                  : InvasionBossPeriod::Counted;
}

InvasionScoreStep ScoreStepOf(const MasterInvasion& invasion, int64_t total) {
  List<Ref<MasterInvasionScoreReward>> steps = invasion.GetScoreRewards();
  steps.Sort([](const Ref<MasterInvasionScoreReward>& a, const Ref<MasterInvasionScoreReward>& b) {
    return a->Score < b->Score;
  });
  InvasionScoreStep result;
  if (steps.Empty()) return result;
  result.index = steps.Count() - 1;
  for (int i = 0; i < steps.Count(); ++i) {
    if (steps[i]->Score > total) {
      result.index = i;
      break;
    }
  }
  result.target = steps[result.index];
  const double share = result.target->Score > 0 ? static_cast<double>(total) / result.target->Score : 1;
  result.ladder = kLadder * (result.index + share) / steps.Count();
  return result;
}

// ---- The boss's entry screen ----

void InvasionBossBattleReady::OnCreate() {
  if (progressStepLine) progressStepLine->SetActive(false);
}

void InvasionBossBattleReady::Open(const Ref<UserInfo>& player) {
  user = player;
  mi = user->CurInvasionInfo->GetMasterInvasion();
  if (!mi) return Close();
  const Ref<MasterMonster> boss = MasterTable::Instance().MasterMonster.GetOr(mi->BossID);
  title->SetText(boss ? boss->GetName() : "");
  if (!mi->BossDungeonDailyRewards.Empty()) dailyReward->SetBox(mi->BossDungeonDailyRewards.First());
  if (dungeonBuffIcon) ClientUtil::SetTexture(dungeonBuffIcon, "SkillIcon", mi->BuffIcon);
  if (dungeonBuffDesc) dungeonBuffDesc->TOOLTIP_STRING = mi->BuffDesc;
  if (dungeonBG) ClientUtil::LoadTexture("Map/" + mi->BossMapImage, dungeonBG);
  if (boss && bossRoot) bossFigure = InvasionFigures::Show(bossRoot, *boss, bossFigure);
  ShowPeriod();

  const int steps = mi->GetScoreRewards().Count();
  if (progressStepGrid && progressStepLine && steps > 0) {
    for (int i = 1; i < steps; ++i) Instantiate(progressStepLine, progressStepGrid)->SetActive(true);
    if (const Handle<Grid> grid = progressStepGrid.As<Grid>(); grid && totalProgress) {
      grid->cellWidth = totalProgress->GetNode()->Get<Widget>()->Size().x / steps;
    }
    progressStepGrid->Reposition();
  }
  curStepProgress->SetStandardNumericFormat("N0");
  UserInfoUpdated();
  if (IsActiveInScene()) {
    StopRoutine("UpdateTimer");
    StartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void InvasionBossBattleReady::OnEnable() {
  if (!mi) return;
  UserInfoUpdated();
  StopRoutine("UpdateTimer");
  StartRoutine(UpdateTimer(), "UpdateTimer");
}

void InvasionBossBattleReady::ShowPeriod() {
  const InvasionBossPeriod period = BossPeriodOf(*mi, Util::GetServerTime());
  enterBtn->SetActive(period == InvasionBossPeriod::Open);
  dailyRewardRoot->SetActive(period == InvasionBossPeriod::Open);
  calcRankBtn->SetActive(period == InvasionBossPeriod::Counting);
  endBtn->SetActive(period == InvasionBossPeriod::Counted);
}

void InvasionBossBattleReady::UserInfoUpdated() {
  const Ref<InvasionInfo> info = user->CurInvasionInfo;
  const int total = mi->BossDungeonDailyRewardTotalScore;
  dailyRewardProgress->SetText(
      info->DailyBossReward ? ClientUtil::GetLocalStr("LABEL_MAILBOX_CLAIMED")
                            : Format("{0:#,##0} / {1:#,##0}", std::min(info->DailyBossRewardScore, total), total));
  dailyReward->Acquired(info->DailyBossReward);
  if (dailyRewardDesc) {
    dailyRewardDesc->SetDesc(ClientUtil::GetLocalStr("TOOLTIP_INVASION_BOSS_DAILY_REWARD", false,
                                                     mi->BossDungeonDailyRewardBaseScore, info->DailyBossRewardScore,
                                                     total));
  }
  RankInfoUpdated();
}

void InvasionBossBattleReady::RankInfoUpdated() {
  const Ref<UserEventRankInfo> ranking = InvasionMenu::InvasionRankInfos();
  const int64_t total = ranking->TotalScore;
  const InvasionScoreStep target = ScoreStepOf(*mi, total);
  step->SetText(ClientUtil::GetLocalStr("LABEL_INVASION_STEP_DESC", false, target.index + 1));
  if (target.target) {
    totalProgress->SetGauge(target.ladder, kLadder, true);
    curStepProgress->SetGauge(static_cast<double>(total), static_cast<double>(target.target->Score), true);
    if (!target.target->Rewards.Empty()) nextStepReward->SetBox(target.target->Rewards.First());
  }
  rankList->Apply(ranking->TopInfos);
  if (!OwnsRecordOf(*user, *ranking->myRecord)) {
    myRankEmpty->SetActive(true);
    myRank->SetActive(false);
    return;
  }
  myRank->SetActive(true);
  myRankEmpty->SetActive(false);
  myRank->Apply(ranking->myRecord);
  for (const Handle<UIListItem_UserEventRank>& row : rankList->GetAllItems<UIListItem_UserEventRank>()) {
    if (!row->data || row->data->OwnerID != ranking->myRecord->OwnerID) continue;
    if (trackMyRank) trackMyRank->targetObj = row->GetNode();
    if (rankBottomOffset) rankBottomOffset->SetActive(false);
  }
}

Routine InvasionBossBattleReady::UpdateTimer() {
  const Ref<MasterInvasion> invasion = mi;
  while (Util::GetServerTime() < invasion->DungeonEndDate.ToServerTime()) {
    timer->SetText(
        RemainText("CODE_DUNGEON_REMAIN_TIME", invasion->DungeonEndDate.ToServerTime() - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
  UserInfoUpdated();
  ShowPeriod();
  enterBtn->SetActive(false);
  while (true) {
    const DateTime now = Util::GetServerTime();
    if (invasion->EndDate.ToServerTime() <= now) {
      Close();
      co_return;
    }
    if (!endBtn->IsActive() && BossPeriodOf(*invasion, now) == InvasionBossPeriod::Counted) {
      calcRankBtn->SetActive(false);
      endBtn->SetActive(true);
    }
    timer->SetText(RemainText("CODE_INVASION_REMAIN_TIME", invasion->EndDate.ToServerTime() - now));
    co_await RealSeconds(1);
  }
}

void InvasionBossBattleReady::OpenFriendSelect() {
  List<Ref<UserEventRankRecord>> leaders = InvasionMenu::InvasionRankInfos()->TopInfos;
  leaders.Sort([](const Ref<UserEventRankRecord>& a, const Ref<UserEventRankRecord>& b) { return a->Rank < b->Rank; });
  List<std::string> topIds;
  for (int i = 0; i < leaders.Count() && i < 3; ++i) topIds.Add(leaders[i]->OwnerID);
  const double now = FrameClock::RealNow();
  const bool fresh = topIds.All([&](const std::string& id) {
    const Profile* kept = userBaseInfos.Find(id);
    return kept && now - kept->timeStamp <= kProfileSeconds;
  });
  if (fresh) return OpenSelection(topIds);

  Send(EPopupMsg::WaitBoxOn);
  const Handle<InvasionBossBattleReady> self = this;
  user->CallCloudFunction("GetUserInfos", {{"UserIDs", topIds}}, [self, topIds](const CloudResult& result) {
    if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
    self->Send(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) return self->Toast(ClientUtil::GetLocalStr(result.ErrNo()));
    const Value profiles = result.reply.GetOr("UserInfos");
    if (!profiles.IsList()) return self->Toast(ClientUtil::GetLocalStr("UNABLE_TO_CONNECT_CHECK_NETWORK"));
    for (const Value& entry : profiles.AsList()) {
      const Ref<UserBase> profile = Util::RecordFrom<UserBase>(entry);
      if (profile->RepresentCard) {
        profile->RepresentCard->ID = -1;  // not one of the player's cards
        profile->RepresentCard->UpdateBasicInfo(profile->RepresentCard->RepresentTRSlotIdx, false);
      }
      self->userBaseInfos.Set(profile->objectId, Profile{profile, FrameClock::RealNow()});
    }
    self->OpenSelection(topIds);
  });
}

void InvasionBossBattleReady::OpenSelection(const List<std::string>& topIds) {
  List<Ref<UserBase>> profiles;
  for (const std::string& id : topIds) {
    if (const Profile* kept = userBaseInfos.Find(id)) profiles.Add(kept->userInfo);
  }
  ClientUtil::LoadScene<InvasionSelectCard>(
      "InvasionSelectCard",
      [player = user, profiles](Handle<InvasionSelectCard> selection) { selection->Init(player, profiles); }, this);
}

void InvasionBossBattleReady::ShowGameRule() { InvasionMenu::ShowRules(this); }

void InvasionBossBattleReady::ShowRewards() {
  if (mi) InvasionMenu::ShowRewardTables(*mi, this);
}

void InvasionBossBattleReady::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      if (mi) this->UserInfoUpdated();
      break;
    case InvasionRankInfoFetched:
      if (mi) RankInfoUpdated();
      break;
    case Opened:
      if (GetPopups().Count() == 1 && senderName != "PopupBox" && senderName != "RewardListTabPopup") SetActive(false);
      break;
    case Closed:
      if (GetPopups().Empty() && !sceneClosed) SetActive(true);
      break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

// ---- The card selection ----

List<Ref<UserBase>> InvasionSelectCard::Entries(const Ref<UserInfo>& player, const List<Ref<UserBase>>& leaders) {
  List<Ref<UserBase>> friends = player->FriendInfos.Where([&](const Ref<UserBase>& lender) {
    if (!lender || !lender->RepresentCard) return false;
    if (leaders.Any([&](const Ref<UserBase>& leader) { return leader && leader->objectId == lender->objectId; })) {
      return false;
    }
    const Ref<MasterCard> card = lender->RepresentCard->GetMasterCard();
    return card && card->isEnabled;
  });
  friends.Sort([](const Ref<UserBase>& a, const Ref<UserBase>& b) {
    return a->RepresentCard->CompareCardInfo(b->RepresentCard) < 0;
  });
  List<Ref<UserBase>> entries = leaders.Where([&](const Ref<UserBase>& leader) {
    return leader && leader->RepresentCard && leader->objectId != player->objectId;
  });
  entries.AddRange(friends);
  return entries;
}

void InvasionSelectCard::Init(const Ref<UserInfo>& player, const List<Ref<UserBase>>& leaders) {
  user = player;
  top3Users = leaders;
  invasionInfo = user->CurInvasionInfo->GetMasterInvasion();
  if (!invasionInfo) return Close();
  const List<Ref<UserBase>> entries = Entries(user, top3Users);
  for (int i = 0; i < entries.Count(); ++i) {
    const Ref<UserBase>& entry = entries[i];
    Handle<FriendViewer> row;
    if (i < created.Count()) {
      row = created[i];
    } else {
      const Handle<Node> made = Instantiate(rowTemplate, grid);
      row = made->GetInChildren<FriendViewer>(Search::WithInactive);
      created.Add(row);
    }
    if (entry->RepresentCard) entry->RepresentCard->UpdateBasicInfo(entry->RepresentCard->RepresentTRSlotIdx, false);
    const Handle<Node> rowNode = row->GetNode()->Parent();
    ClientUtil::InitTransform(rowNode);
    rowNode->SetActive(true);
    row->mom = this;
    row->ApplyUserInfo(user, entry, cardTemplate, false);
    row->StopAllRoutines();
    row->blockMsg = "TOAST_NO_SAME_CARD";
    row->blocker->SetActive(false);
    row->friendUseTimeSpan->SetActive(false);
    if (row->friendOrNot) row->friendOrNot->SetActive(false);
    const int leaderPlace = top3Users.IndexOf(entry);
    if (const Handle<Node> rankMark = rowNode->Find("rank")) {
      rankMark->SetActive(leaderPlace >= 0);
      if (const Handle<Label> number = rankMark->GetInChildren<Label>(Search::WithInactive);
          number && leaderPlace >= 0) {
        number->SetText(Format("{0}", leaderPlace + 1));
      }
    }
  }
  for (int i = entries.Count(); i < created.Count(); ++i) created[i]->GetNode()->Parent()->SetActive(false);
  battleSettingSelector->Apply(user, this, std::string(BattleSettingSelector::kCachedIndexKey));
  empty->SetActive(entries.Empty());
  grid->Reposition();
  UpdateSelectedCards();

  const Ref<MasterMonster> boss = MasterTable::Instance().MasterMonster.GetOr(invasionInfo->BossTokenID);
  title->SetText(boss ? boss->GetName() : "");
  stamina->SetText(Format("{0}", invasionInfo->EnterStaminaPrice));
  if (background) ClientUtil::LoadTexture("Map/" + invasionInfo->BossMapImage, background);
  if (boss) {
    for (const Handle<Picture>& picture : {monster, shadow}) {
      if (picture) ClientUtil::LoadTexture("CharImg/" + boss->Img, picture);
    }
  }
  monsterRoot->SetLocalScale({invasionInfo->BossImgScale, invasionInfo->BossImgScale, 1});
  const Ref<UserEventRankRecord> mine = InvasionMenu::InvasionRankInfos()->myRecord;
  LBScore->SetText(ClientUtil::GetLocalStr("CODE_BESTRECORD_SCORE", false,
                                           OwnsRecordOf(*user, *mine) ? Format("{0:#,##0}", mine->Score) : "--"));
  if (IsActiveInScene()) {
    StopRoutine("CheckTimerOver");
    StartRoutine(CheckTimerOver(), "CheckTimerOver");
  }
}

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
    if (!row || !row->cardViewer || !row->cardViewer->ci || !row->GetNode()->Parent()->IsActive()) continue;
    const bool chosen = selectedFriends.Contains(row);
    const int cardID = row->cardViewer->ci->MasterCardID;
    const bool conflicts = !chosen && inSlots.Any([&](const Handle<FriendViewer>& taken) {
      const Ref<CardInfo>& card = taken->cardViewer->ci;
      const Ref<MasterCard> master = card->GetMasterCard();
      return card->MasterCardID == cardID || (master && master->HeroPieceShareCardID == cardID);
    });
    row->FadeBlocker(conflicts, kBlockerFade);
  }
  List<Ref<CardInfo>> extra;
  for (const Handle<FriendViewer>& row : selectedFriends) {
    if (row) extra.Add(row->cardViewer->ci);
  }
  battleSettingSelector->SetExtraCards(extra);
}

void InvasionSelectCard::Pressed(const Handle<FriendViewer>& row) {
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
  const int place = selectedFriends.IndexOf(row);
  if (place >= 0) {
    selectedFriends[place] = {};
    row->Cursor->SetActive(false);
    return UpdateSelectedCards();
  }
  const int free = selectedFriends.FindIndex([](const Handle<FriendViewer>& taken) { return !taken; });
  if (free < 0 && selectedFriends.Count() >= MasterTable::Const()->RaidMaxAdditionalCardCount) {
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("MAX_SELECT_RAID_CARD"), kToastHeight});
  }
  const int cardID = row->fi->RepresentCard->MasterCardID;
  if (selectedFriends.Any(
          [&](const Handle<FriendViewer>& taken) { return taken && taken->cardViewer->ci->MasterCardID == cardID; })) {
    return;
  }
  free >= 0 ? void(selectedFriends[free] = row) : selectedFriends.Add(row);
  row->Cursor->SetActive(true);
  UpdateSelectedCards();
}

void InvasionSelectCard::UnselectCard(const Handle<CardViewerSimple>& slot) {
  const int place = selectedCards.IndexOf(slot);
  if (place >= 0) UnselectSlot(place);
}

void InvasionSelectCard::UnselectSlot(int index) {
  if (index < 0 || index >= selectedFriends.Count() || !selectedFriends[index]) return;
  selectedFriends[index]->Cursor->SetActive(false);
  selectedFriends[index] = {};
  UpdateSelectedCards();
}

void InvasionSelectCard::ShowFriendCardInfo(const Handle<FriendViewer>& row) {
  if (!row->cardViewer || !row->cardViewer->ci) return;
  const Ref<CardInfo> card = row->cardViewer->ci;
  const Handle<Node> from = row->cardViewerPivot;
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player = user, card, from](Handle<CardMenu> menu) {
        menu->Open(player, card, from, card->RepresentTRSlotIdx, {}, -1);
      },
      this);
}

void InvasionSelectCard::StartBossBattle() {
  if (battleSettingSelector->GetOverCostStatRatio() <= 0) {
    return Toast(ClientUtil::GetLocalStr("WARNING_COST_EXCEEDED"));
  }
  if (!user->OnUsing("Stamina", invasionInfo->EnterStaminaPrice,
                     {.listener = Ref<Object>(Handle<InvasionSelectCard>(this).Lock())})) {
    return;
  }
  if (battleSettingSelector->IsStaffOrBookUnequiped()) {
    const Handle<InvasionSelectCard> self = this;
    ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("Warning_StartBattle_Without_StaffORBook"), this, [self] {
      if (self && !self->sceneClosed) self->StartBossBattle_();
    });
    return;
  }
  StartBossBattle_();
}

void InvasionSelectCard::StartBossBattle_() {
  List<Handle<FriendViewer>> chosen = selectedFriends.Where([](const Handle<FriendViewer>& row) { return bool(row); });
  while (chosen.Count() > std::max(invasionInfo->MaxAdditionalCardCount, 0)) chosen.RemoveAt(chosen.Count() - 1);
  for (const Handle<FriendViewer>& row : chosen) {
    const Ref<CardInfo>& card = row->fi->RepresentCard;
    const Ref<MasterCard> share = card->GetShareCard();
    if (!share) continue;
    if (chosen.Any(
            [&](const Handle<FriendViewer>& other) { return other->fi->RepresentCard->MasterCardID == share->ID; })) {
      return Toast(ClientUtil::GetLocalStr("Toast_ShareCard_CantUse2", false, card->GetName(), share->GetName()));
    }
  }
  const List<std::string> ids =
      chosen.Select([](const Handle<FriendViewer>& row) { return row->fi->RepresentCard->objectId; });
  if (!ids.Empty()) return SendBattleStartPacket(ids);
  const Handle<InvasionSelectCard> self = this;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_RAID_ALONE"), this, [self] {
    if (self && !self->sceneClosed) self->SendBattleStartPacket({});
  });
}

void InvasionSelectCard::SendBattleStartPacket(const List<std::string>& cardIds) {
  if (father) SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, "Raid"});
  const Dict params{{"SelectedCards", cardIds},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex}};
  const Handle<InvasionSelectCard> self = this;
  ModeBattle::Start(user, kMode, params, this, [self](const Ref<GameMaster>& engine, const Dict& reply) {
    ModeBattle::OpenBattle(engine, self);
    if (const Value bonus = reply.GetOr("GuildSkillRewards"); bonus.IsList()) {
      ClientUtil::ShowGuildSkillRewardToast(self, bonus.AsList());
    }
  });
}

Routine InvasionSelectCard::CheckTimerOver() {
  const Ref<MasterInvasion> invasion = invasionInfo;
  while (Util::GetServerTime() < invasion->DungeonEndDate.ToServerTime()) {
    timer->SetText(
        RemainText("CODE_DUNGEON_REMAIN_TIME", invasion->DungeonEndDate.ToServerTime() - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
  Close();
  SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("LABEL_INVASION_TIMEOVER")});
}

bool InvasionSelectCard::CoveredBy(const std::string& sceneName) { return sceneName == "Battle2"; }

// Back from the boss's battle, the boss and the best three are shown anew.
void InvasionSelectCard::OnUncovered() { Init(user, top3Users); }

void InvasionSelectCard::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (msg == EPopupMsg::GoToWorldMap || msg == EPopupMsg::GoToRaidMain) Close();
  if (msg == EPopupMsg::GetCurBattleSettingIndex) {
    param.GetOr(0).As<CallbackObject<int>>()(battleSettingSelector->battleSettingIndex);
    return;
  }
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::Retry && invasionInfo && invasionInfo->DungeonEndDate.ToServerTime() <= Util::GetServerTime()) {
    Toast(ClientUtil::GetLocalStr("LABEL_INVASION_TIMEOVER"));
    Close();
  }
}

void InvasionSelectCard::Close() {
  Send(EPopupMsg::HideCardInfoBox);
  ScenePopupController::Close();
}

// ---- The boss battle's result ----

void InvasionBossBattleResult::OnCreate() {
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnNext}) button->SetActive(false);
}

void InvasionBossBattleResult::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::FFMode, {true});
}

void InvasionBossBattleResult::Close() {
  ScenePopupController::Close();
  SendToFather(EPopupMsg::FFMode, {false});
}

void InvasionBossBattleResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                                    const Handle<ScenePopupController>&) {
  master = engine;
  user = player;
  mi = user->CurInvasionInfo->GetMasterInvasion();
  for (const Handle<Node>& part : {resultRoot, scoreRenewRoot, baseScoreRoot, scoreRatioRoot, calcRankEndRoot}) {
    part->SetActive(false);
  }
  oldRank->SetActive(false);
  newRank->SetActive(false);
  winLose->Init(master->battleStatus->Clear);
  SendBattleEnd(std::nullopt, false, false);
}

void InvasionBossBattleResult::SendBattleEnd(const std::optional<List<int>>& rejected, bool freeMulligan, bool byAd) {
  const ModeBattle::Claim claim{.rejected = rejected.value_or(List<int>()),
                                .freeMulligan = freeMulligan,
                                .byAd = byAd,
                                .picked = rejected.has_value()};
  const Dict params = ModeBattle::EndParams(*master, claim);
  SendToFather(EPopupMsg::WaitBoxOn);
  const Handle<InvasionBossBattleResult> self = this;
  user->CallCloudFunction(master->battleStatus->Mod + "End", params, [self](const CloudResult& result) {
    if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
    self->SendToFather(EPopupMsg::WaitBoxOff);
    self->SendToFather(EPopupMsg::OnBattleEndResult);
    if (!result.Succeeded() && result.reply.GetOr("ErrNo").IsNone()) {
      ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(result.ErrNo()), self, [self] {
        if (self) self->ShowButtons(false);
      });
      return;
    }
    if (!result.Succeeded()) return self->OnError(result.ErrNo());
    AppServices::Get().ClearBattleProgress();
    self->StartRoutine(self->OnBattleEndComplete(result.reply));
  });
}

void InvasionBossBattleResult::OnError(const std::string& errorKey) {
  if (errorKey == "INVALID_BATTLE_INFO" || errorKey == "POST_ERROR") {
    AppServices::Get().ClearBattleProgress();
    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(errorKey), this, Bind(&InvasionBossBattleResult::GoMenu));
    return;
  }
  // Any other refusal: the player learns why, and may leave or fight again.
  ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(errorKey), this, Bind(&InvasionBossBattleResult::ShowButtons, true));
}

void InvasionBossBattleResult::ShowButtons(bool retry) {
  btnMenu->SetActive(true);
  btnRetry->SetActive(retry);
  btnNext->SetActive(false);
  btnGrid->Reposition();
}

Routine InvasionBossBattleResult::OnBattleEndComplete(Dict reply) {
  if (reply.GetOr("ValidateResult") == Value("ERROR")) {
    ShowButtons(true);
    SendToFather(EPopupMsg::FFMode, {false});
    co_return;
  }
  baseScore->SetText(ModeBattle::ReplyText(reply, "BaseScore", "0"));
  scoreRatio->SetText("x" + ModeBattle::ReplyText(reply, "ScoreRatio", "1"));
  const int64_t newScore = Text::TryParseInt64(reply.GetOr("Score").ToString()).value_or(0);
  const int64_t oldScore = Text::TryParseInt64(reply.GetOr("OldScore").ToString()).value_or(0);
  resultRoot->SetActive(true);
  co_await Seconds(0.2f);
  score->SetActive(true);
  score->SetSound(pointUpSound, false);
  score->SetGauge(static_cast<double>(newScore), std::numeric_limits<double>::max());
  co_await Seconds(0.55f);
  baseScoreRoot->SetActive(true);
  scoreRatioRoot->SetActive(true);

  const Ref<UserEventRankInfo> ranking = InvasionMenu::InvasionRankInfos();
  const Value newRecord = reply.GetOr("NewRecord");
  if (newRecord.IsMap()) {
    scoreRenewRoot->SetActive(oldScore < newScore);
    co_await Seconds(0.75f);
    const Ref<UserEventRankRecord> record = ranking->myRecord;
    oldRank->Apply(record);
    const int oldMasterID = record->MasterID;
    const int oldRankNumber = record->Rank;
    Util::CopySameNameValues(newRecord, Ref<Object>(record));
    const int rank = Text::TryParseInt(reply.GetOr("NewRank").ToString()).value_or(record->Rank);
    ranking->MyRank = rank;
    record->Rank = rank;
    newRank->Apply(record);
    rankRoot->SetActive(true);
    if (record->MasterID == oldMasterID && (rank != oldRankNumber || oldScore < newScore)) {
      const float drop = oldRankMove ? oldRankMove->to.y : 0;
      newRank->GetNode()->SetLocalPosition({0, -drop, 0});
      oldRank->SetActive(true);
      co_await Seconds(0.5f);
      newRank->SetActive(true);
      co_await Seconds(0.3f);
    } else {
      newRank->GetNode()->SetLocalPosition({0, 0, 0});
      newRank->SetActive(true);
      co_await Seconds(0.3f);
    }
  } else {
    co_await Seconds(0.75f);
    calcRankEndRoot->SetActive(true);
  }

  if (const Value rewards = reply.GetOr("Rewards"); rewards.IsList()) {
    co_await ClientUtil::ShowRewardPopup(this, rewards.AsList(), "LABEL_DAILY_REWARD");
  }
  co_await Seconds(0.1f);
  if (const Value* gameUser = reply.Find("GameUser"); gameUser && gameUser->IsMap()) {
    Util::CopySameNameValues(gameUser->AsMap(), user);
    user->ApplyLocalData();
  }
  if (oldScore < newScore) ranking->TotalScore += newScore - oldScore;
  if (mi) ranking->ReCalcRank(mi->ID);
  ShowButtons(true);
  SendToFather(EPopupMsg::FFMode, {false});
}

void InvasionBossBattleResult::GoMenu() {
  SendToFather(EPopupMsg::GoToWorldMap);
  Close();
}

void InvasionBossBattleResult::Retry() {
  SendToFather(EPopupMsg::Retry);
  Close();
}

void InvasionBossBattleResult::GoNext() {
  SendToFather(EPopupMsg::GoNext);
  Close();
}
