#pragma once

#include "app/world_map/tokens/world_map_token.h"
#include "data/master/master_world_map_token.h"
#include "ui/widgets/localized_component.h"

class TokenZoomScaler;
class TooltipBtn;
struct SimpleVector3;

// The names are data: a running event concerns the tokens whose kind is spelled like its Atb.
enum class GameModType {
  Mine,
  MonsterDungeon,
  GuildHome,
  Arena,
  Raid,
  StoryDungeon,
  Outpost,
  RedDragon,
  StartingPoint,
  Trainning,
  Expedition,
  PvP,
  LegendArena,
  Rank,
  RankClosed,
  MastersLab,
  Campfire,
  GuildMenu,
  TrialTower,
  AbyssCrack,
  CorridorDungeon,
  Invasion,
};

// The entrance of one mode. It shows whether the mode is locked, has an event running or is the place of a quest.
class GameContentToken : public WorldMapToken {
 public:
  using GameModType = ::GameModType;

  Ref<MasterWorldMapToken> gameMod = Placeholder();  // [shared]
  GameModType modType = GameModType::Mine;
  Handle<Node> lockObj;                // [optional] without one, a locked token is hidden
  Handle<TooltipBtn> questIcon;        // [optional]
  Handle<Node> focused;                // [optional] shown while its menu is open
  Handle<Node> tokenEff;               // [optional]
  Handle<Node> eventObj;               // [optional]
  Handle<TokenZoomScaler> zoomScaler;  // [optional]
  Handle<Node> colorChanger;           // [optional] the first token's carries the map's tint tween
  List<Handle<Sprite>> contentIcons;   // [optional]

  virtual void Init(const Ref<UserInfo>& user, const Ref<MasterWorldMapToken>& record, const PopupListener& listener);
  virtual void UpdateUserData(const Ref<UserInfo>& user);
  virtual void OnLocalize();
  void OnClick() override;
  std::string GetLockedMsg(const Ref<UserInfo>& user) const override;

  void OpenMode();  // the campaign's tap: by its mode's name, which leads to the chapter list
  void UpdateEvent();
  void UpdateQuestPlace(const Ref<UserInfo>& user);
  void ApplyUIInfo();
  void SetPosition(const Ref<SimpleVector3>& pos);
  void UpdateIconColor(Color color);
  void ChangeFocusedLayer(const std::string& layerName);
  void SetUp();  // what creation does; the map asks for it early, as tokens may start hidden

  // Fills the quest marker of a mode, one entry of it or one dungeon; -1 stands for any.
  static void UpdateQuestPlace(const Handle<TooltipBtn>& questIcon, const Ref<UserInfo>& user,
                               const std::string& gameMod, int modID, int dungeonID);
  // How often those monsters occur in the dungeons that have any; {-1, -1} when there is nothing to tell.
  static std::pair<int, int> GetMonsterMinMaxCount(const std::string& gameMod, int modID, int dungeonID,
                                                   const List<int>& monsterIds);
  static int GetMonsterCount(const StageList& stage, const List<int>& monsterIds);

 protected:
  void OnCreate() override { SetUp(); }
  // A bound token names itself again once the language changes; a hidden one when it shows.
  void OnLateFrame() override {
    if (language.Changed() && mom) OnLocalize();
  }

 private:
  static Ref<MasterWorldMapToken> Placeholder();

  LanguageWatch language;

  std::optional<float> oriQuestIconPosY;
  Color curTokenColor;
};
