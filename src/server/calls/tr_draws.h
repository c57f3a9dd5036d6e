#pragma once

#include "base/base.h"

struct CardInfo;
struct MasterTR;
struct TrSkill;

// The transcendence skills that a card may be offered at its grade, and the server's draws among them. Every draw
// takes the server's own generator; the client is only shown what was drawn.

inline constexpr int kTrCandidateCount = 3;  // the transcendence page shows three candidates

// The skills with a chance that may appear for the card at its transcendence grade (0 before it has one), leaving out
// those it already carries in a slot.
List<Ref<MasterTR>> TrSkillPool(const Ref<CardInfo>& card);
// The skill as a card carries it.
Ref<TrSkill> TrSkillOf(const MasterTR& row);
// Up to kTrCandidateCount distinct skills of the pool, each drawn by its chance among those not yet drawn.
// `sure`, when it is in the pool, is one of them, at a place drawn too.
List<Ref<MasterTR>> DrawTrCandidates(const List<Ref<MasterTR>>& pool, int sure = -1);
// The ratio by which a re-draw's guarantee points are multiplied: 1, or a bonus step's "Ratio" drawn by its "Chance".
int DrawGuaranteeBonusRatio();
