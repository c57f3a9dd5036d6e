#pragma once

#include "battle/model/card_info.h"
#include "platform/scene/node.h"
#include "platform/widgets/input.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/popup.h"

class BattleSettingSelector;
class CardViewerSimple;
class Label;
class Picture;
class RunePanel;
class TextInput;
class TooltipBtn;
class Tweener;
class UIListItemCardViewer;
class UserEquipViewer;
class UserStatViewer;
struct BattleSeed;
struct BattleSetting;
struct CloudResult;
struct MasterGuildSkill;

// A guild skill in a deck; its item is the skill's id, or -1 for a free slot.
// A free slot shows its number.
class UIListItemGuildSkillSimple : public UIListItem<int> {
 public:
  Handle<Picture> icon;
  Handle<Label> level;
  Handle<Label> skillName;     // [optional]
  Handle<Label> index;         // [optional]
  Handle<Node> skillObj;       // [optional] what a filled slot shows
  Handle<TooltipBtn> tooltip;  // [optional] told once a level is known

  void Apply(const int& skillID) override;  // with the level of the list's player
  using UIListItem::Apply;
  // The level that counts: the player's, but no higher than their guild's. Grey at 0, the level red where the player
  // has learnt more than the guild now allows.
  void UpdateUserInfo(const Ref<UserInfo>& user);
  void UpdateUserInfoByBattleSeed(const Ref<BattleSeed>& seed);  // the level that the seed's player brought
  void SetColor(const Color& color);                             // icon, level and name
  void ApplyTooltip(int skillLevel);

 private:
  Ref<MasterGuildSkill> Skill() const;  // null for a free slot
  void ShowLevel(int skillLevel, bool aboveTheGuild);
};

// Reports presses on the card of its node to the deck viewer around it.
class DeckCardPress : public Component, public PointerListener {
 public:
  void OnPress(bool down) override;
};

// A deck's cards, one list for each job category.
class BattleSettingCardListViewer : public Component {
 public:
  Handle<UIList> swordList;
  Handle<UIList> magicList;
  Handle<UIList> faithList;

  void Apply(const Ref<UserInfo>& user, const Ref<BattleSetting>& deck, bool useTeamBonus);
};

// A whole deck on one panel: the template "Decks/Viewer".
class BattleSettingViewer : public Component {
 public:
  Handle<RunePanel> runePanel;
  Handle<Label> textName;
  Handle<Label> settingNumber;
  Handle<UserStatViewer> userStat;  // [optional]
  Handle<TextInput> input;
  Handle<Node> nameFace;                // [optional] the name, a tap on which edits it; hidden while it is edited
  Handle<ScenePopupController> father;  // [optional]
  Handle<BattleSettingCardListViewer> cardListViewer;
  Handle<Picture> skinImage;
  Handle<Picture> cardBackImage;
  Handle<UserEquipViewer> equipViewer;
  Handle<UIList> guildSkillList;     // [optional]
  Handle<UIList> guildAllSkillList;  // [optional]
  Handle<Node> selectedGuildSkillRoot;
  Handle<Node> allGuildSkillRoot;  // [optional]
  Handle<UIListItemCardViewer> mythCard;
  Handle<CardViewerSimple> focusItem;  // [optional] the pressed card, enlarged
  Handle<Node> AllGuildSkillPop;       // [optional]
  Handle<Tweener> showPopupTween;      // [optional]
  Ref<BattleSetting> bs;
  Ref<BattleSeed> seed;  // for another player's deck; once set, the viewer keeps showing the seed's side
  Ref<UserInfo> user;
  int battleSettingIndex = 0;  // -1 with a seed
  std::optional<List<int>> guildBattleArtifacts;
  bool useAllGuildSkills = false;
  bool useTeamBonus = false;

  // A negative index keeps the deck that is shown.
  void Apply(const Ref<UserInfo>& owner, int index, const std::string& overrideName = {}, bool teamBonus = true,
             bool allGuildSkills = false, const std::optional<List<int>>& artifacts = {});
  void Apply(const Ref<BattleSetting>& battleSetting, const Ref<UserInfo>& userInfo, int index);
  void Apply(const Ref<BattleSeed>& battleSeed);

  void OnCardPressed(const Handle<UIListItemCardViewer>& row);
  void OnCardReleased();
  void OnNameEdit();
  void OnNameEditEnd();
  void OnNameSubmit(const std::string& text);
  void ShowAllGuildSkills();
  void HideAllGuildSkills();

 protected:
  void OnCreate() override;
  void OnDisable() override { OnCardReleased(); }

 private:
  void UpdateUI(const std::string& overrideName);
  void ShowCards();
  void ShowGuildSkills();
  void ShowLooks();
  void OnNameSaved(const Ref<BattleSetting>& deck, int index, const std::string& text, const CloudResult& result);

  std::optional<std::string> pendingName_;  // sent, and not answered yet
};

// A carousel above a viewer of the selected deck: the template "Decks/BigSelector".
class BattleSettingBigSelector : public Component, public IPopupMsgListener {
 public:
  Handle<BattleSettingViewer> viewer;
  Handle<BattleSettingSelector> selector;
  List<Handle<Node>> hideForSelectedDeck;
  std::function<void(int)> onSelect;    // [no-reflect]
  Handle<ScenePopupController> father;  // [optional]
  bool useAllGuildSkills = false;
  bool useTeamBonus = false;

  // For choosing a deck, and for showing the one that was chosen.
  void Open(const Ref<UserInfo>& user, const Handle<ScenePopupController>& screen, std::function<void(int)> selected,
            CardInfo::StatReviseType reviseType, bool teamBonus, bool allGuildSkills);
  void Open(const Ref<UserInfo>& user, const Handle<ScenePopupController>& screen, int selectedBattleSettingIndex,
            CardInfo::StatReviseType reviseType, bool teamBonus, bool allGuildSkills,
            const std::optional<List<int>>& guildBattleArtifacts);
  void OnBattleSettingChanged(int index);
  void OnSelect();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;

 protected:
  void OnDestroy() override { onSelect = nullptr; }

 private:
  void ShowViewer(bool teamBonus, bool allGuildSkills, const std::optional<List<int>>& artifacts, float drop);

  std::optional<float> oriViewerPosY;
};
