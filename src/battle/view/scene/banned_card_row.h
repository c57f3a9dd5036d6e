#pragma once

#include "ui/framework/lists/ui_list.h"

class Label;

// One card that the battle bans, by its master id, in the list under the turn counter.
class BannedCardRow : public UIListItem<int> {
 public:
  Handle<Label> cardName;

  void Apply(const int& masterCardID) override;
};
