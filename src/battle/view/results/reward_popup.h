#pragma once

#include "ui/framework/boxes/show_box.h"

class Button;
class Grid;
class ItemBox;
class Label;
class MenuCardViewer;
class RewardPopUp;
class ScrollView;
class Sprite;
class Widget;
struct CardInfo;
struct GeneralReward;

// One tile of the reward pop-up: an ItemBox with its count, or a text.
class RewardPopupItem : public Component {
 public:
  Handle<RewardPopUp> popup;  // [optional] the pop-up sets it on each tile it makes
  Handle<Label> itemDesc;
  Handle<MenuCardViewer> cardViewer;  // [optional]
  Handle<Node> itemRoot;
  Handle<ItemBox> itemBox;
  Ref<GeneralReward> generalReward;  // what it shows, to merge the next ones of the same kind into
  Handle<Sprite> guildUISprite;      // [optional]
  Handle<Node> startEffect;          // [optional]

  void Apply(Dict entry);
  void ShowItem();

 protected:
  void OnCreate() override;

 private:
  void ShowTile();
  void ShowText(const std::string& key, const Value& value);
  void ShowReward(Dict& entry, const std::string& key, const Value& value);
  void ShowSkinItem(const std::string& name);
  void ShowGuildArtifact(int id);
};

// Tells the player what has just been received: the cards one after another in the full-screen reveal, then the
// other rewards as tiles that appear one by one, then the close button. The scene "RewardPopup".
class RewardPopUp : public ScenePopupController, public IRewardPopup {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<RewardPopupItem> tileTemplate;
  Handle<Node> titleRoot;
  Handle<Button> button;
  Handle<Grid> grid;
  Handle<Node> root;
  Handle<Node> black;
  Handle<Widget> frame;         // [optional] the panel behind the tiles, which grows with their lines
  Handle<ScrollView> tileView;  // [optional] around the grid: the tiles scroll where the window has no room for all
  Callback onEnd;
  int totalRewardedUserExp = 0;
  bool fastForward = false;
  bool opened = false;

  void SetData(const Ref<GeneralReward>& reward, const std::string& titleKey, const std::string& descKey,
               Callback end) override;
  // Each reward is an entry (changed in place), a GeneralReward or none. An empty list closes it at once.
  void SetData(const List<Value>& rewards, const std::string& titleKey, const std::string& descKey,
               Callback end) override;
  void OverrideTitle(const std::string& text) override;
  Routine ShowItems(List<Ref<CardInfo>> cards, List<int> copies, List<Value> items);

  void ReqClose() override;
  void TapBlocker();
  void Opened() { opened = true; }
  void Close() override;

  const List<Handle<RewardPopupItem>>& Tiles() const { return tiles; }

 protected:
  void OnCreate() override;

 private:
  Routine RevealCard(Ref<CardInfo> card, int copies);
  void AddTile(const Value& entry);
  void LayOut(int count);
  void KeepInWindow(float gridHeight);

  List<Handle<RewardPopupItem>> tiles;
};
