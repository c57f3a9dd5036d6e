/*
 * Checks, confirms and sends the requests of the boss screen, and turns the screen into its
 * re-summon view. A summon or re-summon first passes the player's checks for the level and its
 * costs, then a yes/no box, and only a yes reaches the server. The reply callbacks put the
 * returned raid into RaidCache before they send the messages that leave the screen. Since boxes
 * and replies answer later, the callbacks hold a Handle to the screen and return without effect
 * once it is gone. ShowReSummon must run before ReSummonBoss, which does nothing until
 * reSummonRaidInfo is set.
 */
#include "features/modes/raid/summon_raid_boss.h"

#include "data/client/game_server_client.h"
#include "data/client/raid_cache.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/modes/raid/enter_raid.h"
#include "features/modes/raid/raid_user_list.h"
#include "features/shop/shop_box.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"

// Summons the chosen boss at curLevel. The level must be one whose opening reward the player has
// claimed, the same test by which ShowLevelLock shows the summon button.
void SummonRaidBoss::SummonBoss() {
  if (!curBossElt) return;
  const Ref<MasterMonster> boss = curBossElt->monsterInfo;
  if (!user->IsRewardedRaidLevel(boss->ID, curLevel)) {
    return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_NOT_OPEN_BOSS")});
  }
  // The table is searched by Level, but the request carries the row's ID, so the two must not be
  // swapped.
  const Ref<MasterRaid> row =
      FindRow(Tables().MasterRaid, [&](const MasterRaid& level) { return level.Level == curLevel; });
  if (!row) return;
  // The costs are asked one after another, and the first OnUsing that answers false ends the
  // summon before the box opens.
  if (!user->OnUsing("SoulStone", row->ReqSoulStone) || !user->OnUsing("DarkPiece", row->ReqDarkPiece) ||
      !user->OnUsing(boss->Element + "Gem", row->ReqGem)) {
    return;
  }
  // The record is keyed by the boss ID as text, and a boss without an entry counts as 0. With 3
  // recorded, level 4 gets the plain question and is sent with solo mode off, while level 3 or
  // lower gets the box with the solo checkbox.
  const Value reached = user->RaidOpenConditionRecord.GetOr(std::to_string(boss->ID));
  const int opened = reached.IsNone() ? 0 : Util::ConvertToInt(reached);
  const Handle<SummonRaidBoss> self = this;
  // The IDs are copied now, so a yes summons the boss and level that were chosen when the box
  // opened, even if the carousel moves meanwhile.
  const int bossID = boss->ID;
  const int raidID = row->ID;
  const std::string question = FormatLocal("POPUP_SUMMON_RAID_BOSS_NEW", curLevel);
  if (opened < curLevel) {
    return ClientUtil::ShowYesNoPopupBox(question, this, [self, bossID, raidID] {
      if (self) self->SendSummonPacket(bossID, raidID, false);
    });
  }
  // Both callbacks share this one bool: the checkbox writes it and the yes reads it at the moment
  // of the press. A plain captured bool would give each lambda its own copy, and the tick would be
  // lost.
  const auto solo = std::make_shared<bool>(false);
  ClientUtil::ShowYesNoPopupWithCheckBox(
      question, this,
      [self, bossID, raidID, solo] {
        if (self) self->SendSummonPacket(bossID, raidID, *solo);
      },
      [solo](bool checked) { *solo = checked; }, {}, 1, {}, TextAlignment::Automatic, "LABEL_RAID_SOLO_MODE");
}

