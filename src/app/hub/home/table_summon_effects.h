#pragma once

#include "platform/scene/tween.h"

class ParticleSystem;
class Shaker;
class Tweener;
class Widget;
struct MasterCard;

// What the table shows for a draw whose best card is of one tier.
class CardGachaEffect : public Component {
 public:
  int tier = 0;
  Handle<Node> singleEffect;
  Handle<Node> multiEffect;
  Handle<Node> multi100Effect;  // [optional] for more than ten cards

  Handle<Node> GetEff(int cardCount) const;
};

// The card table's part in a summon: what a page can give, and the build-up before the cards are shown.
class TableSummonEffects : public Component {
 public:
  static constexpr float SHAKE_INTENSITY = 0.0005f;

  List<Handle<Node>> effs;          // the idle effect, then the one that opens a summon
  Handle<Tweener> defaultEffTween;  // [optional]
  Handle<Shaker> shaker;
  List<Handle<CardGachaEffect>> effectByTier;
  // A draw of tier 3, or of a higher one, may pass itself off as another tier at first.
  List<Handle<CardGachaEffect>> legendChangeEffect;
  List<Handle<CardGachaEffect>> mythChangeEffect;
  // By ready-effect index.
  List<Handle<ParticleSystem>> readyEffs;
  List<Handle<Node>> readyTouchEffs;
  List<Color> charColors;
  Handle<Widget> readyRoot;
  Handle<Widget> readyCharRoot;
  Handle<Widget> readyCharTemplate;

  void Init();
  void EffectOff();
  static void PlayParticle(const Handle<Node>& effect);
  void OnEnd();
  Routine SummonStart(int cardCount, int highestTier);
  Handle<Node> ChooseEffect(int cardCount, int highestTier, double roll) const;  // `roll` is 0..1

  // An index of -1 and an absent list keep what was shown last.
  void ShowGachaReadyEff(int effectIndex, const std::optional<List<Ref<MasterCard>>>& cards);
  void ShowNextCard();
  void HideCard();
  void HideGachaReadyEff(bool immediately);

 protected:
  void OnDestroy() override;

 private:
  void ResumeIdle();

  int readyEffIndex = 0;
  List<Ref<MasterCard>> cardInfos;
  int cardIndex = 0;
  Handle<Widget> createdCard;
};
