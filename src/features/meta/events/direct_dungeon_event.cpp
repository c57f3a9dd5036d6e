/*
 * Takes the player from the menu of a dungeon event into a battle and on to the result of a win.
 * The menu picks one of the event's runs into masterDungeon, checks tickets or the free entry, and
 * sends the start request; when the battle opens, SetBattleEnd hooks its ending. A win loads the
 * result, which reports the end of the battle, copies the reply into the player's record, and
 * plays the experience gauge, the reward bars and the popups in turn. Its buttons appear only
 * after that, so a retry cannot cut the sequence short.
 */
#include "features/meta/events/direct_dungeon_event.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "data/player/mode_records.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "features/meta/events/dungeon_event_result.h"
#include "features/meta/events/event_dungeon_preview.h"
#include "features/meta/events/ticket_station.h"
#include "features/modes/mode_battle.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/shop/random_box.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/results/reward_bar.h"
#include "ui/widgets/results/user_level_up.h"

using DungeonEventRules::kMode;

namespace {

// The wait stands both before and after a bar, so the first one takes 0.3 seconds in all. Each bar
// shown multiplies it by kBarSpeedUp: 0.15, then 0.1425, then about 0.135.
constexpr float kFirstBarDelay = 0.15f;
constexpr float kBarSpeedUp = 0.95f;
constexpr float kPopupDelay = 0.25f;

}  // namespace

// ---- The menu ----

void DirectDungeonEventMenu::Init(int eventID) {
  // The event must exist and have at least one dungeon, as both are read without a check. user has
  // to be set before this call, since the selector and the preview take it.
  const MasterTable& tables = MasterTable::Instance();
  masterEvent = tables.MasterDungeonEvent[eventID];
  battleSettingSelector->Apply(user, this, Preferences::GetInt(BattleSettingSelector::kCachedIndexKey, 0));
  masterDungeon = tables.MasterDungeonEventDungeon[masterEvent->Dungeons[0]];
  PreviewEventDungeon(*dungeonPreviewPanel, *masterEvent, *masterDungeon, user);
  dungeonDescLabel->SetText(masterEvent->GetDesc());
  const Value* boxes = masterDungeon->SettingParams.Find("ShowRewardBoxItem");
  // The whole reward strip is hidden unless the dungeon's settings hold a map under this key.
  const bool showBoxes = boxes && boxes->IsMap();
  rewardScrollView->GetNode()->Parent()->SetActive(showBoxes);
  if (showBoxes) {
    List<Ref<MasterRandomBox>> rows;
    const Value ids = boxes->AsMap().GetOr("RandomBoxIDs", List<Value>());
    for (const Value& id : ids.IsList() ? ids.AsList() : List<Value>()) {
      // Entries that are no integer, or name no box in the table, are passed over, so one bad ID
      // costs only its own row.
      if (!id.IsInteger()) continue;
      const Ref<MasterRandomBox> row =
          tables.MasterRandomBox.Find([&](const Ref<MasterRandomBox>& one) { return one && one->ID == id.To<int>(); });
      if (row) rows.Add(row);
    }
    rewardList->Apply(rows, user, this);
    rewardScrollView->ResetPosition();
  }
  const std::string ticket = DungeonEventRules::TicketName(masterEvent->ID);
  for (const Handle<Sprite>& image : {tokenImage, buttonCurrencyImage1, buttonCurrencyImage2}) image->SetSprite(ticket);
  buttonCurrencyLabel1->SetText(std::to_string(masterDungeon->EnterUsingValue));
  // An event may have a single dungeon. The -1 then stands for the absent second ID, and the
  // second button's price reads 0 when no row is found.
  const Ref<MasterDungeonEventDungeon> second =
      tables.MasterDungeonEventDungeon.GetOr(masterEvent->Dungeons.GetOr(1, -1));
  buttonCurrencyLabel2->SetText(std::to_string(second ? second->EnterUsingValue : 0));
  if (ticketTooltip) ticketTooltip->TOOLTIP_STRING = Format("TOOLTIP_DUNGEONEVENTTICKET{0}", masterEvent->ID);
  // Close sends the same message with false, so the two calls have to stay paired.
  Send(EPopupMsg::HideTargetNpc, {true});
  UpdateUI();
}

