#pragma once

#include "data/master/master_outpost.h"
#include "ui/framework/lists/ui_list.h"

class GameContentToken;
class Label;
class OutpostToken;
class TooltipBtn;
class WorldMap;
enum class Ease;

// A row of stars that fills with a share.
class ModStar : public Component {
 public:
  List<Handle<Node>> litStars;

  void SetOutPost(float rate);
};

// One chapter in a list of them.
class UIListItemChapter : public UIListItem<Ref<MasterOutpost>> {
 public:
  Handle<Label> chapterNumber;
  Handle<Label> title;
  Handle<ModStar> star;
  Handle<TooltipBtn> questIcon;  // [optional]
  Handle<Node> lockObject;       // [optional]
  bool isLock = false;
  bool isSelected = false;

  void Apply(const Ref<MasterOutpost>& outpost) override;
  void UpdateUserInfo(const Ref<UserInfo>& user, int hardLevel, int lastOutpostID);  // -1 leaves the lock as shown
  void SetSelect(bool selected);
  void OnChosen();

 private:
  void OnLateFrame() override;
  void OnLocalize();

  Ref<UserInfo> userInfo;
  std::string shownLanguage;
};

// "OutpostList": the chapters that the player has reached. The map zooms in for as long as it is open.
class OutpostList : public ScenePopupController {
 public:
  Handle<UIList> chapterList;
  Handle<Node> difficultyMoveRoot;
  Handle<WorldMap> worldMap;  // [optional]

  // For the whole run of the game: the chapter chosen last, and the deck chosen last on an entry screen (-1: none).
  static inline int lastSelectedOutpostID = -1;
  static inline int selectedBattleSettingIndex = -1;

  static Vec3 MakeToCenteredPos(Vec3 position) { return position - Vec3{0.12f, 0, 0}; }  // clear of the list
  static void SetLastSelectedOutpostID(int id) { lastSelectedOutpostID = id; }

  void Init(const Ref<UserInfo>& player, const Handle<WorldMap>& map);
  void UpdateUI(const Ref<UserInfo>& player, int extraChapters);
  void Close() override;

  void GoToChapter(int outpostID, float cameraDelay = 0);
  void SelectToken(const Handle<GameContentToken>& token);
  void MoveCamToSelectedToken(bool centred, Ease ease, float delay);
  void ShowTokenSelectedUI();
  void MoveUserCharacter();

 private:
  float FlightSeconds() const;

  Handle<OutpostToken> selected;
};
