#pragma once

#include "platform/scene/tween.h"

class Label;
class ResetTweener;
class Sprite;
struct GameMaster;

// The damage that the gas does each turn.
class GasDamageUI : public Component {
 public:
  Handle<Label> turnCnt;
  Handle<ResetTweener> resetTweener;

  void SetDamage(int64_t dmg);
};

// What is left of something: turns, or monsters to beat.
class TurnLimitUI : public Component {
 public:
  Handle<Sprite> turnBg;
  Handle<Label> turnCnt;
  Handle<Label> turnCntDesc;
  Handle<ResetTweener> resetTweener;

  void SetCnt(int remain);
  void SetCntDesc(const std::string& key);
  void SetRed();
};

// The score of a scored battle, which counts up.
class ScoreUI : public Component {
 public:
  Handle<Label> text;
  Handle<Label> title;
  Handle<Sprite> background;

  void SetScore(int64_t score);

 private:
  Tween tween;
  int64_t prevScore = 0;
};

// Announces a stage whenever it is shown.
class StageIndicator : public Component {
 public:
  int stageNum = 0;  // from 0
  int totalStageNum = 0;
  Handle<Label> label;
  std::string StageKey = "LABEL_STAGE";
  std::string FinalStageKey = "LABEL_FINAL_STAGE";
  std::string BossStageKey = "LABEL_BOSS_STAGE";

  void SetMaster(const Ref<GameMaster>& engine) { master = engine; }
  // An empty one keeps its key.
  void SetStageKeys(const std::string& stageKey, const std::string& finalStageKey, const std::string& bossStageKey);
  void Close() { SetActive(false); }

 protected:
  void OnEnable() override;

 private:
  Ref<GameMaster> master;
};

// A label that counts the card views under its parents: what stood there before any card came is left out.
class DeckCounter : public Component {
 public:
  List<Handle<Node>> rootTransform;
  Handle<Label> text;
  int diff = 0;
  int lastCnt = -1;

 protected:
  void OnCreate() override;
  void OnFrame() override;
};
