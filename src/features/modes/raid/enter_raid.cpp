/*
 * Runs the raid hub: it fetches the raid list, picks and orders the raids worth showing, and
 * builds one bar for each. A server reply goes into RaidCache first and the rows are built from
 * that cache, so a reopened hub can draw without a request while the list is young. Opening a raid
 * works the same way, with the detail request skipped or trimmed by the age of what is cached.
 * Child screens hide the hub, and their Opened and Closed messages drive hiding, return and
 * rebuild. Callbacks hold the hub by Handle, because a reply can arrive after it is gone.
 */
#include "features/modes/raid/enter_raid.h"

#include "core/server_clock.h"
#include "core/services/node_util.h"
#include "data/client/game_server_client.h"
#include "data/client/raid_cache.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/modes/raid/raid_bar.h"
#include "features/modes/raid/raid_rank_popup.h"
#include "features/modes/raid/raid_user_list.h"
#include "features/modes/raid/summon_raid_boss.h"
#include "platform/scene/engine.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/event_strip.h"

namespace {

constexpr const char* kMode = "Raid";

// lastGetRaidTimeStamp is taken from this clock, so the age of the list must be measured with it
// and not with server time.
float Unscaled() { return static_cast<float>(FrameClock::UnscaledNow()); }

// The rules stand over the hub on the interface's layer, left-aligned in small type.
constexpr int kRulesDepth = 100;
constexpr float kRulesFontSize = 14;

}  // namespace

// Both bounds are strict, so a season is not running at the very instant it opens or closes.
// Callers must expect an empty result between seasons.
Ref<MasterRaidSeason> EnterRaid::RunningSeason(DateTime now) {
  return FindRow(Tables().MasterRaidSeason, [&](const MasterRaidSeason& row) {
    return row.OpenTime.ToServerTime() < now && now < row.CloseTime.ToServerTime();
  });
}

void EnterRaid::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  rowTemplate->GetNode()->SetActive(false);
  empty->SetActive(false);
  refreshBtn->SetInteractable(false);
  // A stamp of -1 means that no list has been fetched yet. With a delay of 30 and a stamp of 100,
  // opening at 120 draws from the cache and opening at 131 asks the server.
  const float stamp = RaidCache::Instance().lastGetRaidTimeStamp;
  if (stamp == -1 || Unscaled() > stamp + MasterTable::Const()->GetRaidListDelay) {
    GetRaidList();
  } else {
    UpdateList();
  }
  refreshBtn->GetNode()->SetActive(!isLocked);
  UpdateNoti();
  if (eventGrid) eventGrid->Apply(kMode);
  // Close sends the same message with false to take these extras down again, so the two must stay
  // paired.
  SendToFather(EPopupMsg::TopBarExtra,
               {true, List<std::string>{"SoulStone", "FireGem", "WaterGem", "EarthGem", "DarkPiece"}});
}

void EnterRaid::Close() {
  GameModMenu::Close();
  SendToFather(EPopupMsg::TopBarExtra, {false});
}

void EnterRaid::GetRaidList() {
  // The button stays off until WaitGetRaidListBtn turns it on, which follows both a success and a
  // refusal, so requests cannot be stacked by tapping.
  refreshBtn->SetInteractable(false);
  Send(EPopupMsg::WaitBoxOn);
  const Handle<EnterRaid> self = this;
  user->CallCloudFunction("GetRaidList", {}, [self](const CloudResult& result) {
    if (!self || self->sceneClosed) return;
    self->Send(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) {
      self->SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
      // A refusal does not renew the stamp, so only the rest of the old delay is waited out. If
      // nothing was ever fetched, -1 plus a delay of 30 is already past at time 50 and the button
      // returns at once.
      self->StartRoutine(self->WaitGetRaidListBtn(), "WaitGetRaidListBtn");
      return;
    }
    // The stamp must be set before UpdateList, whose button routine reads it to know how long to
    // wait.
    RaidCache::Instance().lastGetRaidTimeStamp = Unscaled();
    RaidCache::Instance().ApplyRaidInfo(result.reply, self->user);
    self->UpdateList();
  });
}

