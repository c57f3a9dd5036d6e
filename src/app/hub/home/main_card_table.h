#pragma once

#include "app/hub/home/card_on_table.h"
#include "app/hub/home/table_summon_effects.h"
#include "ui/framework/popup.h"
#include "ui/framework/skins/ui_skin.h"

class BlurControl;
class Camera;
class CardIllustration;
class CardTableDragCard;
class CardTableMastery;
class CardTableRuneBoard;
class CardTextureBakery;
class GravityPull;
struct CloudResult;
struct RayHit;

// The home's table, on which every card of the deck is a body: the template "Home/Table". In its own space the top is
// the xy plane and -z is up. The member functions live in card_table/, one file for each heading.
class MainCardTable : public Component, public SkinnedTable {
 public:
  using GachaHelper = TableSummonEffects;

  static constexpr float CARD_GAP = 0.01f;
  static constexpr float DRAG_THRESHOLD = 40;
  static constexpr float TOUCH_FORCE = 140;
  static constexpr float DIR_RATIO = 1.5f;
  static constexpr float MOVE_GAP = 0.015f;  // seconds between two cards
  static inline Handle<MainCardTable> Instance;

  float cardPopScale = 0.8f;
  Handle<CardTextureBakery> cardTextureBakery;
  Handle<Camera> cam;
  Handle<BlurControl> blur;
  Handle<CardTableRuneBoard> runeBoard;
  Handle<CardTableMastery> mastery;
  Handle<Label> deckName;
  Handle<CardOnTable> cardTemplate;
  Handle<Node> deckRoot;  // child 0 is on top
  Handle<Node> fieldRoot;
  Handle<Node> leftHandRoot;
  Handle<Node> rightHandRoot;
  Handle<Node> cardLineUpRoot;
  Handle<Node> throneRoot;
  Handle<Node> cardLineUpPos;  // one child for each deck slot
  Handle<Node> mythCardLineUpPos;
  Handle<BoxCollider> lineUpTouchArea;  // active exactly while the line-up is shown
  Handle<BoxCollider> deckCollider;
  Ref<Material> cardMat;
  List<Handle<Node>> camHolderPos;  // [optional] TableCameraRig fills it
  Handle<UISkinMaterial> skinCardOnTable;
  Handle<CardTableDragCard> dragCard;
  Handle<Node> mythCardHead;
  Handle<CardIllustration> mythCardIllustration;
  Ref<AudioClip> soundToLineUp;
  Ref<AudioClip> soundToDeck;
  Ref<AudioClip> soundShuffle;
  Ref<AudioClip> soundDropDeck;
  List<Handle<Node>> shootPos;
  Handle<TableSummonEffects> gachaHelper;
  Handle<UISkinPrefab> shootEff;
  Handle<Node> cardMenuUi;
  Vec3 oriDeckPos;
  float cardDrag = 0;
  float cardAngularDrag = 0.05f;

  std::function<void(int, Handle<Node>)> onCardClick;  // [no-reflect] the slot and the card tapped in the line-up
  bool forceCardClick = false;                         // also through the interface
  bool checkAllCardsFrontSide = true;
  bool editMode = false;  // the deck editor is open

  Handle<Node> diamondTemplate;
  Handle<Node> diamondRoot;
  Handle<GravityPull> pull;
  Ref<AudioClip> diamondDownSound;
  Ref<AudioClip> diamondDrawSound;
  List<Ref<AudioClip>> overrideDiamondDownSound;
  int exchangerate = 350;
  float downSoundDelay = 0.057f;
  float downTime = 0.8f;

  // The deck
  void Init(const Ref<UserInfo>& player, int deckIndex);
  void Apply(const Ref<UserInfo>& player, int deckIndex);
  void UpdateCards(const List<int>& cardList, int mythCard);  // the cards stay where they lie
  void UpdateThroneUI();
  void UpdateSkin(int skinID);
  void CalcDeckCollider();
  void SetEditMode(bool editing);
  void ShowCardUI();
  void HideCardUI();
  void UpdateCardUI(const Ref<UserInfo>& player, int deckIndex, const List<int>& editCards, int editMythCard,
                    const Dict& editTrSkills);
  void UpdateUserInfo(const Ref<UserInfo>& player, const List<int>& editCards);
  void SetCardDrag(float drag, float angularDrag) override;
  List<Handle<CardOnTable>> GetAllCards() const { return createdCards; }

  // Shots
  Routine Shoot(Ray ray, float force, float dirRatio, bool automatic);
  void LoadAutoShoot();
  void StopAutoShoot();
  void CheckAllCardsFrontSide();

  // Moves
  void GoToDeck(bool immediately) override;
  void GoToLineUp(bool immediately);
  void GoAround();
  bool IsRunningCardMoveRoutine() const { return movingCards; }
  bool IsCardMoving() const;
  void TweenFinished(const Handle<Node>& card);
  void StartShuffleSound();
  void StopShuffleSound();
  void MoveCam(int holderIndex, float time, Ease ease);

  // Diamonds
  Routine Diamondsprinkle(List<Value> rewards, PopupListener listener, Callback start, Callback end);  // [no-reflect]
  bool IsDiaSprinkling() const { return sprinkling; }
  int DiaExchange(int amount) const;  // how many bodies stand for that amount

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // Which of a root's cards a move takes next.
  enum class Pick { Random, First, Last };
  struct Source {
    Handle<Node> root;
    Pick pick;
  };

  void OnFrame() override;

  Handle<CardOnTable> AddCardToPile(int cardID, int slot, int height);
  void ShowMythCard(int cardID, int skinID);

  void TouchLineUp();
  void ReleasePressedCard();
  void ShowTouchEffect(const List<RayHit>& hits);
  Routine AutoShoot();
  Routine CheckAllCardsFrontSide_();
  bool IsGiftDue() const;
  void OnGiftReply(const CloudResult& result);

  void StartMove(Routine move, float soundTail);
  Routine RunMove(Routine move, float soundTail);
  Routine Carry(List<Source> sources, Handle<Node> target, bool immediately);
  Routine Shuffle();
  void SendAround(const Handle<Node>& card, int index);  // through both hands back to the pile
  void GoTo(const Handle<Node>& card, const Handle<Node>& target, int index, bool immediately, Ease ease,
            Callback onArrival = {});
  Vec3 PlaceUnder(const Handle<Node>& target, int index, int slot) const;
  void LiftOffTable(const Handle<Node>& card, Vec3 angles, bool settleOnLanding);
  void PlayMoveSound(const Handle<Node>& from, const Handle<Node>& to, float delay);

  Routine CheckFastForward();
  Handle<Node> CreateDiamond(Vec3 position);
  void StartDiaDownSound();
  void StartDiaDrawSound();
  void StopDiamondSound();

  Ref<UserInfo> user;
  int battleSettingIndex = 0;
  List<Handle<CardOnTable>> createdCards;
  List<Handle<UISkinBase>> skins;
  List<Vec3> remainShootPos;
  Vec2 pressedPos;
  Handle<CardOnTable> pressedCard;
  RoutineHandle cardMoveRoutine;
  bool movingCards = false;
  bool playShuffleSound = false;  // the present move has its sound
  List<Handle<Node>> diamonds;
  bool sprinkling = false;
};
