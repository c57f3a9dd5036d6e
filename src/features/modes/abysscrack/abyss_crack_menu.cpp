/*
 * Runs the season's main menu: it chooses the page to show, counts down the two phases, opens the
 * ready screens and collects what the player is owed. Init finds the season and must succeed
 * before the rest can work, since eventInfo comes from there. Page changes set curState and go
 * through UpdateUI, which fills the visible page from the user's data. Server replies and loaded
 * scenes arrive later, so their callbacks hold a handle to the menu and test it before touching
 * it. OnMessage hides the menu behind a ready screen and brings it back, refreshed, afterwards.
 */
#include "features/modes/abysscrack/abyss_crack_menu.h"

#include "battle/model/card_info.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/decks/deck_screens.h"
#include "features/modes/abysscrack/abyss_crack_pages.h"
#include "features/modes/abysscrack/abyss_crack_ready.h"
#include "features/modes/mode_battle.h"
#include "features/shop/shop_box.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/results/rank_reward_list_popup.h"

namespace {

// The season's countdown: without a break after the days, and in days alone when more than two whole days are left.
std::string SeasonTimeText(TimeSpan left) { return ClientUtil::GetRemainTimeStr(left, false, left.Days() > 2); }

// An interrupted battle comes back over the ready screen of its floor.
const bool kResumable = [] {
  // The lambda runs once, while the program's static objects are set up, and kResumable exists
  // only to trigger it. Each pass copies its own boss flag into the callback, which outlives the
  // loop.
  for (const bool boss : {false, true}) {
    ModeBattle::SetResumeEntry(boss ? "AbyssCrackBossDungeon" : "AbyssCrackDungeon",
                               [boss](const Handle<ScenePopupController>& menu, int dungeonID,
                                      std::function<void(Handle<ScenePopupController>)> onOpened) {
                                 const Handle<AbyssCrackMenu> abyss = menu.As<AbyssCrackMenu>();
                                 const Ref<MasterAbyssCrackDungeon> floor =
                                     MasterTable::Instance().MasterAbyssCrackDungeon.GetOr(dungeonID);
                                 // False turns the resume down: wrong kind of menu, a floor the
                                 // table lacks, or one whose kind differs from the registered
                                 // entry. True means only that loading has begun; onOpened runs
                                 // later, once the ready screen is filled.
                                 if (!abyss || !floor || floor->IsBoss != boss) return false;
                                 if (boss) {
                                   abyss->ShowBossDungeonMenu(floor, std::move(onOpened));
                                 } else {
                                   abyss->ShowDungeonMenu(floor, std::move(onOpened));
                                 }
                                 return true;
                               });
  }
  return true;
}();

}  // namespace

// Null when there is no user or no current record, so callers test the result before using the
// season.
Ref<MasterAbyssCrack> AbyssSeasonOf(const Ref<UserInfo>& user) {
  return user && user->CurAbyssCrack ? user->CurAbyssCrack->GetMasterData() : nullptr;
}

List<Ref<MasterAbyssCrackDungeon>> AbyssFloorsOf(const MasterAbyssCrack& season) {
  return RowsWhere(MasterTable::Instance().MasterAbyssCrackDungeon,
                   [&](const MasterAbyssCrackDungeon& row) { return season.DungeonIDs.Contains(row.ID); });
}

// The end itself still counts as open: with an end at 10:00:00, the floors close for this test
// only after that instant.
bool AbyssFloorsOpen(const AbyssCrackInfo& record) { return Util::GetServerTime() <= record.DungeonEndDate; }

List<Ref<CardInfo>> AbyssPreviewCards(const MasterAbyssCrack& season) {
  List<Ref<CardInfo>> cards;
  for (const int id : season.TargetCards) {
    cards.Add(CardInfo::CreateMockCardInfo(-1, id, -1, -1, /*maxSkill=*/true, false, 0, -1, true));
  }
  return cards;
}

