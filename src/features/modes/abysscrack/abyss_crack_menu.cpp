#include "features/modes/abysscrack/abyss_crack_menu.h"

#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_list_tab_popup.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/mode_records.h"
#include "data/player/quest_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/decks/deck_screens.h"
#include "features/modes/abysscrack/abyss_crack_pages.h"
#include "features/modes/abysscrack/abyss_crack_ready.h"
#include "features/modes/mode_battle.h"
#include "features/shop/shop_box.h"
#include "platform/scene/clock.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};

// The season's countdown: without a break after the days, and in days alone when more than two are left.
std::string SeasonTimeText(TimeSpan left) { return ClientUtil::GetRemainTimeStr(left, false, left.TotalDays() > 2); }

List<Ref<CardInfo>> PreviewCards(const MasterAbyssCrack& season) {
  List<Ref<CardInfo>> cards;
  for (const int id : season.TargetCards) {
    cards.Add(CardInfo::CreateMockCardInfo(-1, id, -1, -1, /*maxSkill=*/true, false, 0, -1, true));
  }
  return cards;
}

int FinishedQuests(const UserInfo& user) {
  return user.CurAbyssCrackQuests.Count(
      [](const Ref<AbyssCrackQuestInfo>& quest) { return quest->IsFinished() && !quest->IsRewarded; });
}