Routine EnterRaid::WaitGetRaidListBtn() {
  // The stamp is read again on each frame, so a newer fetch lengthens a wait already under way.
  while (Unscaled() < RaidCache::Instance().lastGetRaidTimeStamp + MasterTable::Const()->GetRaidListDelay) {
    co_await NextFrame();
  }
  refreshBtn->SetInteractable(true);
}

// A key decides only when the two raids differ on it, so an earlier key outweighs the later ones:
// a running raid still to be fought stands before an ended one with a reward to claim. Two raids
// alike in every key give false both ways, as a sort needs.
bool EnterRaid::ComesFirst(const UserRaid& x, const UserRaid& y, const std::string& me, DateTime now) {
  const auto toFight = [&](const UserRaid& raid) { return raid.EndDate >= now && !raid.PlayedUsers.Contains(me); };
  const auto toClaim = [&](const UserRaid& raid) { return raid.RemainReward(me, now); };
  const auto running = [&](const UserRaid& raid) { return raid.EndDate >= now; };
  if (toFight(x) != toFight(y)) return toFight(x);
  if (toClaim(x) != toClaim(y)) return toClaim(x);
  if (running(x) != running(y)) return running(x);
  // A raid not yet open to everyone stands before one that is.
  if (x.IsGlobalOpened(now) != y.IsGlobalOpened(now)) return !x.IsGlobalOpened(now);
  const bool xAlive = x.CurrentHP > 0;
  if (xAlive != (y.CurrentHP > 0)) return xAlive;
  // Among living bosses the one that ends soonest is on top; among beaten ones, the one that ended
  // last.
  return xAlive ? x.RealEndDate < y.RealEndDate : x.RealEndDate > y.RealEndDate;
}

// Own raids, friends' raids and those that fit no other group come in first, then globally open
// raids of strangers fill the room that is left. The closing sort discards the order of these
// layers, so they settle which raids get in and not where they stand.
List<Ref<UserRaid>> EnterRaid::ShownRaids(const Ref<UserInfo>& player, DateTime now) {
  const std::string me = player->objectId;
  List<Ref<UserRaid>> own, friends, open, others;
  for (const Ref<RaidDetailInfo>& entry : RaidCache::Instance().GetAllRaidList()) {
    const Ref<UserRaid> raid = entry->raidInfo;
    // The first test that holds decides the group, so a friend's raid that is open to everyone is
    // handled as a friend's and not as a stranger's.
    if (raid->IsSummoner(me)) {
      own.Add(raid);
    } else if (raid->IsFriendRaid(*player)) {
      friends.Add(raid);
    } else if (raid->IsGlobalOpened(now)) {
      open.Add(raid);
    } else {
      others.Add(raid);
    }
  }
  const auto running = [&](const Ref<UserRaid>& raid) { return raid->EndDate > now && raid->CurrentHP > 0; };
  List<Ref<UserRaid>> shown = own;
  int keptOpen = 0;
  for (const auto& raid : friends) {
    // A friend's raid that is not globally open is shown without a further test. An open one must
    // still run or owe a reward, and it then uses up one of the global places.
    if (!raid->IsGlobalOpened(now)) {
      shown.Add(raid);
    } else if (raid->RemainReward(me, now) || running(raid)) {
      shown.Add(raid);
      ++keptOpen;
    }
  }
  shown.AddRange(others);
  for (const auto& raid : open) {
    // A stranger's raid that the player takes part in or can still collect from is kept even
    // beyond the limit, but it counts against it.
    if (raid->RemainReward(me, now) || raid->IsPlaying(me, now)) {
      shown.Add(raid);
      ++keptOpen;
    }
  }
  // A stranger's raid whose page was opened is cached twice, with its details and in the open list, until the list is
  // fetched again: it is one raid, told by its id.
  const auto isShown = [&](const Ref<UserRaid>& raid) {
    return shown.Any([&](const Ref<UserRaid>& other) { return other->objectId == raid->objectId; });
  };
  // With a limit of 10 and 3 open raids kept above, 7 more can be offered. The result may fall
  // below zero, which the loop below treats as no room.
  int room = MasterTable::Const()->MaxShowGlobalRaidCnt - keptOpen;
  List<Ref<UserRaid>> offered = open.Where([&](const Ref<UserRaid>& raid) {
    return raid->GlobalPlayedUsers.Count() < MasterTable::Const()->MaxGlobalRaidPlayer &&
           !raid->PlayedUsers.Contains(me) && raid->EndDate >= now && raid->CurrentHP > 0;
  });
  // The raids with the fewest global players come first, so the emptiest ones get the free places.
  offered.Sort(
      [](const auto& a, const auto& b) { return a->GlobalPlayedUsers.Count() < b->GlobalPlayedUsers.Count(); });
  for (const auto& raid : offered) {
    if (room <= 0) break;
    // A raid already in the list is passed over without using up a place.
    if (isShown(raid)) continue;
    shown.Add(raid);
    --room;
  }
  shown.Sort([&](const auto& x, const auto& y) { return ComesFirst(*x, *y, me, now); });
  return shown;
}