int AbyssFinishedQuests(const UserInfo& user) {
  return user.CurAbyssCrackQuests.Count(
      [](const Ref<AbyssCrackQuestInfo>& quest) { return quest->IsFinished() && !quest->IsRewarded; });
}

// ---- The menu ----

void AbyssCrackMenu::OnEnable() {
  // The node can be enabled before Init has set these two; Init then starts the countdown itself.
  if (!user || !eventInfo) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

// The order matters: the season comes first because everything below reads it, the page is chosen
// before UserInfoUpdated draws it, and the preview cards and figures are built from eventInfo.
// Without a season the menu closes and nothing else is set up.
void AbyssCrackMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  eventInfo = AbyssSeasonOf(user);
  if (!eventInfo) return Close();
  shopMenu->listener = this;
  questMenu->mom = this;
  AbyssCrackRanks::FetchAbyssCrackRankInfo(user);
  // Once the floors have closed the ranking is the landing page, so the default floor page must be
  // replaced before the first UpdateUI.
  if (!AbyssFloorsOpen(*user->CurAbyssCrack)) curState = AbyssCrackMenuState::Rank;
  CheckClaimAbyssCrackPreToken();
  UserRecordUpdated();
  UserInfoUpdated();
  SendToFather(EPopupMsg::TopBarExtra, {true, List<Value>{"AbyssToken", "AbyssEnterTicket"}});
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
  ReqRankReward();
  cardInfos = AbyssPreviewCards(*eventInfo);
  CreateChars();
  // If the label is not in an active scene yet, OnEnable starts the countdown later. Both use the
  // same routine name, so a restart replaces the running countdown instead of adding a second one.
  if (timer && timer->GetNode()->IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
  OpenGuidePopup();
}

// The season's figures, the farthest back first, each drawn a hundred orders above the one behind it.
void AbyssCrackMenu::CreateChars() { CreateSceneCharacters(eventInfo->CharInfos, charRoot, charPanel, createdChars); }

void AbyssCrackMenu::ShowMainPage() {
  curState = AbyssCrackMenuState::Main;
  UpdateUI();
}

void AbyssCrackMenu::ShowRankPage() {
  curState = AbyssCrackMenuState::Rank;
  UpdateUI();
}

void AbyssCrackMenu::ShowShopPage() {
  curState = AbyssCrackMenuState::Shop;
  UpdateUI();
}

void AbyssCrackMenu::ShowQuestPage() {
  curState = AbyssCrackMenuState::Quest;
  UpdateUI();
}

// Refreshes the badges and the score, then redraws the current page through UpdateUI, so callers
// need not do both.
void AbyssCrackMenu::UserInfoUpdated() {
  if (!eventInfo) return;
  const int finished = AbyssFinishedQuests(*user);
  const bool buyable = eventInfo->RemainBuyableItem(user);
  shopNoti->SetActive(buyable);
  dungeonClosedShopNoti->SetActive(buyable);
  questNoti->SetActive(finished > 0);
  questNumNoti->SetText(Format("{0}", finished));
  const Ref<AbyssCrackRankRecord> record = user->LastAbyssCrackRecord;
  // The last record may belong to an earlier season; its score and rank are then shown as dashes
  // rather than passed off as this season's.
  const bool mine = record && record->MasterID == eventInfo->ID;
  scoreLabel->SetText(mine ? Format("{0}", record->HighestScore) : "-");
  rankLabel->SetText(mine && record->Rank != kUnranked ? FormatLocal("CODE_RANK", record->Rank) : "-");
  UpdateUI();
}

void AbyssCrackMenu::UserRecordUpdated() { AbyssCrackRanks::ReCalcAbyssCrackRank(user); }

// Exactly one page is active, chosen by curState, and only that page is filled, so a hidden page
// may hold old data until it is shown. The tab row, by contrast, follows the floors' closing time
// and not curState.
void AbyssCrackMenu::UpdateUI() {
  if (!eventInfo) return;
  const bool open = AbyssFloorsOpen(*user->CurAbyssCrack);
  onDungeonOpenTabRoot->SetActive(open);
  dungeonClosedTabRoot->SetActive(!open);
  const auto show = [](const List<Handle<Node>>& marks, bool on) {
    for (const Handle<Node>& mark : marks) mark->SetActive(on);
  };
  dungeonListMenu->SetActive(curState == AbyssCrackMenuState::Main);
  questMenu->SetActive(curState == AbyssCrackMenuState::Quest);
  shopMenu->SetActive(curState == AbyssCrackMenuState::Shop);
  rankMenu->SetActive(curState == AbyssCrackMenuState::Rank);
  show(mainOn, curState == AbyssCrackMenuState::Main);
  show(questOn, curState == AbyssCrackMenuState::Quest);
  show(shopOn, curState == AbyssCrackMenuState::Shop);
  show(rankOn, curState == AbyssCrackMenuState::Rank);
  const Handle<AbyssCrackMenu> self = this;
  switch (curState) {
    case AbyssCrackMenuState::Main:
      // With no floor entered yet, -1 tells the list to centre by the number of cleared floors
      // instead of by ID.
      dungeonListMenu->Apply(user, lastEnterDungeon ? lastEnterDungeon->ID : -1, self);
      break;
    case AbyssCrackMenuState::Quest: questMenu->Apply(user); break;
    case AbyssCrackMenuState::Shop: shopMenu->Apply(user); break;
    case AbyssCrackMenuState::Rank: rankMenu->Apply(user, self); break;
  }
}

namespace {

// A floor's entry or its warden's over the menu, which remembers the floor entered.
template <class Ready>
void OpenReady(AbyssCrackMenu& menu, const std::string& scene, const Ref<MasterAbyssCrackDungeon>& dungeon,
               std::function<void(Handle<ScenePopupController>)> opened) {
  const Handle<AbyssCrackMenu> self = &menu;
  ClientUtil::LoadScene<Ready>(
      scene,
      [self, dungeon, opened](Handle<Ready> ready) {
        // The menu may have gone while the scene was loading; the ready screen is then neither
        // filled nor reported as opened.
        if (!self) return;
        ready->Apply(self->user, dungeon);
        // Read later by UpdateUI to centre this floor and by GoNext to find the one after it. It
        // is set only once the screen has loaded, so a load that never finishes leaves the earlier
        // floor in place.
        self->lastEnterDungeon = dungeon;
        if (opened) opened(ready);
      },
      &menu);
}

}  // namespace

void AbyssCrackMenu::ShowDungeonMenu(const Ref<MasterAbyssCrackDungeon>& dungeon,
                                     std::function<void(Handle<ScenePopupController>)> afterDungeonReadyOpened) {
  OpenReady<AbyssCrackDungeonReady>(*this, "AbyssCrackDungeonReady", dungeon, std::move(afterDungeonReadyOpened));
}

void AbyssCrackMenu::ShowBossDungeonMenu(const Ref<MasterAbyssCrackDungeon>& dungeon,
                                         std::function<void(Handle<ScenePopupController>)> afterDungeonReadyOpened) {
  OpenReady<AbyssCrackBossReady>(*this, "AbyssCrackBossReady", dungeon, std::move(afterDungeonReadyOpened));
}

void AbyssCrackMenu::ShowGameRule() {
  ClientUtil::ShowRulesBox(PvPPage::GetCombinedText("ABYSS_CRACK_RULE_DESC", 1), this, true);
}

void AbyssCrackMenu::ShowCardInfos() {
  // Copies of what the preview needs are taken now, so that it can still open with its cards if
  // the menu is gone when the scene arrives; only the layering needs the menu.
  const Ref<UserInfo> player = user;
  const List<Ref<CardInfo>> cards = cardInfos;
  const Handle<Node> anchor = cardPopPos ? cardPopPos : GetNode();
  const Handle<AbyssCrackMenu> self = this;
  // The preview stands in front of the menu, with the hub's back button over it.
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [self, player, cards, anchor](Handle<CardMenu> menu) {
        if (self) {
          self->SendToFather(EPopupMsg::ShowBackBtnUILayer, {menu});
          menu->GetNode()->SetLayerWithChildren(Layers::Find("UI"));
          menu->SetSort(self->maxSortOrder + 50);
          menu->SetDepth(self->maxDepth + 1);
        }
        menu->Open(player, cards, anchor, std::make_shared<Dict>(), {}, 0.01f);
      },
      this);
}

