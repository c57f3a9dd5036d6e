#pragma once

#include "platform/scene/signal.h"
#include "ui/framework/popup.h"

class AudioClip;
class Button;
class GameView;
class Label;
class MainMenu;
class Panel;
class Picture;
class Typewriter;
class UIListItemExtractCardBook;
class VideoPlayer;
class Widget;
struct GameMessage;
struct HighlightCardInfo;
struct TutorialStep;
struct TutorialStepGuide;
struct UserInfo;

// Plays tutorials, which are groups of rows of the table TutorialStep, over whatever screen is open. It keeps no record
// of what was played: the rows do that, and whoever starts a tutorial looks.
class TutorialSystem : public Component, public IEventListener {
 public:
  static inline Handle<TutorialSystem> Instance;

  Handle<Node> root;       // active exactly while a tutorial shows
  Handle<Node> blocker;    // takes every touch
  Handle<Widget> black;    // dims the screen
  Handle<Node> guideRoot;  // its children are the guides, found by name
  Handle<Label> text;
  Handle<Typewriter> typeEff;
  Handle<Node> next;            // shown while the text waits for a touch
  Handle<Panel> highlightRoot;  // what a step lifts above the overlay stands here
  Handle<Widget> holderPrefab;  // what carries a lifted or copied object under the highlight root
  Handle<Node> introSkip;       // [optional] the intro battle's skip button
  // A lesson's film, in a frame over the lesson: the player's node is what shows and hides it, the root fades it in.
  Handle<VideoPlayer> videoPlayer;
  Handle<Widget> videoPlayerRoot;
  Handle<Picture> videoTexture;
  Handle<Widget> videoFrame;
  float blackAlphaWhenWaitButtonClick = 0.5f;
  Ref<AudioClip> typeSound;
  // The runner's own panels, which steps may move in the drawing order and a stop puts back: the words' and the film's,
  // the pointing hand's and the dragging finger's.
  struct TutorialPanel : Object {
    Handle<Panel> panel;
    std::string oriSortingLayerName;
    int oriSortingOrder = 0;
    int oriDepth = 0;
    int oriLayer = 0;  // of the panel's object and its children

    void Init();  // notes where the panel stands now
    void Rollback() const;
    void ChangeSortingLayerName(const std::string& name) const;
    void ChangeSortingOrder(int order) const;
    void ChangeDepth(int depth) const;
    void ChangeLayer(int layer) const;  // of the panel's object and its children
  };
  Ref<TutorialPanel> mainPanel;
  Ref<TutorialPanel> touchGuidePanel;
  Ref<TutorialPanel> fingerGuidePanel;
  List<Handle<Node>> mainMenuButtons;                // [optional] steps may hide them, and a stop shows them
  List<Handle<Node>> hideBeforeInitNicknameObjects;  // [optional] hidden by a step until a name is chosen
  // What a step lays on battle cards to point at a kind of them: a child named after the kind shows with it.
  std::string cardHighlightPrefab = "Tutorial/CardHighlight";

  bool showEvolveCardTutorial = false;  // each of these two starts once until the next Init
  bool showEnchantSkillTutorial = false;
  Handle<UIListItemExtractCardBook> extractCard;  // [optional] the row that the batch extraction's lesson points at
  bool waitMailFetch = false;                     // holds back the hub's fetch of the mail
  bool stopWhenBattleEnd = false;                 // it was started in a battle
  Handle<Component> gameView;                     // [optional] that battle
  List<std::string> waitEvents;                   // of the battle, which steps wait for
  List<std::string> waitMessages;

  void Init(const Ref<UserInfo>& player, const Handle<MainMenu>& hub);
  void InitBatchExtraction(const Handle<UIListItemExtractCardBook>& row) { extractCard = row; }
  // The flag of a lesson that starts once until the next Init, or none for another tag.
  bool* OfferedOnce(const std::string& tag);
  void StartTutorial(const std::string& tag, const Handle<Component>& battleView = {});
  void StartTutorial(int groupID, const Handle<Component>& battleView = {});
  void StopTutorial();
  bool IsShowing() const { return root->IsActive(); }
  bool IsShowing(const std::string& tag) const;
  static bool IsAnyShowing() { return Instance && Instance->IsShowing(); }
  // The step being played, as "group 12, step 3: WaitButtonClick(Path)", or empty when none shows.
  std::string NowPlaying() const;

  void ListenMessage(const Ref<GameMessage>& message);
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override;

  void OnLoaded() override;