// An interrupted battle comes back over the ready screen of its floor.
const bool kResumable = [] {
  for (const bool boss : {false, true}) {
    ModeBattle::SetResumeEntry(boss ? "AbyssCrackBossDungeon" : "AbyssCrackDungeon",
                               [boss](const Handle<ScenePopupController>& menu, int dungeonID,
                                      std::function<void(Handle<ScenePopupController>)> onOpened) {
                                 const Handle<AbyssCrackMenu> abyss = menu.As<AbyssCrackMenu>();
                                 const Ref<MasterAbyssCrackDungeon> floor =
                                     MasterTable::Instance().MasterAbyssCrackDungeon.GetOr(dungeonID);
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

Ref<MasterAbyssCrack> AbyssSeasonOf(const Ref<UserInfo>& user) {
  return user && user->CurAbyssCrack ? user->CurAbyssCrack->GetMasterData() : nullptr;
}

List<Ref<MasterAbyssCrackDungeon>> AbyssFloorsOf(const MasterAbyssCrack& season) {
  return RowsWhere(MasterTable::Instance().MasterAbyssCrackDungeon,
                   [&](const MasterAbyssCrackDungeon& row) { return season.DungeonIDs.Contains(row.ID); });
}

bool AbyssFloorsOpen(const AbyssCrackInfo& record) { return Util::GetServerTime() <= record.DungeonEndDate; }

// ---- The target card row ----

void UIListItem_AbyssCrackBuffCard::Apply(const int& masterCardID) {
  UIListItem::Apply(masterCardID);
  mac = AbyssSeasonOf(_userInfo);
}

void UIListItem_AbyssCrackBuffCard::UpdateBattleSetting(const Ref<BattleSetting>& setting) {
  if (!mac || !_userInfo) return;
  Ref<CardInfo> card =
      _userInfo->allCards.Find([&](const Ref<CardInfo>& owned) { return owned->MasterCardID == data; });
  const bool owned = card != nullptr;
  if (!card) card = CardInfo::CreateMockCardInfo(-1, data, -1, -1, false, false, 0, -1, true);
  const bool used = owned && setting && setting->CardList.Contains(card->ID);
  const double buff = used ? mac->GetBuffValue(card) : 0;
  cardViewer->Apply(card, setting ? setting->CardList : List<int>());
  cardViewer->SetColor(!owned ? kBlack : used ? kWhite : kGrey);
  if (!owned) {
    buffValue->SetText(ClientUtil::GetLocalStr("LABEL_NOT_HAVE"));
  } else if (buff != 0) {
    buffValue->SetText(Format("{0:0%}", buff));
  } else {
    buffValue->SetText(ClientUtil::GetLocalStr("NOT_USE_IN_BS"));
  }
  buffValue->SetColor(used ? kGreen : owned ? kWhite : kGrey);
  SetTooltip(card, used);
}

void UIListItem_AbyssCrackBuffCard::SetTooltip(const Ref<CardInfo>& card, bool used) {
  const auto mark = [](const std::string& text, bool on) { return on ? "[98f306]" + text + "[-]" : text; };
  std::string text = mark(ClientUtil::GetLocalStr("LABEL_ABYSSCRACK_BUFF_DESC_NOTUSE"), !used) + "\n";
  const int step = card->Grade + (card->IsTr ? card->TrGrade + 1 : 0);
  for (int i = 0; i < mac->BuffByEvolveRatio.Count(); ++i) {
    const std::string key = i < 6 ? "LABEL_ABYSSCRACK_BUFF_DESC_USE" : "LABEL_ABYSSCRACK_BUFF_DESC_USE_TR";
    text += mark(FormatLocal(key, mac->BuffByEvolveRatio[i], i < 6 ? i + 1 : i - 5), used && i == step);
    if (i + 1 < mac->BuffByEvolveRatio.Count()) text += "\n";
  }
  if (mac->BuffByPlusRatio > 0) {
    const double plus = used ? mac->BuffByPlusRatio * card->Plus : 0;
    text += "\n" + mark(FormatLocal("LABEL_ABYSSCRACK_BUFF_DESC_PLUS", mac->BuffByPlusRatio, plus), used);
  }
  if (tooltip) tooltip->SetDesc(text);
}

// ---- The buff panel ----

void AbyssCrackBuffViewer::Apply(const Ref<UserInfo>& player, int battleSettingIdx,
                                 const Handle<ScenePopupController>& screen) {
  user = player;
  father = screen;
  mac = AbyssSeasonOf(player);
  if (!mac) return;
  buffCardList->Apply(mac->TargetCards, user, screen);
  if (tooltip) tooltip->SetDesc(FormatLocal("LABEL_ABYSSCRACK_BUFF_RULE", mac->MaxBuffRatio));
  cardList = PreviewCards(*mac);
  UpdateBattleSettingIdx(battleSettingIdx);
}

void AbyssCrackBuffViewer::UpdateBattleSettingIdx(int idx) {
  if (!mac || !user->BattleSetting.HasIndex(idx)) return;
  curBSIdx = idx;
  for (const auto& row : buffCardList->GetAllItems<UIListItem_AbyssCrackBuffCard>()) {
    row->UpdateBattleSetting(user->BattleSetting[idx]);
  }
  std::string total = FormatLocal("FORM_ABYSSCRACK_BUFF", mac->GetTotalBuffValue(user, idx));
  if (const Ref<MasterSkill> skill = mac->GetAdditionalSkill()) {
    total += "\n" + FormatLocal("FORM_ABYSSCRACK_BUFF_2", skill->GetDesc(skill->MaxLv, "", 1, 0));
  }
  totalBuffRatio->SetText(total);
}

void AbyssCrackBuffViewer::ShowCards() {
  const Ref<UserInfo> player = user;
  const List<Ref<CardInfo>> cards = cardList;
  const Handle<Node> anchor = cardPopPos ? cardPopPos : GetNode();
  // The cards show the transcendence skills that the deck on the ready screen has chosen.
  const auto slots = std::make_shared<Dict>(
      user->BattleSetting.HasIndex(curBSIdx) ? user->BattleSetting[curBSIdx]->CardTrSkillIdxList : Dict());
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player, cards, anchor, slots](Handle<CardMenu> menu) { menu->Open(player, cards, anchor, slots, {}, 0.01f); },
      father);
}

// ---- The floor row ----

void UIListItem_AbyssCrackDungeon::Apply(const Ref<MasterAbyssCrackDungeon>& dungeon) {
  UIListItem::Apply(dungeon);
  const Ref<AbyssCrackInfo> record = _userInfo->CurAbyssCrack;
  const int cleared = record->ClearHistory.Count();
  startDeco->SetActive(idx == 0);
  title->SetText(FormatLocal("LABEL_ABYSSCRACK_FLOOR", idx + 1));
  title->SetActive(!dungeon->IsBoss);
  bossTitle->SetActive(dungeon->IsBoss);
  const bool locked = cleared < idx;
  enterBtn->SetName(Format("enter{0}", idx));  // a name a floor apart, so that each can be found
  lockedRoot->SetActive(locked);
  enterBtn->SetActive(!locked);
  lastEnterableDungeonEff->SetActive(!locked && idx == cleared);
  onCenterEff->SetActive(false);
  normalBG->SetColor(locked ? kGrey : kWhite);
  std::string best = "--";
  std::string key = "CODE_BESTRECORD";
  if (dungeon->IsBoss) {
    moveRoot->SetLocalPosition({0, -15, 0});
    bossBG->SetActive(true);
    normalBG->SetActive(false);
    if (record->MaxClearBossLV >= 1 || _userInfo->LastAbyssCrackRecord->IsBossRecord) {
      best = ToText(_userInfo->LastAbyssCrackRecord->HighestScore);
    }
    key = "CODE_BESTRECORD_SCORE";
  } else {
    if (idx < cleared) best = ToText(record->ClearHistory[idx]);
    moveRoot->SetLocalPosition({0, 0, 0});
    bossBG->SetActive(false);
    normalBG->SetActive(true);
  }
  minTurn->SetText(best == "--" ? ClientUtil::GetLocalStr("LABEL_ABYSSCRACK_NO_BEST") : FormatLocal(key, best));
}

void UIListItem_AbyssCrackDungeon::OnCenter() {
  onCenterEff->SetActive(_userInfo && _userInfo->CurAbyssCrack->ClearHistory.Count() >= idx);
}

void UIListItem_AbyssCrackDungeon::AwayFromCenter() { onCenterEff->SetActive(false); }

void UIListItem_AbyssCrackDungeon::OnEnter() {
  const Handle<AbyssCrackMenu> menu = father ? father : listener.As<AbyssCrackMenu>();
  if (!menu || !data) return;
  if (data->IsBoss) {
    menu->ShowBossDungeonMenu(data);
  } else {
    menu->ShowDungeonMenu(data);
  }
}

// ---- The floor page ----

void AbyssCrackDungeonListMenu::Apply(const Ref<UserInfo>& user, int targetDungeonID,
                                      const Handle<AbyssCrackMenu>& menu) {
  const Ref<MasterAbyssCrack> mac = AbyssSeasonOf(user);
  if (!mac) return;
  const List<Ref<MasterAbyssCrackDungeon>> floors = AbyssFloorsOf(*mac);
  int first =
      targetDungeonID < 0 ? user->CurAbyssCrack->ClearHistory.Count() : mac->DungeonIDs.IndexOf(targetDungeonID);
  first = std::clamp(first, 0, std::max(floors.Count() - 1, 0));
  dungeonList->Apply(floors, user, menu);
  const List<Handle<UIListItem_AbyssCrackDungeon>> rows = dungeonList->GetAllItems<UIListItem_AbyssCrackDungeon>();
  if (centerItem) centerItem->AwayFromCenter();
  centerItem = rows.GetOr(first);
  if (!centerItem) return;
  centerItem->OnCenter();
  if (scrollView) scrollView->Reveal(centerItem->GetNode());
}

void AbyssCrackDungeonListMenu::OnPress() {
  if (centerItem) centerItem->AwayFromCenter();
}

void AbyssCrackDungeonListMenu::OnRelease() {
  if (centerItem) centerItem->OnCenter();
}

void AbyssCrackDungeonListMenu::OnEnable() {
  if (!scrollView) return;
  pressKey = scrollView->onDragStarted.Add(BindWeak([this] { OnPress(); }));
  releaseKey = scrollView->onDragFinished.Add(BindWeak([this] { OnRelease(); }));
}

void AbyssCrackDungeonListMenu::OnDisable() {
  if (!scrollView) return;
  scrollView->onDragStarted.Remove(pressKey);
  scrollView->onDragFinished.Remove(releaseKey);
}

// ---- The menu ----

void AbyssCrackMenu::OnEnable() {
  if (!user || !eventInfo) return;
  StopRoutine("UpdateTimer");
  StartRoutine(UpdateTimer(), "UpdateTimer");
}

void AbyssCrackMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  eventInfo = AbyssSeasonOf(user);
  if (!eventInfo) return Close();
  shopMenu->listener = this;
  questMenu->mom = this;
  AbyssCrackRanks::FetchAbyssCrackRankInfo(user);
  if (!AbyssFloorsOpen(*user->CurAbyssCrack)) curState = AbyssCrackMenuState::Rank;
  CheckClaimAbyssCrackPreToken();
  UserRecordUpdated();
  UserInfoUpdated();
  SendToFather(EPopupMsg::TopBarExtra, {true, List<Value>{"AbyssToken", "AbyssEnterTicket"}});
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
  ReqRankReward();
  cardInfos = PreviewCards(*eventInfo);
  CreateChars();
  if (timer && timer->GetNode()->IsActiveInScene()) {
    StopRoutine("UpdateTimer");
    StartRoutine(UpdateTimer(), "UpdateTimer");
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

void AbyssCrackMenu::UserInfoUpdated() {
  if (!eventInfo) return;
  const int finished = FinishedQuests(*user);
  const bool buyable = eventInfo->RemainBuyableItem(user);
  shopNoti->SetActive(buyable);
  dungeonClosedShopNoti->SetActive(buyable);
  questNoti->SetActive(finished > 0);
  questNumNoti->SetText(Format("{0}", finished));
  const Ref<AbyssCrackRankRecord> record = user->LastAbyssCrackRecord;
  const bool mine = record && record->MasterID == eventInfo->ID;
  scoreLabel->SetText(mine ? Format("{0:#,##0}", record->HighestScore) : "-");
  rankLabel->SetText(mine && record->Rank != kUnranked ? FormatLocal("CODE_RANK", record->Rank) : "-");
  UpdateUI();
}

void AbyssCrackMenu::UserRecordUpdated() { AbyssCrackRanks::ReCalcAbyssCrackRank(user); }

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
      dungeonListMenu->Apply(user, lastEnterDungeon ? lastEnterDungeon->ID : -1, self);
      break;
    case AbyssCrackMenuState::Quest: questMenu->Apply(user); break;
    case AbyssCrackMenuState::Shop: shopMenu->Apply(user); break;
    case AbyssCrackMenuState::Rank: rankMenu->Apply(user, self); break;
  }
}

void AbyssCrackMenu::ShowDungeonMenu(const Ref<MasterAbyssCrackDungeon>& dungeon,
                                     std::function<void(Handle<ScenePopupController>)> afterDungeonReadyOpened) {
  const Handle<AbyssCrackMenu> self = this;
  ClientUtil::LoadScene<AbyssCrackDungeonReady>(
      "AbyssCrackDungeonReady",
      [self, dungeon, afterDungeonReadyOpened](Handle<AbyssCrackDungeonReady> ready) {
        if (!self) return;
        ready->Apply(self->user, dungeon);
        self->lastEnterDungeon = dungeon;
        if (afterDungeonReadyOpened) afterDungeonReadyOpened(ready);
      },
      this);
}

void AbyssCrackMenu::ShowBossDungeonMenu(const Ref<MasterAbyssCrackDungeon>& dungeon,
                                         std::function<void(Handle<ScenePopupController>)> afterDungeonReadyOpened) {
  const Handle<AbyssCrackMenu> self = this;
  ClientUtil::LoadScene<AbyssCrackBossReady>(
      "AbyssCrackBossReady",
      [self, dungeon, afterDungeonReadyOpened](Handle<AbyssCrackBossReady> ready) {
        if (!self) return;
        ready->Apply(self->user, dungeon);
        self->lastEnterDungeon = dungeon;
        if (afterDungeonReadyOpened) afterDungeonReadyOpened(ready);
      },
      this);
}

void AbyssCrackMenu::ShowGameRule() {
  ClientUtil::ShowPopupBox(PvPPage::GetCombinedText("ABYSS_CRACK_RULE_DESC", 1), this, {}, false, TextAlignment::Left);
}

void AbyssCrackMenu::ShowCardInfos() {
  const Ref<UserInfo> player = user;
  const List<Ref<CardInfo>> cards = cardInfos;
  const Handle<Node> anchor = cardPopPos ? cardPopPos : GetNode();
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player, cards, anchor](Handle<CardMenu> menu) {
        menu->Open(player, cards, anchor, std::make_shared<Dict>(), {}, 0.01f);
      },
      this);
}

