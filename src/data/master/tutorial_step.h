#pragma once

#include "data/master/master_data.h"

// The pointing finger of a tutorial step.
struct TutorialStepGuide : Object {
  std::string Type;
  std::string Target;
  std::string DragTo;  // empty for a plain pointer
  std::string AnimName;
  float X = 0;
  float Y = 0;
  float Angle = 0;  // degrees
  float OffsetX = 0;
  float OffsetY = 0;
  bool Flip = false;
};

// One step of a tutorial. The steps of a group play in table order.
struct TutorialStep : MasterData {
  int GroupID = 0;
  std::string Tag;  // screens start a tutorial by it
  std::string Text;
  float Wait = 0;  // seconds
  float TextPosY = 0;
  List<std::string> HighlightObjects;  // "#FullScreen" lets everything through
  List<std::string> BlockObjects;
  std::string Func;  // a step routine, by name
  std::string FuncParam;
  Ref<TutorialStepGuide> Guide;
};
