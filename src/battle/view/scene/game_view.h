#pragma once

#include "base/geometry.h"
#include "battle/model/message_type.h"
#include "battle/rules/components/extra_component.h"
#include "battle/view/scene/game_view_combinations.h"
#include "battle/view/scene/game_view_ending.h"
#include "battle/view/scene/game_view_layout.h"
#include "battle/view/scene/game_view_monster_row.h"
#include "battle/view/scene/game_view_queue.h"
#include "battle/view/scene/game_view_status.h"
#include "battle/view/scene/game_view_templates.h"
#include "battle/view/scene/game_view_views.h"
#include "battle/view/widgets/battle_board.h"
#include "battle/view/widgets/card_viewer.h"
#include "platform/scene/routine.h"
#include "ui/framework/scene_popup_controller.h"

struct BattleRoomState;
class MonsterViewer;
class NumEffect;
class StateController;
class TalkBalloon;
class UserInfoViewer;
struct BattleSnapShot;
struct BattleUser;
struct CardCombinationInfo;
struct CardInfoInBattle;
struct GameMaster;
struct GameMessage;
struct InGamePopupBox;
struct MasterCardCombination;
struct MonsterInfo;
struct PlayerState;
struct Skill;
struct UserBuff;
struct UserAction;
struct UserInfo;

