#pragma once

#include "app/hub/room_callbacks.h"
#include "platform/widgets/widget.h"
#include "ui/framework/battle_loading.h"
#include "ui/framework/scene_popup_controller.h"

class BlurControl;
class Camera;
class CardStatViewer;
class ColorTweener;
class DraggableTarget;
class GachaBroadcaster;
class Grayscale;
class Grid;
class Label;
class LevelUpPackageHeader;
class MainMenuTopBar;
class MyHomeMenuController;
class NotiPopupView;
class PacketWaitBox;
class ResumeBattle;
class Picture;
class Shaker;
class SkillViewer;
class GuideQuestViewer;
class SeasonPassQuestListener;
class SlidePanelMenu;
class Sprite;
class Tweener;
class WaitBox;
class WorldMapShortcut;
class Widget;
enum class Ease;
struct ChatInfo;
struct GuildQuestInfoChange;
struct ConditionalPackageInfo;
struct EventAttendanceInfo;
class ConditionalPackageButtonInfo;
class BannerViewer;
class DayProgressEventButtonInfo;
class EventAttendceButtonInfo;
class GachaEventButtonInfo;
class SeasonPassEventButtonInfo;
class ZuduZoredeEventButtonInfo;
struct UserInfo;

// The hub: the screen behind all others, which never closes. Every chain of screens ends here, so it answers the
// messages that climb the bus and keeps the world behind the screens as they ask. It owns the player for the run.
// The member functions live in main_menu/, one file for each heading.
//
// Start-up calls Init, RequestBaseWorld and OnEnterGame in this order, and then sets `ready`.
class MainMenu : public ScenePopupController {
 public:
  static constexpr Vec3 kFirstMapPosition{0, 1100, 0};
  static inline Handle<MainMenu> Instance;

  // The world behind the screens
  Handle<Camera> worldCam;
  Handle<BlurControl> worldCamBlur;
  Handle<Camera> highlightCam;
  List<Handle<Node>> camHolderPos;  // by CamPos
  Handle<DraggableTarget> worldMapDragger;

  // The interface's camera and its effects, which outlive the scene
  Handle<Camera> cam;           // [optional]
  Handle<Shaker> shaker;        // [optional]
  Handle<Grayscale> grayScale;  // [optional]
  Handle<Camera> scouterCam;
  Handle<Camera> nonGrayscaleCamera;

  // The frame around the screens
  Handle<Node> ui;   // hidden during a battle
  Handle<Node> ui2;  // stays
  Handle<MainMenuTopBar> topbar;
  Handle<Node> emersiveMoveTop;
  Handle<Node> emersiveMoveBottom;
  Handle<Node> backBtn;
  Handle<Node> backBtnUILayer;      // carries the back button above the screens while it is shown
  Handle<Node> backBtnFrameHolder;  // where the button stands in the frame
  Handle<Node> backBtnLayerHolder;  // where it stands on the layer
  Handle<Node> backBtnBarHolder;    // where it stands on the layer over a page under the bar: the bar's left end
  Handle<Node> backBtnDisc;         // behind the button while it stands on the layer
  bool showBackBtn = true;          // what UpdateBackBtn found last
  Handle<Node> homeBtn;
  Handle<Node> homeBtnIcon;
  Handle<Node> shopUI;
  Handle<Node> mapChosen;  // the mark of the bottom bar's map while the map is what shows
  Handle<Node> bottomBtnRoot;
  float bottomBtnLift = 170;  // how far they rise to clear the home screen's own buttons
  Handle<Node> sideButtons;
  Handle<WorldMapShortcut> worldMapShortcut;  // [optional]
  Handle<Node> pvpBtn;
  Handle<Node> pvpArenaBtn;
  Handle<MyHomeMenuController> myHome;

