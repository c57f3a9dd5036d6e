#pragma once

#include "ui/framework/lists/ui_list.h"

// The base of a row that composes its texts in code: once the language changes it writes them again, by showing its
// item again unless it says otherwise. A hidden row catches up when it shows.
class LocalizedListItemBase : public UIListItemBase {
 public:
  virtual void OnLocalize() { Renew(); }

 protected:
  void OnLateFrame() override;

 private:
  std::optional<int> revision_;
};
