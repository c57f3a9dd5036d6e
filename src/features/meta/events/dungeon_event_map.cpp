/*
 * Builds an event's road of dungeon tokens from the player's record and the master table, and
 * carries a tap on a token through the entry screen into a battle. The map fills its tokens first,
 * then lays out the grid, and only then draws roads and first-clear boxes, because those steps
 * read the positions and flags left by the earlier ones. The entry screen takes its opening deck
 * from the static selectedBattleSettingIndex and starts the battle through ModeEntry. Messages
 * from the screens above end in the map's OnMessage, which hides or shows the map, rebuilds the
 * tokens after a battle and uses lastEnter to open the same or the next dungeon.
 */
#include "features/meta/events/dungeon_event_map.h"

#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/tokens/game_content_token.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/dungeon_info.h"
#include "battle/view/scene/game_view.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/meta/events/dungeon_event_result.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/stages/chapter_panels.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/modes/stages/dungeon_skip_menu.h"
#include "features/online/friends/friend_selector.h"
#include "features/shop/charging_station.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/parts/grid_helpers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

using DungeonEventRules::kMode;

namespace {

// How far the path slides down while the entry screen covers the map: from a resting y of 100 it
// goes to -600.
constexpr float kPathDrop = 700;
constexpr float kClosedScale = 0.8f;

// Null when the dungeon's event is not found as well as when the player has no record of it;
// callers take both as nothing cleared.
Ref<DungeonEventInfo> RecordOf(const MasterDungeonEventDungeon& dungeon, const Ref<UserInfo>& user) {
  const Ref<MasterDungeonEvent> event = dungeon.GetMasterEvent();
  return event ? event->GetEventInfo(user) : nullptr;
}

}  // namespace

// The end of a battle in a dungeon with a result scene of its own: a quit is reported and closes the battle; a win or a
// loss opens that scene over the battle, whose result claims.
std::function<void(bool, bool)> DungeonEventDungeon::OwnResultEnd(const Handle<GameView>& view,
                                                                  const std::string& sceneName) {
  // The win flag goes unnamed because both outcomes open the same scene. The battle is held by a
  // handle and looked up when the end comes, as the function is stored on that very screen.
  return [weak = view, sceneName](bool, bool quit) {
    const Handle<GameView> battle = weak;
    if (!battle) return;
    if (quit) {
      // The screen closes from the report's callback rather than at once, and the handle is looked
      // up again there because the screen may have gone in the meantime.
      return battle->SendBattleEnd(false, -1, std::nullopt, [weak] {
        if (const Handle<GameView> closing = weak) closing->Close();
      });
    }
    // Engine and player are taken from the battle now, so the result scene's callback does not
    // have to reach through a screen that may be gone once loading ends.
    ClientUtil::LoadScene<DungeonEventDungeonResultBase>(
        sceneName,
        [weak, engine = battle->master, player = battle->user](Handle<DungeonEventDungeonResultBase> result) {
          if (result) result->Init(engine, player, Handle<ScenePopupController>(weak));
        },
        battle);
  };
}

int DungeonEventDungeonMenu::selectedBattleSettingIndex = -1;

// ---- A token ----

void DungeonEventDungeonToken::ShowFirstClear(const Ref<GeneralReward>& reward) {
  firstClearItem->SetActive(bool(reward));
  if (reward) firstClearItem->SetBox(reward);
}

// Two separate conditions open a dungeon: its date has come and its predecessor is cleared. The
// date alone picks between name and timer, so a dungeon that only waits for its predecessor shows
// its name on a shut button.
void DungeonEventDungeonToken::Apply(const Ref<UserInfo>& user, const Ref<MasterDungeonEventDungeon>& row) {
  dungeon = row;
  dungeonName->SetText(dungeon->GetName());
  const Ref<DungeonEventInfo> record = RecordOf(*dungeon, user);
  const Ref<MasterDungeonEvent> event = dungeon->GetMasterEvent();
  // Without an event the dungeon counts as locked, and the test comes first because the event is
  // dereferenced right after it.
  const bool unlocked = event && DungeonEventRules::IsPredecessorCleared(record, *event, dungeon->ID);
  const bool dated = dungeon->OpenDate.ToServerTime() <= Util::GetServerTime();
  dungeonName->SetActive(dated);
  timer->SetActive(!dated);
  isCleared = record && record->ClearHistory.Contains(dungeon->ID);
  ShowOpened(dated && unlocked, isCleared);
  // IsFirstPlay reads isCleared, so this has to follow its assignment; a reused token would
  // otherwise be scaled by the dungeon it showed before.
  btnRoot->SetLocalScale(IsFirstPlay() ? 1 : kClosedScale);
  GameContentToken::UpdateQuestPlace(questIcon, user, kMode, dungeon->EventID, dungeon->ID);
  road->SetActive(false);  // the map's road pass shows it again
  // A token that is already on show gets no OnEnable call, so its countdown has to start here; a
  // hidden one leaves that to OnEnable.
  if (!dated && IsActiveInScene()) {
    RestartRoutine(CountDown(), "CountDown");
  }
}

