#pragma once

#include "platform/scene/node.h"

class Button;
class ItemBox;
class Label;
class LayoutContainer;
class Picture;
class Sprite;
class UIList;
struct GeneralReward;
struct MasterCard;
struct MasterMonster;
struct UserInfo;

// A box that pages through monsters and rewards, one at a time.
class DescBoxManager : public Component {
 public:
  using Entry = Ref<Object>;  // a MasterMonster or a GeneralReward

  Handle<Sprite> img;       // [optional]
  Handle<Picture> texture;  // [optional]
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> page;
  Handle<Node> pageUp;
  Handle<Node> pageDown;
  List<Entry> items;
  int curPage = 1;
  int maxPage = 1;
  Ref<UserInfo> user;
  Vec2 originTextureSize;  // the picture's height, then its width, at Init

  void Init(const Ref<UserInfo>& player, const List<Entry>& entries);  // at least one
  void SetPage();
  void SetBox(const Entry& entry);
  void PageUp();
  void PageDown();
  std::string GetCardName(const Ref<MasterCard>& card) const;
  std::string GetDesc(const Ref<MasterCard>& card) const;

 private:
  std::string OwnershipMark(const Ref<MasterCard>& card) const;
};

// What a stage gives, and its monsters: the panel that the preview's button opens. Each group shows once it is set.
class DungeonDetailInfo : public Component {
 public:
  Handle<Node> slidePanel;  // [optional]
  Handle<Node> basicRoot;
  Handle<Node> threeStarRoot;
  Handle<Node> firstClearRoot;  // [optional]
  Handle<Node> cardPieceRoot;   // [optional]
  Handle<Node> runeDropRoot;
  Handle<Node> dropItemRoot;              // [optional] shown as the scene has it until an item is set
  Handle<UIList> clearRewards;            // [optional]
  Handle<UIList> dailyFirstClearRewards;  // [optional]
  Handle<LayoutContainer> rewardGrid;
  Handle<Label> cardExpLabel;
  Handle<Label> goldLabel;
  Handle<ItemBox> threeStarReward;
  Handle<ItemBox> firstClearReward;  // [optional]
  Handle<ItemBox> dropItem;          // [optional]
  Handle<Picture> cardPieceImg;      // [optional]
  Handle<Picture> cardPieceShadow;   // [optional]
  Handle<Label> cardPieceCnt;        // [optional]
  Handle<Label> runeDropLevel;
  Handle<Label> dropItemCnt;  // [optional]
  Handle<DescBoxManager> monsterInfo;
  Handle<Label> basicRewardDesc;  // [optional]

  void SetBasicReward(int cardExp, int gold);
  void SetBasicRewardDesc(const std::string& text);
  void SetClearRewards(const List<Ref<GeneralReward>>& rewards);
  void SetDailyFirstClearRewards(const List<Ref<GeneralReward>>& rewards, bool acquired);
  void SetCardPieceReward(const Ref<MasterCard>& card, int minimum, int maximum);
  void SetThreeStarReward(const Ref<GeneralReward>& reward, bool acquired);
  void SetFirstClearReward(const Ref<GeneralReward>& reward, bool acquired);
  void SetDropItem(const Ref<GeneralReward>& reward, int minimum, int maximum);
  void SetRuneDropLevel(double runeLevelStandard, int maxLevel);
  // The range of rune levels that drop, reaching out to real rune levels.
  static std::string GetRuneDropLevelStr(double runeLevelStandard, int maxLevel);
  void SetMonsterInfo(const Ref<UserInfo>& user, const List<Ref<MasterMonster>>& monsters);

 protected:
  void OnCreate() override;

 private:
  void Show(const Handle<Node>& group);
};
