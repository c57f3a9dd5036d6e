#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class ItemBox;
class Label;
class LayoutContainer;
class Picture;
class ProgressBar;
class Sprite;
class ScrollView;
class TooltipBtn;
class DungeonEventQuestMulti;
struct MasterDungeonEvent;
struct MasterQuest;
struct QuestLinkInfo;
struct UserQuestInfo;

// One quest of an event: its text and count, its lock and why, its reward and the claim once it is done.
class DungeonEventQuest : public Component {
 public:
  Handle<Label> desc;
  Handle<Label> progress;
  Handle<ProgressBar> progressBar;  // [optional]
  Handle<ItemBox> rewardBox;
  Handle<Button> rewardBtn;
  Handle<Button> shortcut;         // [optional]
  Handle<Node> rewardBtnImage;     // [optional]
  Handle<Node> Arrow;              // [optional]
  Handle<Label> timer;             // [optional]
  Handle<Label> lockedDesc;        // [optional]
  Handle<Picture> charImage;       // [optional]
  Handle<Picture> charShadow;      // [optional]
  Handle<Sprite> membershipIcon;   // [optional]
  Handle<Node> suggestMembership;  // [optional]
  Handle<Node> doubleMemberIcon;   // [optional]
  Handle<Node> onProgressRoot;     // [optional]
  Handle<Node> locked;             // [optional]
  Handle<Node> doneRoot;           // [optional]
  Handle<TooltipBtn> tooltipBtn;   // [optional]
  bool setRandomCardIcon = true;
  Ref<MasterQuest> questInfo;
  Ref<UserQuestInfo> data;
  Ref<UserInfo> user;
  bool applied = false;
  bool isLocked = false;
  bool lockedByDaily = false;

  void Apply(const Ref<UserInfo>& player, const Ref<MasterQuest>& quest);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  const Ref<UserQuestInfo>& GetData() const { return data; }
  bool IsLocked() const { return isLocked || lockedByDaily; }
  bool IsDone() const;
  bool IsLockedOrDone() const { return IsLocked() || IsDone(); }
  void OnQuestReward();  // its button: the page claims it
  Routine UpdateTimer();

  // The steps of the quest's group, when it is a chain whose quests start together: the ones before it in green.
  static std::string GroupChainText(const MasterQuest& quest);

  // The count the row shows: what the player's entry holds, held at the goal unless the quest repeats.
  static double ShownCount(const Ref<UserInfo>& player, const MasterQuest& quest, const Ref<UserQuestInfo>& entry);

 protected:
  void OnEnable() override;
};

// A quest of a chain: an icon, taken or locked, that selects it.
class DungeonEventQuestMultiItem : public Component {
 public:
  Handle<ItemBox> reward;
  Handle<Node> rewardTaken;  // [optional]
  Handle<Node> Arrow;        // [optional] to the next quest of the chain
  Handle<Node> doneArrow;    // [optional]
  Handle<Node> lockedRoot;   // [optional]
  bool setRandomCardIcon = true;
  Handle<DungeonEventQuestMulti> father;  // [optional] the chain around it unless set
  Ref<UserInfo> user;
  Ref<MasterQuest> masterQuest;
  Ref<UserQuestInfo> data;

  void Apply(const Handle<DungeonEventQuestMulti>& chain, const Ref<UserInfo>& player, const Ref<MasterQuest>& quest);
  void ShowQuestInfo();
  void ShowArrow(bool shown);
  bool IsLocked() const;
  bool IsDone() const;
};

// A chain of an event's quests, one after another, with the selected one's details.
class DungeonEventQuestMulti : public Component {
 public:
  Handle<ItemBox> reward;
  Handle<Label> title;
  Handle<LayoutContainer> grid;  // [optional] holds the quests' icons
  Handle<Button> shortcut;       // [optional]
  Handle<Button> rewardBtn;
  Handle<TooltipBtn> tooltipBtn;    // [optional]
  Handle<ProgressBar> progressBar;  // [optional]
  Handle<Label> progress;           // [optional]
  Handle<Picture> charImage;        // [optional]
  Handle<Picture> charShadow;       // [optional]
  Handle<Node> locked;              // [optional]
  Handle<Node> doneRoot;            // [optional]
  Handle<Node> reqRewardRoot;       // [optional]
  List<Handle<DungeonEventQuestMultiItem>> questList;
  bool isAllLocked = false;
  bool isAllDone = false;
  Handle<DungeonEventQuestMultiItem> selectedQuestItem;  // [optional] chosen by Apply
  Ref<UserInfo> userInfo;

  void Apply(const Ref<QuestLinkInfo>& link, const Ref<UserInfo>& player);
  void ShowQuest(const Handle<DungeonEventQuestMultiItem>& item);
  void UpdateUI();
  void OnQuestReward();
  Ref<UserQuestInfo> GetData() const;
};

// A row of the event's quests: a single quest or a chain, by how many quests its link names; none hides it.
class UIListItemQuestLinkInfo : public UIListItem<Ref<QuestLinkInfo>> {
 public:
  Handle<DungeonEventQuest> quest;
  Handle<DungeonEventQuestMulti> multiQuest;

  void Apply(const Ref<QuestLinkInfo>& link) override;
  void OnLink();  // the shortcut: follows the link's tokens
};

// The quest page of an event's pop-up.
class DungeonEventQuestPage : public Component {
 public:
  Handle<ScenePopupController> father;
  Handle<ScrollView> questScrollView;  // [optional]
  Handle<UIList> questLinkList;
  Ref<UserInfo> user;

  void Apply(const Ref<UserInfo>& player, const Ref<MasterDungeonEvent>& event);
  // The links shown, those whose quests are all finished last, and those of them that hide when finished left out.
  static List<Ref<QuestLinkInfo>> ShownLinks(const Ref<UserInfo>& player, const MasterDungeonEvent& event);
  void OnQuestReward(const Handle<DungeonEventQuest>& row);
  void OnQuestReward(const Handle<DungeonEventQuestMulti>& row);

 private:
  void Claim(const Ref<UserQuestInfo>& data, const Handle<Button>& button);
};

// Claims an event quest's reward for the player under `father`'s wait box, then shows it and tells the screens; the
// quest's locally counted progress leaves with the claim and comes back, with `onRefused`, when it is refused. The
// reward pop-up answers to `rewardsListener`, or to `father` when none is given.
void ClaimEventQuest(const Ref<UserInfo>& user, int questID, const Handle<ScenePopupController>& father,
                     std::function<void()> onRefused = {}, PopupListener rewardsListener = {});