  // Overlays
  Handle<NotiPopupView> toast;
  Handle<NotiPopupView> adRemovedToast;
  Handle<Sprite> adRemoveMembershipIcon;
  Handle<PacketWaitBox> waitBox;
  Handle<WaitBox> waitBox_invisible;
  Handle<IBattleLoading> battleLoading;  // [optional]
  Handle<ResumeBattle> resumeBattle;     // the offer of a battle cut off
  Ref<AudioClip> battleEntranceClip;

  // The box that explains a card
  Handle<class SkillViewer> SkillViewer;
  Handle<CardStatViewer> StatViewer;
  Handle<Node> LeftStatViewerRoot;
  Handle<Node> RightStatViewerRoot;

  // The side menus; a scene may have any of them
  Handle<Node> leftSlidePanelRoot;
  Handle<SlidePanelMenu> diaryMenu;           // [optional]
  Handle<GuideQuestViewer> guideQuestViewer;  // [optional] hidden once the game is entered
  Handle<SlidePanelMenu> chatMenu;            // [optional]
  Handle<SlidePanelMenu> passMenu;            // [optional]
  // Counts the season pass's errands that the game counts itself.
  Ref<SeasonPassQuestListener> seasonPassQuestListener;  // [no-reflect]

  // Social buttons
  Handle<Widget> socialBtns;
  Handle<Node> newsFeedBtn;
  Handle<Node> friendBtn;
  Handle<Sprite> mailBtnBack;
  Handle<ColorTweener> tweenMailBtn;
  Handle<Tweener> tweenNewMail;
  Handle<Label> mailNotiNum;

  // Badges
  Handle<Node> homeBtnNoti;
  Handle<Node> optionNoti;
  Handle<Node> userInfoNoti;
  Handle<Node> mailNoti;
  Handle<Node> newsFeedNoti;
  Handle<Node> freeGachaNoti;
  Handle<Node> mythSummonNoti;
  Handle<Node> newGachaNoti;  // [optional]
  Handle<Node> gachaNoti;
  Handle<Node> newShopNoti;   // [optional]
  Handle<Node> freeItemNoti;  // [optional]
  Handle<Node> shopNoti;      // [optional]
  Handle<Node> legendFest;
  Handle<Label> legendFestTimer;
  Handle<Node> pickupGachaNoti;
  Handle<Label> pickupGachaNotiLabel;
  Handle<Label> pickupGachaTimer;
  Handle<GachaBroadcaster> gachaBroadcaster;  // [optional] the ticker of other players' summons
  int showGachaBroadcaster = 0;               // shown from 0 up, as showMyHomeUI

  // The column of offers and events
  Handle<Widget> eventButtonArea;
  Handle<Grid> leftTopBtnGrid;
  Handle<Node> firstPurchaseRewardBtn;
  Handle<Node> firstPurchaseRewardNoti;
  Handle<Node> newUserPresentBtn;                  // [optional] while the player's welcome gifts last
  Handle<Node> newUserPresentNoti;                 // [optional] today's is still to take
  Handle<LevelUpPackageHeader> levelupPackHeader;  // the retired pack's button, named after the pack
  Handle<Node> levelUpPackNoti;
  Handle<Node> tripleMemberBtn;
  Handle<Node> premiumBenefitBtn;
  Handle<Node> premiumBenefitNoti;
  Handle<Picture> cardCollectEventBtnImg;
  Handle<Label> cardCollectEventBtnText;
  Handle<Label> cardCollectEventTimer;
  Handle<Node> cardCollectEventBtnNoti;
  Handle<Picture> eventDungeonEventBtnImg;
  Handle<Label> eventDungeonEventBtnText;
  Handle<Label> eventDungeonEventTimer;
  Handle<Node> eventDungeonEventBtnNoti;
  Handle<ZuduZoredeEventButtonInfo> zuduZoredeEvent;
  Handle<ConditionalPackageButtonInfo> conditionalPack;
  Handle<BannerViewer> banner;  // [optional] the strip of the shop's banners above the column of events
  Handle<DayProgressEventButtonInfo> jumpingQuest;
  Handle<GachaEventButtonInfo> eventGacha;
  Handle<SeasonPassEventButtonInfo> seasonPass;
  Handle<EventAttendceButtonInfo> eventAttendance;
  List<Handle<EventAttendceButtonInfo>> activatedAttendceButtons;  // [optional] a copy of the template for each event

