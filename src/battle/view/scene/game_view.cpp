// The battle screen's set-up, its life as a screen and its music.
#include "battle/view/scene/game_view.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/view_links.h"
#include "battle/view/widgets/battle_counters.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/speed_changer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/local_text.h"
#include "core/services/crash_notes.h"
#include "core/services/game_settings.h"
#include "core/services/sound_manager.h"
#include "core/services/textures.h"
#include "data/master/dungeon_name.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/master/tutorial_step.h"
#include "data/player/pvp_records.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/scene/clock.h"
#include "platform/scene/resources.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/cards/card_back.h"
#include "ui/widgets/equipment/user_equip_viewer.h"
#include "ui/widgets/runes/rune_board.h"

#include <thread>

namespace {

// A null node is passed over, so callers can hand in scene parts that a layout may lack without
// testing them first.
void Show(const Handle<Node>& node, bool shown) {
  if (node) node->SetActive(shown);
}

constexpr Vec3 kRaidBossPlace{24, 56, 0};

// The move is relative to where the node stands, so each further call adds to the last: two calls
// with 65 raise it by 130. A negative value lowers the node.
void MoveUp(const Handle<Node>& node, float by) {
  if (node) node->SetLocalPosition(node->LocalPosition() + Vec3{0, by, 0});
}

// Some modes count floors, and some show no turn count.
void ShowModeStatus(GameView& view, const std::string& mod) {
  if (view.stageIndicator) {
    view.stageIndicator->SetMaster(view.master);
    if (mod == "TrialTower") view.stageIndicator->SetStageKeys("LABEL_FLOOR", "LABEL_FINAL_FLOOR", "LABEL_BOSS_FLOOR");
  }
  if (view.currentTurnText && (mod == "Rank" || mod == "AbyssCrackBossDungeon" || mod == "InvasionBossBattle")) {
    view.currentTurnText->GetNode()->SetActive(false);
    MoveUp(view.currentTurnText->GetNode(), -22);
  }
}

// A raid shows the fighters' damage board, and the equipment and the boss move up beside it.
void ShowRaidMeter(GameView& view, const std::string& raidID) {
  // Without a damage board nothing needs to make room, so the layout stays as the scene has it.
  // The shifts below add up, so this must run once per scene.
  if (!ViewLinks::ShowRaidDamageMeter(view, raidID)) return;
  if (view.equipViewer) MoveUp(view.equipViewer->GetNode(), 65);
  if (view.runeBoard && view.runeBoard->extraInfo) MoveUp(view.runeBoard->extraInfo->GetNode(), 65);
  // The boss stands above the raised equipment, beside the fighters' board.
  if (view.monsterPos) view.monsterPos->SetLocalPosition(view.monsterPos->LocalPosition() + kRaidBossPlace);
}

// A hard level tints the background with its own colour.
void TintForHardLevel(GameView& view, int hardLevel) {
  // Level 0 and below keep the scene's own colours, and so does a level with no enabled row in the
  // table.
  if (hardLevel <= 0) return;
  const auto hard = FindRow(MasterTable::Instance().MasterHardOutpost,
                            [&](const MasterHardOutpost& row) { return row.Enabled && row.HardLevel == hardLevel; });
  if (hard) {
    // The table's colour text is parsed with "#" put before it. Text that doesn't parse leaves
    // both the background and bgHair untinted.
    if (const std::optional<Color> colour = Color::TryParse("#" + hard->BattleBackgroundColor)) {
      if (view.backGroundImg) view.backGroundImg->color = *colour;
      if (view.bgHair) view.bgHair->color = *colour;
    }
  }
}

// The comfort bonus and the stat cut of a deck over its cost, each shown only when it applies.
void ShowStatRatios(GameView& view, double comfort, double overCost) {
  // A ratio of 1 means no bonus. The text gives the ratio itself, so 1.2 reads as 1.2 and not as a
  // gain of 0.2.
  if (view.comfortRatio) {
    view.comfortRatio->GetNode()->SetActive(comfort > 1);
    if (comfort > 1) {
      view.comfortRatio->SetText(Format("{0} ({1})", ClientUtil::GetLocalStr("LABEL_COMFORT"), comfort));
    }
  }
  if (view.overCostStatRatio) {
    const bool over = overCost < 1;
    view.overCostStatRatio->GetNode()->SetActive(over);
    if (over) {
      // The text takes the part lost, not the ratio kept: a ratio of 0.75 passes 0.25 to the
      // format.
      view.overCostStatRatio->SetText(ClientUtil::GetLocalStr("FORM_DEC_OVERCOST_STAT", false, 1 - overCost));
    }
  }
}

// Reads view.user, which OnEnable sets, so the screen must have been enabled before Init gets
// here. An empty list is still applied, though its node is hidden.
void ShowBannedCards(GameView& view, const List<int>& banned) {
  if (!view.BannedCardsList) return;
  view.BannedCardsList->GetNode()->SetActive(!banned.Empty());
  view.BannedCardsList->Apply(banned, view.user);
}

// The equipment that the player brought, from the battle as it began.
void ShowEquipment(GameView& view, const Ref<BattleSnapShot>& origin) {
  if (!view.equipViewer) return;
  const Ref<BattleUser> originUser = origin->User;
  view.equipViewer->Apply(originUser, originUser->EquipInfos, {}, true);
  // The list holds a place for every slot of the deck, worn or not: its row shows wherever the deck has slots.
  if (const Handle<Node> parent = view.equipViewer->GetNode()->Parent()) {
    // It is the parent that is switched, so whatever else shares the row with the equipment goes
    // with it. The arena mode hides the row even when the deck has slots.
    parent->SetActive(origin->Mod != "PvPArena" && !originUser->EquipInfos.Empty());
  }
}

// The tutorial hears the battle from then on: each start adds it to both lists once more.
void StartBattleTutorial(GameView& view, const std::string& tag) {
  const Ref<Object> ear = AppServices::Get().StartBattleTutorial(tag, Handle<GameView>(&view));
  // The returned object may take on either role or both. A cast that fails gives null and that
  // list is left alone.
  if (const Ref<IGameMessageListener> messages = ear.As<IGameMessageListener>()) view.preMessageListeners.Add(messages);
  if (const Ref<IEventListener> events = ear.As<IEventListener>()) view.eventListeners.Add(events);
}

// Only a fresh Outpost battle with a known user gets past the first test; a resumed battle starts
// neither tutorial.
void StartFirstBattleTutorials(GameView& view, bool resumeBattle) {
  const Ref<BattleSnapShot> origin = view.master->battleOrigin;
  const Ref<UserInfo> user = view.user;
  if (resumeBattle || origin->Mod != "Outpost" || !user) return;
  // Mode and dungeon id make the tag, so Outpost dungeon 3 gives "FirstOutpost3". The same tag
  // picks the rows of TutorialStep and, after "TutorialDone_", the stored preference.
  const std::string tag = "First" + origin->Mod + origin->ModID;
  AppServices& services = AppServices::Get();
  const bool hasSteps = FindRow(MasterTable::Instance().TutorialStep,
                                [&](const TutorialStep& step) { return step.Tag == tag; }) != nullptr;
  // A clear record below zero counts as not yet cleared. All three tests must pass, so a dungeon
  // without steps in the table starts no tutorial even on a first visit.
  if (user->GetModClearRecord(origin->Mod, origin->GetIntModID()) < 0 && !Preferences::HasKey("TutorialDone_" + tag) &&
      hasSteps) {
    StartBattleTutorial(view, tag);
  }
  // Comes after the dungeon's own tutorial, so that one already showing holds this one back. It
  // applies up to and including level 29, while the speed is below the maximum and no
  // "BattleSpeed" preference is stored.
  if (GameSettings::GameSpeed < static_cast<float>(GameView::MaxBattleSpeed) && !services.IsTutorialShowing() &&
      !Preferences::HasKey("BattleSpeed") && user->Level <= 29) {
    StartBattleTutorial(view, "BattleSpeed");
  }
}

}  // namespace