void AbyssCrackMenu::ShowRankRewards() {
  List<Ref<MasterAbyssCrackRankReward>> rows = MasterTable::Instance().MasterAbyssCrackRankReward.Where(
      [](const Ref<MasterAbyssCrackRankReward>& row) { return bool(row); });
  // The loop below overwrites Rewards. Without the copies it would change the master table's own
  // rows, which the ranking page also reads for its reward icons.
  rows = rows.Select([](const Ref<MasterAbyssCrackRankReward>& row) { return Util::DeepCopy(row); });
  SortBands(rows);
  Ref<MasterAbyssCrackRankReward> mine;
  for (const Ref<MasterAbyssCrackRankReward>& row : rows) {
    // The first fitting band in sorted order wins, and it stays empty when none fits.
    if (!mine && row->IsTargetReward(user->LastAbyssCrackRecord, AbyssCrackRanks::TotalRecordCnt)) mine = row;
    row->Rewards = row->PaidRewards();
  }
  const Handle<AbyssCrackMenu> self = this;
  ClientUtil::LoadScene<RankRewardListPopup>(
      "RankRewardListPopup",
      [self, rows, mine](Handle<RankRewardListPopup> list) {
        list->Init("LABEL_RANK_REWARD", "LABEL_RANK", rows, mine);
        if (self) list->SetSort(self->maxSortOrder + 10);
      },
      this);
}