void EnterRaid::UpdateList() {
  // A hidden hub rebuilds when it is shown again.
  if (!GetNode()->IsActive()) {
    reserveUpdateList = true;
    return;
  }
  for (const Handle<RaidBar>& row : created) {
    if (row) Destroy(row->GetNode());
  }
  created.Clear();
  for (const Ref<UserRaid>& raid : ShownRaids(user, Util::GetServerTime())) {
    const Handle<RaidBar> row = Instantiate(rowTemplate, grid);
    ClientUtil::InitTransform(row->GetNode());
    // The template is hidden, so its copy must be switched on. Doing this before Apply lets Apply
    // start the bar's countdown, which it does only for a bar active in the scene.
    row->GetNode()->SetActive(true);
    row->mom = this;
    row->Apply(raid);
    created.Add(row);
  }
  const RaidCache& cache = RaidCache::Instance();
  empty->SetActive(cache.raidDetailInfos.Empty() && cache.globalRaidDetailInfos.Empty());
  // The new rows were added behind the spacer, so it has to move to the end again before the grid
  // is laid out.
  if (bottomSpacer) bottomSpacer->MoveToLast();
  grid->Reposition();
  RestartRoutine(WaitGetRaidListBtn(), "WaitGetRaidListBtn");
}

void EnterRaid::OnEnable() {
  GameModMenu::OnEnable();
  CheckUpdateList();
}

void EnterRaid::CheckUpdateList() {
  if (!reserveUpdateList) return;
  // The flag is cleared first because UpdateList raises it again if the hub is still hidden.
  reserveUpdateList = false;
  UpdateList();
}

void EnterRaid::UpdateNoti() {
  const DateTime now = Util::GetServerTime();
  const Ref<MasterRaidSeason> season = RunningSeason(now);
  bool levelOpenReward = false;
  if (season) {
    List<int> bosses = season->BossMonsters;
    for (const Ref<EnchantEvent>& event : RulesHost::Get().GetCurrEvent()) {
      // Bosses that a current event adds are checked beside the season's own.
      if (event && event->Action == "AddRaidBoss") bosses.Add(static_cast<int>(event->Param2));
    }
    int maxLevel = 0;
    for (const auto& row : Tables().MasterRaid) maxLevel = std::max(maxLevel, row->Level);
    for (const int boss : bosses) {
      // The level looked at is the one after the highest cleared, held at the top of the table.
      // With 20 levels, a best of 4 gives 5, while a best of 20 gives 20 and not 21.
      const int next = std::min(user->GetRaidMaxClearLevel(boss) + 1, maxLevel);
      levelOpenReward = levelOpenReward || !user->IsRewardedRaidLevel(boss, next);
    }
  }
  if (rewardableOpenLevelNoti) rewardableOpenLevelNoti->SetActive(levelOpenReward);
  if (summonableCount) {
    // The count gives way to the reward mark, so the two are not lit together. It stops at 99: a
    // player with 120 stones reads 99.
    summonableCount->SetText(ToText(std::min(user->SoulStone, 99)));
    summonableCount->SetActive(!levelOpenReward && user->SoulStone > 0);
  }
}