void AbyssCrackMenu::ShowRankRewards() {
  List<Ref<MasterAbyssCrackRankReward>> rows = MasterTable::Instance().MasterAbyssCrackRankReward.Where(
      [](const Ref<MasterAbyssCrackRankReward>& row) { return row && row->Enabled; });
  rows = rows.Select([](const Ref<MasterAbyssCrackRankReward>& row) { return Util::DeepCopy(row); });
  SortBands(rows);
  Ref<MasterAbyssCrackRankReward> mine;
  for (const Ref<MasterAbyssCrackRankReward>& row : rows) {
    if (!mine && row->IsTargetReward(user->LastAbyssCrackRecord, AbyssCrackRanks::TotalRecordCnt)) mine = row;
    row->Rewards = row->PaidRewards();
  }
  const auto tab = New<RewardListTabData>();
  tab->tabName = "LABEL_RANK";
  tab->conditionKey = "LABEL_RANK";
  tab->rewardData = rows.Select([](const auto& row) { return Ref<MasterRewardsData>(row); });
  tab->myReward = mine;
  ClientUtil::LoadScene<RewardListTabPopup>(
      "RewardListTabPopup", [tab](Handle<RewardListTabPopup> list) { list->Init("LABEL_RANK_REWARD", {tab}, 0); },
      this);
}