// Gives code outside this unit a way to the local helper, with none of the first-battle
// conditions. Calling it twice registers listeners twice.
void GameView::StartLesson(const std::string& tag) { StartBattleTutorial(*this, tag); }

GameView::GameView() = default;

GameView::~GameView() = default;

void GameView::OnCreate() {
  ScenePopupController::OnCreate();
  // Only what the battle's own thread logs is about the battle.
  logListener_ =
      std::make_unique<Log::Listener>(BindWeak([this, main = std::this_thread::get_id()](const LogEntry& entry) {
        // The id was taken when the listener was made, so OnCreate must run on the battle's own
        // thread. Leaving here for other threads also keeps the counter below to a single thread.
        if (std::this_thread::get_id() != main) return;
        // Counted before the entry is handed on, so the handler already sees a total that includes
        // this exception.
        if (entry.level == LogLevel::Exception) ++exceptionsLogged_;
        ApplicationOnlogMessageReceived(entry.message, entry.stackTrace, entry.level);
      }));
  if (combinationEffRoot) {
    // The node's name is the key under which an effect is later found, so renaming a child in the
    // scene breaks its lookup. Each one starts hidden.
    for (const Handle<Node>& effect : combinationEffRoot->Children()) {
      mapCombinationEff.Set(effect->Name(), effect);
      effect->SetActive(false);
    }
  }
  if (totalMulText) totalMulText->SetPrefix("X ");
  ClearCardCombination();
  // The keys are looked up as plain text, so they must match the effect names used elsewhere
  // letter for letter.
  strEffs = {{"Stun", StunStrEffPrefab},
             {"Critical", CritStrEffPrefab},
             {"IncreaseAtkDouble", AtkDoubleUpStrEffPrefab},
             {"Miss", MissStrEffPrefab},
             {"IncreaseAtk", AtkUpStrEffPrefab},
             {"IncreaseDef", DefUpStrEffPrefab},
             {"IncreaseHP", HthUpStrEffPrefab}};
  Show(bagBtn, false);
  Show(artifactBagBtn, false);
  Show(talkBalloonPrefab, false);
  if (BannedCardsList) BannedCardsList->GetNode()->SetActive(false);
  ViewLinks::CloseArtifactPanel(artifactPanel);
  HideIllustrationPanel();
  HideMonsterIllustrationPanel();
}

