#pragma once

#include "battle/model/enums.h"
#include "ui/framework/motion/interact_objects.h"

class AudioClip;
class BoxCollider;
class Label;
class Material;
class MeshRenderer;
class RigidBody;
struct CardInfo;
struct UserInfo;

// One card of the home's table. It stands for a slot of the deck, whichever card fills that.
class CardOnTable : public InteractObject {
 public:
  enum class EState { Deck, Field, LineUp, GoAround };

  static constexpr int kJobs = 9;  // a slot is attribute * 9 + job
  static constexpr int kMythSlot = 27;
  static constexpr int kMythTier = 4;

  Handle<MeshRenderer> frontSide;
  Handle<MeshRenderer> backSide;
  List<Handle<MeshRenderer>> walls;
  Handle<BoxCollider> boxCollider;
  Handle<RigidBody> r;
  Handle<Node> uiRoot;
  Handle<Node> editing;
  Handle<Node> newBlink;
  Handle<Node> mythFreeEnchant;
  Handle<Node> canEvolve;
  Handle<Node> highlight;
  Handle<Label> cardCount;
  bool interactable = true;  // in the line-up
  int cardIndex = 0;
  int cardTier = 0;
  Job job = Job::Knight;
  CardAttribute atb = CardAttribute::Fire;
  Ref<AudioClip> flipsound;  // the last one picked

  void SetMaterial(const Ref<Material>& atlas);
  void SetCardInfo(const Ref<CardInfo>& card, int slot);
  static List<Vec2> GetUVs(Vec2 scale, Vec2 offset);  // lower left, lower right, upper left, upper right
  int GetCardIndex() const { return cardIndex; }
  void SetState(EState state);
  void SetPhysicEnable(bool on);
  void Interact(Vec3 hitPoint, Vec3 force) override;

  void ShowUI() { uiRoot->SetActive(true); }
  void HideUI() { uiRoot->SetActive(false); }
  void UpdateUI(const Ref<UserInfo>& user, int deckIndex, const List<int>& editCards, int editMythCard,
                const Dict& editTrSkills);
  void UpdateUserInfo(const Ref<UserInfo>& user, const List<int>& editCards);

 protected:
  void OnCreate() override;

 private:
  bool Fits(const CardInfo& card) const;
};