void AbyssCrackMenu::ShowRecordDetail(const Ref<AbyssCrackRankRecord>& record) {
  if (onLoadData || openedDetailPop || !record) return;
  onLoadData = true;
  if (const Ref<BattleSeed> cached = AbyssCrackRanks::CachedSeedList.GetOr(record->objectId)) return OpenDetail(cached);
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<AbyssCrackMenu> self = this;
  const bool pastSeason = eventInfo && record->MasterID != eventInfo->ID;
  const std::string id = record->objectId;
  user->CallCloudFunction("GetAbyssCrackDetailRecord", {{"RecordID", id}},
                          [self, pastSeason, id](const CloudResult& result) {
                            if (!self) return;
                            self->SendToFather(EPopupMsg::WaitBoxOff, {});
                            const Value detail = result.reply.GetOr("DetailRecord");
                            if (!result.Succeeded() || !detail.IsMap()) {
                              self->onLoadData = false;
                              const std::string error = result.Succeeded() ? "RECORD_NOT_FOUND" : result.ErrNo();
                              return self->Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(error)});
                            }
                            const auto filled = New<AbyssCrackRankRecord>();
                            Util::CopySameNameValues(detail, Ref<Object>(filled));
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
        self->onLoadData = false;
        self->openedDetailPop = popup;
        popup->Apply(seed);
      },
      this);
}