void GameView::OnEnable() {
  // Keeps the text's two gradient colours as they are at this moment. Enabling the screen again
  // takes them afresh, along with the current user.
  if (totalMulText && totalMulText->text) {
    totalGraTop = totalMulText->text->gradientTop;
    totalGraBottom = totalMulText->text->gradientBottom;
  }
  user = AppServices::CurrentUser();
}

// What the screens before the battle left behind and nothing holds any more goes before the battle's first frame.
void GameView::OnFirstFrame() { ClientUtil::ReleaseUnusedPictures(); }

// The listener's callback works on this screen, so listening ends here and doesn't wait for the
// destructor.
void GameView::OnDestroy() { logListener_.reset(); }

void GameView::OnLateFrame() { UpdateRemainTime(); }

// The master and the three flags come first because the helpers below are handed the view and read
// them from it. Skin and card places are set before the first card is made, and the tutorials
// start once the board is filled.
void GameView::Init(Ref<GameMaster> gm, bool isLocalPlayer_, bool singlePlay_, bool resumeBattle, bool isObserve) {
  master = gm;
  isLocalPlayer = isLocalPlayer_;
  singlePlay = singlePlay_;
  isObserver = isObserve;
  const Ref<BattleSnapShot> state = gm->battleStatus;
  const Ref<BattleUser> battleUser = gm->User();
  const std::string& mod = state->Mod;

  curDungeonName = GetDungeonName(mod, state->ModID, state->SubID, state->EventID);
  ApplyUISkin(battleUser->UISkinID);
  SetCardPlaces();
  ShowModeStatus(*this, mod);
  // Walks a copy of the list, so the loop holds even if making a card changes the original.
  for (const Ref<CardInfoInBattle> card : List(battleUser->cardinfos)) CreateCard(card, true);

  if (userInfo) userInfo->Init(Handle<GameView>(this).As<BattleBoard>());
  ViewLinks::InitFieldPlaces(*this);
  ViewLinks::InitInput(*this);
  StartRoutine(SinglePlayLoop(), "SinglePlayLoop");

  // Shown only to someone who neither plays this side nor watches as an observer.
  Show(opponentHider, !isLocalPlayer && !isObserver);
  if (runeBoard) {
    runeBoard->GetNode()->SetActive(battleUser->UseRune);
    runeBoard->Apply(battleUser, state->ComfortRatio);
  }
  if (mod == "Raid" && !gm->Replaying) ShowRaidMeter(*this, state->ModID);
  MonsterFieldScale(1, 0, false);
  UpdateTurnText(state->turn);
  ToggleLeaderCardView(false);
  for (const Handle<CardBackEffect>& back : GetAllInChildren<CardBackEffect>(Search::WithInactive)) {
    back->CardBackID = battleUser->CardBackID;
  }
  // Noted before the map image is loaded, so that the stored place is the one the background had
  // until then.
  if (backGroundImg) oriBgPos = backGroundImg->GetNode()->LocalPosition();
  LoadMapImg(state->DungeonInfo->Img, state->DungeonInfo->Effect);

  // Follows the loading of the map image, so the tint is set on the background last.
  TintForHardLevel(*this, state->HardLevel);
  ShowStatRatios(*this, state->ComfortRatio, battleUser->OverCostStatRatio);
  ShowBannedCards(*this, state->BannedCardList);
  ShowEquipment(*this, gm->battleOrigin);
  CrashNotes::SetUserMetadata("Mod", mod);
  CrashNotes::SetUserMetadata("ModID", state->ModID);
  CrashNotes::SetUserMetadata("SubID", state->SubID);
  OnScouterOn();
  OnScouterOff();
  // Only a screen opened under a parent has a loading cover, world map and main table to put away.
  if (father) {
    SendToFather(EPopupMsg::ShowBattleLoading, {false});
    Request(New<RequestData>(EStackingRequest::ShowWorldMap, false));
    Request(New<RequestData>(EStackingRequest::ShowMainTable, false));
  }
  StartFirstBattleTutorials(*this, resumeBattle);
  Show(observingUI, isObserver);
  if (isObserver) {
    Show(speedBtn, false);
    Show(helpBtn, false);
  }
}

