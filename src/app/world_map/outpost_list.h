#pragma once

#include "data/master/master_outpost.h"
#include "platform/widgets/drag_scroll_view.h"
#include "ui/framework/lists/ui_list.h"

class GameContentToken;
class Sprite;
class ScrollView;
class Label;
class OutpostToken;
class TooltipBtn;
class WorldMap;
enum class Ease;

// A row of stars that fills with a share.
class ModStar : public Component {
 public:
  List<Handle<Sprite>> stars;  // the lit ones
  List<std::string> starTextureNames{"new_icon_star_3", "new_icon_star_2", "new_icon_star_4"};

  void SetCount(int count);
  void SetOutPost(float rate) { SetCount(static_cast<int>(stars.Count() * rate)); }
  int GetCount() const;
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
  std::function<void(const Handle<UIListItemChapter>&)> onChosen;  // [no-reflect] a list other than the map's

  void Apply(const Ref<MasterOutpost>& outpost) override;
  void UpdateUserInfo(const Ref<UserInfo>& user, int hardLevel, int lastOutpostID);  // -1 leaves the lock as shown
  void SetSelect(bool selected);
  void OnChosen();  // its button

 private:
  void OnLateFrame() override;
  void OnLocalize();

  Ref<UserInfo> userInfo;
  std::string shownLanguage;
};

// The objects of one level button.
struct HardLevelButton : Object {
  Handle<Node> icon;      // the level is open
  Handle<Node> locked;    // it is not
  Handle<Node> selected;  // it is the level shown
};

// "OutpostList": the chapters that the player has reached at a level, and the levels. The map zooms in for as long as
// it is open, and the selected chapter's token shows its enter button.
class OutpostList : public ScenePopupController {
 public:
  Handle<UIList> chapterList;
  Handle<Node> difficultyRoot;  // its x follows the number of buttons
  Handle<Node> difficultyMoveRoot;
  Handle<ScrollView> scrollView;                // [optional]
  List<Ref<HardLevelButton>> hardLevelButtons;  // by level
  Handle<Label> hardModeTitle;
  Handle<Label> hardModeDesc;
  Handle<Node> hardModeDescRoot;
  Ref<UserInfo> user;
  Handle<WorldMap> worldMap;  // [optional]
  Map<int, Handle<OutpostToken>> outpostTokenMap;
  Handle<UIListItemChapter> selectedItem;  // [optional]
  Handle<OutpostToken> selectedToken;      // [optional]

  // For the whole run of the game: the chapter chosen last, and the deck chosen last on an entry screen (-1: none).
  static inline int lastSelectedOutpostID = -1;
  static inline int selectedBattleSettingIndex = -1;

  static Vec3 MakeToCenteredPos(Vec3 position) { return position - Vec3{0.12f, 0, 0}; }  // clear of the list
  static void SetLastSelectedOutpostID(int id) { lastSelectedOutpostID = id; }
  // Cross-fades the map's music, keeping its place; neither switches while an event plays its own track.
  static void ChangeHardModeMusic();
  static void ChangeNormalModeMusic();

  void Init(const Ref<UserInfo>& player, const Handle<WorldMap>& map);
  void UpdateUI(const Ref<UserInfo>& player, int addValueForTest);
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void SelectItem(const Handle<UIListItemChapter>& row);
  void SelectItem_(const Handle<UIListItemChapter>& row);
  void SelectToken(const Handle<GameContentToken>& token);
  void MoveToLastSelectedOutpost(Ease ease, float cameraDelay, bool placeAtOnce);
  void MoveCamToSelectedToken(bool centred, Ease ease, float delay);
  void ShowTokenSelectedUI();
  void MoveUserCharacter();
  void MoveScroll(const Handle<UIListItemChapter>& row);

  void EnableDragScrollView(const NodeLike& target);
  void DisableDragScrollView(const NodeLike& target);

  void ChangeHardLevel(int level);
  void NormalMode() { ChangeHardLevel(0); }
  void HardMode() { ChangeHardLevel(1); }
  void VeryHardMode() { ChangeHardLevel(2); }
  void ChangeHardMode3() { ChangeHardLevel(3); }

 protected:
  void OnEnable() override;

 private:
  float FlightSeconds() const;
  void ShowLevels(int level);
  void Rebuild();

  bool closing = false;
  CallHandle changeHardLevelRoutine;
};
