#pragma once

#include "battle/model/enums.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/cards/growth/enchant_menu.h"
#include "features/cards/growth/enchanting_hold.h"
#include "ui/framework/scene_popup_controller.h"

class Picture;
class TooltipBtn;
struct CloudResult;
struct MasterSkill;

class CardBTMenu;

// One bonus stat row of the breakthrough panel: what the card has without its breakthrough, what that adds, the total.
class CardBTStatViewer : public Component {
 public:
  Handle<Label> baseStat;
  Handle<Label> addStat;    // [optional]
  Handle<Label> totalStat;  // [optional]

  void Apply(const Ref<CardStat>& stat, int statIndex);
};

// The card's breakthrough level, its experience toward the next additional level, its hero pieces and stats.
class CardBTInfoViewer : public Component {
 public:
  Handle<Gauge> expBar;
  Handle<Label> expText;
  List<Handle<CardBTStatViewer>> cardDetailStat;  // attack, recovery, health
  Handle<Node> statEffectPrefab;                  // [optional]
  Handle<Node> statEffectPos;                     // [optional]
  Handle<Sprite> SPHeroPieceIcon;
  Handle<Label> LBHeroPieceCnt;
  Handle<Label> LBBTAddLevel;
  Handle<Node> thumb;          // [optional] rides the bar while it fills
  Handle<Node> expBarFullEff;  // [optional] a full bar's flash
  Handle<Node> expBarFront;    // [optional] its parent
  Ref<AudioClip> soundLevelUp;
  Ref<AudioClip> soundEnchant;
  Ref<UserInfo> userInfo;
  Ref<CardInfo> ci;
  bool isFull = false;
  int TrSkillIdx = 0;

  void Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& user, int trSkillIdx);
  Routine ShowLevelUpEffect();
  void StatEffect(int diff, const std::string& icon);
  int GetDiff(int atLevel, StatType type) const;  // the bonus that reaching the additional level gives
  int GetDiffAP(int atLevel) const { return GetDiff(atLevel, StatType::Atk); }
  int GetDiffRP(int atLevel) const { return GetDiff(atLevel, StatType::Rcv); }
  int GetDiffHP(int atLevel) const { return GetDiff(atLevel, StatType::Hth); }
  // Fills the bar additional level by level up to the new card's experience, each level a little quicker, and ends
  // with the new card on the panel.
  Routine UpdateExpBar(Ref<CardInfo> newci, Callback onLevelUp);
  Routine OnLevelUp(Callback onLevelUp);

 protected:
  void OnCreate() override;

 private:
  Callback levelUpAction;  // of the running UpdateExpBar
};

// One of the three upgrades that additional levels open: the cost, the first skill, the second skill.
class BTExtraBox : public Component {
 public:
  enum class BTType { Cost = 0, Skill1 = 1, Skill2 = 2 };

  BTType boxType = BTType::Cost;
  Handle<Picture> icon;  // [optional]
  Handle<Sprite> upgradePriceIcon;
  Handle<Label> LBTitle;  // [optional]
  Handle<Label> LBDesc;
  Handle<Label> LBLevel;
  Handle<Label> LBUpgradePrice;
  Handle<Label> LBReqBTLevel;
  Handle<Button> BtnUpgrade;

  void Apply(const Ref<CardInfo>& card);
  void UpdateSkillUI(const Ref<MasterSkill>& skill, int btSkillLv, const List<int>& reqBTLv, int upgradePrice,
                     bool upgradable);
};

// The panel that buys the next breakthrough level with hero pieces.
class BTUpgradeMenu : public Component {
 public:
  Handle<Label> title;
  Handle<Label> curStatus;
  Handle<Label> curBTLv;
  Handle<Label> nextStatus;
  Handle<Label> nextBTLv;
  Handle<Label> LBPrice;
  Handle<Label> LBPrice_Disabled;  // [optional]
  Handle<Sprite> priceIcon;
  Handle<Sprite> priceIcon_Disabled;            // [optional]
  Handle<LayoutContainer> priceTable;           // [optional]
  Handle<LayoutContainer> priceTable_Disabled;  // [optional]
  Handle<Button> upgradeBtn;
  Handle<Node> upgradeDisabledBtn;

  void Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& user);
};

// The breakthrough screen's level-up page: experience items raise the additional level up to the breakthrough level.
class BTLevelUpMenu : public ExpFeedPage {
 public:
  Handle<CardBTMenu> cardMenu;