// The battle screen, the controller of the scene "Battle2". It shows one battle: a card view per card and a monster
// view per monster, found by id; the card places; the player's status. It plays the engine's answers, one message tree
// after another, through one routine per message type, and ends the battle with the mode's result screen.
//
// It is one class in many files, and each file of routines lists its own in a RoutineRows table (routine_rows.h), so
// that the message loop finds a type's routine by the type alone. A routine that no other file calls may be a free
// function of its file, listed through Play.
class GameView : public ScenePopupController,
                 public BattleBoard,
                 public GameViewLayout,
                 public GameViewStatus,
                 public GameViewTemplates,
                 public GameViewViews,
                 public GameViewQueue,
                 public GameViewCombinations,
                 public GameViewMonsterRow,
                 public GameViewEnding {
 public:
  // The battle and who watches it.
  Ref<GameMaster> master;     // set by Init
  Ref<UserInfo> user;         // the session's player, taken again whenever the screen is enabled
  bool isLocalPlayer = true;  // false on the opponent's screen of a live match and on a watched battle
  bool singlePlay = false;
  bool isObserver = false;

  GameView();
  ~GameView() override;

  // src/battle/view/scene/game_view.cpp
  void Init(Ref<GameMaster> gm, bool isLocalPlayer, bool singlePlay, bool resumeBattle, bool isObserve);
  void OnGameLoaded();  // rebuilds a resumed or watched battle from the engine's state
  // The lesson of that tag plays in this battle, hears its messages and events, and ends with it.
  void StartLesson(const std::string& tag);
  void Open(const PopupListener& listener) override;
  void Close() override;
  void ReqClose() override;  // the back key asks to quit
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void OnWillSaveScene();
  std::string GetBGMType(Ref<BattleSnapShot> state);
  std::string GetBGMClipName(const std::string& type, bool finalStage);
  std::string GetBGMClipName(Ref<BattleSnapShot> state);
  void OnOption();
  void OnPlayerStateUpdate(Ref<PlayerState> playerState, Ref<BattleRoomState> roomState, double serverTimeMs);
  void ShowDeckList() override;
  void ShowUsedCardList() override;
  void GoToMainMenu();
  void UpdateRemainTime();   // the turn timer of a live match
  void CloseChildScreens();  // the screens opened over the battle, and the in-battle pop-ups
  // The board, as the widgets see it.
  Ref<GameMaster> Master() override;
  bool IsLocalPlayer() override;
  void EnqueueSinglePlayMessage(const Ref<GameMessage>& message) override;
  void PlaySound(const std::string& field) override;
  Handle<UserInfoViewer> GetUserInfo() override;
  List<Handle<MonsterViewer>> MonsterViews() override;
  Handle<Node> MonsterRow() override;
  void ShakeCamera(float intensity) override;
  void ShowRecovery(int64_t amount) override;
  void SetSwapChances(int count) override;
  bool IsInputBlocked() override;
  void SendUserAction(const std::string& verb, int param1, int param2) override;
  void CountRaidDamage(int64_t damage) override;
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override;
  // What the in-battle pop-ups ask of it.
  Ref<UserInfo> User() override;
  void SendUserAction(const Ref<UserAction>& act) override;
  Map<int, Handle<CardViewer>>& CardMap() override;
  Handle<Node> MonsterPrefab() override;

  // src/battle/view/scene/message_loop.cpp
  Routine SinglePlayLoop();
  Routine HandleMessage(Ref<GameMessage> message) override;
  Routine Act(Ref<GameMessage> parent);          // its children, as they stand when each is due
  Routine Act(List<Ref<GameMessage>> messages);  // a list of the caller's own
  bool IsParallelizable(const Ref<GameMessage>& message) const override;
  int ExceptionsLogged() const;  // on the battle's thread, while the screen lives
  void BlockMessage(const std::string& typeName);
  void UnblockMessage(const std::string& typeName);
  void OpenPopup_(const Ref<GameMessage>& message);
  void HideChildPopups();
  Routine OpenPopup(Ref<GameMessage> message);
  Routine ClosePopup(Ref<GameMessage> message);
  Routine WaitTime(Ref<GameMessage> message);

  // src/battle/view/scene/routine_table.cpp
  using MessageRoutine = Routine (GameView::*)(Ref<GameMessage>);
  // The routine of a message type, or of the kind of rule that an ExtraComponent message carries, as the files of
  // routines have listed them in their RoutineRows; null if none.
  static MessageRoutine FindRoutine(MessageType type);
  static MessageRoutine FindRoutine(ComponentType type);
  // A routine that its file keeps to itself, written as a free function of the screen; its row names it
  // `&GameView::Play<&TheRoutine>`.
  template <Routine (*routine)(GameView&, Ref<GameMessage>)>
  Routine Play(Ref<GameMessage> message) {
    return routine(*this, std::move(message));
  }

  // src/battle/view/scene/battle_end.cpp
  void SendBattleEnd(bool win, int clearedStageCnt, std::optional<List<int>> discardIndex = {}, Callback onSuccess = {},
                     bool freeMulligan = false, std::function<void(const Dict& reply)> onFail = {}, bool byAd = false);
  void OnBattleEnd(bool success, const Dict& data);
  void OnBattleEndLose(bool success, bool giveUp, const Dict& data);
  // What a lost or left battle still earned, which no result screen shows, shown over the screen under the battle.
  static bool CheckValidateFail(const Dict& data);
  void Quit();
  void OnQuit();  // the exit question
  void Defeated() override;
  void ApplicationOnlogMessageReceived(const std::string& condition, const std::string& stackTrace, LogLevel type);

  // src/battle/view/scene/rebuild.cpp
  void ForceUpdateBattleScene(Ref<GameMaster> gm = {});
  void ForceUpdateBattlePopup(Ref<InGamePopupBox> box);
  void PauseFieldAnimViewer();
  void ResumeFieldAnimViewer();
  void PauseHandAnimViewr();
  void ResumeHandAnimViewer();

  // src/battle/view/scene/combination_display.cpp
  void UpdateCombination(CardViewer::StatAniType kind = CardViewer::StatAniType::None, double multiplier = -1,
                         Ref<BattleSnapShot> state = {}) override;
  void UpdateCombinationText(double multiplier, const List<Ref<CardCombinationInfo>>& combinations,
                             CardViewer::StatAniType kind);
  void UpdateCombinationStat(double multiplier, const List<int>& field, CardViewer::StatAniType kind);
  void RollbackCombination() override;
  const List<Ref<CardCombinationInfo>>& GetCurrentCombo() const { return currentCombo; }
  static std::string MakeComboStr(const List<Ref<CardCombinationInfo>>& combinations);
  void ClearCardCombination();
  void OffAllCombinationEffect();
  void ShowCombinationEff(const List<Ref<CardCombinationInfo>>& cc, const List<Ref<CardCombinationInfo>>& old) override;
  void StopCombiEffect() override;
  void UpdateCombinationEffect(const List<Ref<MasterCardCombination>>& combinations);
  void UpdateAppliedSkills(const List<Ref<Skill>>& skills, Ref<GameMaster> gm, bool immidiate,
                           bool updateIcon) override;
  void UpdateDefaultSkill(bool immidiate, bool updateIcon) override;
  void ToggleLeaderCardView(bool show) override;
  void ApplyStatMap(const Ref<GameMessage>& message);
  int GetSubCount();
  void ShowCombinationInfo();

  // src/battle/view/scene/status_texts.cpp
  void UpdateTurnText(int turn, Handle<MonsterViewer> regenMonster = {});  // turn -1 keeps the last
  void UpdateUserMagic(const List<Ref<UserBuff>>& buffs);
  void UpdateBagTooltip();
  void LoadMapImg(const std::string& img, const std::string& effect);
  void UpdateRewardSlotPos();
  void PlaceRewardSlotsSideBySide();  // the stage's reward and the coins, each half a bar off the middle
  void HideTextInArenaBegin(bool isTransparent);
  void ShowArtifactInfo();
  void OnScouterOn();
  void OnScouterOff();
  void HideIllustrationPanel();
  void HideMonsterIllustrationPanel();

  // src/battle/view/scene/extra_component_display.cpp
  void UpdateExtraComponent(Ref<ExtraComponent> component);
  void ResetExtraComponents();
  void _clearFieldSlotEffects();
  void CreateNexus();
  void CreateInhibitor(int index);

  // src/battle/view/scene/card_places.cpp
  void SetCardPlaces();
  Handle<CardViewer> CreateCard(Ref<CardInfoInBattle> cib, bool registerView = true) override;
  void SetActiveMythPlace(bool isActive);
  void UpdateHandGrid();
  void DeactivateCardObj(int cardID);
  void ActivateCardObj(int cardID);
  void MoveCard(Handle<CardViewer> card, Handle<Node> parent, Vec3 localPosition, int depth, float strength,
                Callback finished = {}) override;
  void MoveCard(Handle<Node> moved, Handle<Node> parent, Vec3 localPosition, int depth, float strength,
                Handle<CardViewer> card, Callback finished = {});
  void SetCardPos(Handle<CardViewer> card, Handle<Node> parent, Vec3 localPosition, int depth, bool front);
  Vec3 GetNewPosByOrder(int order, const std::string& posType);
  void GoToDeck(int cardID, int depth, bool toFront) override;
  void GoToField(int cardID, int fieldIndex, bool playSound = true);
  void GoToHand(int cardID, int handIndex, bool playSound = true);
  void GoToUsed(int cardID, int depth, float delay = 0, float strength = 10, float flipDelay = 0.075f) override;
  void Swap(int handIndex, int fieldIndex, int handCardID, int fieldCardID);
  void SuperSwap(int handIndex, int fieldIndex, int handCardID, int fieldCardID);
  // The slot of the field place (or the hand place) on which the card's view rests; -1 when it rests on none.
  int SlotOfCard(int cardID, bool field) const;
  void SuperDiscardACard(int cardID, int depth);
  void FlipTop(const List<int>& cardIDs);
  List<Handle<CardViewer>> GetPreviewCards();
  void AttackReady(int cardID, int leaderCardID);
  void ResurrectMove(const std::string& posType, int cardID, int depth);
  void SwapCard(int a, int b, bool fromField);
  void Discard(int fieldIndex);

  // src/battle/view/scene/drag_previews.cpp
  void SwapPreview(int mover, int target) override;  // slots 0..2 are the field, 3 + h hand slot h
  void PreviewMythCardOnField(int fieldIndex) override;
  void PreviewMythCardOnHand(int handIndex) override;
  void DiscardPreview(int fieldIndex) override;
  void CancelPreview(float moveTime) override;
  void PreSwap(int handIndex, int fieldIndex) override;
  void PreSwapInField(int a, int b) override;
  void PreSwapInHand(int a, int b) override;
  void PreDropMythInField(Handle<CardViewer> mythCard, Handle<CardViewer> target) override;
  void UpdateLeaderCardView(Ref<CardInfoInBattle> cib, Ref<GameMaster> gm, const List<Ref<Skill>>& skills, bool isField,
                            int slot, bool comboChanged, bool showLeaderEff) override;
  void ClearLeaderSkillText() override;
  void PreviewingRecover(Ref<GameMaster> gm, bool view) override;

  // src/battle/view/scene/monster_positions.cpp
  Handle<MonsterViewer> CreateMonster(Ref<MonsterInfo> monster);
  // True for a message about a monster that the board has never shown: its rules can act before its stage brings it in.
  bool AwaitsEntry(const GameMessage& message) const;
  using BattleBoard::GetFieldScale;
  using BattleBoard::GetMonsterPos;
  Vec3 GetMonsterPos(int index);  // among the monsters on the stage
  float GetFieldScale();
  void MonsterFieldScale(int count, float time, bool onTurnPassed);
  void MonsterReposition(int monsterID, int index, bool immediately, bool appear, float strength);
  void MonsterAppear(Ref<MonsterInfo> monster);
  void AnimateMonsterAppear(Handle<MonsterViewer> view, Handle<Node> parent, Handle<StateController> anim, bool isDrop);
  void MoveMonster(Handle<MonsterViewer> view, Handle<Node> parent, Vec3 localPosition, float strength);
  // Springs `moved` in world space to where `offset` lies in `reference`'s own space.
  void MoveMonster(Handle<Node> moved, Handle<Node> reference, Vec3 offset, float strength);
  void MoveTransformLocally(Handle<Node> node, Vec3 localPosition, float strength);
  void SetMonsterPos(Handle<MonsterViewer> view, Handle<Node> parent, Vec3 localPosition, int depth);
  bool IsMonsterPlaced(int monsterID);
  bool InitMonsterPos(int monsterID);
  void UpdateTaunt(int monsterID, bool tween, float time);
  void MonsterSummon(int monsterID, const std::string& effect);
  void ShowFirstTarget(int monsterID);

  // src/battle/view/scene/effects.cpp
  Handle<Node> AddEffect_(Handle<Node> position, Handle<Node> parent, const std::string& effect, float scale);
  Handle<Node> AddEffect(Handle<Node> target, const std::string& effect, float scale);
  Handle<Node> AddEffect(Handle<Node> target, Handle<Node> parent, const std::string& effect, float scale);
  Handle<Node> AddEffect(const std::string& path, const Handle<Node>& target, float scale = 1,
                         const Handle<Node>& parent = {}) override;
  void AddNumEffect(const Handle<Node>& target, int64_t value, int relation, bool trace, int damageAtb) override;
  Routine AddNumEffect(Handle<Node> target, int64_t firstValue, int64_t realValue, int relation, bool trace,
                       int damageAtb, Vec3 offset);
  Handle<NumEffect> AddNumEffectObj(const Handle<Node>& target, int64_t value, int relation, bool trace,
                                    int damageAtb) override;
  Handle<NumEffect> AddNumEffectObj(Handle<Node> target, int64_t value, int relation, bool trace, int damageAtb,
                                    Vec3 offset);
  void AddStringEffect(const std::string& kind, const Handle<Node>& target) override;
  void AddStringEffect(Handle<Node> target, const std::string& kind, float delay, const std::string& text = "");
  std::string GetStringEffectValue(const std::string& key, double ratio, double amount);
  Handle<TalkBalloon> AddTalk(Handle<Node> target, const List<std::string>& keys, float time, float scale, float x,
                              float y);
  List<Handle<Node>> MakeParticle(const Ref<GameMessage>& message) override;
  Handle<Node> GetPivot(const std::string& pivot);
  void UserDead();

  // src/battle/view/sequences/entry.cpp
  Routine GameResume(Ref<GameMessage> message);
  Routine ArenaStart(Ref<GameMessage> message);
  Routine OnStageClear(Ref<GameMessage> message);
  Routine EnterStage(Ref<GameMessage> message);
  Routine UpdateMonsterDebuffs(Ref<GameMessage> message);
  Routine UpdateMonsterAction(Ref<GameMessage> message);
  Routine StageEntered(Ref<GameMessage> message);

  // src/battle/view/sequences/battle_end.cpp
  Routine BattleEnd(Ref<GameMessage> message);
  Routine _BattleEnd(bool win, int clearStages);

  // src/battle/view/sequences/mana_and_runes.cpp
  Routine NewCombination(Ref<GameMessage> message);
  Routine RuneSkill(Ref<GameMessage> message);
  Routine AddMana(Ref<GameMessage> message);
  Routine ApplyUserMagic(Ref<GameMessage> message);
  Routine ScoreUpdate(Ref<GameMessage> message);
  Routine NewCombinationInAttack(Ref<GameMessage> message);
  Routine UserMagicUpdate(Ref<GameMessage> message);
  Routine ShowCombiEffect(List<Ref<CardCombinationInfo>> cc, List<Ref<CardCombinationInfo>> old);

  // src/battle/view/sequences/card_piles.cpp
  Routine UseCard(Ref<GameMessage> message);
  Routine DeckToTrash(Ref<GameMessage> message);
  Routine TrashToDeck(Ref<GameMessage> message);
  Routine UseCardSuper(Ref<GameMessage> message);
  Routine PickHand(Ref<GameMessage> message);
  Routine PickMyth(Ref<GameMessage> message);
  Routine OnThreeDiscardTrick(Ref<GameMessage> message);
  Routine MythGoToField(Ref<GameMessage> message);
  Routine MythGoToHand(Ref<GameMessage> message);
  Routine DiscardDeckReady(Ref<GameMessage> message);
  Routine DiscardDeck(Ref<GameMessage> message);
  Routine SetNoTrick(Ref<GameMessage> message);
  Routine OnPickExtraCard(Ref<GameMessage> message);
  Routine DropSelectableCards(Ref<GameMessage> message);
  Routine OnSuperDiscard(Ref<GameMessage> message);
  Routine AddHand(Ref<GameMessage> message);
  Routine SwapTriedButFail(Ref<GameMessage> message);
  Routine GoToUsedCoroutine(int cardID, int depth, float delay = 0, float str = 10, float flipDelay = 0.075f);
  Routine GoToInsert(int cardID, int depth, bool wait = true) override;
  Routine InsertToDeck() override;

  // src/battle/view/sequences/card_creation.cpp
  Routine CardChangeFunc(int cardID, Ref<CardInfoInBattle> cardInfo, std::string eff);

  // src/battle/view/sequences/card_hiding.cpp
  Routine UnsealCard(Ref<GameMessage> message);
  Routine SealCard(Ref<GameMessage> message);
  Routine SealCardReady(Ref<GameMessage> message);
  Routine HideCard(Ref<GameMessage> message);
  Routine UnhideCard(Ref<GameMessage> message);

  // src/battle/view/sequences/card_attacks.cpp
  Routine CardAttackReady(Ref<GameMessage> message);
  Routine SingleAttack(Ref<GameMessage> message);
  Routine MassAttack(Ref<GameMessage> message);
  Routine ShadowAppear(Ref<GameMessage> message);
  Routine ShadowAttack(Ref<GameMessage> message);
  Routine Explosion(Ref<GameMessage> message);
  Routine BounceAttack(Ref<GameMessage> message);

  // src/battle/view/sequences/card_skill.cpp
  Routine CardSkill(Ref<GameMessage> message);

  // src/battle/view/sequences/monster_damage.cpp
  Routine ForceDamage(Ref<GameMessage> message);
  Routine TraceNumEffect(Handle<Node> numEffect, Handle<Node> target);

  // src/battle/view/sequences/player_health.cpp
  Routine UserCutLife(Ref<GameMessage> message);
  Routine Heal(Ref<GameMessage> message);
  Routine UserForceDamaged(Ref<GameMessage> message);
  Routine UserEventDamaged(Ref<GameMessage> message);
  Routine DodgeActivated(Ref<GameMessage> message);
  Routine MaxHPChange(Ref<GameMessage> message) override;
  Routine ChangeHP(Ref<GameMessage> message);

  // src/battle/view/sequences/monster_turns.cpp
  Routine MonTargetAttack(Ref<GameMessage> message);
  Routine MonsterAppear(Ref<GameMessage> message);
  Routine SetFirstTarget(Ref<GameMessage> message);
  Routine monsterReady(int monsterID, bool toAttack);
  Routine monsterTurnAction(int monsterID, int turnsToAttack);
  Routine MonsterAttackAction(Ref<GameMessage> message);
  Routine MonsterNoAttackAction(Ref<GameMessage> message);

  // src/battle/view/sequences/summons.cpp
  Routine SummonByMonster(Ref<GameMessage> message);
  Routine Summon(Ref<GameMessage> message);
  Routine RetreatMonster(Ref<GameMessage> message);
  Routine RetreatAllMonster(Ref<GameMessage> message);
  Routine UnsealMonster(Ref<GameMessage> message);
  Routine SealMonster(Ref<GameMessage> message);
  Routine MonsterSplit(Ref<GameMessage> message);
  Routine SummonMonster(Ref<GameMessage> message);

  // src/battle/view/sequences/buff_icons.cpp
  // One routine plays several kinds of rule: each shows the rule's icon and its value.
  Routine ECIncreaseStat(Ref<GameMessage> message);  // "Ratio" and "Chance" kinds as a percentage, others signed
  Routine ECRatio(Ref<GameMessage> message);         // as a percentage
  Routine RepeatSkillActive(Ref<GameMessage> message);
  Routine IncreaseUseageSwapChance(Ref<GameMessage> message);

  // src/battle/view/sequences/full_moon.cpp
  Routine FullMoon(Ref<GameMessage> message);

  // src/battle/view/sequences/pvp.cpp
  Routine PvPDamageNexus(Ref<GameMessage> message);
  Routine PvPMerge(Ref<GameMessage> message);
  Routine PvPMonPass(Ref<GameMessage> message);
  Routine PvPMonArrive(Ref<GameMessage> message);
  Routine OnMyTurn(Ref<GameMessage> message);
  Routine OnOpponentDie(Ref<GameMessage> message);
  Routine PvPMonArriveTooMany(Ref<GameMessage> message);
  // rules
  Routine PvPInhibitor(Ref<GameMessage> message);
  Routine PvPNexus(Ref<GameMessage> message);
  // the nexus break and strikes on the current board, for testing
  Routine NexusEndTest();
  Routine PvPDamageTest();

  // src/battle/view/sequences/card_effects.cpp
  Routine ChangeAtb(Ref<GameMessage> message);
  Routine ChangeJob(Ref<GameMessage> message);
  Routine GiveCardSkill(Ref<GameMessage> message);
  Routine ChangeCardAtb(Ref<GameMessage> message);
  Routine ScaleCharImg(Ref<GameMessage> message);
  Routine AttachEffToCard(Ref<GameMessage> message);
  Routine DetachEffFromCard(Ref<GameMessage> message);
  Routine ChangeSaturation(Ref<GameMessage> message);
  Routine UpdateCardStat(Ref<GameMessage> message);
  Routine ChangeTier(Ref<GameMessage> message);
  Routine AddParticle(Ref<GameMessage> message);
  Routine ClearFieldSlotEffects(Ref<GameMessage> message);
  Routine MakeCardSkillParticle(Ref<GameMessage> message);
  Routine PlayCardMotion(Ref<GameMessage> message);
  Routine MoveToCard(Ref<GameMessage> message);
  Routine ChangeCardImage(Ref<GameMessage> message);
  Routine ShowCardParts(Ref<GameMessage> message);
  Routine RollbackColor(Handle<CardViewer> card, int atb);
  Routine UpdateCardAtk(Ref<GameMessage> message);  // no battle flow starts it

 protected:
  // src/battle/view/scene/game_view.cpp
  void OnCreate() override;
  void OnEnable() override;
  void OnFirstFrame() override;
  void OnDestroy() override;
  void OnLateFrame() override;

 private:
  // src/battle/view/scene/rebuild.cpp: the steps of ForceUpdateBattleScene
  void RebuildMonsters(const Ref<BattleSnapShot>& state);
  void RebuildCardViews(GameMaster& engine, const Ref<BattleSnapShot>& state);
  void RebuildPiles(const Ref<BattleSnapShot>& state);
  void RebuildField(const Ref<BattleSnapShot>& state);
  void RebuildMyth(const Ref<BattleSnapShot>& state);
  void RebuildHand(const Ref<GameMaster>& engine, const Ref<BattleSnapShot>& state);
  void RebuildPlayer(GameMaster& engine, const Ref<BattleSnapShot>& state);
  void RebuildExtraComponents(const Ref<BattleSnapShot>& state);

  std::unique_ptr<Log::Listener> logListener_;  // [no-reflect]
  bool treeFailed_ = false;                     // [no-reflect] a message of the tree being played failed
  int exceptionsLogged_ = 0;                    // [no-reflect] on the battle's thread, while the screen lives
  List<int> monstersMade_;                      // [no-reflect] every monster that has had a view, in order
  // The floating numbers still shown, each with its target and the step above the target it stands on.
  struct FloatingNumber {
    Handle<Node> target;
    Handle<Node> number;
    int step = 0;
  };
  List<FloatingNumber> floatingNumbers_;  // [no-reflect]
  Handle<Node> MakeFloatingNumber(const Handle<Node>& target, Vec3 offset);
};