void AbyssCrackMenu::ShowRecordDetail(const Ref<AbyssCrackRankRecord>& record) {
  // Lets one detail view through at a time: onLoadData covers the wait for the reply and the
  // scene, openedDetailPop the time the popup is open. Every early way out after this must clear
  // onLoadData, or no record could be opened again.
  if (onLoadData || openedDetailPop || !record) return;
  onLoadData = true;
  if (const Ref<BattleSeed> cached = AbyssCrackRanks::CachedSeedList.GetOr(record->objectId)) return OpenDetail(cached);
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<AbyssCrackMenu> self = this;
  // Only battles of past seasons are cached further down; a record of the running season is
  // fetched anew on each request.
  const bool pastSeason = eventInfo && record->MasterID != eventInfo->ID;
  const std::string id = record->objectId;
  user->CallCloudFunction("GetAbyssCrackDetailRecord", {{"RecordID", id}},
                          [self, pastSeason, id](const CloudResult& result) {
                            if (!self) return;
                            self->SendToFather(EPopupMsg::WaitBoxOff, {});
                            if (!result.Succeeded()) {
                              self->onLoadData = false;
                              return self->Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(result.ErrNo())});
                            }
                            // A reply without the record opens nothing: it has no battle to show.
                            const auto filled = New<AbyssCrackRankRecord>();
                            // Copying onto a blank record leaves BattleSeed empty if the reply has
                            // none. OpenDetail accepts that empty seed and just releases the
                            // loading flag.
                            if (const Value detail = result.reply.GetOr("DetailRecord"); detail.IsMap()) {
                              Util::CopySameNameValues(detail, Ref<Object>(filled));
                            }
                            if (pastSeason && filled->BattleSeed) {
                              AbyssCrackRanks::CachedSeedList.Set(id, filled->BattleSeed);
                            }
                            self->OpenDetail(filled->BattleSeed);
                          });
}

