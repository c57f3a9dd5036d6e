#pragma once

#include "platform/scene/node.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class CardMenu;
class Gauge;
class Label;
class MenuCardViewer;
class Panel;
class Picture;
class PositionTweener;
class Sprite;
class TRSkillSelectPopup;
class TooltipBtn;
struct CardInfo;
struct CloudResult;
struct MasterTR;
struct TrSkill;
struct UserInfo;

// One candidate, or the slot's own skill, on the transcendence page: name, level, icon and tier frame. It can roll
// through the pool's icons before it settles on its skill.
class TrSkillViewer : public Component {
 public:
  Handle<Label> nameLabel;
  Handle<Label> levelLabel;
  Handle<Picture> icon;
  Handle<Sprite> iconBg;
  Handle<Node> selectedMark;
  Handle<Node> arrow;  // [optional]
  Handle<Node> eff;    // [optional]
  Handle<Button> button;
  Ref<AudioClip> soundIconChange;

  Ref<TrSkill> trSkill;
  Ref<MasterTR> mtrSkill;
  int index = -1;
  bool isSelected = false;

  void Apply(const Ref<TrSkill>& skill, int idx);
  void Apply(const Ref<TrSkill>& skill, int idx, const List<Ref<TrSkill>>& skillPool, int iconCount, float animTime);
  void SetLabels();
  void SetEffect(bool on);
  void SetSelected(bool on);
  void OnClicked();
  // The roll's icons: up to `iconCount` of the pool, each at most once in a random order, then the skill itself.
  static List<Ref<TrSkill>> RollOf(const List<Ref<TrSkill>>& skillPool, int iconCount, const Ref<TrSkill>& last);

 protected:
  void OnCreate() override;

 private:
  void ShowIcon(const std::string& img, int tier);
  Routine ShowRandomIcon(List<Ref<TrSkill>> pool, int iconCount, float animTime);
};

// A value before and after a change; the after value green when the change is good, red when it is bad.
class TrPreviewer : public Component {
 public:
  Handle<Label> beforeLB;  // [optional]
  Handle<Label> afterLB;   // [optional]

  void Apply(const std::string& before, const std::string& after, int difference);
};

// One target skill, or an empty place, in the transcendence page's target row.
class UIListItemTRSkillSimpleViewer : public Component {
 public:
  Handle<Picture> icon;
  Handle<Sprite> iconFrame;
  Handle<Node> checkObj;           // [optional]
  Handle<Node> eff;                // [optional]
  Handle<Label> textBlockerLabel;  // [optional]
  Color emptyFrameColor{0.35f, 0.35f, 0.4f, 1};

  Ref<MasterTR> Data;
  bool isSelected = false;
  Callback onClickAction;  // [no-reflect]

  void Apply(const Ref<MasterTR>& row);
  void SetSelected(bool on);
  void SetEffect(bool on);
  void SetOnSelectAction(Callback action) { onClickAction = std::move(action); }
  void SetTextBlocker(bool on, const std::string& key = {});
  void OnClicked();
  void OnPressed();  // held in the skill select pop-up, the row shows its skill
  void OnReleased();
  bool IsEmpty() const;
};

// The card menu's transcendence page: the server's candidates for the edited slot beside the slot's own skill, the
// card previewed with the chosen one, re-draws that fill the guarantee gauge, target skills and the automatic change,
// and the confirm that puts the chosen candidate in the slot.
class TranscendenceMenu : public Component {
 public:
  Handle<CardMenu> cardMenu;
  Handle<Label> atk;
  Handle<Label> rcv;
  Handle<Label> hth;
  Handle<Label> level;
  Handle<Label> cardName;
  Handle<TrPreviewer> costViewer;
  Handle<Node> trConfirm;
  Handle<Node> trConfirmDisable;
  Handle<Button> mulliganBtn;
  Handle<Node> mulliganBtnNoti;
  Handle<Label> mulliganFreeCount;
  Handle<Label> mulliganPrice;
  Handle<Sprite> mulliganPriceIcon;
  Handle<Node> skillRoot;
  Handle<TrSkillViewer> prevSkill;
  List<Handle<TrSkillViewer>> skillCandidate;
  Handle<Node> skillCandidateRoot;
  Handle<Node> skillCandidateIconsRoot;
  Handle<PositionTweener> skillCandidateTween;  // shakes the candidates when the player confirms without one
  Handle<Node> noSkillCandidateText;
  Handle<Label> trSkillGuaranteeLabel;
  Handle<Gauge> trSkillGuaranteeGauge;
  Handle<TooltipBtn> trSkillGuaranteeTooltip;
  Handle<Panel> panel;  // [optional] the page's sheet; the screen's own when unset
  Handle<Panel> guaranteeCounterPanel;
  Handle<Panel> guaranteeBonusTextPanel;
  Handle<Label> guaranteeCountEff;
  Handle<Label> guaranteeBonusEff;
  Handle<Node> extraUI;
  List<Handle<Node>> shrinkObjects;  // the card menu's own buttons, out of the way while the skills show
  Handle<Node> readyEffect;  // the glow of a card readied, made once and lent to the card's view while the page shows
  Handle<Node> bubble;       // [optional] a hint that the page hides when it opens
  Handle<Node> cardEffect;   // [optional] the confirm's effect on the card
  Handle<Node> skillEffect;  // [optional] and on its skills
  // Targets and the automatic change.
  List<Handle<UIListItemTRSkillSimpleViewer>> trSkillAutoCandidateUIList;
  Handle<UIListItemTRSkillSimpleViewer> guaranteeSkillIcon;
  Handle<Node> guaranteeNoti;   // [optional]
  Handle<Node> autoChangeNoti;  // [optional]
  Handle<Node> trSkillAutoChangeBtn;
  Handle<Label> autoFreeCount;
  Handle<Label> autoPriceLabel;
  Handle<Sprite> autoPriceIcon;
  Handle<Label> autoChangingFreeCount;
  Handle<Label> autoChangingPriceLabel;
  Handle<Sprite> autoChangingPriceIcon;
  Handle<Button> autoChangeCheckBtn;
  Handle<Node> autoChangeCheckObj;
  Handle<Node> pauseAutoChangeObj;

