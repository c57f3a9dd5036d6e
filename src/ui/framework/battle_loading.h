#pragma once

#include "base/base.h"

// The cover that the hub holds up while a battle loads: a component of the hub's scene, beside a BlackBlocker.
class IBattleLoading {
 public:
  virtual void Apply(int userLevel, const std::string& mod, int dungeonId) = 0;
  virtual void OnLoadingFinished() = 0;

 protected:
  ~IBattleLoading() = default;
};
