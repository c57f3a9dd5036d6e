#pragma once

#include "ui/framework/lists/ui_list.h"

class Label;
class Picture;
struct MasterGuildMark;

class UIListItemGuildMarkElt;

// A screen whose lists hold parts of an emblem: the founding pop-up and the emblem editor.
class GuildMarkPicker {
 public:
  virtual ~GuildMarkPicker() = default;
  virtual void OnSelect(const Handle<UIListItemGuildMarkElt>& row) = 0;
};

// A part of an emblem in the lists of the founding pop-up and of the emblem editor: its picture and price, a mark when
// it is chosen and another when it is the saved emblem's.
class UIListItemGuildMarkElt : public UIListItem<Ref<MasterGuildMark>> {
 public:
  Handle<Node> selected;
  Handle<Node> oriSelected;
  Handle<Picture> tex;
  Handle<Label> price;      // [optional]
  Handle<Label> index;      // [optional]
  Handle<Node> createdEff;  // [optional] made by the row

  void Apply(const Ref<MasterGuildMark>& part) override;
  void SetSelected(bool on);
  void SetOriSelected(bool on);
  void OnTap();  // tells the screen that owns the list
};

// The enabled parts of one layer, by `Idx` (a tie keeps the table's order); with `offeredOnly`, those offered to every
// new guild, in the table's order.
List<Ref<MasterGuildMark>> MarkParts(int type, bool offeredOnly);