void AbyssCrackMenu::ReqRankReward() {
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  const Ref<AbyssCrackRankRecord> ranked = user->LastAbyssCrackRecord;
  if (record->GetCalcEndDate() >= Util::GetServerTime() || ranked->MasterID != record->MasterID ||
      ranked->RewardTaken) {
    return;
  }
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<AbyssCrackMenu> self = this;
  // a claim sent again after a lost answer is answered as the first was
  user->CallCloudFunction(
      "ReqAbyssCrackRankReward", {{"PurchaseID", NewPurchaseId()}}, [self](const CloudResult& result) {
        if (!self) return;
        self->SendToFather(EPopupMsg::WaitBoxOff, {});
        if (!result.Succeeded()) {
          return self->Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(result.ErrNo())});
        }
        self->user->LastAbyssCrackRecord->RewardTaken = true;
        const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
        const Value more = result.reply.GetOr("RemainTicketRewards");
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
  bool dungeonPart = Util::GetServerTime() < record->DungeonEndDate;
  while (true) {
    const DateTime now = Util::GetServerTime();
    if (dungeonPart && now < record->DungeonEndDate) {
      timer->SetText(FormatLocal("CODE_DUNGEON_REMAIN_TIME", SeasonTimeText(record->DungeonEndDate - now)));
    } else {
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
  if (!mac || mac->DungeonIDs.Empty()) return;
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
    case UserInfoUpdated: this->UserInfoUpdated(); break;
    case Opened:
      if (readyScreen) SetActive(false);
      if (senderName == "UserBattleSettingPopup") openedDetailPop = sender.Cast<ScenePopupController>();
      break;
    case Closed:
      if (senderName == "UserBattleSettingPopup") openedDetailPop = {};
      if (!readyScreen || sceneClosed || !GetPopups().Empty()) break;
      [[fallthrough]];
    case GoToWorldMap:
      if (sceneClosed) break;
      SetActive(true);
      if (!AbyssFloorsOpen(*user->CurAbyssCrack)) curState = AbyssCrackMenuState::Rank;
      UserRecordUpdated();
      this->UserInfoUpdated();
      break;
    case GoNext: this->GoNext(); break;
    default: break;
  }
}

void AbyssCrackMenu::ReqClose() {
  if (eventInfo && AbyssFloorsOpen(*user->CurAbyssCrack) && curState == AbyssCrackMenuState::Rank) {
    curState = AbyssCrackMenuState::Main;
    UpdateUI();
    return;
  }
  GameModMenu::ReqClose();
}

void AbyssCrackMenu::Close() {
  SendToFather(EPopupMsg::TopBarExtra, {false});
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
  GameModMenu::Close();
}

// ---- The token ----

void AbyssCrackToken::OnCreate() {
  GameContentToken::OnCreate();
  if (timer) timer->SetActive(false);
}

// Back on the map after the season: the countdown's first tick hides the label. During the season the world map's
// update starts it.
void AbyssCrackToken::OnEnable() {
  GameContentToken::OnEnable();
  if (!timer || !timer->IsActive() || !user || !user->CurAbyssCrack) return;
  if (user->CurAbyssCrack->EndDate >= Util::GetServerTime()) return;
  StopRoutine("UpdateTimer");
  StartRoutine(UpdateTimer(), "UpdateTimer");
}

void AbyssCrackToken::UpdateUserData(const Ref<UserInfo>& player) {
  GameContentToken::UpdateUserData(player);
  user = player;
  const DateTime now = Util::GetServerTime();
  const Ref<AbyssCrackInfo> record = player ? player->CurAbyssCrack : nullptr;
  if (!AbyssCrackRanks::RunningSeason() || !record || !record->GetMasterData() || record->EndDate < now) {
    SetActive(false);
    return;
  }
  SetActive(true);
  const bool open = now <= record->DungeonEndDate;
  const bool quest = open && FinishedQuests(*player) > 0;
  const bool ticket = open && record->GetRemainAbyssEnterCnt() > 0;
  const bool shop = record->GetMasterData()->RemainBuyableItem(player);
  const Ref<AbyssCrackRankRecord> ranked = player->LastAbyssCrackRecord;
  const bool reward =
      record->GetCalcEndDate() < now && ranked && ranked->MasterID == record->MasterID && !ranked->RewardTaken;
  if (remainRewardNoti) remainRewardNoti->SetActive(reward);
  if (notiIcon) notiIcon->SetActive(!IsLocked() && (quest || ticket || shop || reward));
  if (!timer) return;
  timer->SetActive(!IsLocked());
  if (timer->GetNode()->IsActiveInScene()) {
    StopRoutine("UpdateTimer");
    StartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

Routine AbyssCrackToken::UpdateTimer() {
  while (user && user->CurAbyssCrack) {
    const DateTime now = Util::GetServerTime();
    const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
    const DateTime target = record->DungeonEndDate > now ? record->DungeonEndDate : record->EndDate;
    if (target - now <= TimeSpan()) break;
    timer->SetText(ClientUtil::GetRemainTimeStr(target - now, false, false));
    co_await Seconds(1);
  }
  timer->SetActive(false);
}
