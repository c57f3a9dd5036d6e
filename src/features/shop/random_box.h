#pragma once

#include "ui/framework/lists/ui_list.h"

class ItemBox;
class Label;
class ScrollView;
class Widget;
struct MasterRandomBox;

// One possible content of a random box with its chance; the rarer, the brighter its frame.
class UIListItemRandomBox : public UIListItem<Ref<MasterRandomBox>> {
 public:
  Handle<ItemBox> itemBox;
  Handle<Label> chanceLabel;  // [optional]
  Handle<Widget> frame;
  Color normalColor;
  Color lowChanceColor{0, 1, 1, 1};
  Color lowerChanceColor{1, 0.92156863f, 0.015686275f, 1};

  using UIListItem::Apply;
  void Apply(const Ref<MasterRandomBox>& row) override;
  // Below 1% a content is rare, below 0.5% rarer.
  static Color FrameColor(float chance, Color normal, Color low, Color lower);

 protected:
  void OnCreate() override;
};

// What a random box may hold, the rarest first. The scene "RandomBoxInfoPopup".
class RandomBoxInfoPopup : public ScenePopupController {
 public:
  Handle<ScrollView> scrollView;
  Handle<Label> boxTitle;
  Handle<UIList> rewardList;

  void Init(int boxID);
  // The box's rows by chance, lowest first; equal chances keep the table's order.
  static List<Ref<MasterRandomBox>> RowsOf(int boxID);
  // Opens the pop-up over `screen` for the box.
  static void Open(int boxID, const Handle<ScenePopupController>& screen);
};
