#pragma once

#include "platform/physics/physics.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/results/card_reveal.h"

class AudioClip;
class CardGetView;
class CardIllustration;
class DropCard;
class Label;
class LayoutContainer;
class MenuCardViewer;
class Sprite;
class Tweener;
struct CardInfo;

// The stage on which one newly obtained card is revealed: the card falls, lands with a shake and a sound, waits face
// down for a touch, then flips with effects chosen by its tier and element. The template "Gacha/CardArea".
class GachaCardArea : public Component {
 public:
  Handle<CardGetView> mom;  // [optional] set by its screen
  Handle<MenuCardViewer> resultCard;
  Handle<DropCard> dropable;
  Handle<BoxCollider> touchArea;  // what the pointer's ray hits
  // Effects, picked by the end of their names: "Tier2", or an element for three-star cards.
  List<Handle<Node>> dropTemplates;
  List<Handle<Node>> groundCircleTemplates;  // [optional]
  List<Handle<Node>> beforeFlipTemplates;    // [optional]
  List<Handle<Node>> flipTemplates;
  List<Handle<Node>> afterFlipTemplates;  // [optional]
  List<Handle<Node>> createdEffect;
  Handle<Node> effectRoot;
  Handle<Node> groundPos;
  List<Handle<Node>> pages;                   // [optional] whose buttons are off while the card is shown
  Handle<CardIllustration> cardIllustration;  // [optional]
  // An illustrated card's own flip: a flash (the second for myths), its flip effect by tier, its after-flip effect by
  // element.
  Handle<Node> cardFlipEff;                           // [optional]
  Handle<Node> mythCardFlipEff;                       // [optional]
  List<Handle<Node>> illustrationCardFlipEff;         // [optional]
  List<Handle<Node>> illustrationAfterFlipTemplates;  // [optional]
  Handle<Node> getHeroPiece;
  Handle<LayoutContainer> heroPieceTable;
  Handle<Sprite> heroPieceIcon;
  Handle<Label> heroPieceCnt;
  Ref<AudioClip> soundDrop;
  Ref<AudioClip> soundFlip;
  float shakeDelay = 0.5f;
  float shakeScale = 1;
  bool flipped = false;
  bool waiting = false;  // while an illustration is on show

  void Apply(const Ref<CardInfo>& ci, int overlapCnt);
  void ShakeScreen(float shakeTime, float shakeAmount, float delay);
  void SetShakeEffect();
  void ShakeSound();
  void ShowBeforeFlipEff();
  void FlipCard();
  bool IsBusy() const { return waiting; }
  Handle<Node> CreateEffect(const List<Handle<Node>>& templates, int tier, int atb, Handle<Node> parent = {});
  void ClearEffect();

  static Handle<Node> GetEffTemplate(const List<Handle<Node>>& templates, int tier, int atb);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override { ClearEffect(); }

 private:
  Routine CardAnimation();
  Routine IllustrationReveal();
  Routine ShowTitle();
  int Tier() const;
  int ElementPick() const;  // the element for three-star cards that are not wild, else -1
};

// The falling body of a card area.
class DropCard : public Component, public ContactListener {
 public:
  Handle<GachaCardArea> mom;  // [optional] set by its area
  Handle<RigidBody2D> body;
  bool detected = false;
  float gravity = 3;  // for tiers 3 and up

  void SetRigid(int tier);
  void OnContactBegin(const Collision& collision) override;

 protected:
  void OnEnable() override { detected = false; }
};

// The full-screen reveal of one card received outside the gacha: the scene "GetSingleCardPopup".
class CardGetView : public ScenePopupController, public ICardGetView {
 public:
  Handle<GachaCardArea> singleArea;
  Handle<Node> closeGroup;
  Ref<AudioClip> soundFirework;
  Handle<Label> label;
  float shakeInput = 0;
  float shakeAmount = 0;
  Handle<GachaCardArea> createdCardArea;  // [optional] the area of the card on show
  Vec3 oriGravity;
  std::function<void()> onClose;  // [no-reflect]

  void Show(const Ref<CardInfo>& card, std::function<void()> close, int overlapCnt) override;
  void SetCardTierLabel(const std::string& text);
  void ShakeCamera();
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnFrame() override;
  Routine ShowAll(Ref<CardInfo> card, int overlapCnt);
  void OpenCardMenu();
};