  void Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& player, const Handle<MenuCardViewer>& viewer);
  void Enchant() override;
  Routine FeedExp(Ref<CardInfo> oldCardInfo, Ref<CardInfo> newCardInfo, std::function<void()> onLevelUp);
  Handle<ScenePopupController> Screen() const override;
  bool StationOverScreen() const override { return true; }

 protected:
  double PriceRatio() const override;
  int ExpectedLevel(int total) const override;
  void ShowPreview(int expected) override;
  void ShowExpectedOnCard(int expected, bool none, const std::string& coloured) override;
  int ShownLevel() const override;
  Handle<Label> LevelLabel() const override;
};

// A card past its normal growth: breakthrough levels bought with hero pieces, additional levels fed with experience
// items, and the cost and skill upgrades that those open.
class CardBTMenu : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> heroPieceTitle;
  Handle<TooltipBtn> heroPieceTooltip;  // [optional]
  Handle<Node> blocker;
  Handle<Node> enchantingBlocker;
  Handle<Node> upgradeBlocker;
  Handle<CardBTInfoViewer> infoBox;
  Handle<BTUpgradeMenu> btUpgradeMenu;
  Handle<Node> enchantBtn;
  Handle<Node> enchantOffBtn;
  Handle<Node> btBtn;
  Handle<Node> btOffBtn;
  Handle<Node> newNoti;
  Handle<CardManageBoxSpinner> cardManageBox;
  Handle<BTLevelUpMenu> btLevelUpMenu;
  Handle<CardUpgradeResult> upgradeResult;
  Handle<LayoutContainer> btExtraUpgradeGrid;
  Handle<BTExtraBox> costUpgradeBox;
  Handle<BTExtraBox> skill1;
  Handle<BTExtraBox> skill2;
  Handle<Node> lockedRoot;
  Handle<LayoutContainer> unlockGradeStarGrid;
  List<Handle<Node>> unlockStars;
  Handle<MenuCardViewer> cardViewer;
  Handle<Node> btEffect;       // the breakthrough's
  Handle<Node> mythBtEffect;   // [optional] and a myth hero's
  Handle<Node> extraEffect;    // an extra upgrade's
  Handle<Node> enchantEffect;  // while items are fed
  Handle<Node> levelUpEffect;
  Handle<Node> finishEffect;  // when the fed levels are in
  Ref<AudioClip> soundBTLevelUp;

  Ref<UserInfo> user;
  Ref<CardInfo> curCardInfo;
  int TrSkillIdx = 0;
  Callback closeCallback;  // [no-reflect]
  bool enchanting = false;
  bool btUpgrading = false;
  bool breakThrowUpgrading = false;
  bool askSpendShareHeroPiece = true;
  Ref<CardInfo> cardBeforeUpgrade;  // as it was when the level-up page sent its call

  using ScenePopupController::Open;
  void Open(const Ref<UserInfo>& player, const Ref<CardInfo>& card, int trSkillIdx, Callback onClose);
  void UpdateUI(const Ref<CardInfo>& ci);
  void UpdateSelectedCard(const Ref<CardInfo>& ci);
  void ShowCardDetail();
  void ShowEnchantMenu();
  void ShowBreakThrowUpgrade();
  void HideBreakThrowUpgrade();
  void CloseUpgradeResult();
  void EffectOff();
  void BreakThrow();
  void UpgradeBTCost();
  void UpgradeBTSkill(int idx);
  void UpgradeBTSkill1() { UpgradeBTSkill(0); }
  void UpgradeBTSkill2() { UpgradeBTSkill(1); }
  void _breakThrow();
  void _upgradeBTCost();
  void _upgradeBTSkill(int idx);
  void ToastMaxBTLevel();
  void ToastMaxBTAddLevel();
  void ShowBTUpgradeEff(bool closeAfterShow);
  void ShowBTExtraUpgradeEff(const Handle<Node>& effRoot);
  void ClearEffect();

  Routine OnUpgradeComplete(Dict data, std::string type);
  Routine ShowEnchantEffect(Ref<CardInfo> before, Ref<CardInfo> after);
  void OnStartEnchant(bool applyFFMode);
  void OnEndEnchant(bool applyFFMode);
  bool IsEnchanting() const { return enchanting; }

  // A card is full when its experience stands one short of what its breakthrough level allows.
  static bool IsFull(const CardInfo& card);

  bool CanClose() override { return !enchanting && !btUpgrading; }
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;

 private:
  // The question before another card's hero pieces are spent; runs the request at once when none is due.
  void AskShared(Callback request);
  void SendUpgrade(Callback send);
  void OnReply(const std::string& function, int skillIdx, const CloudResult& result, const Ref<CardInfo>& updated);
  Routine HideBTUpgradeEff();

  Handle<Node> createdBT;
  Handle<Node> createdMythBT;
  Handle<Node> createdExtra;
  Handle<Node> createdEnchanting;
  Handle<Node> createdFinish;
  EnchantHolds enchantHolds;  // [no-reflect]
};