  std::string worldMapBgmClipName = "BGM_NEW_WORLDMAP";
  std::string lobbyBgmClipName = "BGM_MAIN_LOBBY";

  Ref<UserInfo> user;
  bool ready = false;                // the player is in the game
  bool showDailyAttendance = false;  // the board is offered whenever the last screen closes
  bool hideLeftSlideButton = false;  // by a tutorial
  bool pvpBattling = false;
  bool showHomeIcon = true;       // the home button opens the home; nothing sets it otherwise
  bool moving = false;            // the home button's move of the world map is running
  CallHandle firstCamPosRoutine;  // [no-reflect] a tutorial that moves the camera itself cancels it

  // Life cycle
  void Init(const Ref<UserInfo>& player);
  void OnEnterGame();
  void FetchUserMail();
  void OnBack();
  void SetEmersiveMode(bool emersiveMode, float tweenTime);  // requests nest
  bool BarsInPlace() const;                                  // neither bar is away or on its way
  std::string GetWorldMapBGMClipName() const;
  void PlayWorldMapBGM();
  void SetLobbyBGM(const std::string& clipName);
  void PlayLobbyBGM();

  // The world
  void RequestBaseWorld();  // what the world returns to when no screen asks for anything
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;
  void MoveCam(const Ref<CameraRequest>& req, Ease tweenType);
  void WorldCamBlur(const Ref<CameraBlurRequest>& req);
  void HighlightCamera(const Ref<HighlightCameraRequest>& req);
  void HandleShowRequest(const Ref<RequestData>& req);
  void OnHomeBtn();
  void OnWorldMapDrag(Vec3 targetPos);  // the world map dragger's, after every drag: nothing follows it
  void OnMapBtn();
  void UpdateHomeBtnIcon(bool forward);

  // Badges and buttons. Each is worked out afresh.
  void UpdateByTime();
  void UpdateLeftTopBtns();
  void FitEventColumn();
  void UpdateCardCollectEventTimer();
  void UpdateEventDungeonEventTimer();
  void UpdateShopNoti();
  void UpdateGachaNoti();
  void UpdateBackBtn();
  void SetBackBtnUILayer(bool shown);
  void PlaceBackBtn();
  Handle<ScenePopupController> BackBarPageOnTop();
  Handle<ScenePopupController> BarePageOnTop();
  Handle<ScenePopupController> DimmedBoxOnTop();
  Handle<SlidePanelMenu> BareDrawerOut() const;
  void FitBackBtnToBox();
  void UpdateHomeBtn();
  void UpdateOptionNoti();
  void UpdateUserInfoNoti();
  void UpdateNewFeedNoti();
  void CheckStaminaPostIsFull();
  void UpdateMailNoti();
  void UpdateHomeNoti(bool show) { homeBtnNoti->SetActive(show); }
  void UpdateLeftSideButtons();
  void UpdateLeftSideButtonSimpleMode();
  void UpdateShopUI();

  // Services
  void WaitBoxOn();  // the boxes do not nest: the first Off ends the wait
  void WaitBoxOff();
  void InvisibleWaitBoxOn();
  void InvisibleWaitBoxOff();
  void Toast(const std::string& str, float posY = 110, float showTime = 1.5f);
  void ShowAdRemovedToast();
  void ShowBattleLoading(int userLevel, const std::string& mod, int dungeonId);
  void BattleLoadingFinished();
  void HideBattleLoading();
  bool IsBattleLoadingShown() const;
  void ShowCriminalPopup();
  bool CheckTopPopupName(const std::string& popupName) { return GetTop()->GetName() == popupName; }
  bool IsPopupOpen(const std::string& popupName);
  int GetPopupCount() { return GetPopups().Count(); }
  void ClosePopupsByName(const std::string& popupName);