// The dungeon is null on a token not yet filled and on one whose list entry is missing from the
// table. Otherwise the countdown starts again whenever the token is shown before its opening date.
void DungeonEventDungeonToken::OnEnable() {
  if (dungeon && Util::GetServerTime() < dungeon->OpenDate.ToServerTime()) {
    RestartRoutine(CountDown(), "CountDown");
  }
}

// The button stays shut until the map is rebuilt.
Routine DungeonEventDungeonToken::CountDown() {
  dungeonName->SetActive(false);
  timer->SetActive(true);
  while (true) {
    // The time left is worked out anew from the server clock on each turn instead of being counted
    // down, so late wake-ups do not add up.
    const TimeSpan left = dungeon->OpenDate.ToServerTime() - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
    if (left.TotalMilliseconds() <= 0) break;
    co_await RealSeconds(1);
  }
  dungeonName->SetActive(true);
  timer->SetActive(false);
}

// Both positions are local to the same grid, so this is valid only once the grid has placed its
// tokens. With the previous token 300 to the left and 400 up, the road becomes 500 wide and turns
// by about 126.9 degrees. kDegrees turns radians into degrees, and rounding the length up keeps
// the road from ending short.
void DungeonEventDungeonToken::UpdateRoad(const Handle<Node>& previous) {
  constexpr float kDegrees = 57.29578f;
  road->SetActive(bool(previous));
  if (!previous) return;
  const Vec3 toPrevious = previous->LocalPosition() - GetNode()->LocalPosition();
  road->SetWidth(std::ceil(toPrevious.Length()));
  road->GetNode()->SetLocalRotation(Quat::FromEuler({0, 0, std::atan2(toPrevious.y, toPrevious.x) * kDegrees}));
}

// The token keeps no link to its map but finds it among its parents; outside a map the tap does
// nothing.
void DungeonEventDungeonToken::OnChosen() {
  if (const Handle<DungeonEventDungeonMenu> menu = GetNode()->GetInParents<DungeonEventDungeonMenu>()) {
    menu->OnSelectDungeon(this);
  }
}

// ---- The map ----

void DungeonEventDungeonMenu::OnCreate() { dungeonTokenTemplate->SetActive(false); }

// The character is hidden here only when it opened the map by itself, and openByNpcToken makes
// Close bring it back. When the map is opened from DungeonEventPopup, that pop-up hides and shows
// the character instead.
void DungeonEventDungeonMenu::Init(int eventID, const Ref<UserInfo>& player, bool byNpcToken) {
  Init(MasterTable::Instance().MasterDungeonEvent[eventID], player);
  if (npc && byNpcToken) {
    npc->SetActive(false);
    openByNpcToken = true;
  }
}

void DungeonEventDungeonMenu::Init(const Ref<MasterDungeonEvent>& event, const Ref<UserInfo>& player) {
  eventInfo = event;
  user = player;
  ShowMapPicture();
  // The resting height is read before any slide starts. OnMessage moves the path relative to it,
  // and a value read in the middle of a slide would shift the path for good.
  oldDungeonPathY = dungeonPath->LocalPosition().y;
  // The saved choice replaces whatever an earlier map left in the static, with index 0 when
  // nothing has been saved.
  selectedBattleSettingIndex = Preferences::GetInt(BattleSettingSelector::kCachedIndexKey, 0);
  UpdateDungeonToken();
  dungeonDesc->SetText(GetLocalStr(eventInfo->DungeonDesc));
  // Without this setting the card picture shows. With it, "Card" and "Token" choose their picture,
  // and any other text or a value that is not text hides both.
  if (const Value* icon = eventInfo->DungeonSettingParams.Find("DungeonListDescIconType")) {
    const std::string kind = icon->IsText() ? icon->AsText() : "";
    cardImg->SetActive(kind == "Card");
    tokenImg->SetActive(kind == "Token");
    tokenImg->SetSprite(eventInfo->GetTokenNameKey());
  } else {
    cardImg->SetActive(true);
    tokenImg->SetActive(false);
  }
  if (eventInfo->CanUseSkipTicket && father)
    SendToFather(EPopupMsg::TopBarExtra, {true, List<std::string>{"SkipTicket"}});
}

