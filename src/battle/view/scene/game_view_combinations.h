#pragma once

#include "base/geometry.h"
#include "platform/scene/handle.h"
#include "platform/scene/routine.h"

class AudioClip;
class Count;
class Label;
struct CardCombinationInfo;

// The combinations that the battle screen shows: those of the field now, their multiplier, and the banner, text and
// particles that announce them.
struct GameViewCombinations {
  List<Ref<CardCombinationInfo>> currentCombo;
  double currentMultiplier = 1.0;
  RoutineHandle showCombi;  // [no-reflect]
  Handle<Node> combinationEffRoot;
  Handle<Label> combinationText;
  Handle<Count> totalMulText;
  Color totalGraTop;
  Color totalGraBottom;
  List<Handle<Node>> combinationParticles;  // by combination type
  List<Ref<AudioClip>> combinationAudio;    // by combination type; entries may be empty
};