void GameView::OnGameLoaded() {
  UpdateRewardSlotPos();
  ForceUpdateBattleScene();
  ResumeFieldAnimViewer();
  // The viewers are gathered first because the field's scale depends on how many there are. With
  // five in the map and three active, the scale is set for 3 and they take places 0, 1 and 2 with
  // no gaps.
  List<Handle<MonsterViewer>> shown;
  for (const auto& [id, view] : monsterMap) {
    if (view && view->GetNode()->IsActive()) shown.Add(view);
  }
  MonsterFieldScale(shown.Count(), 0.2f, false);
  for (int i = 0; i < shown.Count(); ++i) MonsterReposition(shown[i]->Monster()->ID, i, true, false, 10);
  if (const Handle<SoundManager> sound = SoundManager::Instance()) {
    sound->PlayMusic(GetBGMClipName(GetBGMType(master->battleStatus), false), true);
  }
}

void GameView::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
  SendToFather(EPopupMsg::ShowPassButton, {false});
  SendToFather(EPopupMsg::ShowDiaryButton, {false});
}

void GameView::CloseChildScreens() {
  // Once each, from a copy: a screen that sends no Closed notice would otherwise be closed for ever.
  for (const Handle<IPopup>& popup : List(GetPopups())) {
    if (popup) popup->Close();
  }
  // Drops the entries of screens that did not take themselves off the list while closing.
  childPopups.Clear();
}

void GameView::Close() {
  // Must be set before the child screens close: one of them may send FFMode false on its way out,
  // and OnMessage would then put the battle's speed back on the clock.
  startClose = true;
  CloseChildScreens();
  ResetExtraComponents();
  _clearFieldSlotEffects();
  AppServices::Get().EndBattleTutorial();
  SendToFather(EPopupMsg::GrayscaleFadeOut, {0.0});
  SendToFather(EPopupMsg::NonGrayscaleCameraOff, {});
  SendToFather(EPopupMsg::ShowLeftSideButton, {true});
  OnScouterOff();
  ScenePopupController::Close();
  if (const Handle<CharacterManager> characters = CharacterManager::Instance()) characters->ClearCreatedObjects();
}

