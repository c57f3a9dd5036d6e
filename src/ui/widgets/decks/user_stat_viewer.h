#pragma once

#include "platform/scene/node.h"

class Label;
class TooltipBtn;
class Tweener;
struct BattleSeed;
struct BattleSetting;
struct BattleUser;
struct CardInfo;
struct CardInfoInBattle;
struct DeckStatOptions;
struct TotalUserStat;
struct UserInfo;

// The totals of a deck, with a warning while it costs too much: the template "Decks/Stats". Whatever it works out for
// a deck replaces that deck's `totalUserStat`.
class UserStatViewer : public Component {
 public:
  struct UserStatInfo : Object {
    int attack = 0;
    int recover = 0;
    int health = 0;
    int cost = 0;
    int totalCost = 0;
  };

  bool useTeamBonus = true;
  bool useRune = true;
  bool useAllGuildSkills = false;
  bool useOverCostRatio = false;  // as last asked for
  Handle<Label> attack;
  Handle<Label> recover;
  Handle<Label> health;
  Handle<Label> cost;                   // [optional]
  Handle<Node> attackArrow;             // [optional]
  Handle<Node> recoverArrow;            // [optional]
  Handle<Node> healthArrow;             // [optional]
  Handle<Tweener> costOver;             // [optional]
  Handle<TooltipBtn> decreaseStatInfo;  // [optional]
  Handle<Label> decreaseStatLabel;      // [optional]

  Ref<TotalUserStat> CalcUserStat(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user, bool overCost);
  static Ref<UserStatInfo> CalcUserStat(const List<Ref<CardInfoInBattle>>& cards, const Ref<BattleUser>& user);

  void Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user, bool overCost);
  void Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user,
             const std::optional<List<int>>& guildBattleArtifacts, bool overCost);
  void Apply(const Ref<BattleSeed>& seed);
  void Apply(const Ref<TotalUserStat>& stat);
  void Apply(const List<Ref<CardInfoInBattle>>& cards, const Ref<BattleUser>& user);
  void Apply(const List<Ref<CardInfo>>& team);  // as they stand, what they give each other counted
  // A team of master cards, each at its highest level, grade and skill levels, with what they give each other.
  void Apply(const List<int>& masterCardIds, const Ref<UserInfo>& user);
  void Preview(const Ref<BattleSetting>& oldDeck, const Ref<BattleSetting>& newDeck, const Ref<UserInfo>& user,
               bool overCost);
  void PreviewWithFriendCard(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user,
                             const List<Ref<CardInfo>>& friendCards);
  static void UpdateStatArrow(const Handle<Node>& arrow, const Handle<Label>& label, int64_t oldValue,
                              int64_t newValue);
  void ResetStat();

 private:
  DeckStatOptions Options() const;
  void ShowTotals(const Value& atk, const Value& rcv, const Value& hth);
  void ShowOverCost(const TotalUserStat& stat);
};