// The picture of the dungeon after the last one cleared.
void DungeonEventDungeonMenu::ShowMapPicture() { chapterReady->Apply(eventInfo, user); }

// Tokens are reused by their place in the event's list, and the steps depend on their order: hide
// all, fill and show, lay out, centre, draw roads, then set the first-clear boxes. It can be run
// again at any time to take in a changed record.
void DungeonEventDungeonMenu::UpdateDungeonToken() {
  for (const Handle<DungeonEventDungeonToken>& token : dungeonTokens) token->SetActive(false);
  const auto& rows = MasterTable::Instance().MasterDungeonEventDungeon;
  for (int index = 0; index < eventInfo->Dungeons.Count(); ++index) {
    // The index grows by one each turn, so adding a single token is enough to make this place
    // valid.
    if (index >= dungeonTokens.Count()) dungeonTokens.Add(Instantiate(dungeonTokenTemplate, tokenGrid->GetNode()));
    // An entry that names no dungeon of the table is passed over, its token hidden, rather than ending the map.
    const Ref<MasterDungeonEventDungeon> dungeon = rows.GetOr(eventInfo->Dungeons[index]);
    if (!dungeon) {
      Log::Warning("Dungeon event {0} lists the dungeon {1}, which is not in the table", eventInfo->ID,
                   eventInfo->Dungeons[index]);
      // The place may hold a dungeon from an earlier fill; clearing it makes the passes below
      // leave this token out.
      dungeonTokens[index]->dungeon = nullptr;
      continue;
    }
    // Filled while hidden: showing it starts the countdown of a dungeon not yet open.
    dungeonTokens[index]->Apply(user, dungeon);
    dungeonTokens[index]->SetActive(true);
  }
  tokenGrid->Init({}, false);
  tokenGrid->RePosition();

  // An event without dungeons leaves the grid where it stands.
  Vec3 sum;
  int count = 0;
  // Takes the mean position of the tokens whose button is active and moves the grid by its
  // negative, which brings that mean to the parent's origin: with an unscaled grid, tokens at x
  // 100 and 300 put the grid at -200. The count also guards the division when no button is active.
  for (int index = 0; index < dungeonTokens.Count() && index < eventInfo->Dungeons.Count(); ++index) {
    if (!dungeonTokens[index]->dungeon || !dungeonTokens[index]->btn->IsActive()) continue;
    sum = sum + dungeonTokens[index]->GetNode()->LocalPosition();
    ++count;
  }
  if (count > 0) tokenGrid->GetNode()->SetLocalPosition(-(sum / static_cast<float>(count)));

  // Each road runs to the token before it in the list; a token passed over above is not on the road.
  Handle<Node> previous;
  for (const Handle<DungeonEventDungeonToken>& token : dungeonTokens) {
    // Tokens beyond the end of the list may still hold a dungeon from a longer list, so being
    // shown is tested too.
    if (!token->dungeon || !token->IsActive()) continue;
    token->UpdateRoad(previous);
    previous = token->GetNode();
  }

  firstClearItem->SetActive(false);
  const Value* all = eventInfo->DungeonSettingParams.Find("ShowAllFirstClearItem");
  const bool showAll = all && all->IsBool() && all->As<bool>();
  for (int index = 0; index < eventInfo->Dungeons.Count(); ++index) {
    const Handle<DungeonEventDungeonToken>& token = dungeonTokens[index];
    if (!token->dungeon) continue;
    // Say the first dungeon is cleared, the second open and the third locked. Normally only the
    // second shows its reward and the loop stops there; with the setting on, the second and the
    // third both do.
    const bool shown = token->IsFirstPlay() || (showAll && !token->IsCleared());
    if (!shown) {
      token->ShowFirstClear(nullptr);
      continue;
    }
    token->ShowFirstClear(token->dungeon->FirstClearReward);
    if (!showAll) break;
  }
}

