/*
 * Takes the player into one of an invasion's normal dungeons and afterwards shows what the battle
 * gave. Open looks the dungeon up by its place among the dealt ones and fills the deck, helper and
 * preview parts, and UpdateUI redraws price and rewards, again whenever the user info changes.
 * OnGameStart runs the checks and, once confirmed, SendBattle hands the request to ModeBattle. The
 * result screen supplies PickResult with its price, pop-ups and buttons, and Retry and GoNext pass
 * the choice to the father before closing. CurInvasionInfo must be set before Open.
 */
#include "features/modes/invasion/invasion_normal.h"

#include "battle/engine/game_master.h"
#include "battle/engine/three_card_pick.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/results/three_card_picker.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "core/enum_util.h"
#include "core/record_copy.h"
#include "core/services/textures.h"
#include "data/master/dungeon_name.h"
#include "data/master/master_invasion.h"
#include "data/master/master_monster.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "features/modes/invasion/invasion_menu.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/modes/stages/stamina_station.h"
#include "features/online/friends/friend_selector.h"
#include "platform/device/preferences.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

constexpr const char* kMode = "InvasionNormalBattle";

// The battle screen opens "InvasionNormalBattleResult" at the end of an invasion's normal battle.
const bool kResultScreen = BattleResults::SetUpWithEngine<InvasionNormalBattleResult>("InvasionNormalBattleResult");

}  // namespace

// ---- The entry screen ----

std::pair<int, int> InvasionNormalBattleReady::BasicReward(const UserInfo& player, int price) {
  const Ref<MasterOutpostDungeon> base =
      MasterTable::Instance().MasterOutpostDungeon.GetOr(player.GetLastClearOutpostDungeonID(0));
  // A missing dungeon row gives no reward, and the stamina test also keeps the divisions below
  // from dividing by zero.
  if (!base || base->Stamina <= 0) return {0, 0};
  const double stamina = base->Stamina;
  // The division is done in double and only the product is rounded down. With CardExp 100, Stamina
  // 8 and price 10 this pays 12.5 * 10 = 125, where whole-number division would lose the half and
  // pay 120.
  return {FloorToInt(base->CardExp / stamina * price), FloorToInt(base->Gold / stamina * price)};
}

void InvasionNormalBattleReady::Open(const Ref<UserInfo>& player, int dungeonIndex) {
  user = player;
  idx = dungeonIndex;
  dungeon = user->CurInvasionInfo->GetDungeon(idx);
  mi = user->CurInvasionInfo->GetMasterInvasion();
  // A dealt dungeon that the tables no longer hold has no token on the map, but the next one after a win, or a
  // resumed battle, may still lead here.
  if (!dungeon) return Close();
  SetActive(true);
  battleSettingSelector->Apply(user, this, std::string(InvasionMenu::CachedIndexKey));

  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterOutpost> outpost = tables.MasterOutpost.GetOr(dungeon->OutpostID);
  // Two different monsters are used here: the chapter's boss sets the element that the helpers are
  // chosen against, while the dungeon's own toughest monster only lends its name to the panel.
  const Ref<MasterMonster> chapterBoss = outpost ? tables.MasterMonster.GetOr(outpost->BossID) : nullptr;
  const List<Ref<MasterMonster>> monsters = dungeon->GetMonsterList();
  const Ref<MasterMonster> toughest = InvasionFigures::Toughest(dungeon->ID);
  friendSelector->Apply(user, battleSettingSelector, ModeEntry::ElementAgainst(chapterBoss.Get()));

  dungeonPreviewPanel->SetDungeonName(toughest ? toughest->GetName() : "", ClientUtil::GetLocalStr("TITLE_INVASION"));
  if (outpost) dungeonPreviewPanel->SetBackground(outpost->Img);
  dungeonPreviewPanel->ShowDungeonDetailInfo();
  dungeonPreviewPanel->SetMonsters(monsters, chapterBoss, true, true, "", false, "Card");
  if (const Handle<DungeonDetailInfo> details = dungeonPreviewPanel->dungeonDetailInfo) {
    details->SetMonsterInfo(user, monsters);
  }
  if (mi) {
    if (dungeonBuffIcon) ClientUtil::SetTexture(dungeonBuffIcon, "SkillIcon", mi->BuffIcon);
    if (dungeonBuffDesc) dungeonBuffDesc->TOOLTIP_STRING = mi->BuffDesc;
  }
  UpdateUI();
}

// Runs on Open and on each UserInfoUpdated, so it has to stay repeatable. Without an invasion row
// the price and basic reward show as zero and the daily rewards are left alone.
void InvasionNormalBattleReady::UpdateUI() {
  const int price = mi ? mi->EnterStaminaPrice : 0;
  enterPrice->SetText(Format("{0}", price));
  const auto [cardExp, gold] = BasicReward(*user, price);
  if (const Handle<DungeonDetailInfo> details = dungeonPreviewPanel->dungeonDetailInfo) {
    details->SetBasicReward(cardExp, gold);
  }
  if (!mi) return;
  dailyFirstRewards->Apply(mi->NormalDungeonDailyClearRewards);
  // The history holds places among the dealt dungeons, not table IDs. The rows must exist before
  // they are marked, so Apply comes first, and one flag serves them all because the rewards are
  // taken together.
  const bool taken = user->CurInvasionInfo->NormalBattleRewardHistory.Contains(idx);
  for (const Handle<UIListItemReward>& row : dailyFirstRewards->GetAllItems<UIListItemReward>()) row->Acquired(taken);
}

