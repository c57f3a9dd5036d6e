#pragma once

#include "platform/scene/node.h"

class Count;
class Label;
class Sprite;
class TooltipBtn;
class Tweener;
struct ExtraAbility;

// One stat of the equipment panel: its total, and how a previewed change moves it.
class EquipStatViewer : public Component {
 public:
  // Each name is the key under which abilities add to the stat.
  enum class StatType {
    CombinationMultiplierAllElement,
    CombinationMultiplierFire,
    CombinationMultiplierWater,
    CombinationMultiplierEarth,
    CombinationMultiplierDouble,
    CombinationMultiplierFlush,
    CombinationMultiplierStraight,
    CombinationMultiplierTriple,
    IncreaseAtkRatio,
    IncreaseRcvRatio,
    IncreaseMaxHPRatio,
    IncreaseTrickPoint,
  };

  StatType equipStatType = StatType::CombinationMultiplierAllElement;
  Handle<Sprite> updownArrow;
  Handle<Count> value;
  Handle<Label> diff;  // [optional]
  Handle<TooltipBtn> tooltip;
  Color upColor{0, 1, 0, 1};
  Color downColor{1, 0, 0, 1};

  // The first two are what the equipment gives; `extra` comes from everything else.
  void Apply(double oldValue, double newValue, double extra, bool immediately);

  void OnLoaded() override;
};

// A stat before and after, in a result pop-up.
class EquipStatChangeViewer : public Component {
 public:
  Handle<Label> title;
  Handle<Label> oldStat;
  Handle<Label> newStat;
  Handle<Tweener> alphaTweener;

  void Apply(const Ref<ExtraAbility>& oldAbility, const Ref<ExtraAbility>& newAbility, int level);
  void Apply(const std::string& statTitle, double oldValue, double newValue, const std::string& format);
  static std::string GetStatTitle(const Ref<ExtraAbility>& ability);
  void Show();
};
