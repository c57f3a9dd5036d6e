#pragma once

#include "data/master/master_rank.h"
#include "features/modes/rank/rank_rows.h"

class Label;

// A record on the rank event's entry screen: the player's own or the one to beat. While the ranks are counted it
// tells only the score and the plays; without a record it says there is none.
class RankBoxUser : public Component {
 public:
  Handle<UIListItemRank> rank;
  Handle<Node> main;     // the record as a ranked row
  Handle<Node> history;  // the score and the plays, while the ranks are counted
  Handle<Node> empty;
  Handle<Node> title;   // [optional] shown but while the event runs
  Handle<Label> score;  // [optional]
  Ref<FiddleRankUserInfo> rankInfo;
  ERankViewState viewState = ERankViewState::Ready;

  void Apply(const Ref<FiddleRankUserInfo>& info);
  void ChangeViewState(ERankViewState state);
  bool IsEmpty() const;  // whether the box says that there is no record
};

// The leader of the rank event, withheld while the ranks are counted.
class RankBoxWinner : public Component {
 public:
  Handle<UIListItemRank> rank;
  Handle<Node> main;
  Handle<Node> empty;
  Handle<Node> calcNickName;  // stands in for the leader while the ranks are counted
  List<Ref<FiddleRankUserInfo>> _topRanks;
  ERankViewState viewState = ERankViewState::Ready;

  void Apply(const List<Ref<FiddleRankUserInfo>>& topRanks);
  void ChangeViewState(ERankViewState state);
};