  Ref<UserInfo> user;
  int battleSettingIndex = 0;
  Handle<MenuCardViewer> cardViewer;  // [optional] until Apply
  Ref<CardInfo> toCardInfo;
  int selectedSkillIndex = -1;
  int selectedTrSkillIdx = -1;
  List<Ref<TrSkill>> skillPool;
  Callback onClose;  // [no-reflect]
  int lastUpdateGuaranteeCount = 0;
  bool isSkillAutoChangeMode = false;
  bool isChangingSkillByAuto = false;
  bool askCashMulligan = true;
  bool askGuaranteeCountMax = true;
  bool askAboutTargetSkill = true;
  bool endMulliganAni = false;  // the re-draw asked for is over: its candidates shown, or its answer failed
  int skillRandomIconCount = 15;
  float skillRandomAnimTime = 1.5f;
  float waitForCardEff = 1.25f;
  float waitForCardChange = 0.75f;
  float waitForSkillEff = 0.75f;
  Color guaranteeScoreColor{1, 0.9f, 0.5f, 1};

  static List<Ref<TrSkill>> ParseTrSkillList(const Value& value);
  static int GetMulliganPrice(int tier);
  static int GetTrPrice(int tier);
  // The ratio by which the server multiplied a re-draw's scores: what the count rose by over what they add up to.
  static int BonusRatio(int countNow, int countBefore, const List<Ref<TrSkill>>& candidates);
  static bool IsMaxGuaranteeCount(const CardInfo& card);
  static bool IsTargetSkillID(const CardInfo& card, int skillID);
  static List<Ref<MasterTR>> GetTRSkillArray(const List<int>& ids, int maxCount);

  Ref<CardInfo> SavedCard() const;
  Handle<Panel> PagePanel() const;
  bool IsOpen() const { return toCardInfo != nullptr; }

  void Apply(const Handle<MenuCardViewer>& viewer, const Ref<UserInfo>& player, int deckIndex, Callback closed);
  void OnOpen();
  void OnClose();
  void OnTrSkillIdxChanged(int trSkillIdx);
  void OnTrSlotUnlocked(const Ref<CardInfo>& card);
  void UpdateGuaranteeGauge(int value);
  void OnSelected(const Handle<TrSkillViewer>& viewer);
  void TranscendenceConfirm();
  void UpdateInfo();  // the preview, then the candidates
  void UpdateSelect(int idx);
  void UpdateSkillCandidate();

  // The re-draw.
  void Mullagan();
  void Mulligan_();
  void AskConfirmChangeWhenCounterMax(Callback action);
  void ReqMulligan();
  void OnTrSkillMulligan(bool success, const Dict& reply);

  // Targets and the automatic change.
  void UpdateTargetSkillIcons(const Ref<CardInfo>& card);
  void SetGuaranteeSkill(int skillID);
  void SetAutoChangeSkill(const List<int>& trList);
  void ShowGuaranteeSkillChangePopup();
  void ShowTRSkillAutoChangePopup();
  bool IsCandidateSkill(int skillID) const;
  void UpdateAppearTargetSkillEff();
  void ToggleSkillChangeMode();
  void UpdateAutoChangeModeUI();
  void StartSkillAutoChange();
  void PauseSkillAutoChange();

 protected:
  void OnCreate() override;

 private:
  void SelectTrSkill();
  // The choice goes to the server; putBack undoes the deck check's judgement when the call fails.
  void Confirm(const Callback& putBack = {});
  void OnConfirmed(const Ref<CardInfo>& card, bool wildLost);
  void SetTRSkillPriceUI(const Handle<Label>& freeCount, const Handle<Label>& priceLabel,
                         const Handle<Sprite>& priceIcon);
  void MakeGuaranteeCountEff(const Handle<Label>& templ, const std::string& text, float duration, Vec3 position,
                             Vec3 offset, Color colour, int fontSize);
  void OnTargetsAnswered(const CloudResult& result);
  // The skills the card carries already stay unpicked in the pop-up; a touch on one says so.
  void BlockCarriedSkills(TRSkillSelectPopup& popup) const;
  void FillSlot(const Ref<CardInfo>& copy) const;
  // The transcended card's figures beside those of the card as it is.
  void UpdatePreview();
  Routine ShowSkillRoot();
  void ShowPrevSkill(const CardInfo& saved);
  // Rolls each candidate to its skill, the later ones longer, and pops the re-draw's score over each as it settles.
  void RollCandidates(const CardInfo& saved);
  Routine ShowSkillCandidate();
  Routine OnTranscendenceConfirm(Ref<CardInfo> card, Callback endAction);
  Routine AutoChangeTRSkill();

  Handle<Node> created_readyEffect;
  RoutineHandle showing;
  RoutineHandle autoChange;
};
