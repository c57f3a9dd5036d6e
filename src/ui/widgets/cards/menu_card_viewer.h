#pragma once

#include "battle/model/enums.h"
#include "platform/widgets/input.h"
#include "ui/widgets/cards/card_viewer_base.h"

class AudioClip;
class RigidBody2D;
class Gauge;
class Grid;
class Panel;
class SpriteAnimation;
class Texture;
struct IllustrationInfo;
struct MasterCardSkin;

// The large view of a card outside battle, with a moving figure: the template "Cards/MenuCard". Its static functions
// are the rules by which every other view draws a card.
class MenuCardViewer : public Component, public CardFaceParts, public PointerListener {
 public:
  using OnCardLevelUp = Callback;
  static constexpr Color BT_LEVEL_COLOR_TOP = Color::Rgb(0x1EC2FF);
  static constexpr Color BT_LEVEL_COLOR_BOTTOM = Color::Rgb(0xDAFFFC);
  // The level of a transcended card.
  static constexpr Color awakeUpper = Color::Rgb(0xFFE3F3);
  static constexpr Color awakeLower = Color::Rgb(0xFF7AC0);

  Ref<CardInfo> ci;  // the caller's own: the experience animation changes its level and experience
  int TrSkillIdx = 0;
  Job currentJob = Job::Knight;
  CardAttribute currentAtb = CardAttribute::Fire;
  Handle<SpriteAnimation> charAni;  // [optional]
  bool showLvDetail = false;        // with the level limit
  bool showLvWithName = false;
  std::function<void(bool, Handle<Node>)> onPressed;  // [no-reflect]
  std::function<void(Vec2, Handle<Node>)> onDrag;     // [no-reflect]
  OnCardLevelUp onCardLevelUp;                        // [no-reflect] after each level the experience animation adds
  bool isFull = false;                                // while a level is added
  bool showFrontSide = true;
  Ref<MasterCardSkin> previewSkinInfo;

  Handle<Node> frontSide;
  Handle<Node> backSide;        // [optional]
  Handle<Node> charRoot;        // [optional] where on the front side the figure stands; that itself unless set
  Handle<Panel> overFigure;     // [optional] the marks of the face that lie on the figure's place, drawn over it
  Handle<Label> job;            // [optional]
  Handle<Label> tierText;       // [optional]
  Handle<Label> costText;       // [optional]
  Handle<Gauge> expBar;         // [optional]
  Handle<Node> thumb;           // [optional] the bar's moving marker
  Handle<Node> expBarFront;     // [optional] where the bar-full effect plays
  Handle<Node> expFullEffect;   // [optional] template of the bar-full effect
  Handle<Node> statUpTemplate;  // [optional] answers SetIcon and SetValue
  Handle<Node> statEffectPos;   // [optional]
  Handle<Panel> panel;          // [optional]
  Ref<AudioClip> soundEnchant;
  Ref<AudioClip> soundLevelUp;

  // A card that is in `startingCards` shows the element and job of its slot.
  void Apply(const Ref<CardInfo>& card, int trSkillIdx = 0, const List<int>& startingCards = {});
  void SetCharAni(const std::string& imageName);
  void PreviewCardSkin(const Ref<MasterCardSkin>& skin);  // after none, the caller restores the figure
  Ref<IllustrationInfo> GetIllustrationInfo() const;
  void UpdateCardLevelText(const Ref<CardInfo>& card);
  void UpdateColor(CardAttribute attribute);
  void UpdateColor_();
  virtual void UpdateInfo();
  int GetTrSkillIdx() const { return TrSkillIdx; }

  void StartFlip(bool toFront, float range = 0);
  void ImmidateFlip(bool toFront);
  void PauseAnimation();
  void ResumeAnimation();
  void PlayAnimation(const std::string& clipName);
  void SetSortingOrder(int order);
  void SetSort(const std::string& layerName, int order);
  void SetCardBack(int cardBackID);
  void SetCardInputable(bool enable);

  // Fills the bar from the card shown to `newState` level by level, and ends showing `newState`.
  Routine UpdateExpBar(Ref<CardInfo> newState);
  void expBarFull();
  // What the card gained on reaching `atLevel`.
  int GetDiffAP(int atLevel, int atGrade) const;
  int GetDiffRP(int atLevel, int atGrade) const;
  int GetDiffHP(int atLevel, int atGrade) const;
  void StatEffect(int gain, const std::string& iconName);

  void OnPress(bool down) override;
  void OnDrag(Vec2 delta) override;

  static void SetJobIcon(const Handle<Sprite>& sprite, Job job);
  static void SetColor(const Handle<Sprite>& sprite, CardAttribute attribute);
  static void SetCardGrade(const Ref<CardInfo>& card, const Handle<Grid>& grid);
  static void SetCardGrade(int grade, int trGrade, bool isTr, const Handle<Grid>& grid);
  static void SetCardLevel(const Ref<CardInfo>& card, const Handle<Label>& label, const Handle<Label>& btLabel,
                           bool detail, const std::string& formatKey);
  static bool IsRed(const Ref<CardInfo>& card);  // its experience is full for its level limit

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void OnLateFrame() override { SortFigure(); }
  void SortFigure();
  void ShowTexts();
  void ShowSide(bool front);
  void OnFlipped() { ShowSide(showFrontSide); }
  void ShowCardBack(int cardBackID, const Ref<Texture>& texture);
  Routine OnLevelUp();

  std::optional<int> figureOrder_;
  int wantedCardBack_ = 0;
};

class MenuCardViewerCaptured : public MenuCardViewer {
 public:
  Handle<Picture> frontSide_Captured;

 protected:
  void OnFirstFrame() override;
};

// A stat's gain, which floats up from a card and goes 0.9 s after it is made. Its number starts hidden: the pop's own
// clip shows it.
class StatUpEff : public Component {
 public:
  Handle<RigidBody2D> body;  // [optional] launched upwards, a little askew, on its first frame
  float initSpeed = 10;
  Handle<Sprite> icon;
  Handle<Label> txt;  // [optional]

  void SetIcon(const std::string& statName);  // "Attack", "Heal" or "Health"
  void SetValue(int gain);
  void SetText(const std::string& text);
  void SetColor(float r, float g, float b, float a);

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
};
