#pragma once

#include "platform/scene/node.h"

class MonsterViewer;
class NumEffect;
struct GameMaster;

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
  virtual void CountRaidDamage(int64_t damage) = 0;
  virtual void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) = 0;

 protected:
  ~BattleBoard() = default;
};
