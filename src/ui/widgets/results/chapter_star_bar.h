#pragma once

#include "platform/scene/node.h"

class Label;
class Sprite;

// The stars of a whole chapter on a result screen: the template "Results/ChapterStarBar".
class ChapterStarBar : public Component {
 public:
  Handle<Label> starCnt;  // "{0} / {1}"
  Handle<Label> starUp;   // "+{0}"
  Handle<Sprite> progressBackground;
  Handle<Sprite> progressForeground;  // as wide as the share of the background that the stars fill
  int oldTotalStar = 0;
  int maxTotalStar = 0;

  void Init(int oldTotal, int maxTotal);
  void AddStar(int count);

 protected:
  void OnCreate() override;

 private:
  void ShowCount(int shown);
};