// Takes the same route as a quit message from a pop-up, so the PvP distinction in OnMessage holds
// here too.
void GameView::ReqClose() { OnMessage(this, EPopupMsg::OnQuit, {}); }

void GameView::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (msg == EPopupMsg::OnQuit) {
    // The test is for part of the name, so "PvPArena" counts as well. These modes leave quitting
    // to the base class; the others, or a view without a master, use OnQuit.
    if (master && master->battleStatus && Text::Contains(master->battleStatus->Mod, "PvP")) {
      ScenePopupController::OnMessage(sender, msg, param);
    } else {
      OnQuit();
    }
    // Quitting ends here, or the base class would receive the same message again below.
    return;
  }
  ScenePopupController::OnMessage(sender, msg, param);
  switch (msg) {
    case EPopupMsg::GoNext:
    case EPopupMsg::Retry:
    case EPopupMsg::DirectRetry:
    case EPopupMsg::GoToWorldMap:
    case EPopupMsg::ChapterCleared:
    case EPopupMsg::DungeonCleared:
    // The base class has already had the message by now, so it is dealt with before the screen
    // closes.
    case EPopupMsg::GoToStoryMain: Close(); break;
    case EPopupMsg::ScouterCameraOn:
      if (userInfo) userInfo->StartScouter();
      break;
    case EPopupMsg::ScouterCameraOff:
      if (userInfo) userInfo->EndScouter();
      break;
    case EPopupMsg::FFMode:
      // Only a first parameter of false restores the chosen speed, and only while the speed button
      // is visible and switched on. An empty list is ignored, as param[0] would not exist.
      if (!param.Empty() && !param[0].As<bool>() && !startClose && speedChanger && speedChanger->on &&
          speedChanger->GetNode()->IsActive() && speedChanger->on->IsActive()) {
        FrameClock::SetScale(GameSettings::GameSpeed);
      }
      break;
    case EPopupMsg::OnBattleEndResult: SendToFather(EPopupMsg::ShowLeftSideButton, {true}); break;
    default: break;
  }
}

void GameView::OnWillSaveScene() {
  Show(illustrationPanel, false);
  Show(monsterIllustrationPanel, false);
  ViewLinks::HideDeckList(deckCardList);
}

// Five modes read their music type from the tables; any other mode is its own type, so "Raid"
// gives "Raid". A missing row gives empty text, which leaves the choice to the fallbacks in
// GetBGMClipName.
std::string GameView::GetBGMType(Ref<BattleSnapShot> state) {
  const MasterTable& tables = MasterTable::Instance();
  const int id = state->GetIntModID();
  const std::string& mod = state->Mod;
  if (mod == "Outpost") {
    // The dungeon's row holds no music here: it leads to its outpost, whose row does.
    // MonsterDungeon below takes the same two steps.
    if (const auto dungeon = FindByID(tables.MasterOutpostDungeon, id)) {
      if (const auto outpost = FindByID(tables.MasterOutpost, dungeon->OutpostID)) return outpost->BGM;
    }
    return "";
  }
  if (mod == "StoryDungeon") {
    const auto row = FindByID(tables.MasterStoryDungeonDungeon, id);
    return row ? row->BGM : "";
  }
  if (mod == "MonsterDungeon") {
    if (const auto dungeon = FindByID(tables.MasterMonsterDungeonDungeon, id)) {
      if (const auto row = FindByID(tables.MasterMonsterDungeon, dungeon->MonsterDungeonID)) return row->BGM;
    }
    return "";
  }
  if (mod == "DungeonEventDungeon") {
    const auto row = FindByID(tables.MasterDungeonEventDungeon, id);
    return row ? row->BGM : "";
  }
  if (mod == "TrainingDungeon") {
    const auto row = FindByID(tables.MasterTrainingDungeon, id);
    return row ? row->BGM : "";
  }
  return mod;
}