void SummonRaidBoss::SendSummonPacket(int monsterID, int raidID, bool soloMode) {
  const Handle<SummonRaidBoss> self = this;
  GameServerClient::Instance().CallCloudFunc(
      "SummonRaidBoss",
      [self](bool success, Dict& reply) {
        if (!self) return;
        if (!success) {
          if (const Value* error = reply.Find("ErrNo")) ClientUtil::ShowPopupBox(GetLocalStr(error->ToString()), self);
          return;
        }
        // The cache is filled before GoToRaidMain goes out, so whatever answers that message can
        // already find the raid under its objectId.
        if (reply.Contains("RaidInfo")) {
          auto detail = New<RaidDetailInfo>();
          detail->raidInfo = Util::RecordFrom<UserRaid>(reply["RaidInfo"]);
          if (reply.Contains("RaidRecord")) detail->records.Add(Util::RecordFrom<UserRaidRecord>(reply["RaidRecord"]));
          RaidCache::Instance().raidDetailInfos.Set(detail->raidInfo->objectId, detail);
        }
        self->Send(EPopupMsg::GoToRaidMain);
        self->SendToFather(EPopupMsg::NewUserInfoReceived, {self->user});
      },
      // A summon sent again after a lost answer is the same press: the server answers it from the first.
      {{"MonsterID", monsterID}, {"RaidID", raidID}, {"SoloMode", soloMode}});
}

// Narrows the screen to the one boss and level of a given raid, and swaps the summon button for
// the re-summon one.
void SummonRaidBoss::ShowReSummon(const Ref<UserRaid>& raid, const Handle<RaidUserList>& page) {
  StopAllRoutines();
  // The centring that the opening scheduled may still be waiting for its frame; left alone, it
  // would run after this view has hidden its target or picked another boss.
  centring.Cancel();
  reSummonRaidInfo = raid;
  raidUserList = page;
  summonBtn->SetActive(false);
  reSummonBtn->SetActive(true);
  Handle<RaidBossElt> chosen;
  for (const Handle<RaidBossElt>& elt : elts) {
    const bool same = elt->monsterInfo->ID == raid->MonsterID;
    elt->GetNode()->SetActive(same);
    if (same && !chosen) chosen = elt;
  }
  // A raid's boss need not be among the carousel's, so one is made from the template without an
  // event. It goes to the end of elts, which keeps the first seasonBossElts entries the season's
  // own.
  if (!chosen) {
    if (const Ref<MasterMonster> monster = FindByID(Tables().MasterMonster, raid->MonsterID)) {
      chosen = Instantiate(raidBossEltTemplate, grid);
      chosen->GetNode()->SetActive(true);
      chosen->Apply(monster, this, nullptr);
      elts.Add(chosen);
    }
  }
  bossCards.Clear();
  if (chosen) AddBossCard(*chosen->monsterInfo);
  // Cleared first so that SelectBoss does not start from the earlier choice. chosen is still null
  // here if the monster table lacks the raid's boss.
  curBossElt = nullptr;
  SelectBoss(chosen);
  const Handle<RaidLevelElt> level =
      levelElts.Find([&](const Handle<RaidLevelElt>& elt) { return elt && elt->level == raid->RaidLevel; });
  for (const Handle<RaidLevelElt>& elt : levelElts) elt->GetNode()->SetActive(elt == level);
  if (level) SelectLevel(level);
  for (const Handle<Node>& button : levelSelectorButtons) button->SetActive(false);
  // Must come before the gauge and text below: UpdateInfo draws a full gauge with the preview's
  // health, which the raid's remaining HP then replaces.
  UpdateInfo();
  // The gauge never gets a negative value or a maximum under 1: a CurrentHP of -50 with a MaxHP of
  // 0 is drawn as 0 of 1.
  hpGauge->SetGauge(std::max(0.0, raid->CurrentHP), std::max(raid->MaxHP, 1.0), true);
  hpText->SetText(Format("{0:#,##0} / {1:#,##0}", raid->CurrentHP, raid->MaxHP));
  const Handle<SummonRaidBoss> self = this;
  // Waits a frame after the elements were switched on and off, then lays out both grids before
  // centring, because centring depends on where the elements stand.
  AfterFrames(1, [self, chosen, level] {
    if (!self) return;
    self->grid->Reposition();
    self->gridLevel->Reposition();
    if (self->scrollView) self->scrollView->ResetPosition();
    if (chosen) self->SetCenter(chosen->GetNode());
    if (level && self->centerOnChildLevel) self->centerOnChildLevel->CenterOn(level->GetNode());
  });
}