void DungeonEventDungeonMenu::OpenDungeon(const Ref<MasterDungeonEventDungeon>& row, Loaded onLoaded) {
  ClientUtil::LoadScene<DungeonEventDungeon>(
      "DungeonEventDungeon",
      [self = Handle<DungeonEventDungeonMenu>(this), row, onLoaded](Handle<DungeonEventDungeon> ready) {
        if (!self) return;
        // lastEnter is set once the screen is really up, so Retry and GoNext work from the dungeon
        // last opened and not from a tap whose scene never arrived.
        ready->Open(row, self->user);
        self->lastEnter = row;
        if (onLoaded) onLoaded(ready);
      },
      this);
}

void DungeonEventDungeonMenu::OnSelectDungeon(const Handle<DungeonEventDungeonToken>& token) {
  if (token && token->isOpened) OpenDungeon(token->dungeon);
}

void DungeonEventDungeonMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case BattleSettingSelected: selectedBattleSettingIndex = param.GetOr(0).To<int>(); break;
    case Opened:
      if (senderName == "DungeonEventDungeon") {
        SetActive(false);
        // A slide may still be running when the entry screen opens or closes quickly; it is
        // cancelled so that two moves do not pull the path in opposite directions.
        Tween::CancelAll(dungeonPath);
        Tween::MoveY(dungeonPath, oldDungeonPathY - kPathDrop, 0.3f).Delay(0.02f);
      }
      break;
    case Closed:
      // When the map itself is closing, the end of its child must not bring it back into view.
      if (senderName == "DungeonEventDungeon" && !sceneClosed) {
        SetActive(true);
        Tween::CancelAll(dungeonPath);
        Tween::MoveY(dungeonPath, oldDungeonPathY, 0.2f);
      }
      // The battle may have added to the clear history, so picture and tokens are built again.
      // This is also what opens a dungeon whose countdown ran out in the meantime.
      if (senderName == "Battle2") {
        ShowMapPicture();
        UpdateDungeonToken();
      }
      break;
    case GoToWorldMap: Close(); break;
    case Retry:
      if (lastEnter) OpenDungeon(lastEnter);
      break;
    case GoNext:
      if (lastEnter) {
        // Next means next in the event's list, not the next higher ID: with the list 11, 12, 15
        // and 12 last entered, the place is 1 and 15 opens. After 15, or when the dungeon is no
        // longer in the list, nothing happens.
        const int place = eventInfo->Dungeons.IndexOf(lastEnter->ID);
        if (place >= 0 && place + 1 < eventInfo->Dungeons.Count()) {
          const int nextID = eventInfo->Dungeons[place + 1];
          const Ref<MasterDungeonEventDungeon> next = MasterTable::Instance().MasterDungeonEventDungeon.Find(
              [&](const Ref<MasterDungeonEventDungeon>& row) { return row && row->ID == nextID; });
          if (next && next->EventID == lastEnter->EventID) OpenDungeon(next);
        }
      }
      break;
    default: break;
  }
}

// Undoes what Init set up. The character returns only if this map hid it, while the top bar's
// extra is withdrawn whether or not one was asked for.
void DungeonEventDungeonMenu::Close() {
  if (npc && openByNpcToken) npc->SetActive(true);
  NpcFuncPopup::Close();
  if (father) SendToFather(EPopupMsg::TopBarExtra, {false});
}

// ---- The entry screen ----

void DungeonEventDungeon::ReqClose() {
  if (ModeEntry::CloseOpenedDetails(*dungeonPreviewPanel)) return;
  if (skipMenu->IsShowing()) return skipMenu->HideMenu();
  Close();
}

