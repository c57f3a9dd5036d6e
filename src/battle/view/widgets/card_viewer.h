#pragma once

#include "battle/model/enums.h"
#include "data/master/master_card_combination.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/tween.h"
#include "ui/framework/characters/figure_view.h"

class Count;
class Grid;
class Label;
class Panel;
class Picture;
class Sprite;
class SpriteAnimation;
class SpriteRenderer;
class Widget;
struct CardCombinationInfo;
struct CardInfoInBattle;
struct GameMaster;
struct MasterSkill;
struct Skill;

// One card of the battle board, made from the template "Battle/Card". It shows its own copy of the engine's card.
class CardViewer : public Component, public CardFigureView {
 public:
  enum class StatAniType { None, SwapPreview, GoToBetter, BackToNormal };
  static constexpr double kCurrentMultiplier = -1;  // stands for that of the combinations on the field

  Handle<Node> frontSide;
  Handle<Node> backSide;                  // [optional]
  Handle<Node> charRoot;                  // [optional] fits a figure to the card; `frontSide` unless set
  Handle<Widget> face;                    // all of the front but the figure, which fades by itself
  Handle<Panel> frontSidePanel;           // [optional]
  Handle<SpriteRenderer> backSideSprite;  // [optional]
  Handle<Sprite> color;
  Handle<Sprite> jobIcon;
  Handle<Sprite> frame;
  Handle<Sprite> tierGem;           // [optional]
  Handle<Sprite> element;           // [optional]
  Handle<Label> cardName;           // [optional]
  Handle<Label> plus;               // [optional]
  Handle<Grid> grade;               // [optional]
  Handle<Count> attack;             // [optional]
  Handle<Count> recover;            // [optional]
  Handle<SpriteAnimation> charAni;  // [optional]
  int fieldIndex = -1;
  double currentAttack = 0;  // both before the multiplier
  double currentRecover = 0;
  CardAttribute currentAtb = CardAttribute::Fire;
  Job currentJob = Job::Knight;
  Handle<Sprite> jobEffect;    // [optional]
  Handle<Sprite> classEffect;  // [optional]
  Handle<Node> doubleEffectTemplate;
  Handle<Node> tripleEffectTemplate;
  Handle<Node> flushEffectTemplate;
  List<Handle<Node>> elementEffectTemplate;  // by attribute
  Handle<Node> bannedCardIcon;               // [optional]
  Handle<Picture> skillIconTemplate;
  Handle<Grid> skillIconGrid;  // [optional]
  Handle<Node> friendMark;     // [optional]
  Handle<Node> guildUserMark;  // [optional]
  Handle<Node> leaderMark;     // [optional]
  bool initialized = false;
  Handle<Node> skillActivateEff;
  Ref<AudioClip> jobEffSound;
  bool showFrontSide = true;  // the side that is up, or turning up
  float alpha = 1;

  const Ref<CardInfoInBattle>& cib() const { return cib_; }
  void SetCib(const Ref<CardInfoInBattle>& card);
  int panelDepth() const { return mPanelDepth; }
  void SetPanelDepth(int depth);

  // The face.
  void Init();
  void SetCardImage(const std::string& newImageName, float imageScale);
  void SetCharScale(float scale);
  void UpdateFrame();
  void UpdateTier();
  void UpdateTierGem();
  void UpdateColor(CardAttribute atb);
  void UpdateJob(Job job);
  void UpdateCardName(const Ref<CardInfoInBattle>& card);
  void UpdateStat(double multiplier = 1, StatAniType statEffect = StatAniType::None);
  static void UpdateStat(const Handle<Count>& label, double value, double multiplier = 1,
                         StatAniType statEffect = StatAniType::None);
  void ApplyCardInfoInBattle(GameMaster& master, const Ref<CardInfoInBattle>& fc, StatAniType aniType,
                             double multiplier = kCurrentMultiplier);
  void UpdateInfo(GameMaster& master, const Handle<CardViewer>& cv, StatAniType aniType);
  virtual void UpdateInfo(GameMaster& master);

  // Skill icons are grey until their skill is in effect.
  void ApplyMasterSkill(const List<Ref<MasterSkill>>& skills);
  void UpdateSkill(const List<Ref<Skill>>& skills, bool showLeaderEff = false);

  void UpdateCombinationEffect(GameMaster& master, const Ref<CardCombinationInfo>& combination);
  void ShowCombinationEffect(GameMaster& master, CardCombinationType com);
  void OffAllCombinationEffect();
  void ParticleCustomize(const Handle<Node>& effect);
  void OnDoubleEff();

  // Sides and motion.
  void FrontFlip(bool forceShowAnimViewer = false, float duration = 0.3f, float delay = 0.1f);
  void BackFlip(float range = 0, bool forceShowAnimViewer = false, float duration = 0.225f, float delay = 0.075f);
  void OnFlipped() { ShowSide(showFrontSide); }
  void ImmidateFlip(bool toFront);
  virtual void Die();
  void StartCollide();
  void OffAllPositionTween() { Tween::CancelMoves(this); }

  // The figure. A clip that it lacks gives way to the nearest one that it has.
  void PlayAnimation(const std::string& state, bool forcePlayFromStart = false);
  void PlayAnimationThen(const std::string& state, const std::string& loop);
  void PauseAnimation();
  void ResumeAnimation();
  std::string GetValidAnimName(std::string animName) const;

  void ChangeAlpha(float alpha_, float time = 0.2f, bool withCharAni = true);
  void SetSortingLayer(const std::string& sortingLayerName, int baseSortingOrder);
  void SetSortingOrder(int sortingOrder);
  void ForceDepthForTime(int depth, float sec = 0);
  void SetCardInputable(bool enable);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  struct SkillIcon {
    Handle<Picture> picture;
    int skillID = -1;  // -1: not filled for this card yet
  };

  void UpdateColor_() { UpdateColor(currentAtb); }
  void UpdateGrade();
  void ReadLiveStats(GameMaster& master);
  void SetSkillIcon(int slot, const Ref<MasterSkill>& skill);
  bool ShowsIcon(int slot, const MasterSkill& skill) const;
  Handle<Node> SpawnEffect(const Handle<Node>& original, const NodeLike& parent);
  void Turn(bool toFront, float tilt, float duration, float delay);
  void ShowSide(bool front);

  Ref<CardInfoInBattle> cib_;
  int mPanelDepth = 0;
  List<SkillIcon> skillIcons;  // by slot
  Tween rotateTween;
  CallHandle flipped_;
};

// A component that takes a held card to its targets. A dying card drops these.
class CardGrip {  // [no-reflect]
 protected:
  virtual ~CardGrip() = default;
};
