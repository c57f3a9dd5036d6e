#pragma once

#include "ui/widgets/localized_component.h"

class Button;
class Grid;
class Label;
class LayoutContainer;
class Panel;
class Picture;
class Sprite;
class Tweener;
struct CardInfo;
struct CardInfoInBattle;
struct CloudResult;
struct GameMaster;
struct MasterSkill;
struct MasterTR;
struct Skill;
struct UserInfo;

// What a skill box needs of the card menu around it, which is also its screen.
class ISkillBoxMenu {
 public:
  virtual Ref<UserInfo> MenuUser() = 0;
  // The deck under which skills that act before a battle are judged: empty where the menu has no deck, and none for a
  // menu that does not judge them.
  virtual std::optional<List<int>> JudgedCardList() = 0;
  virtual Handle<Node> SkillUpEffect() = 0;
  virtual Routine OnUpgradeComplete(Dict reply, std::string type) = 0;

 protected:
  ~ISkillBoxMenu() = default;
};

// One skill of a card: the template "Cards/SkillBox".
class SkillBox : public LocalizedComponent {
 public:
  Handle<Label> skillName;
  Handle<Label> skillDesc;         // [optional]
  Handle<Label> LBBTSkillLv;       // [optional]
  Handle<Picture> skillIcon;       // [optional]
  Handle<Grid> reqGradeToUnlock;   // [optional]
  Handle<Node> lockedIcon;         // [optional]
  Handle<Label> upgradePrice;      // [optional]
  Handle<Label> skillLevel;        // [optional] without it the level follows the name
  Handle<Label> skillUpgradeText;  // [optional]
  Handle<Node> leaderTip;          // [optional]
  Handle<Node> passiveTip;         // [optional]
  Handle<Sprite> silenceMark;      // [optional]
  Handle<Sprite> background;       // [optional]
  Handle<Sprite> skillNameBG;      // [optional]
  Handle<Button> upgradeBtn;       // [optional]
  Handle<Label> skillCost;         // [optional]
  Handle<Node> trSkillPopupBtn;    // [optional]
  Handle<Node> upgradeEff;         // [optional] while it plays
  Handle<Tweener> boxTwenner;      // [optional]
  Ref<MasterSkill> md;
  Ref<CardInfo> ci;  // only for a card outside battle
  int reqGrade = 0;
  int upgradePriceVal = 0;

  void Apply(const Ref<MasterSkill>& skill);
  void Apply(const Ref<CardInfo>& card, int index, bool hideIfNotUsable, bool showTrSkillPopupBtn);
  void Apply(GameMaster& master, const Ref<CardInfoInBattle>& cib, int index, const List<Ref<Skill>>& skillInfos,
             double comfortRatio);
  void Apply(const Ref<MasterTR>& trSkill, bool detectedSkill);
  void OnLocalize() override;

  void AddLeaderSkillEff(const Handle<Node>& effect, float delay);
  void SetUnusable(bool unusable);
  void Deselect();
  void SetBoxTweener(bool play);
  void OnUpgrade();  // does nothing once the menu, its player or the card has gone
  void ShowSkillUpgradeEff();
  void ClearEffect();

 protected:
  void OnDisable() override { ClearEffect(); }

 private:
  void ShowKind(const MasterSkill& skill, const std::string& icon, int btLevel);
  void ShowLook(bool special);
  void ShowUpgrade(int index);
  void ShowOwnedTexts();
  bool IsIdleInDeck();
  Handle<ISkillBoxMenu> Menu();
  Ref<UserInfo> UpgradingUser();
  void OnUpgraded(const Handle<ISkillBoxMenu>& menu, const CloudResult& result);

  int index_ = 0;               // of the skill in `ci`
  Handle<ISkillBoxMenu> menu_;  // the one it last stood in
};

// All the skills that a card can use: the template "Cards/SkillViewer".
class SkillViewer : public Component {
 public:
  List<Handle<SkillBox>> skillBoxes;
  Handle<LayoutContainer> grid;
  Vec3 oriGridPos;
  Handle<Panel> parentPanel;  // [optional] found on creation

  void Apply(const Ref<CardInfo>& ci);
  Vec3 ConstrainWithinPanel();  // answers how far it moved

 protected:
  void OnCreate() override;
};

// Swaps the picture on its node for the skill icon of the same name.
class SkilliconTextureChanger : public Component {
 protected:
  void OnCreate() override;
};