void AbyssCrackMenu::OpenDetail(const Ref<BattleSeed>& seed) {
  if (openedDetailPop || !seed) {
    onLoadData = false;
    return;
  }
  const Handle<AbyssCrackMenu> self = this;
  ClientUtil::LoadScene<UserBattleSettingPopup>(
      "UserBattleSettingPopup",
      [self, seed](Handle<UserBattleSettingPopup> popup) {
        if (!self) return;
        // The guard changes hands here: the flag is dropped and the open popup itself now blocks a
        // second one, until OnMessage hears that it closed.
        self->onLoadData = false;
        self->openedDetailPop = popup;
        popup->SetDepth(self->maxDepth + 1);
        popup->SetSortingLayer("Top");
        popup->Apply(seed);
      },
      this);
}

void AbyssCrackMenu::ReqRankReward() {
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  const Ref<AbyssCrackRankRecord> ranked = user->LastAbyssCrackRecord;
  // A claim goes out only after the count has ended, for a record of this same season, and only if
  // it was not taken yet. This makes it harmless to call both from Init and from the ranking
  // page's countdown.
  if (record->GetCalcEndDate() >= Util::GetServerTime() || ranked->MasterID != record->MasterID ||
      ranked->RewardTaken) {
    return;
  }
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<AbyssCrackMenu> self = this;
  // a claim sent again after a lost answer is answered as the first was
  user->CallCloudFunction("ReqAbyssCrackRankReward", Dict{}, [self](const CloudResult& result) {
    if (!self) return;
    self->SendToFather(EPopupMsg::WaitBoxOff, {});
    if (!result.Succeeded()) {
      return self->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
    }
    // Marked locally at once, so that another call finds RewardTaken set and sends nothing.
    self->user->LastAbyssCrackRecord->RewardTaken = true;
    const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
    const Value more = result.reply.GetOr("RemainTicketRewards");
    // The two popups are chained: the ticket rewards start from the callback of the first, and the
    // refresh runs after whichever is last. A reply without a RemainTicketRewards list goes
    // straight to the refresh.
    self->StartRoutine(ClientUtil::ShowRewardPopup(self, rewards, "AbyssCrack_End_Reward", {}, [self, more] {
      if (!self) return;
      if (!more.IsList()) return self->UpdateAfterTakeRewards();
      self->StartRoutine(
          ClientUtil::ShowRewardPopup(self, more.AsList(), "TITLE_RETURN_USER_ABYSSENTERTICKET_TOKEN", {}, [self] {
            if (self) self->UpdateAfterTakeRewards();
          }));
    }));
  });
}

void AbyssCrackMenu::UpdateAfterTakeRewards() {
  AbyssCrackRanks::ReCalcAbyssCrackRank(user);
  SendToFather(EPopupMsg::NewUserInfoReceived, {});
}

void AbyssCrackMenu::CheckClaimAbyssCrackPreToken() {
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  if (record->IsOpen || record->EndDate < Util::GetServerTime()) return;
  // Set before the answer so that a second Init in the meantime sends no second claim, and taken
  // back on failure so that a later one can try again. The callback holds the record itself, so
  // this works even after the menu is gone.
  record->IsOpen = true;
  const Handle<AbyssCrackMenu> self = this;
  const Ref<UserInfo> player = user;
  user->CallCloudFunction("ClaimAbyssCrackSavedToken", {}, [self, player, record](const CloudResult& result) {
    if (!result.Succeeded()) {
      record->IsOpen = false;
      return;
    }
    if (self) self->SendToFather(EPopupMsg::FetchUserMail, {});
  });
}

Routine AbyssCrackMenu::UpdateTimer() {
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  // Remembers that the floors were open when the countdown began. The jump to the ranking then
  // happens once, at the moment they close; a countdown that starts later never forces the page.
  bool dungeonPart = Util::GetServerTime() < record->DungeonEndDate;
  while (true) {
    const DateTime now = Util::GetServerTime();
    if (dungeonPart && now < record->DungeonEndDate) {
      timer->SetText(FormatLocal("CODE_DUNGEON_REMAIN_TIME", SeasonTimeText(record->DungeonEndDate - now)));
    } else {
      // Say the floors end at 10:00 and the season at 12:00. The first pass at or after 10:00
      // clears the flag, switches to the ranking and falls through to show the two hours left;
      // later passes only update the text, and the pass at 12:00 closes the menu.
      if (dungeonPart) {
        dungeonPart = false;
        curState = AbyssCrackMenuState::Rank;
        UserInfoUpdated();
      }
      if (now >= record->EndDate) {
        Close();
        co_return;
      }
      timer->SetText(FormatLocal("CODE_SHOP_REMAIN_TIME", SeasonTimeText(record->EndDate - now)));
    }
    co_await RealSeconds(1);
  }
}

