#pragma once

#include "battle/model/cc_clonable.h"

// The multiply-with-carry generator behind every draw of a battle. Cloning it forks the sequence.
struct SimpleRNG : CCClonable {
  uint32_t m_w = 521288629;
  uint32_t m_z = 362436069;

  void SetSeed(uint32_t seed);
  int GetZeroToMann();  // 0..10000, both ends included

 private:
  uint32_t GetUint();
};