// The box whose contents the first run's settings list in full.
void DirectDungeonEventMenu::ShowRandomboxInfo() {
  const Ref<MasterDungeonEventDungeon> first =
      MasterTable::Instance().MasterDungeonEventDungeon.GetOr(masterEvent->Dungeons.GetOr(0, -1));
  const Value* boxes = first ? first->SettingParams.Find("ShowRewardBoxItem") : nullptr;
  // The box opened here comes from BoxID, a separate entry from the RandomBoxIDs that fill the
  // strip; without an integer there, nothing opens.
  if (!boxes || !boxes->IsMap()) return;
  const Value box = boxes->AsMap().GetOr("BoxID", Value());
  if (box.IsInteger()) RandomBoxInfoPopup::Open(box.To<int>(), this);
}

int DirectDungeonEventMenu::TicketCount() const {
  return user->GetCurrency(DungeonEventRules::TicketName(masterEvent->ID));
}

// Worked out from the event's record and the server's time on each call, so the device's clock has
// no say in it.
bool DirectDungeonEventMenu::CanEnterFree() const {
  return DungeonEventRules::CanEnterFree(masterEvent->GetEventInfo(user), Util::GetServerTime());
}

// The free entry and the first paid button replace each other, so exactly one of them is shown.
// The notice follows a different rule: it stays on until today's free ticket has been taken,
// whatever the free entry says.
void DirectDungeonEventMenu::UpdateUI() {
  tokenCount->SetText(std::to_string(TicketCount()));
  const bool free = CanEnterFree();
  freeEnterButton->SetActive(free);
  button1->SetActive(!free);
  freeChargeNoti->SetActive(
      !DungeonEventRules::TookFreeTicketToday(masterEvent->GetEventInfo(user), Util::GetServerTime()));
}

void DirectDungeonEventMenu::SetMasterDungeon(int dungeonID) {
  masterDungeon = MasterTable::Instance().MasterDungeonEventDungeon[dungeonID];
}

void DirectDungeonEventMenu::GameStart1() {
  SetMasterDungeon(masterEvent->Dungeons[0]);
  OnGameStart();
}

void DirectDungeonEventMenu::GameStart2() {
  // With a single dungeon the second button starts the first one.
  SetMasterDungeon(masterEvent->Dungeons.GetOr(1, masterEvent->Dungeons[0]));
  OnGameStart();
}

void DirectDungeonEventMenu::ReqEnterFree() {
  // Asked again at the press, because the entry may have been used or have lapsed since the button
  // was drawn. From here the ticket check of OnGameStart is skipped.
  if (!CanEnterFree()) return UpdateUI();
  SetMasterDungeon(masterEvent->Dungeons[0]);
  SendBattleStartPacket();
}

// Starts whichever run masterDungeon holds, so that has to be set first. With 3 tickets and a
// price of 5 the charging station opens and no request goes out; with exactly 5 the battle starts.
void DirectDungeonEventMenu::OnGameStart() {
  if (TicketCount() < masterDungeon->EnterUsingValue) return ShowChargingStation();
  SendBattleStartPacket();
}

void DirectDungeonEventMenu::ShowChargingStation() {
  ClientUtil::LoadScene<DungeonEventTicketChargingStationPopup>(
      "DungeonEventTicketChargingStationPopup",
      [player = user, event = masterEvent](Handle<DungeonEventTicketChargingStationPopup> station) {
        station->Init(player, event);
      },
      this);
}

// Sends the request for masterDungeon without checking tickets, which is left to the callers. The
// loading screen goes up before the request, and only when there is a father to show it.
void DirectDungeonEventMenu::SendBattleStartPacket() {
  if (father) SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode, masterDungeon->ID});
  const Dict params{{"DungeonID", masterDungeon->ID},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex}};
  const Handle<DirectDungeonEventMenu> self = this;
  // Refused or not, the tickets and the free entry are shown again as they now stand.
  ModeBattle::Start(
      user, kMode, params, this,
      [self](const Ref<GameMaster>& engine, const Dict& reply) {
        self->UpdateUI();
        // The ending is hooked through the callback because the view exists only once the battle
        // has been opened.
        ModeBattle::OpenBattle(engine, self, false, [self](const Handle<GameView>& view) { self->SetBattleEnd(view); });
        if (const Value bonus = reply.GetOr("GuildSkillRewards"); bonus.IsList()) {
          ClientUtil::ShowGuildSkillRewardToast(self, bonus.AsList());
        }
      },
      ModeBattle::Refusal::Box, [self] { self->UpdateUI(); });
}

