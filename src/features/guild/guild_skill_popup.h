#pragma once

#include "features/guild/guild_sub_menu.h"
#include "ui/framework/popup_controller.h"

class BattleSettingSelector;
class Button;
class GuildSkillPopup;
class Label;
class Picture;
class UIList;
class UIListItemGuildSkillInven;
class UIListItemUsingGuildSkill;
class Widget;
struct UserInfo;

// The details of one skill inside the skill screen: the member's, to raise their own level and to put the skill in a
// slot or take it out, or the management one, to raise the guild's level.
class GuildSkillContext : public PopupController {
 public:
  Handle<Picture> skillIcon;
  Handle<Label> skillName;
  Handle<Label> skillDesc;
  Handle<Label> enchantPrice;  // [optional]
  Handle<Label> learnPrice;    // [optional]
  Handle<Label> skillLevel;
  Handle<Button> enchantBtn;                         // [optional]
  Handle<Button> learnBtn;                           // [optional]
  Handle<Button> useBtn;                             // [optional]
  Handle<Button> removeBtn;                          // [optional]
  Handle<Widget> panel;                              // fades in on each opening (its alpha tweener in the scene)
  Handle<Node> usingMark;                            // [optional]
  Handle<Node> tempUsingMark;                        // [optional]
  Handle<Node> removingMark;                         // [optional]
  Handle<Node> levelUpEffect;                        // a copy flares on the icon at each new level
  Handle<Node> maxSkillLevel;                        // [optional]
  Handle<UIListItemGuildSkillInven> skillView;       // [optional] the row it is open for
  Handle<UIListItemUsingGuildSkill> usingSkillView;  // [optional] the slot that holds its skill
  Color oriDescColor{1, 1, 1, 1};                    // the description's colour as the scene gave it

  void Open(const Handle<UIListItemGuildSkillInven>& row, const Handle<UIListItemUsingGuildSkill>& slot);
  using PopupController::Open;
  void Close() override;
  void UpdateUI();
  void LevelUp();
  void OnLearn();
  void OnEnchant();
  void OnUse();
  void OnRemove();

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  Handle<GuildSkillPopup> Screen() const;
  void ClearEffect();
  Handle<Node> eff_;
};

// "GuildSkillPopup": every guild skill by the guild level it needs, and the guild-skill slots of one deck, filled by a
// tap or a drag and saved as the screen closes or the deck changes. The management mode raises the guild's levels.
class GuildSkillPopup : public GuildSubMenu {
 public:
  Ref<UserInfo> user;
  Handle<UIList> usingList;
  Handle<UIList> invenList;
  Handle<Node> skillManagePanel;
  Handle<Node> skillManageBtn;
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<Label> curUsingTitle;
  Handle<Node> dragPanel;  // [optional] where a lifted icon is carried
  Handle<GuildSkillContext> manageContextPopup;
  Handle<GuildSkillContext> usingContextPopup;
  int battleSettingIndex = 0;
  List<int> editGuildSkills;
  bool managing = false;

  void Init(const Ref<UserInfo>& player);
  void Close() override;
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void NormalMode();
  void UseSkillPointMode();
  void OnClickSkill(const Handle<UIListItemGuildSkillInven>& row);
  void OnClickSlot(const Handle<UIListItemUsingGuildSkill>& slot);
  void OnPress(const Handle<UIListItemGuildSkillInven>& row);
  void AddSkill(const Handle<UIListItemUsingGuildSkill>& slot, const Handle<UIListItemGuildSkillInven>& row);
  void RemoveSkill(const Handle<UIListItemUsingGuildSkill>& slot);
  void OnSave();
  void OnReset();
  void OnEditingChanged();
  void PreviewGuildSkillStat();
  void GuildSkillLevelUpdated(int skillID);
  void LearnSkill(const Handle<UIListItemGuildSkillInven>& row, const Handle<GuildSkillContext>& context);
  void EnchantSkill(const Handle<UIListItemGuildSkillInven>& row, const Handle<GuildSkillContext>& context);

  List<int> Saved() const;  // the shown deck's slots as the player's state holds them
  List<Handle<UIListItemGuildSkillInven>> SkillRows() const;
  List<Handle<UIListItemUsingGuildSkill>> Slots() const;

 private:
  void ShowDeck(int index);
  void RefillSlots();
  void HideEquipArrows();
  bool Edited() const;
};
