#pragma once

// A card's or monster's view derives from one of these, so that effects inside it can find its figure.
class FigureView {
 public:
  virtual ~FigureView() = default;
};
class MonsterFigureView : public FigureView {};
class CardFigureView : public FigureView {};