std::string GameView::GetBGMClipName(const std::string& type, bool finalStage) {
  // Returns a pointer so that an entry with an empty clip name still counts as found. It points
  // into the entry itself and is good while bgmInfos holds that entry. With duplicate types the
  // first wins.
  const auto clipOf = [&](const std::string& kind) -> const std::string* {
    for (const Ref<BGMInfo> info : bgmInfos) {
      if (info && info->type == kind) return &info->clipName;
    }
    return nullptr;
  };
  // For type "Raid" the last stage tries "RaidBoss", "NormalBoss", "Raid" and "Normal", in that
  // order. Other stages start at "Raid".
  if (finalStage) {
    if (const std::string* clip = clipOf(type + "Boss")) return *clip;
    if (const std::string* clip = clipOf("NormalBoss")) return *clip;
  }
  if (const std::string* clip = clipOf(type)) return *clip;
  if (const std::string* clip = clipOf("Normal")) return *clip;
  return "";
}

std::string GameView::GetBGMClipName(Ref<BattleSnapShot> state) { return GetBGMClipName(GetBGMType(state), false); }

void GameView::OnOption() {
  const Ref<BattleSnapShot> state = master->battleStatus;
  // No options once the battle is over, or while it waits on a pop-up.
  if (state->IsOver || state->GetState() == BattleSnapShot::eState::PopupWaiting) return;
  ClientUtil::LoadScene<ScenePopupController>(
      "ExitOptionPopup",
      [player = user](Handle<ScenePopupController> popup) {
        // The pop-up can arrive empty, and then there is nothing to set up. The user was copied
        // into the callback, which therefore doesn't read it from the view.
        if (!popup) return;
        SetField(*popup, "user", player);
        popup->SetSort(100);
      },
      this);
}

void GameView::OnPlayerStateUpdate(Ref<PlayerState> playerState, Ref<BattleRoomState>, double serverTimeMs) {
  // The turn's deadline restarts the countdown only when it moves; the pop-ups take theirs at every change.
  if (playerState->actionTimeLimit != lastActionTimeLimit) {
    lastActionTimeLimit = playerState->actionTimeLimit;
    // Both times are in milliseconds on the server's clock: a limit of 65000 at 50000 leaves 15
    // seconds. Restarting only on a new limit keeps repeated updates from disturbing a running
    // countdown.
    ViewLinks::SetRemainTime(ccc, static_cast<float>((lastActionTimeLimit - serverTimeMs) / 1000));
  }
  const auto popupSeconds = static_cast<float>((playerState->popupTimeLimit - serverTimeMs) / 1000);
  for (const auto& [id, popup] : childPopups) {
    if (popup) popup->SetTimeLimit(popupSeconds);
  }
}

void GameView::ShowDeckList() {
  ViewLinks::ShowCardList(*this, "CARDS_IN_DECK", master->battleStatus->deck, "NO_CARD_IN_DECK");
}

void GameView::ShowUsedCardList() {
  ViewLinks::ShowCardList(*this, "CARDS_IN_USED", master->battleStatus->used, "NO_CARD_IN_USED");
}

// Closes straight away, without the quit handling that ReqClose goes through.
void GameView::GoToMainMenu() { Close(); }

void GameView::UpdateRemainTime() {
  if (!remainTimeText) return;
  const float t = ViewLinks::RemainTime(ccc);
  // The display runs half a second ahead of the real limit, so it goes blank with 0.5 seconds
  // left. Leaving here also keeps the index below from going negative.
  if (t <= 0.5f) {
    remainTimeText->SetText("");
    return;
  }
  const int i = static_cast<int>(std::floor(t - 0.5f));
  // Whole seconds shown pick the scale: at t = 5.2 the text reads 4.70 and entry 4 is used. Times
  // past the list's end take its last entry, which is why an empty list must be caught first.
  const float s = remainTimeScale.Empty() ? 1 : remainTimeScale.GetOr(i, remainTimeScale.Last());
  remainTimeText->GetNode()->SetLocalScale({s, s, s});
  remainTimeText->SetText(Format("{0:0.00}", t - 0.5f));
  // Turns from black to red over half a second: red is 0 at t = 11, 0.5 at 10.75 and full from
  // 10.5 down, when the text reads 10.00. The clamp holds it within range outside that span.
  remainTimeText->color = Color{std::clamp(1 - 2 * (t - 10.5f), 0.0f, 1.0f), 0, 0, 1};
}