  // Openers
  void ShowOption();
  // The screens of the features. Each opens its scene over the hub and hands the screen what it needs through the
  // method of that name, so the hub holds no header of a feature that is not there yet.
  void OpenSocialMenu(int idx);  // a double tap opens one
  void OpenNewsFeedMenu() { OpenSocialMenu(0); }
  void OpenFriendMenu() { OpenSocialMenu(1); }
  void OpenMailMenu() { OpenSocialMenu(2); }
  void ShowChargingStation(const std::string& ct);
  void ShowStaminaChargingStation();
  // The diamonds' station hides its way to the shop's packages, but for a player short of diamonds at a summon.
  void OpenCashChargingStation(bool hideGoToShop = true);
  void OpenShopMenu();
  // `arrange` places the station before it is filled.
  void OpenChargingStationFor(const std::string& currency, bool fromGacha = false,
                              std::function<void(const Handle<ScenePopupController>&)> arrange = {});
  void OnPvPBtn();
  void OnPvPArenaBtn();
  void OpenSeasonPass();
  void OpenLevelUpPack();
  void OpenFirstPurchaseRewardPopup();
  void OpenNewUserPresent();
  void OpenCardCollectEventPopup();
  void OpenEventGachaPopup();
  void OpenGachaMenu();
  void OpenPremiumBenefitPopup();
  void OpenJumpingQuest();
  void OpenZuduZorede();
  void OpenTripleMembershipPackage();
  void OpenEventAttendance(const Ref<EventAttendanceInfo>& attendance);
  void OpenEventDungeonEventPopup();
  void OpenConditionalPackShop();
  void UpdateEventButtons();
  void UpdateBanners();
  void PlaceEventColumn();  // below the banners' strip while it shows
  void UpdateEventButtonTimers();
  bool socialMenuIsOpening = false;

  // Follow-up tutorials
  void StartFollowUpTutorial();  // the first of the four that is due
  // Starts it while the hub is idle: no lesson showing, no screen open over the hub but its home, none loading.
  void OfferFollowUpTutorial();
  bool CheckGacha9Tutorial() const;
  bool CheckUseCardTutorial() const;
  bool CheckSelectionGachaTutorial() const;
  bool CheckMythCardTutorial() const;
  void StartGacha9Tutorial();
  void StartUseCardTutorial();
  void StartSelectionGachaTutorial();
  void StartMythCardTutorial();

  // Rooms: what the hub does when one of its rooms connects, ends or changes. A room that ends normally is joined
  // anew a second later, one that kicked the player is left alone, and any other is rejoined where it was.
  void ConnectRooms();
  void GetChannelList(Callback onFinish);  // the chat's channels from the remote configuration, then onFinish
  void OnChatRoomLeave(int code, const std::string& roomId, const std::string& sessionId);
  void OnGuildRoomLeave(int code, const std::string& roomId, const std::string& sessionId);
  void GuildRoomStateChange(const Dict& changes);
  void SetChatRoomConnectionState(ChatRoomConnection state);
  void SetGuildRoomConnectionState(ChatRoomConnection state);
  // The guild's room tells a line of the own guild's log, or a member's part in a quest.
  void OnGuildLog(const Ref<ChatInfo>& log);
  void OnGuildLogs(const List<Ref<ChatInfo>>& newestFirst, bool ownGuild);
  void OnGuildQuestInfo(const Ref<GuildQuestInfoChange>& change);

  // Messages. A parameter that is missing or of the wrong kind is logged and ends only that message.
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  List<Handle<SlidePanelMenu>> SideMenus() const;

 protected:
  // Without `multiOpen` a tap is dropped while another screen is loading, so a double tap opens one screen.
  void OpenByName(const std::string& scene, const std::string& method, List<Value> arguments,
                  std::function<void(const Handle<ScenePopupController>&)> opened = {}, Callback failed = {},
                  bool multiOpen = true);

  void OnCreate() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;

 private:
  friend class HubMessages;
  friend class LiveHubRooms;
  friend class HubHosts;

