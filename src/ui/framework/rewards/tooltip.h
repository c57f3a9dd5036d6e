#pragma once

#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"

class UserTooltip;
struct MasterCard;

// Explains the widget on its node for as long as that is held:
//   <Sprite sprite="Gold" component="TooltipBtn" TOOLTIP_STRING="TOOLTIP_GOLD" y="top" isVertical="true"/>
class TooltipBtn : public Component, public PointerListener {
 public:
  enum class horizon { left, center, right };
  enum class vertical { bottom, center, top };
  enum class Param { None, DeckCount, ReqDiaCntToBox, FriendPoint };

  std::string TOOLTIP_STRING;  // a key, a finished text, or "InCode"; empty shows nothing
  std::string desc;
  bool descTextOverride = false;
  bool bountInPanel = false;
  Handle<Panel> bountTargetPanel;  // [optional]
  Vec2 pivot;                      // the side of the widget the box goes to, from `x` and `y` at every press
  horizon x = horizon::center;
  vertical y = vertical::center;
  Param param = Param::None;  // the live number that goes into `param1`
  int descWidth = 0;          // the text wraps there; 0 or less: it grows freely
  int fontSize = 12;
  bool isVertical = false;  // above or below the widget instead of beside it
  std::string overrideSortingLayerName;
  float param1 = 0;
  float param2 = 0;

  bool IsShowing() const;
  void SetDesc(std::string text);
  void Apply(const Ref<MasterCard>& card);  // the card's summary
  void GetParam();

  void OnPress(bool down) override;

 protected:
  void OnDisable() override { HideBox(); }

 private:
  void OnFrame() override;
  void HideBox();

  Handle<UserTooltip> box;
};

// The box that a TooltipBtn shows, made from the template "Tooltip". Its content is centred on its node.
class UserTooltip : public Component {
 public:
  Handle<Panel> root;
  Handle<Label> desc;
  Vec2 border{20, 20};  // around the text
  Vec2 margin{10, 10};  // twice the gap to the widget
  Handle<Widget> bound;
  Handle<Panel> bountTargetPanel;  // [optional]
  bool bountInPanel = false;

  void Show(const Handle<TooltipBtn>& button);
  void DestroyTooltip();
  void ConstrainWithinPanel();

 private:
  void Attach(const TooltipBtn& button);
  void Place(const TooltipBtn& button);
  Routine UpdateBound();

  Handle<Node> follower;  // stands outside a scroll view for a widget inside it, so the box is not clipped
};
