#pragma once

#include "base/geometry.h"
#include "platform/scene/handle.h"

class CardPlace;
class FieldCardPlace;
class Grid;
class HandCardPlace;
class MythCardPlace;

// Where the battle screen puts its cards: the depths of each pile, the card places and anchors from the scene, and
// how a card moves between them.
struct GameViewLayout {
  static constexpr double DefaultBattleSpeed = 1.0;
  static constexpr double MaxBattleSpeed = 1.3;
  static constexpr int USED_BASE_DEPTH = -300;
  static constexpr int DECK_BASE_DEPTH = -300;
  static constexpr int HAND_BASE_DEPTH = 0;
  static constexpr int FIELD_BASE_DEPTH = 0;
  static constexpr int ATTACK_DEPTH = 120;
  static constexpr int FOCUSED_CARD_DEPTH = 140;
  static constexpr int PICK_BASE_DEPTH = 500;
  static constexpr int CURSOR_CARD_SORTING_ORDER = 200;
  static constexpr int SELECTD_CARD_SORTING_ORDER = 100;
  static constexpr int CHARACTER_START_SORTING_ORDER = 10;
  static constexpr float CARD_Z_GAP = 0.01f;
  static constexpr float APPEAR_HEIGHT = 500.0f;
  static constexpr int kNoCard = -99;
  static constexpr int kNoTarget = -1;

  // Card places and anchors.
  List<Handle<FieldCardPlace>> fieldPlaces;  // slot 1 is the middle one
  List<Handle<HandCardPlace>> handPlaces;    // made by SetCardPlaces
  List<Handle<CardPlace>> cardPlaces;        // the field, then the hand, then the myth place while it shows
  Handle<MythCardPlace> mythPlace;           // the input controller's myth place too
  Handle<Grid> handGrid;
  Handle<Node> handPlacePrefab;
  Handle<Grid> previewGrid;  // the face-up top cards of the deck
  Handle<Node> deckPos;
  Handle<Node> deckEffPos;
  Handle<Node> deckInsertPos;
  Handle<Node> usedPos;
  Handle<Node> fieldPos;
  Handle<Node> handPos;
  Handle<Node> attackPos;
  Handle<Node> discardAreaPos;
  Handle<Node> bagTarget;
  Handle<Node> skyPos;
  Handle<Node> monsterPos;  // the monster row; its scale is the field scale
  Handle<Node> monsterAttackPos;
  Handle<Node> myInfoPos;
  Handle<Node> overlayLayer;  // floating numbers
  Handle<Node> uiRoot;

  // How cards move.
  int SORTING_INTERVAL = 100;
  float moveDuration = 0.25f;
  float upSpringStrength = 33;
  float rotateDuration = 0.3f;
  float MoveDuration = 1;
  float alphaDelay = 0.7f;
  float alphaDuration = 0.3f;
  bool useMoveGap = true;
  float move_gap = 0.15f;
};