// A win ends on the direct result; a quit only closes the battle. A loss is the battle's own: its defeat box offers to
// go on, and its ways out report the loss.
void DirectDungeonEventMenu::SetBattleEnd(const Handle<GameView>& view) {
  view->overrideBattleEnd = [weak = view](bool win, bool quit) {
    // The handle is tested when the battle ends, as the view may be gone by then.
    const Handle<GameView> battle = weak;
    if (!battle) return;
    // Quit is looked at before win, so leaving the battle closes it without a result, whatever the
    // win flag says.
    if (quit) return battle->Close();
    if (!win) return;
    const Ref<BattleSnapShot> state = battle->master->battleStatus;
    battle->OnEvent("WinHP", state->User->currentHP, 0, "");
    UserActionAnalyzer::Instance().OnDungeonEvent(state, "Clear", battle->user);
    ClientUtil::LoadScene<DirectDungeonEventResult>(
        "DirectDungeonEventResult",
        [engine = battle->master, player = battle->user](Handle<DirectDungeonEventResult> result) {
          result->Init(engine, player);
        },
        battle);
  };
}

// The shop covers the menu, as a battle and the books do.
bool DirectDungeonEventMenu::CoveredBy(const std::string& sceneName) {
  return IsFullScreen(sceneName) || sceneName == "ShopMenu";
}

void DirectDungeonEventMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  NpcFuncPopup::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      UpdateUI();
      battleSettingSelector->UpdateComfortLevel();
      break;
    // Repeats the run chosen last, through the ticket check. After a free entry this means the
    // first dungeon at its normal price, since ReqEnterFree had set that one.
    case DirectRetry: OnGameStart(); break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

void DirectDungeonEventMenu::Close() {
  Send(EPopupMsg::HideTargetNpc, {false});
  NpcFuncPopup::Close();
}

// ---- The result ----

void DirectDungeonEventResult::OnCreate() {
  battleHearsEnd = ModeBattle::BattleHears::Nothing;  // the battle screen waits on no answer of this result's
  offersPick = false;
  // The buttons stay hidden until OnBattleEndComplete has run to its end. The two templates are
  // hidden for good: only their copies are switched on.
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnDirectRetry}) button->SetActive(false);
  if (btnClaim) btnClaim->SetActive(false);
  rewardBarTemplate->SetActive(false);
  totalBoxTemplate->SetActive(false);
}

void DirectDungeonEventResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  master = engine;
  user = player;
  const Ref<MasterDungeonEventDungeon> dungeon =
      MasterTable::Instance().MasterDungeonEventDungeon[master->battleOrigin->GetIntModID()];
  chapterName->SetText(dungeon->GetName());
  // The bar is set up while the player's record still holds its values from before the battle's
  // reply; OnBattleEndComplete changes the record and then runs the gauge.
  userNameExpBar->Init(user, this);
  winLose->Init(true);
  retryTicketImage->SetSprite(dungeon->EnterUsingType);
  retryTicketCountLabel->SetText(std::to_string(dungeon->EnterUsingValue));
  SendBattleEnd({}, false, false);
}

// Decides which rewards share a box in the totals, and by how much each raises the count. The
// entry must not be empty, and its first pair must be the reward's type and value. A RandomCard of
// value 4 gives the key RandomCard4 and counts 1, because the value is a tier and not an amount; a
// PickupSummonTicket of value 3 with Extra 12 gives PickupSummonTicket12 and 3; other types go by
// name and value alone.
std::pair<std::string, int> DirectDungeonEventResult::TotalKeyOf(const Dict& entry) {
  const auto& [type, value] = *entry.begin();
  const int amount = value.To<int>();
  const int extra = entry.GetOr("Extra", -1).To<int>();
  if (type == "RandomCard") return {type + std::to_string(amount), 1};
  if (type == "PickupSummonTicket") return {type + std::to_string(extra), amount};
  return {type, amount};
}

