#pragma once

#include "data/master/master_outpost.h"
#include "ui/framework/lists/ui_list.h"

class Label;
class Picture;
class TooltipBtn;

// One buff of a hard level: its icon, its value, red for a debuff, and what it does when held.
class UIListItem_OutpostBuff : public UIListItem<Ref<MasterOutpostBuff>> {
 public:
  Handle<Picture> icon;
  Handle<Label> value;
  Handle<TooltipBtn> tooltip;

  void Apply(const Ref<MasterOutpostBuff>& buff) override;
};
