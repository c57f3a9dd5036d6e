#pragma once

#include "features/gacha/summon_screen.h"

class Button;
class Label;
class LayoutContainer;
class Sprite;
class TooltipBtn;
class Widget;
struct UserInfo;

// One day of the event summon's track: its pulls, the chapter that opens them, and whether they are earned.
class EventGachaCountItem : public Component {
 public:
  Handle<Sprite> frame;
  Handle<Label> day;
  Handle<Label> count;
  Handle<Label> chapter;
  Handle<Node> lockObj;
  Handle<Node> checkObj;
  Handle<Node> lightObj;
  Handle<Widget> root;
  int dayNum = 0;  // from 1

  void Init(int dayNumber, int pulls, bool light);
  void UpdateUI(int today, int lastChapter);
};

// The player's own summon of an event: each day reached whose chapter is cleared adds its pulls, and every pull is ten
// heroes. The scene "EventGachaMenu".
class EventGachaMenu : public SummonScreen {
 public:
  Handle<Label> remainCount;
  Handle<Label> remainTime;
  Handle<Label> nextTimer;
  Handle<Label> nextChapter;
  Handle<Label> notiNum;
  Handle<Label> gachaCnt;
  Handle<LayoutContainer> grid;
  Handle<EventGachaCountItem> itemTemplate;
  Handle<Button> button;
  Handle<TooltipBtn> tooltipBtn;
  Handle<Node> noti;
  List<Handle<EventGachaCountItem>> createdItems;
  bool isGachaAgain = false;

  void Init(const Ref<UserInfo>& player);
  void UpdateUserInfo();
  void Gacha();
  void ShowGachaCardList();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  Routine UpdateTimer() override;
};
