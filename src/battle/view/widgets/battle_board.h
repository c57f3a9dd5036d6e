#pragma once

#include "battle/view/widgets/card_viewer.h"
#include "platform/scene/node.h"

class MonsterViewer;
class NumEffect;
class UserInfoViewer;
struct BattleSnapShot;
struct CardInfoInBattle;
struct GameMaster;
struct GameMessage;
struct UserAction;
struct UserInfo;

// All that the battle's widgets ask of the battle screen, which implements it.
class BattleBoard {  // [no-reflect]
 public:
  static constexpr int kHealNumber = -2;  // in place of an attribute

  // The live engine. Whatever might change it is asked of a PreviewCopy of its state.
  virtual Ref<GameMaster> Master() = 0;
  virtual List<Handle<MonsterViewer>> MonsterViews() = 0;  // in the order they entered
  virtual Handle<Node> MonsterRow() = 0;

  // The template `path` at the target, under `parent` or else the target. Empty when there is no such effect.
  virtual Handle<Node> AddEffect(const std::string& path, const Handle<Node>& target, float scale = 1,
                                 const Handle<Node>& parent = {}) = 0;
  virtual void AddStringEffect(const std::string& kind, const Handle<Node>& target) = 0;  // "Critical", "Miss", "Stun"
  // A floating number, left to the caller or played out; one that is traced follows its target.
  virtual Handle<NumEffect> AddNumEffectObj(const Handle<Node>& target, int64_t value, int relation, bool trace,
                                            int damageAtb) = 0;
  virtual void AddNumEffect(const Handle<Node>& target, int64_t value, int relation, bool trace, int damageAtb) = 0;
  virtual void ShakeCamera(float intensity) = 0;
  virtual void ShowRecovery(int64_t amount) = 0;  // starts the status display's OnRecover
  virtual void SetSwapChances(int count) = 0;

  virtual bool IsInputBlocked() = 0;
  virtual void SendUserAction(const std::string& verb, int param1, int param2) = 0;
  virtual void CountRaidDamage(int64_t damage) = 0;  // a raid boss's bar fell by this much (rose, when negative)
  virtual void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) = 0;

  // What the board's input asks of the screen.
  virtual bool IsLocalPlayer() = 0;  // a board of the opponent in a live match takes no touches
  virtual void EnqueueSinglePlayMessage(const Ref<GameMessage>& message) = 0;  // the engine's answer, to be played
  virtual void PlaySound(const std::string& field) = 0;  // the clip of "soundCardPick", "soundCardDrop" or "soundField"
  virtual Handle<UserInfoViewer> GetUserInfo() = 0;      // the player's status display
  virtual void StopCombiEffect() = 0;                    // stops the combination-effect routine
  virtual void ClearLeaderSkillText() = 0;               // hides the leader card box
  virtual void ToggleLeaderCardView(bool show) = 0;      // shows or hides the leader card box's skill grid
  // Leader marks, tags and stats under these skills; the default ones are those that act when no card leads.
  virtual void UpdateAppliedSkills(const List<Ref<Skill>>& skills, Ref<GameMaster> gm, bool immidiate,
                                   bool updateIcon) = 0;
  virtual void UpdateDefaultSkill(bool immidiate, bool updateIcon) = 0;
  // The leader card box beside a pressed card, and the press event "FieldCard{slot}Pressed" or "HandCard{slot}Pressed".
  virtual void UpdateLeaderCardView(Ref<CardInfoInBattle> cib, Ref<GameMaster> gm, const List<Ref<Skill>>& skills,
                                    bool isField, int slot, bool comboChanged, bool showLeaderEff) = 0;
  virtual void PreviewingRecover(Ref<GameMaster> gm, bool view) = 0;  // the field's heal on the HP gauge, or none
  virtual void ShowCombinationEff(const List<Ref<CardCombinationInfo>>& added,
                                  const List<Ref<CardCombinationInfo>>& kept) = 0;
  // Titles, multiplier and field-card numbers of that state (none: the live one's).
  virtual void UpdateCombination(CardViewer::StatAniType kind, double multiplier, Ref<BattleSnapShot> state) = 0;
  virtual void RollbackCombination() = 0;  // back to the live multiplier
  // Hover previews. Slot codes: 0 to 2 the field, 3 + h hand slot h. CancelPreview puts every card back.
  virtual void SwapPreview(int mover, int target) = 0;
  virtual void PreviewMythCardOnField(int fieldSlot) = 0;
  virtual void PreviewMythCardOnHand(int handSlot) = 0;
  virtual void DiscardPreview(int fieldSlot) = 0;
  virtual void CancelPreview(float moveTime) = 0;
  // The quick exchange on a drop, before the engine answers.
  virtual void PreSwap(int handSlot, int fieldSlot) = 0;
  virtual void PreSwapInField(int a, int b) = 0;
  virtual void PreSwapInHand(int a, int b) = 0;
  virtual void PreDropMythInField(Handle<CardViewer> mythCard, Handle<CardViewer> target) = 0;
  virtual void ShowDeckList() = 0;  // the card list pop-up of the deck
  virtual void ShowUsedCardList() = 0;
  // Card moves: re-parents and springs the card, then gives it the depth and calls back.
  virtual void MoveCard(Handle<CardViewer> card, Handle<Node> parent, Vec3 localPosition, int depth, float strength,
                        Callback finished) = 0;
  virtual void GoToDeck(int cardID, int depth, bool toFront) = 0;
  virtual void GoToUsed(int cardID, int depth, float delay, float strength, float flipDelay) = 0;

  // What the in-battle pop-ups ask of the screen.
  virtual Ref<UserInfo> User() = 0;                                          // the session's player
  virtual void SendUserAction(const Ref<UserAction>& act) = 0;               // through the card control centre
  virtual Routine HandleMessage(Ref<GameMessage> message) = 0;               // the screen's own playing of a message
  virtual bool IsParallelizable(const Ref<GameMessage>& message) const = 0;  // may it play beside others
  // A card view of the battle, filed in the card map when `registerView`.
  virtual Handle<CardViewer> CreateCard(Ref<CardInfoInBattle> cib, bool registerView) = 0;
  virtual Map<int, Handle<CardViewer>>& CardMap() = 0;               // card id -> its view
  virtual Routine GoToInsert(int cardID, int depth, bool wait) = 0;  // a card flies to its place in the deck
  virtual Routine InsertToDeck() = 0;                                // the deck makes room for it
  virtual List<Handle<Node>> MakeParticle(const Ref<GameMessage>& message) = 0;  // a card skill's particles
  virtual Routine MaxHPChange(Ref<GameMessage> message) = 0;                     // the hit-point bar's new maximum
  virtual Handle<Node> MonsterPrefab() = 0;                                      // the template of a monster view
  virtual void Defeated() = 0;                                                   // gives the battle up as lost

  // The place of the index-th of `count` monsters in the monster row, and the row's scale for them.
  static Vec3 GetMonsterPos(int index, int count) {
    const float spacing = count <= 3 ? 110 * (1 + 0.05f * count) : 110;
    return {spacing * (index - (count - 1) / 2.f), 0, 0};
  }
  static float GetFieldScale(int count, float largestScale) {
    const float scale = count <= 4 ? 1 : count == 5 ? 0.85f : count == 6 ? 0.7f : 0.55f;
    return std::min(scale, largestScale);
  }

 protected:
  ~BattleBoard() = default;
};