void DungeonEventDungeon::Open(const Ref<MasterDungeonEventDungeon>& dungeon, const Ref<UserInfo>& player) {
  info = dungeon;
  user = player;
  SetActive(true);
  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterDungeonEvent> event = tables.MasterDungeonEvent[info->EventID];
  const Ref<DungeonEventInfo> record = event->GetEventInfo(user);
  isCleared = record && record->ClearHistory.Contains(info->ID);

  // The skip panel is set up only for a cleared dungeon of an event that allows skipping;
  // otherwise it stays hidden and is not initialised.
  const bool skippable = isCleared && event->CanUseSkipTicket;
  skipMenu->SetActive(skippable);
  if (skipButton) skipButton->SetActive(skippable);
  if (skippable) skipMenu->Init(user, kMode, info->ID, this, battleSettingSelector);

  battleSettingSelector->Apply(user, this, ModeEntry::OpeningDeck(DungeonEventDungeonMenu::selectedBattleSettingIndex));

  enterPriceRoot->SetActive(info->EnterUsingValue > 0);
  enterType->SetSprite(info->EnterUsingType);
  enterValue->SetText(std::to_string(info->EnterUsingValue));

  const Ref<MasterMonster> boss = tables.MasterMonster.GetOr(info->BossID);
  friendSelector->Apply(user, battleSettingSelector, ModeEntry::ElementAgainst(boss.Get()));

  dungeonPreviewPanel->SetDungeonName(info->GetName(), "");
  dungeonPreviewPanel->SetBackground(info->Img);
  dungeonPreviewPanel->ShowDungeonDetailInfo();
  const List<Ref<MasterMonster>> monsters = info->GetMonsterList();
  dungeonPreviewPanel->SetMonsters(monsters, boss, true, true, "", false, "");
  // Everything above needs only the preview panel itself. A panel without a details part ends
  // here, with no monsters' details or rewards to fill.
  const Handle<DungeonDetailInfo> details = dungeonPreviewPanel->dungeonDetailInfo;
  if (!details) return;
  details->SetMonsterInfo(user, monsters);
  if (DungeonEventRules::GivesBasicReward(*event)) {
    const DungeonEventRules::BasicReward basic = DungeonEventRules::BasicRewardOf(*user, *info);
    details->SetBasicReward(basic.cardExp, basic.gold);
  } else if (details->rewardGrid) {
    details->rewardGrid->GetNode()->SetLocalPosition({0, 0, 0});
  }
  // The list may name several cards, but only the first one is shown, with the row's smallest and
  // largest number of pieces.
  if (!info->RewardCardPiece.Empty()) {
    if (const Ref<MasterCard> card = tables.MasterCard.GetOr(info->RewardCardPiece.First())) {
      details->SetCardPieceReward(card, info->RewardPieceMin, info->RewardPieceMax);
    }
  }
  if (info->FirstClearReward) details->SetFirstClearReward(info->FirstClearReward, isCleared);
}

// The checks run in order and the first that fails ends the attempt, so nothing is sent until all
// have passed. Stamina equal to the cost is enough: at a cost of 10, 10 passes and 9 opens the
// charging station. After charging, the player has to press start again.
void DungeonEventDungeon::OnGameStart() {
  if (!ModeEntry::DeckCostFits(*this, *battleSettingSelector)) return;
  if (!ModeEntry::HelperChosen(*this, *friendSelector)) return;
  if (!freeEnter && user->CurStamina() < info->Stamina) {
    ClientUtil::LoadScene<ChargingStationPopup>(
        "StaminaChargingStation",
        [player = user](Handle<ChargingStationPopup> station) { station->Apply("Stamina", player); }, this);
    return;
  }
  const Handle<DungeonEventDungeon> self = this;
  ModeEntry::ConfirmStaffOrBook(*this, *battleSettingSelector, [self] { self->SendBattleStartPacket(); });
}

void DungeonEventDungeon::SendBattleStartPacket() {
  const Dict params{{"DungeonID", info->ID},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex}};
  const Handle<DungeonEventDungeon> self = this;
  // The first callback remembers whose helper was borrowed; the second gives the battle screen
  // this dungeon's own ending, if the row names one.
  ModeEntry::StartWithHelper(
      *this, user, kMode, info->ID, params, *friendSelector,
      [self](const Ref<UserBase>& lender, const Ref<GameMaster>&) { self->lastSelectedFriend = lender; },
      [self](const Handle<GameView>& view) { self->SetBattleEnd(view); });
}

void DungeonEventDungeon::SetBattleEnd(const Handle<GameView>& view) const {
  if (!info->ResultScene.empty()) view->overrideBattleEnd = OwnResultEnd(view, info->ResultScene);
}