void EnterRaid::ShowRaidDetail(const std::string& raidID, bool force, bool loadScreen,
                               std::function<void(Handle<ScenePopupController>)> onLoaded) {
  const RaidCache& cache = RaidCache::Instance();
  const float now = Unscaled();
  const Ref<ConstValue> values = MasterTable::Const();
  // Asks the server for as little as the cached ages allow. A young detail opens the page with no
  // request; an older one is fetched again, with the friend list left out if that is still young
  // or the raid has ended. A forced call or an uncached raid asks for both.
  if (!force && cache.raidDetailInfos.Contains(raidID)) {
    const Ref<RaidDetailInfo> entry = cache.raidDetailInfos[raidID];
    if (entry->timeStamp + values->GetRaidDetailDelay > now) {
      ShowRaidUserList(raidID, std::move(onLoaded));
      return;
    }
    const std::string owner = entry->raidInfo->OwnerObjectID;
    // RaidFriendListRefreshMin is in minutes and the stamps are in seconds, so a value of 5
    // becomes 300.
    if (!owner.empty() && cache.raidFriendList.Contains(owner) &&
        cache.raidFriendList[owner]->timeStamp + values->RaidFriendListRefreshMin * 60.0f > now) {
      return GetRaidDetail(raidID, false, loadScreen, std::move(onLoaded));
    }
    return GetRaidDetail(raidID, entry->raidInfo->EndDate >= Util::GetServerTime(), loadScreen, std::move(onLoaded));
  }
  GetRaidDetail(raidID, true, loadScreen, std::move(onLoaded));
}

void EnterRaid::GetRaidDetail(const std::string& raidID, bool needFriendList, bool loadScreen,
                              std::function<void(Handle<ScenePopupController>)> onLoaded) {
  const Handle<EnterRaid> self = this;
  GameServerClient::Instance().CallCloudFunc(
      "GetRaidDetail",
      [self, raidID, loadScreen, onLoaded](bool success, Dict& reply) {
        if (!self || self->sceneClosed) return;
        if (!success) {
          // A failure without an ErrNo ends silently. No failure opens the page or calls onLoaded.
          if (reply.Contains("ErrNo"))
            self->SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr(reply["ErrNo"].ToString())});
          return;
        }
        RaidCache::Instance().ApplyRaidDetailInfo(raidID, reply);
        if (reply.Contains("GameUserObjectID")) {
          RaidCache::Instance().ApplyRaidFriendlist(reply["GameUserObjectID"].ToString(), reply);
        }
        // The cache is filled by now, so the page opens on the new data. Without loadScreen the
        // reply only refreshes the cache and onLoaded is dropped.
        if (loadScreen) self->ShowRaidUserList(raidID, onLoaded);
      },
      {{"RaidObjectID", raidID}, {"NeedFriendList", needFriendList}});
}

void EnterRaid::ShowRaidUserList(const std::string& raidID,
                                 std::function<void(Handle<ScenePopupController>)> onLoaded) {
  selectedRaidObjectID = raidID;
  const Handle<EnterRaid> self = this;
  ClientUtil::LoadScene<RaidUserList>(
      "RaidUserList",
      [self, onLoaded](Handle<RaidUserList> page) {
        if (!self) return;
        // The page gets its hub before Init runs, so that Init can already rely on it.
        page->mom = self;
        page->Init(self->user);
        if (onLoaded) onLoaded(page);
        self->FocusMap(self->offsetY, self->distance, self->duration);
      },
      this,
      [self] {
        if (self) self->ReturnMap();
      });
}

void EnterRaid::FocusMap(float y, float away, float seconds) {
  // A hub without a gameMod falls back to kMode to name its token.
  const std::string mode = gameMod ? gameMod->Mod : kMode;
  Send(EPopupMsg::ChangeGameTokenFocusLayer, {mode, "WorldMap"});
  Send(EPopupMsg::MoveWorldMapCamera, {y, away, seconds});
}

