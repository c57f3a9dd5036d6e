#pragma once

#include "platform/scene/node.h"

class Label;
class ProgressBar;
class Sprite;
class TooltipBtn;
struct CardGachaShop;
struct UserInfo;

// The tier chances of a card gacha in a row of labels, one a tier; a tier that a running event raises blinks.
class GachaChanceInfoBox : public Component {
 public:
  List<Handle<Label>> chanceTexts;

  void Apply(const CardGachaShop& cgs);
};

// The legend guarantee's count and its bar, with the goal that running events lower, and the count towards no
// repeated legend; it keeps itself up to date while it is shown.
class GachaDetailInfoBox : public Component {
 public:
  Handle<Label> currentGuaranteeCounter;
  Handle<ProgressBar> guaranteeBar;
  Handle<TooltipBtn> avoidOverlapTooltip;
  Handle<Label> avoidOverlabCount;
  Handle<Sprite> avoidOverlabIcon;
  Handle<Node> fullCountIcon;

  void UpdateInfo(const Ref<UserInfo>& user);
  void UpdateInfo_();  // for the player of the hub

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