void AbyssCrackMenu::GoNext() {
  const Ref<MasterAbyssCrack> mac = AbyssSeasonOf(user);
  // Last below needs at least one floor.
  if (!mac || mac->DungeonIDs.Empty()) return;
  // Starts from the last floor as the fallback. For IDs 11, 12, 13: after entering 12 the next is
  // 13, and after 13 it stays 13. With nothing entered yet and one floor cleared, index 1 gives
  // 12.
  int id = mac->DungeonIDs.Last();
  if (lastEnterDungeon) {
    const int at = mac->DungeonIDs.IndexOf(lastEnterDungeon->ID);
    if (mac->DungeonIDs.HasIndex(at + 1)) id = mac->DungeonIDs[at + 1];
  } else if (const int cleared = user->CurAbyssCrack->ClearHistory.Count(); mac->DungeonIDs.HasIndex(cleared)) {
    id = mac->DungeonIDs[cleared];
  }
  const Ref<MasterAbyssCrackDungeon> floor = MasterTable::Instance().MasterAbyssCrackDungeon.GetOr(id);
  if (!floor) return;
  if (floor->IsBoss) {
    ShowBossDungeonMenu(floor);
  } else {
    ShowDungeonMenu(floor);
  }
}

void AbyssCrackMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  const bool readyScreen = dungeonScenes.Contains(senderName);
  switch (msg) {
    using enum EPopupMsg;
    // The enumerators brought in above hide the methods of the same name, so this-> is needed to
    // call UserInfoUpdated and GoNext.
    case UserInfoUpdated: this->UserInfoUpdated(); break;
    case Opened:
      // A ready screen replaces the menu on screen; the Closed and GoToWorldMap cases bring it
      // back.
      if (readyScreen) SetActive(false);
      if (senderName == "UserBattleSettingPopup") openedDetailPop = sender.Cast<ScenePopupController>();
      break;
    case Closed:
      if (senderName == "UserBattleSettingPopup") openedDetailPop = {};
      // The menu returns only when a ready screen closes and no other popup is left. Otherwise it
      // would show up behind, say, a second ready screen opened by GoNext.
      if (!readyScreen || sceneClosed || !GetPopups().Empty()) break;
      [[fallthrough]];
    case GoToWorldMap:
      // Tested again because GoToWorldMap enters here directly, without the check above.
      if (sceneClosed) break;
      SetActive(true);
      // The floors may have closed while the player was away from the menu, so the page is settled
      // before the refresh draws it.
      if (!AbyssFloorsOpen(*user->CurAbyssCrack)) curState = AbyssCrackMenuState::Rank;
      UserRecordUpdated();
      this->UserInfoUpdated();
      break;
    case GoNext: this->GoNext(); break;
    default: break;
  }
}

void AbyssCrackMenu::ReqClose() {
  // While the floors are open, going back from the ranking leads to the floor page first. After
  // they close the ranking is the landing page, so the same action leaves the menu.
  if (eventInfo && AbyssFloorsOpen(*user->CurAbyssCrack) && curState == AbyssCrackMenuState::Rank) {
    curState = AbyssCrackMenuState::Main;
    UpdateUI();
    return;
  }
  GameModMenu::ReqClose();
}

void AbyssCrackMenu::Close() {
  // Undoes the two top bar and broadcaster messages sent by Init, before the base class closes the
  // menu.
  SendToFather(EPopupMsg::TopBarExtra, {false});
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
  GameModMenu::Close();
}