// The checks run from deck cost to helper to stamina, and the first that fails ends the attempt.
// Nothing is sent from here: SendBattle runs only from the confirmation's callback.
void InvasionNormalBattleReady::OnGameStart() {
  const int price = mi ? mi->EnterStaminaPrice : 0;
  if (!ModeEntry::DeckCostFits(*this, *battleSettingSelector)) return;
  if (!ModeEntry::HelperChosen(*this, *friendSelector)) return;
  if (user->CurStamina() < price) return OpenStaminaChargingStation(user, this);
  const Handle<InvasionNormalBattleReady> self = this;
  ModeEntry::ConfirmStaffOrBook(*this, *battleSettingSelector, [self] { self->SendBattle(); });
}

void InvasionNormalBattleReady::SendBattle() {
  if (father) SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, "Outpost", dungeon->ID});
  // Copied now, so the reply below stores the deck that was really sent even if the selector has
  // moved on by then.
  const int selectedBSIdx = battleSettingSelector->battleSettingIndex;
  // "DungeonID" carries the place among the dealt dungeons, while the loading screen above gets
  // the table's own ID.
  Dict params{{"DungeonID", idx},
              {"MasterTableStamp", MasterTable::Instance().TimeStamp},
              {"BattleSettingIndex", selectedBSIdx}};
  const Ref<UserBase> lender = ModeEntry::NameHelper(*friendSelector, params);
  const Handle<InvasionNormalBattleReady> self = this;
  ModeBattle::Start(user, kMode, params, this,
                    [self, lender, selectedBSIdx](const Ref<GameMaster>& engine, const Dict& reply) {
                      // Written only when the battle starts and the choice has changed, so merely
                      // browsing decks does not alter the remembered one.
                      if (self->battleSettingSelector->IsChanged())
                        Preferences::SetInt(InvasionMenu::CachedIndexKey, selectedBSIdx);
                      // Kept for OnMessage, which passes this lender to AnswerHelper.
                      self->lastSelectedFriend = lender;
                      self->friendSelector->OnBattleStart();
                      ModeEntry::OpenStarted(engine, reply, self);
                    });
}

bool InvasionNormalBattleReady::CoveredBy(const std::string& sceneName) { return IsFullScreen(sceneName); }

void InvasionNormalBattleReady::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // Receive and AnswerHelper may each use up the message; only what both let through reaches the
  // switch.
  if (!ModeEntry::Receive<ScenePopupController>(*this, sender, msg, param)) return;
  if (ModeEntry::AnswerHelper(*battleSettingSelector, user, lastSelectedFriend, this, msg, param)) return;
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      battleSettingSelector->UpdateComfortLevel();
      UpdateUI();
      break;
    case GoNext:
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

void InvasionNormalBattleReady::ReqClose() {
  // Going back first closes an opened detail view; only a further request closes the screen
  // itself.
  if (ModeEntry::CloseOpenedDetails(*dungeonPreviewPanel)) return;
  Close();
}

// ---- The result ----

int InvasionNormalBattleResult::GetCardPickFriendPoint(const MasterInvasion& invasion) {
  // Only the share of the entry price is rounded, and upwards. A base of 10, a ratio of 0.25 and
  // an entry price of 15 give 10 + 3.75 rounded up to 4, so 14.
  return invasion.ResultMulliganPrice + CeilToInt(invasion.ResultMulliganPriceRatio * invasion.EnterStaminaPrice);
}

void InvasionNormalBattleResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                                      const Handle<ScenePopupController>& battleView) {
  if (!BeginWith(engine, player, battleView)) return;
  // The dungeon's name is built from the battle's snapshot, so it does not depend on an entry
  // screen being open.
  const Ref<BattleSnapShot> state = master->battleStatus;
  ShowWin(GetDungeonName(state->Mod, state->ModID, state->SubID, state->EventID));
}

int InvasionNormalBattleResult::PickPrice() const {
  const Ref<MasterInvasion> invasion = user->CurInvasionInfo->GetMasterInvasion();
  return invasion ? GetCardPickFriendPoint(*invasion) : 0;
}

// The day's first wins come in pop-ups of their own after the list.
bool InvasionNormalBattleResult::IsPopupReward(const Value& entry) const {
  // The type is tested first because an entry need not be a map. The match is on the text key, so
  // it holds in whatever language the game runs.
  return entry.IsMap() && entry.AsMap().GetOr("Name") == Value("LABEL_DAILY_FIRST_CLEAR");
}

// The list is taken by value because the routine outlives the call that started it. Each pop-up is
// awaited before the next, so two first-win entries appear one after the other.
Routine InvasionNormalBattleResult::ShowPopups(List<Value> popups) {
  co_await Seconds(0.25f);
  for (const Value& entry : popups) co_await ClientUtil::ShowRewardPopup(this, List<Value>{entry});
}

void InvasionNormalBattleResult::ShowWays() {
  btnMenu->SetActive(true);
  btnRetry->SetActive(true);
  btnNext->SetActive(true);
}

void InvasionNormalBattleResult::AfterWays() { SendToFather(EPopupMsg::NewUserInfoReceived, {}); }

void InvasionNormalBattleResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}

void InvasionNormalBattleResult::GoNext() {
  SendToFather(EPopupMsg::GoNext, {});
  Close();
}
