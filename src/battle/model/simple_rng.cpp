/*
 * Draws numbers by stepping m_z and m_w, which hold all the state between calls.
 */
#include "battle/model/simple_rng.h"

void SimpleRNG::SetSeed(uint32_t seed) {
  m_z = seed;
  m_w = GetUint();
}

// The division drops the remainder, so 10000 comes from only the top 7296 values of a draw.
int SimpleRNG::GetZeroToMann() { return static_cast<int>(GetUint() / 429496); }

uint32_t SimpleRNG::GetUint() {
  m_z = 36969 * (m_z & 0xFFFF) + (m_z >> 16);
  m_w = 18000 * (m_w & 0xFFFF) + (m_w >> 16);
  return (m_z << 16) + m_w;
}
