#pragma once

#include "platform/scene/node.h"
#include "platform/scene/signal.h"

class AudioClip;
class Button;
class Gauge;
class Label;
class LayoutContainer;
class Panel;
class Widget;
class SkillBox;
struct CardInfo;
struct CardStat;
struct UserInfo;

// A stat's gain of a level floating up from `parent`, made from a template that answers SetIcon and SetValue and
// goes by itself; none below 1.
void ShowStatGain(const Handle<Node>& prefab, const Handle<Node>& parent, int diff, const std::string& icon);

// One stat of a card's panel: the base, what is added and the total; opened, the additions by where they come from.
class CardDetailStat : public Component {
 public:
  Handle<Label> baseStat;
  Handle<Label> addStat;    // [optional]
  Handle<Label> totalStat;  // [optional]
  Handle<Label> plusStat;   // [optional]
  Handle<Label> teamStat;   // [optional]
  Handle<Label> etcStat;    // [optional] skills and breakthrough
  Handle<Widget> detail;    // [optional]

  void Apply(const Ref<CardStat>& stat, int statIndex);  // 0 attack, 1 recovery, 2 health
  void ShowDetailStat();
  void HideDetailStat();

 protected:
  void OnCreate() override;

 private:
  Vec3 oriBaseStatPos, oriPlusStatPos, oriEtcStatPos, oriTotalStatPos;
  bool changed = false;  // the plus and other labels stand apart for the team's
};

// A card's level, grade line, experience, cost and stats.
class CardInfoViewer : public Component {
 public:
  Handle<Label> level;
  Handle<Label> btLevel;   // [optional]
  Handle<Label> cardName;  // the grade line
  Handle<Label> heroName;  // [optional] the card's own name, which the grade line leaves out
  Handle<Gauge> expBar;
  Handle<Label> expText;
  List<Handle<CardDetailStat>> cardDetailStat;  // attack, recovery, health
  Handle<Node> statEffectPrefab;                // [optional] answers SetIcon and SetValue
  Handle<Node> statEffectPos;                   // [optional]
  Handle<Node> thumb;                           // [optional]
  Handle<Label> costText;                       // [optional]
  Handle<Node> expBarFullEff;                   // [optional] where the bar fills
  Handle<Node> expBarFront;                     // [optional] its parent
  Ref<AudioClip> soundEnchant;
  Ref<AudioClip> soundLevelUp;
  int TrSkillIdx = 0;
  Ref<CardInfo> ci;  // during the experience animation advanced level by level, in place
  bool isFull = false;

  void Apply(const Ref<CardInfo>& card, int trSkillIdx);
  void UpdateCardLevelText(const Ref<CardInfo>& card);
  void UpdateName();
  // Fills the bar from the card shown to newci cycle by cycle, onLevelUp at each level; ends holding newci. A card
  // applied meanwhile ends it at once.
  Routine UpdateExpBar(Ref<CardInfo> newci, Callback onLevelUp);
  Routine OnLevelUp(Callback onLevelUp);
  Routine ShowLevelUpEffect();
  void StatEffect(int diff, const std::string& icon);
  int GetDiffAP(int atLevel, int atGrade) const;
  int GetDiffRP(int atLevel, int atGrade) const;
  int GetDiffHP(int atLevel, int atGrade) const;

  // The master cost, with what the card changes of it in brackets.
  static std::string CostText(int originalCost, int extraCost);

 protected:
  void OnCreate() override;

 private:
  void BarFilled();

  Callback levelUpAction;  // of the running UpdateExpBar
};

// Compares a card before and after a growth step: four lines of old values, new values and their differences.
class CardUpgradeResult : public Component {
 public:
  Handle<Label> resultTitle;
  Handle<Label> oldStat;
  Handle<Label> newStat;
  Handle<Label> diffStat;
  Handle<Node> evolveSuccess;  // [optional]
  Callback onClose;            // [no-reflect] runs on every hiding until the next Show

  // Level, attack, health, recovery.
  void Show(const std::string& titleKey, const Ref<CardInfo>& before, const Ref<CardInfo>& after, Callback closed = {});
  // Breakthrough level and its bonus attack, health, recovery.
  void Show_BTAddLevel(const std::string& titleKey, const Ref<CardInfo>& before, const Ref<CardInfo>& after,
                       Callback closed = {});
  void Hide();
  static std::string DiffValueText(int before, int after);  // "" when equal, else "(+5)" or "(-5)"

 protected:
  void OnDisable() override;

 private:
  void Fill(const std::string& titleKey, const List<int>& before, const List<int>& after, Callback closed);
};

// A card's skills, one box each.
class CardSkillMenu : public Component {
 public:
  List<Handle<SkillBox>> skillBoxes;  // [optional] filled from the template
  Handle<SkillBox> skillBoxPrefab;
  Handle<LayoutContainer> grid;
  Handle<Panel> panel;     // [optional] its sheet, which the transcendence page lifts over itself while it shows
  Handle<Node> trDescBtn;  // [optional] in place of the transcendence skill of a card that has none in the slot
  bool showTrDescBtn = true;

  void UpdateSelectedCardInfo(const Ref<CardInfo>& card, int trSkillIdx, bool isMy);
};

// The card menu's pages, one face each, turned to about the horizontal axis; the hidden faces' buttons are off.
class CardManageBoxSpinner : public Component {
 public:
  enum class PageType { CardDetail = 0, Enchant = 1, Transcendence = 2, Evolve = 3 };

  Handle<Node> targetTransform;
  List<Handle<Node>> boxList;  // by page
  float rotSpeed = 10;
  Ref<AudioClip> spinSound;

  void MovePage(PageType page);
  PageType GetCurPage() const { return curPage; }
  bool IsTurning() const { return target.has_value(); }
  void DisableButtons(int page);
  void EnableButtons(int page);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnFrame() override;
  // A page of a set height keeps its top where it was laid out and reaches down to the wheel's bottom edge, so that a
  // screen taller than the page was made for shows no empty band beneath it.
  void FitPagesToTheBox();

  struct PageDesign {
    float top = 0;     // the page's top edge as it faces the player, in the wheel's space
    float bottom = 0;  // and its bottom edge, as laid out
    float height = 0;
  };
  List<std::optional<PageDesign>> pageDesigns;  // by page; none for a page that follows anchors
  std::optional<float> target;                  // degrees about x, while a turn runs
  PageType curPage = PageType::CardDetail;
  List<List<Handle<Button>>> buttonOffed;  // by page, what the wheel switched off
};
