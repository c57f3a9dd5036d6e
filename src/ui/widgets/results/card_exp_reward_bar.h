#pragma once

#include "ui/widgets/results/reward_bar.h"

class CardViewerSimple;
class LayoutContainer;
class Texture;
struct CardInfo;

// The reward row for card experience: a face-down stack of the cards that gained it, from which those that levelled up
// come forward as a fan. The template "Results/CardExpBar".
class CardExpRewardBar : public RewardBar {
 public:
  static constexpr int kBatchSize = 6;

  Handle<CardViewerSimple> cardTemplate;
  Handle<Node> cardRoot;
  Handle<Node> highlightRoot;
  Handle<Label> expUp;
  Handle<Label> nextCardCount;
  Handle<Label> bonusTemplate;
  Handle<LayoutContainer> bonusGrid;
  Handle<Node> slotTemplate;  // has a child "Holder"
  Handle<Node> nextCardRoot;
  Handle<Node> expUpEff;
  List<int> startingCards;    // from the bottom of the stack up
  List<int> levelUpCardList;  // still to be shown

  void InitCards(const List<Ref<CardInfo>>& expCards, int cardBackID, const std::string& sortingLayerName);
  void ShowBonus(const List<int>& bonusList);
  Routine FeedExp(int cardExp, List<int> levelledCards);
  Routine ShowLevelUpCards();
  void ShowNextCards();

 private:
  void ShowBacks(const Ref<Texture>& texture);
  void ReturnBatch();
  void BringForward(int cardID, int place, float angle);  // place: its index in the batch

  Map<int, Handle<CardViewerSimple>> created;
  Map<Handle<CardViewerSimple>, Vec3> highlightCardOriPos;  // the batch shown, each where it stood in the stack
  List<Handle<Node>> slots_;
};