// Works from the raid it was given, not from the carousel, so boss, level and costs are those of
// reSummonRaidInfo.
void SummonRaidBoss::ReSummonBoss() {
  if (!reSummonRaidInfo) return;
  const Ref<UserRaid> raid = reSummonRaidInfo;
  if (!user->IsRewardedRaidLevel(raid->MonsterID, raid->RaidLevel)) {
    return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_NOT_OPEN_BOSS")});
  }
  const Ref<MasterRaid> row =
      FindRow(Tables().MasterRaid, [&](const MasterRaid& level) { return level.Level == raid->RaidLevel; });
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, raid->MonsterID);
  if (!row || !boss) return;
  if (!user->OnUsing("SoulStone", row->ReqSoulStone) || !user->OnUsing(boss->Element + "Gem", row->ReqGem)) return;
  const Handle<SummonRaidBoss> self = this;
  // The callbacks hold the raid itself, so the request and the reply concern the same raid even if
  // reSummonRaidInfo is replaced while they wait.
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("POPUP_RESUMMON_RAID_BOSS", raid->RaidLevel, raid->OwnerNickname), this, [self, raid] {
        if (!self) return;
        GameServerClient::Instance().CallCloudFunc(
            "ReSummonRaidBoss",
            [self, raid](bool success, Dict& reply) {
              if (!self) return;
              if (!success) {
                const Value* errNo = reply.Find("ErrNo");
                if (!errNo) return;
                const std::string error = errNo->ToString();
                ClientUtil::ShowPopupBox(GetLocalStr(error), self);
                // This refusal is final for the raid, so besides the error box it updates the
                // local data and leaves for the raid main view. Other refusals leave the screen as
                // it is.
                if (error == "ALREADY_RESUMMONED") {
                  // No longer re-summonable: the cached raid as well as the one this screen was given.
                  raid->OriginalOwnerObjectID = "???";
                  if (const Ref<RaidDetailInfo> cached = RaidCache::Instance().raidDetailInfos.GetOr(raid->objectId)) {
                    cached->raidInfo->OriginalOwnerObjectID = "???";
                  }
                  if (self->raidUserList && self->raidUserList->rewardTimer) {
                    self->raidUserList->rewardTimer->GetNode()->SetActive(false);
                  }
                  self->Send(EPopupMsg::GoToRaidMain);
                }
                return;
              }
              if (reply.Contains("RaidInfo")) {
                auto detail = New<RaidDetailInfo>();
                detail->raidInfo = Util::RecordFrom<UserRaid>(reply["RaidInfo"]);
                // A reply without RaidRecords gives an empty list.
                detail->records =
                    reply.GetOr("RaidRecords", List<Value>()).AsList().Select(Util::RecordFrom<UserRaidRecord>);
                // Stored under the same objectId that ShowRaidDetail receives next, so the fresh
                // detail has to be in the cache first.
                RaidCache::Instance().raidDetailInfos.Set(raid->objectId, detail);
                if (self->mom) self->mom->ShowRaidDetail(raid->objectId, true, !self->raidUserList, {});
              }
              self->Send(EPopupMsg::GoToRaidMain);
              self->SendToFather(EPopupMsg::NewUserInfoReceived, {self->user});
            },
            {{"RaidObjectID", raid->objectId}});
      });
}

// Claims the opening reward of curLevel for the chosen boss. The claim is what unlocks the summon,
// since IsRewardedRaidLevel decides that.
void SummonRaidBoss::ReqClaimLevelOpenReward() {
  if (!curBossElt) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  const Handle<SummonRaidBoss> self = this;
  user->CallCloudFunction("ClaimRaidLevelOpenReward",
                          {{"MasterMonsterID", curBossElt->monsterInfo->ID}, {"Level", curLevel}},
                          [self](const CloudResult& result) {
                            if (!self) return;
                            // Sent before the result is looked at, so the wait box closes on
                            // success and on refusal alike.
                            self->SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              return self->SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
                            // NewUserInfoReceived goes out from the popup's callback rather than
                            // straight from the reply, so the reward popup is started first.
                            self->StartRoutine(ClientUtil::ShowRewardPopup(self, rewards, {}, {}, [self] {
                              if (self) self->Send(EPopupMsg::NewUserInfoReceived);
                            }));
                          });
}