  // Each entry keeps the identity of the screen that asked, oldest first.
  template <class Request>
  using RequestList = List<std::pair<Handle<IPopup>, Ref<Request>>>;

  void OnFrame() override;
  void OnLateFrame() override;
  float eventColumnFittedHeight = -1;  // of the area the event column's lines were last fitted to
  void FetchFriends();
  void LinkWorldMap();
  void CloseNewestFirst(List<Handle<IPopup>> screens);
  enum class GuildLogCase { Other, Kicked, Accepted, Refused, NewRole };  // what a guild log line is to the player
  GuildLogCase GuildLogCaseOf(const ChatInfo& log) const;
  void ApplyGuildLogChanges(const Ref<ChatInfo>& log);
  void ApplyGuildRecordChanges(const ChatInfo& log, bool members);
  void OnSentAwayFromGuild();
  void OnTakenIntoGuild();
  void OnGuildRequestRefused();
  void RefreshGuildFollowers();
  void RefreshGuildTokens();
  void RefreshOpenGuildMenu();
  void TellOpenScreens(EPopupMsg msg, const List<Value>& param);
  void OfferUnfinishedBattle();
  void UpdateResumeBattle();  // the offer shows only while no screen is open
  void ResumeSkip();
  void ApplyHomeSkin();
  void ReleaseRequests(const Handle<IPopup>& screen);
  void TurnCamSmoothly(const Handle<Node>& holder, float time, Ease tweenType);
  void UpdateLevelUpPackButton();
  void UpdateCardCollectEventButton();
  void UpdateEventDungeonEventButton();
  void UpdateMailButtonColor();
  bool IsMythCounterFull() const;
  bool IsHomeOpen() { return IsPopupOpen("MyHome"); }

  RequestList<CameraRequest> camReqs;
  RequestList<HighlightCameraRequest> highlightCamReqs;
  RequestList<CameraBlurRequest> worldCamBlurReqs;
  RequestList<RequestData> showReqs;

  List<Handle<IPopup>> leftPanelSimpleModeScenes;
  List<Handle<IPopup>> showBackBtnUILayerScenes;
  bool backBtnLayerAsked = false;                 // a screen of showBackBtnUILayerScenes asks for the layer
  Handle<ScenePopupController> backBtnLayerOver;  // the screen that the layer was last placed over
  Handle<ScenePopupController> backBtnBox;        // the box in front that the button stands over, if any
  Handle<IPopup> backBtnTopSeen;                  // the screen in front when the button was last placed
  bool backBtnTopShown = false;                   // and whether it showed then
  Handle<SlidePanelMenu> backBtnDrawerSeen;       // the drawer without a close of its own that was out then
  Anchors backBtnFrameAnchors;  // the button's place in the frame and on the layer, kept while it stands at a bar
  int emersiveModeCount = 0;
  int showMyHomeUI = 0;  // shown from 0 up
  bool showSocialBtns = false;
  bool showWorldMapUI = true;  // false while the map's own screens, such as the chapter list, want its buttons away
  bool showCriminalPopup = false;
  bool disableMythSummonNoti = false;
  bool pickupGachaNotiClicked = false;

  bool FFMode = false;
  float DefaultTimeScale = 1;

  std::optional<double> lastCheckStaminaPostIsFull;  // unscaled seconds
  bool staminaPostIsFull = false;
  List<Ref<ConditionalPackageInfo>> oldConditionalPackageInfos;  // as they were at the last offer
  int oldAllCardCount = 0;
  Ref<Object> savedBattleSetting;  // another player's deck, copied

  Ref<ChatRoomCallback> chatRoomCallback;
  Ref<GuildRoomCallback> guildRoomCallback;
  ChatRoomConnection chatRoomConnection = ChatRoomConnection::Connecting;
  ChatRoomConnection guildRoomConnection = ChatRoomConnection::Connecting;
  List<std::string> channels;
  List<std::string> guildOnlineMembers;
};