void DirectDungeonEventResult::AddToTotal(const Dict& entry) {
  const auto& [type, value] = *entry.begin();
  const int extra = entry.GetOr("Extra", -1).To<int>();
  const auto [key, amount] = TotalKeyOf(entry);
  Handle<ItemBox> box;
  if (TotalRewardData* known = dicTotal.Find(key)) {
    // A type that adds up is redrawn with its new sum, so 500 followed by 300 shows 800. A random
    // card keeps its tier as the box's value, and the count is written behind the text: the third
    // card of a tier ends in x3.
    known->ItemCnt += amount;
    box = known->box;
    if (type == "RandomCard") {
      box->SetBox(type, value.To<int>(), -1);
      if (box->gemNum) {
        box->gemNum->SetText(
            Format("[{0}]{1} x{2}[-]", GetTierColorHTML(value.To<int>()), box->gemNum->GetText(), known->ItemCnt));
      }
    } else {
      box->SetBox(type, known->ItemCnt, extra);
    }
  } else {
    box = Instantiate(totalBoxTemplate, totalGrid->GetNode());
    box->SetActive(true);
    // The box takes the raw value and the table the amount from TotalKeyOf. They differ for a
    // random card, where the value is the tier and the amount 1.
    box->SetBox(type, value.To<int>(), extra);
    dicTotal.Set(key, TotalRewardData{.box = box, .ItemCnt = amount});
    totalGrid->Reposition();
  }
  if (box->gemNum) Tween::Scale(box->gemNum, 1, 0.15f).Eased(Ease::OutBack);
  totalGrid->Reposition();
}

Routine DirectDungeonEventResult::OnBattleEndComplete(Dict reply) {
  const auto rewards = New<RewardData>();
  rewards->Apply(reply, user);
  // These rewards are set apart before the bars are built and get popups of their own at the end.
  const List<Value> popups = DungeonEventDungeonResultBase::TakePopupRewards(rewards->extraRewards);
  if (const Value* gameUser = reply.Find("GameUser"); gameUser && gameUser->IsMap()) {
    // The full record is copied first and the differences are applied on top; the other way round,
    // the copy could overwrite them.
    Util::CopySameNameValues(gameUser->AsMap(), user);
  }
  if (const Value* diff = reply.Find("UserDiff"); diff && diff->IsMap()) user->ApplyUserDiff(diff->AsMap());
  user->ApplyLocalData();
  // Waits for the gauge to finish, so the first reward bar does not appear while it is still
  // moving.
  co_await userNameExpBar->ShowUserExpGauge(user);

  // The list follows its bars down by itself, and is the player's to scroll once they are all in.
  rewardScrollView->draggable = false;
  float delay = kFirstBarDelay;
  for (const Value& reward : rewards->extraRewards) {
    co_await Seconds(delay);
    Dict entry = reward.AsMap();
    entry.Remove("None");
    // The wait above has passed by now, so a skipped entry still costs one delay, but it leaves
    // the delay for the next bar unshortened.
    if (entry.Empty() || entry.GetOr("Name") == Value("BasicReward")) continue;
    const Handle<RewardBar> bar = Instantiate(rewardBarTemplate, rewardGrid->GetNode());
    bar->SetActive(true);
    bar->Apply(entry, this, 1);
    Dict counted = entry;
    // TotalKeyOf takes the first pair as type and value, so Name must not be in the entry it gets.
    // The bar was given the entry with its name; an entry that held nothing else adds no total.
    counted.Remove("Name");
    if (!counted.Empty()) AddToTotal(counted);
    rewardGrid->Reposition();
    // Moves to the lower end, where the newest bar stands, once the bars no longer fit the view.
    if (rewardScrollView->CanScroll()) rewardScrollView->SetScrollFraction({0, 1});
    co_await Seconds(delay);
    delay *= kBarSpeedUp;
  }
  rewardGrid->Reposition();
  rewardScrollView->draggable = true;
  if (!popups.Empty()) {
    co_await Seconds(kPopupDelay);
    // Each reward goes into a list of its own and is awaited, so the popups follow one another and
    // do not stack.
    for (const Value& entry : popups) co_await ClientUtil::ShowRewardPopup(this, List<Value>{entry});
  }
  SendToFather(EPopupMsg::AskFriend, {Value(Ref<Object>(this))});
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnDirectRetry}) button->SetActive(true);
  // The grid is laid out again only now, after the hidden buttons have become active.
  btnGrid->Reposition();
  SendToFather(EPopupMsg::FFMode, {false});
  Send(EPopupMsg::NewUserInfoReceived, {});
}

void DirectDungeonEventResult::Retry() {
  // The battle screen is told before this one closes. DirectRetry below keeps the same order and
  // differs only in the message it sends.
  SendToFather(EPopupMsg::Retry, {});
  Close();
}

void DirectDungeonEventResult::DirectRetry() {
  SendToFather(EPopupMsg::DirectRetry, {});
  Close();
}