  // Objects named by a step: a scene path, or one of the battle's own names, with "|n" for the n-th of several.
  List<Handle<Node>> FindObject(const std::string& path) const;
  List<Handle<Node>> FindObject(const List<std::string>& paths) const;  // those of each path, in order
  // The home table's cards that a pattern names by element and job, as "Fire", "Knight" or "FireKnight".
  static List<Handle<class CardOnTable>> FindCard(const std::string& pattern);
  static List<Handle<class CardOnTable>> FindCard(const List<std::string>& patterns);
  void SetHighlight(const std::string& path);
  Handle<Node> MakeHolder();  // a holder of the template's name, active, under the highlight root
  void SetBlock(const std::string& path);
  void ReleaseHighlights();
  void ReleaseBlock();
  // A step function by its name, as the rows call it.
  using StepFunction = Routine (TutorialSystem::*)(std::string);
  static StepFunction FindStepFunction(const std::string& name);
  void SkipIntroBattle();

  // A panel of a lifted object, drawn above the overlay and below the lesson's words until its step ends: on "Top",
  // its order and depth raised by its former layer's offset and 11000, so that the lifted panels keep the order they
  // were drawn in among themselves.
  struct PanelHelper {
    Handle<Panel> target;
    std::string oriSortingLayerName;
    int oriSortingOrder = 0;
    int oriDepth = 0;
    int oriLayer = 0;

    static constexpr int kLift = 11000;
    static int DepthByLayer(std::string_view sortingLayer);
    // Lifts the panel; a layer below 0 leaves its object's layer as it is.
    PanelHelper(const Handle<Panel>& panel, int layer);
    void Release() const;
  };

 protected:
  void OnCreate() override;

 private:
  struct HighlightHelper;
  // Keeps `follower` where it stands beside `target` as the screen lays the target out anew, on a change of the
  // screen's size or while the screen still glides in; an empty target lets it stay.
  static void KeepBeside(const Handle<Node>& follower, const Handle<Node>& target);
  struct CardPlaceHelper;
  struct CardBackHelper;
  struct MenuCardViewerHelper;
  struct BlockHelper;

  void StartTutorial(int groupID, const Handle<Component>& battleView, bool stopsWithBattle);
  Routine StartTutorialStep(int groupID);
  Routine CallStepFunction(Ref<TutorialStep> step);
  Ref<TutorialStep> NextStepOfGroup() const;  // the one after the step playing, none after the last
  Routine EndUnfinished();                    // stops the lesson without the mark of its last step: it is offered again
  bool IsTopPopupOneOf(const std::string& names) const;  // the hub's top screen, by a name among these
  // Whether one of these objects stands on a bar of the hub that is not in its place.
  bool OnHubBarsAway(const List<std::string>& paths) const;
  Handle<GameView> Battle() const;
  List<std::pair<Handle<Node>, Handle<Node>>> LiftedObjects() const;
  Routine FadeAndWaitTouch();

