#pragma once

#include "ui/widgets/localized_component.h"

class Grid;
class Label;
class Picture;
class Sprite;
enum class CardAttribute;
struct CardInfo;

// Puts the flat picture of a hero or monster into a widget. Both do nothing without one.
namespace CardCharacterImageHelper {
void ApplyCharacterImage(const Handle<Picture>& tex, const std::string& img, bool updateAspectRatio = true);
void ApplyCardImage(const Handle<Picture>& tex, const std::string& img, bool useCardImgOffset);
}  // namespace CardCharacterImageHelper

// The element's symbol and the two numbers on a card's face.
class CardMarks : public Component {
 public:
  Handle<Sprite> element;
  Handle<Label> attack;
  Handle<Label> recover;

  void ShowStats(const CardInfo& card);
  void ShowElement(CardAttribute attribute);
};

// What both card views may bind of a card's face: the template "Cards/Face" and the name.
struct CardFaceParts {
  Handle<Sprite> color;     // [optional]
  Handle<Sprite> jobIcon;   // [optional]
  Handle<Sprite> frame;     // [optional]
  Handle<CardMarks> marks;  // [optional]
  Handle<Label> cardName;   // [optional]
  Handle<Label> level;      // [optional]
  Handle<Label> btLevel;    // [optional]
  Handle<Label> plus;       // [optional]
  Handle<Grid> grade;       // [optional]

 protected:
  void ShowElement(CardAttribute element) const;  // the inner colour and the symbol
  void ShowPlus(const CardInfo& card) const;
  void GreyLevelIfNotOwned(const CardInfo& card) const;
};

// A card's picture and its shadow. The picture's parent carries the scale.
class CardViewerBase : public LocalizedComponent {
 public:
  Handle<Picture> cardImage;        // [optional]
  Handle<Picture> cardImageShadow;  // [optional]

  static void SetCardImage(const std::string& imageString, float imageScale, const Handle<Picture>& cardImage,
                           const Handle<Picture>& cardShadow);

 protected:
  CardViewerBase() = default;
  void UpdateCardImage(const Ref<CardInfo>& ci, bool show, Color col);
};

// What the flips of the card views share.
namespace CardFlip {
Vec3 TargetAngles(bool toFront, float range);  // face down, it lies askew by up to `range` degrees
bool IsTurned(const Node& card, bool toFront);
void TurnAtOnce(Node& card, bool toFront);
}  // namespace CardFlip

// Where a card stands in a deck's list of ids decides the element and job that it shows; -1 when it is not there.
int DeckSlotOf(const CardInfo& card, const List<int>& startingCards);
