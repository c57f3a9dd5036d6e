#pragma once

#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/popup.h"
#include "ui/widgets/localized_component.h"

class BlurControl;
class Camera;
class GameContentToken;
class GameModMenu;
class MeshRenderer;
class NpcFuncPopup;
class OutpostList;
class OutpostToken;
class PlaySfxLoop;
class ScenePopupController;
class Sprite;
class WorldMapSkyDive;
class WorldMapNPC;
class WorldMapUserCharacter;
enum class GameModType;
struct EnchantEvent;
struct MasterTable;
struct MasterWorldMapToken;
struct UserInfo;
struct WorldMapGraph;
struct WorldMapPath;

// The island behind the hub, from which the player enters the modes. It is no screen, but the screens that it opens
// report to it, and it passes everything on to the hub. The member functions live in world_map/, one file a heading.
//
// Start-up calls Init, and after the hub has entered the game ShowContents, Apply, UpdateGameModTokens, FetchRaidList.
class WorldMap : public LocalizedComponent, public IPopupMsgListener {
 public:
  using MenuCallback = std::function<void(Handle<ScenePopupController>)>;  // the token's screen once it is filled
  // A screen that a token opens and that is no mode menu (a story book, which its library opens too) is filled from the
  // token's record by what its feature sets for its scene.
  using TokenScreenInit =
      std::function<void(Handle<ScenePopupController>, const Ref<UserInfo>&, const Ref<MasterWorldMapToken>&)>;
  using NpcScreenCallback = std::function<void(Handle<NpcFuncPopup>)>;

  // What the map needs of the hub and the tutorial, which stand above it. The hub sets it before Init.
  struct HubLink {                                      // [no-reflect]
    std::function<bool()> isBusy;                       // a tutorial is showing, or some screen is open
    std::function<void(bool)> showBackButton;           // the unlock sequence takes it away
    std::function<std::string()> worldMapMusic;         // the hub's choice, which a running event may replace
    std::function<std::string()> defaultWorldMapMusic;  // the hub's own track
    std::function<void(const Ref<IPopup>&, EPopupMsg, const List<Value>&)> tellHome;
  };

  static constexpr int OUTPOST_GUIDE_ID = 3;  // from this chapter on the player needs no pointer
  static constexpr float ZOOM_IN_TIME = 0.6f;
  static constexpr float ZOOM_OUT_TIME = 0.4f;
  static constexpr float MOD_TOKEN_SCALE = 2.25f;
  static constexpr float zoomOutColorRGB = 0.825f;
  static constexpr float kAreaStep = 0.00395f;  // one chapter in the terrain's "_Clip"

  static inline Handle<WorldMap> Instance;

  // The camera rig, outermost first
  Handle<Node> camHolder;  // the point that is looked at
  Handle<Node> camOffset;
  Handle<Node> camAngle;
  Handle<Node> camDist;
  Handle<Camera> cam;               // [optional] the one on the rig unless set
  Handle<WorldMapSkyDive> skyDive;  // [optional] the opening
  Handle<BlurControl> blur;         // [optional] likewise
  Handle<DraggableTarget> cameraDraggableTarget;
  Handle<DragTarget> cameraDragTarget;
  float camDistForQuest = 500;  // these two frame an NPC
  float camOffsetYForQuest = -0.25f;

  Handle<Node> contents;
  Handle<Node> modRoot;      // tokens that grow in the overview
  Handle<Node> outpostRoot;  // chapters; like the roads, only seen from close by
  Handle<Node> roadRoot;
  Handle<Node> npcRoot;
  Handle<Node> billboardRoot;
  Handle<Node> cloudRoot;
  Handle<Node> meshRoot;
  Handle<MeshRenderer> mesh;  // none between Hide and UnHide
  Handle<Node> particles;     // likewise
  Handle<Node> outpostGuide;
  Handle<WorldMapUserCharacter> userCharacter;
  Handle<PlaySfxLoop> ambientSound;

  List<Handle<GameContentToken>> gameModTokens;  // [optional] all tokens, in scene order
  List<Handle<GameContentToken>> modTokens;      // [optional] those under `modRoot`
  List<Handle<OutpostToken>> outpostTokens;      // [optional]
  Handle<OutpostList> outpostList;               // [optional] while it is open
  Ref<IPopupMsgListener> father;
  Ref<UserInfo> user;
  Ref<WorldMapGraph> graph;
  HubLink hubLink;  // [no-reflect]
  bool zoomIn = false;

  // State
  void Init(const Ref<UserInfo>& player, const PopupListener& hub);
  void Apply(const Ref<UserInfo>& player, const MasterTable& table);
  void SetFather(const PopupListener& hub) { father = hub; }
  void ShowContents() { contents->SetActive(true); }
  void ShowAllContents(bool isShow);
  void UpdateGameModTokens();
  void UpdateWorldMapProgress(const Ref<UserInfo>& player);
  void UpdateOutpostGuide();
  void UpdateQuestPlace(const Ref<UserInfo>& player);
  void UpdateUserCharacter(const Ref<UserInfo>& player);
  void Hide();  // also frees the terrain
  void UnHide();
  void OnLocalize() override;
  void FetchRaidList();
  void FetchPackManShop();
  bool IsProcessing() const { return processing; }
  Handle<Node> GetModTokenTransform(const std::string& guid) const;
  Handle<GameContentToken> FindToken(GameModType type) const;
  Handle<GameContentToken> FindToken(const std::string& mod, std::optional<int> modID = {}) const;

