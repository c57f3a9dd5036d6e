#pragma once

#include "battle/model/endless_rule_error.h"

// Master data can make a skill depend on itself: as its own child, or through an attack that needs its parameter.
// Held wherever that could recurse, this turns the stack overflow into an error.
class SkillNestingGuard {
 public:
  explicit SkillNestingGuard(int masterSkillID) {
    if (depth_ >= kMaxDepth) throw EndlessRuleError(Format("skill {0} depends on itself", masterSkillID));
    ++depth_;
  }
  ~SkillNestingGuard() { --depth_; }
  SkillNestingGuard(const SkillNestingGuard&) = delete;
  SkillNestingGuard& operator=(const SkillNestingGuard&) = delete;

 private:
  static constexpr int kMaxDepth = 64;
  static inline thread_local int depth_ = 0;
};