void EnterRaid::ReturnMap() {
  // When the hub itself has closed, the camera is left alone instead of being pulled back to the
  // hub's view.
  if (sceneClosed) return;
  Send(EPopupMsg::MoveWorldMapCamera, {oriOffsetY, oriDistance, returnDuration});
  Send(EPopupMsg::ChangeGameTokenFocusLayer, {gameMod ? gameMod->Mod : kMode, "WorldMapHighlight"});
}

void EnterRaid::ShowSummonBoss() {
  // Unlike the raid page and the ranking, this screen neither moves the camera on loading nor
  // returns it on closing.
  const Handle<EnterRaid> self = this;
  ClientUtil::LoadScene<SummonRaidBoss>(
      "SummonRaidBoss",
      [self](Handle<SummonRaidBoss> screen) {
        if (!self) return;
        screen->mom = self;
        screen->Open(self->user);
      },
      this, {}, false);
}

void EnterRaid::ShowRank() {
  const Ref<MasterRaidSeason> season = RunningSeason(Util::GetServerTime());
  if (season && season->HideSeasonInLeaderBoard) {
    return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_NO_RAID_RANK_SEASON")});
  }
  // The flag covers the time from the request to the loaded popup, and the handle covers the time
  // it is open. Both are needed to keep repeated taps from opening a second one.
  if (startShowRankPop || rankPop) return;
  startShowRankPop = true;
  const Handle<EnterRaid> self = this;
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<RaidRankPopup>(
      "RaidRank",
      [self](Handle<RaidRankPopup> popup) {
        if (!self) return;
        self->rankPop = popup.As<ScenePopupController>();
        self->startShowRankPop = false;
        popup->Init(self->user);
        self->FocusMap(self->rankOffsetY, self->rankDistance, self->rankDuration);
      },
      this);
  request.closeCallback = [self] {
    if (self) self->ReturnMap();
  };
  request.failCallback = [self] {
    // A failed load must lower the flag, or the ranking could not be opened again from this hub.
    if (self) self->startShowRankPop = false;
  };
  ClientUtil::OpenScreen(std::move(request));
}

void EnterRaid::ShowGameRule() {
  if (startShowRulePop || rulePop) return;
  startShowRulePop = true;
  const Handle<EnterRaid> self = this;
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<OkPopupBox>(
      "PopupBox",
      [self](Handle<OkPopupBox> box) {
        if (!self) return;
        self->rulePop = box.As<ScenePopupController>();
        self->startShowRulePop = false;
        box->ApplySceneSortAndDepth("Top", ScenePopupController::kUnchanged, kRulesDepth, Layers::Find("UI"));
        box->SetAlignment(TextAlignment::Left);
        box->label->fontSize = kRulesFontSize;
        box->label->SetText(PvPPage::GetCombinedText("RAID_RULE_DESC", 1));
      },
      this);
  request.failCallback = [self] {
    if (self) self->startShowRulePop = false;
  };
  ClientUtil::OpenScreen(std::move(request));
}

void EnterRaid::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (msg == EPopupMsg::GoToWorldMap) {
    // The hub closes itself, which also takes down its top bar extras, before the base class
    // handles the move to the map.
    Close();
    return GameModMenu::OnMessage(sender, msg, param);
  }
  GameModMenu::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case NewUserInfoReceived: UpdateNoti(); break;
    case Closed:
      if (!sceneClosed && GetPopups().Empty()) {
        // The hub must be active before UpdateList runs, which would otherwise only put the
        // rebuild off.
        SetActive(true);
        UpdateList();
      }
      if (senderName == "SummonRaidBoss") UpdateNoti();
      break;
    case Opened:
      // The first child screen hides the hub. "PopupBox" is exempt because the rules are read with
      // the hub still visible behind them.
      if (GetPopups().Count() == 1 && senderName != "PopupBox") SetActive(false);
      break;
    default: break;
  }
}