  // Messages
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;

  // Camera. A move cancels the one before it, whose `onFinish` then never runs.
  void MoveCamera(Vec3 lookAt, float offsetY, float angle, float dist, float time, Callback onFinish = {});
  void MoveCamera(Vec3 lookAt, const Ref<DraggableTarget::Settings>& setting, float time, Callback onFinish = {});
  void MoveCamera(float offsetY, float angle, float dist, float time, Callback onFinish = {});
  void MoveCamera(const Handle<WorldMapNPC>& npc, Callback onFinish = {});
  void StopCamera();
  bool IsCameraMoving() const;
  Ref<DraggableTarget::Settings> CameraSetting() const;
  Vec3 GetInboundCamPos(Vec3 position) const;
  void ZoomIn(Vec3 camPos);  // zero: where the rig stands
  void ZoomOut();
  void PinCamera();  // the close view cannot be dragged from where it stands now
  void RemoveLayerFromWorldMapCam(const std::string& layerName);
  void AddLayerToWorldMapCam(const std::string& layerName);

  // Roads
  void BuildGraph();
  Ref<WorldMapPath> FindPath(const Handle<GameContentToken>& token) const;  // none when the avatar is there
  void MoveUserCharacter(const Ref<WorldMapPath>& path);

  // Opening modes
  void OnClick(const Handle<GameContentToken>& token, MenuCallback callBackLoadDone = {});
  static void SetTokenScreenInit(const std::string& scene, TokenScreenInit init);
  void SelectWorldMapToken(const std::string& mod, int modId);  // -1 for any id
  void ShowOutpostList(const Handle<GameContentToken>& token);
  void ShowUnlock(int chapterNumber);
  void OnChildSceneOpen() { SetInputEnabled(false); }
  void OnChildSceneClose() { SetInputEnabled(true); }

  // NPCs
  void UpdateNPC(const Ref<UserInfo>& player);
  Handle<WorldMapNPC> GetNPC(const std::string& func) const;
  // The character standing on the map whose record shows under this condition ("DungeonEvent,0": an event's own).
  Handle<WorldMapNPC> GetShownNPC(const std::string& showCondition) const;
  void FocusNpc(const Handle<WorldMapNPC>& npc);
  void RollBackNpc();
  Routine ShowNpcFuncPopup(Handle<WorldMapNPC> npc, std::string call, NpcScreenCallback callback);

  // The look under running events and hard levels. Only what has changed is touched.
  void UpdateWorldMapEnv();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnFrame() override;
  void SendToFather(EPopupMsg msg, const List<Value>& param = {});
  void MoveRig(float offsetY, Vec3 rotation, float dist, float time, Callback onFinish);  // all but the look-at point
  void SetInputEnabled(bool enabled);
  void ShowParticles(bool shown);
  bool PlayAmbience(const std::string& clipName);  // false when it was told to stop
  void TintTerrain(Color color, float time, Callback onStep = {});
  void RememberCameraPlace();
  void ShowNpcs(bool shown);

  Routine LoadGameStartScene(Handle<GameContentToken> token, MenuCallback callBackLoadDone);
  // New books that a chapter clear opened are presented one by one; then the offers of the clear.
  Routine AfterChapterClear(int chapterNumber, List<int> openedBooks);
  void LeaveMenu();
  void ReturnFromMenu(bool centred);
  void OnOutpostListOpened();
  void OnOutpostListClosed();
  void ReturnFromNpc(const Handle<WorldMapNPC>& npc);
  void UpdateEventObjects(const List<Ref<EnchantEvent>>& events);

  Map<std::string, Handle<WorldMapNPC>> dicNpcs;
  List<Handle<Sprite>> billboardList;
  List<Handle<Sprite>> cloudRootList;
  bool initialized = false;
  bool holdUpdateGameModTokens = false;  // from a chapter's result until its unlock sequence has shown the change
  bool processing = false;               // a screen is being opened
  Handle<IPopup> _loadedGameStartPopup;
  bool menuUnderChapterList = false;  // that menu was opened from the chapter list, which takes the camera back
  Handle<Node> tokenFocused;
  Handle<WorldMapNPC> targetNpc;
  Handle<Node> targetNpcParent;
  int targetNpcLayer = 0;
  float viewDistance = 0;          // of the last move, before it is fitted to the screen
  Vec3 backupCamPos;               // zero for none
  bool backupCamZoomedIn = false;  // whether that place was one of the close view
  Vec3 zoomOutCamPos;              // likewise
  Color zoomOutMeshColor{zoomOutColorRGB, zoomOutColorRGB, zoomOutColorRGB, zoomOutColorRGB};
  Color zoomInMeshColor;
  Color cloudColor;
  Color tokenColor;
  Map<std::string, bool> worldmapObjState;  // by "Action_object": whether it was active before its event
};