  // The steps' own routines, by the names the rows give them.
  Routine WaitTouch(std::string);
  Routine WaitForSeconds(std::string seconds);
  Routine WaitTouchForSeconds(std::string seconds);
  Routine WaitButtonClick(std::string path);
  Routine WaitCardClick(std::string card);
  Routine BlockAllCard(std::string);
  Routine DragCardList(std::string direction);
  Routine SetCardPageIndex(std::string page);
  Routine UseCard(std::string slots);
  Routine AddHand(std::string);
  Routine BlockMessage(std::string type);
  Routine UnblockMessage(std::string type);
  Routine BlockUsedClick(std::string block);
  Routine BlockDeckClick(std::string block);
  Routine PauseWorld(std::string);
  Routine ResumeWorld(std::string);
  Routine WaitMessage(std::string name);
  Routine WaitEvent(std::string name);
  Routine CheckMultiplier(std::string least);
  Routine WaitTopPopup(std::string names);
  Routine WaitForFindObject(std::string path);
  Routine ShowText(std::string param);
  Routine HideText(std::string);
  Routine ChangeBlackAlpha(std::string alpha);
  Routine FreePlay(std::string on);
  Routine HideMainMenuButtons(std::string);
  Routine HideLeftSlideButtons(std::string);
  Routine ShowDiaryMenu(std::string);
  Routine MoveObject(std::string param);
  Routine MoveObjectY(std::string param);
  Routine ChangeScale(std::string param);
  Routine ToFirstSibling(std::string path);
  Routine SetInteractable(std::string param);
  Routine ClaimEasterEggReward(std::string type);
  Routine SaveDynamoLog(std::string code);
  Routine UserActionAnalyzerCustomEvent(std::string name);
  Routine SaveLocalPrefs(std::string key);
  Routine DeleteLocalPrefs(std::string key);
  Routine LinkTutorialGroup(std::string group);
  Routine ClearNewRuneNotiData(std::string);
  Routine UpdateMythEnchantRuneInven(std::string);
  Routine WaitMailFetch(std::string);
  Routine ShowSkipButton(std::string);
  Routine StartIntroBattle(std::string);
  Routine ShowBattleLoading(std::string mode);
  Routine WaitBattleLoadingOff(std::string);
  Routine BattleLoadingFinished(std::string);
  Routine EndIntroBattle(std::string);
  Routine SetDiscardAreaDropable(std::string on);
  Routine WaitLeaderSkillBox(std::string);
  Routine WaitScouterOn(std::string);
  Routine MonsterTalk(std::string param);
  Routine CardTalk(std::string param);
  Routine WaitTitleOff(std::string);
  Routine WaitFriendSelected(std::string);
  Routine WaitRuneEquipped(std::string);
  Routine WaitCardEnchanting(std::string);
  Routine WaitCardSummoning(std::string);
  Routine WaitAddCardBatchExtractCard(std::string shown);
  Routine WaitExtractCardLock(std::string shown);
  Routine WaitWorldMapButtonClick(std::string param);
  Routine HideBeforeInitNicknameObjects(std::string);
  Routine ShowGuidePopup(std::string type);
  Routine CardMenuHead(std::string show);
  Routine MoveScroll(std::string param);
  Routine SpringScroll(std::string name);
  Routine MoveWorldMapCameraY(std::string param);
  Routine SetLastSelectedOutpostID(std::string digit);
  Routine HighlightCard(std::string patterns);
  Routine HighlightClone(std::string paths);
  Routine AddCardHighlight(std::string param);
  Routine ClearCardHighlight(std::string);
  Routine ShowVideo(std::string param);
  Routine SetVideoTexture(std::string rect);
  Routine HideVideo(std::string);
  Routine HighlightCardByVideoTime(std::string entries);
  Routine CheckVideoFinish();
  Routine DoHighlightCardByVideoTime(List<Ref<HighlightCardInfo>> infos);
  void ClearHighlightCardByVideoTime();
  void HideVideoPanel();
  Routine ShowCardHighlights(float delay, List<Handle<class CardViewer>> cards, std::string type);
  void ClearCardHighlights();

  Routine PlayStep(Ref<TutorialStep> step);
  Routine ShowText(Ref<TutorialStep> step, bool needTouch);
  Routine WaitTypeEff(bool needTouch);
  Routine WaitBattleBalloon(Handle<Node> speaker, std::string key, float scale, Vec3 place);
  void PlaceTouchGuide(const Handle<Node>& target, const Handle<class Camera>& targetCamera, Vec3 offset);
  void ClearHighlightCards();
  Handle<Node> ShowGuide(const TutorialStepGuide& guide);
  void TweenBlackAlpha(float alpha, float time, float delay);
  void FadeBlackOut();
  bool IsDiaryOpen() const;
  void RestoreHub();

  Ref<UserInfo> user;
  Handle<MainMenu> mainMenu;
  int curGroupID = -1;
  Ref<TutorialStep> curStep;
  int stops = 0;               // every start stops first: a lesson begun since a stop was asked for is another
  float oriTypeEffSpeed = -1;  // the typewriter's own speed, read at the first start
  List<Ref<TutorialPanel>> OwnPanels() const { return {mainPanel, touchGuidePanel, fingerGuidePanel}; }
  List<Ref<HighlightHelper>> highlightObjs;
  List<Ref<BlockHelper>> blockObjs;
  List<Handle<class CardOnTable>> blockedCards;
  List<Handle<class CardOnTable>> highlightCards;   // whose highlight mark a step switched on
  List<Handle<Node>> clonedObjects;                 // pictures of objects above the overlay
  List<Handle<Node>> cardHighlights;                // marks on battle cards
  RoutineHandle coroutineAddCardHighlight;          // the marks still to come
  RoutineHandle coroutineHighlightCardByVideoTime;  // marks the table's cards as the film goes
  Handle<Node> clonedCardMenuHead;
  Handle<Button> targetBtn;      // whose clicks a step watches
  Signal<> targetBtnOriEvents;   // its click handlers before the step added its own
  Handle<Component> stepBattle;  // the battle a step works in, kept over a skip
};
