#pragma once

#include "battle/view/widgets/in_game_popup_view.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/localized_component.h"

class CardViewerSimple;
class ItemBox;
class BlackBlocker;
class Label;
class Picture;
class Sprite;
class SpriteAnimation;
class StoryShopPage;
struct CardInfo;
struct IGPB_Story;
struct StoryPopupData;
struct MasterStoryDungeon;
struct MasterStoryDungeonDungeon;
struct UserInfo;

class StoryCardViewer;

// A card of a stage's strip; a tap shows it in full.
class UIListItemStoryCardViewer : public UIListItem<Ref<CardInfo>> {
 public:
  Handle<StoryCardViewer> mom;  // [optional] set by the strip
  Handle<CardViewerSimple> cardViewer;

  void Apply(const Ref<CardInfo>& card) override;
  void ShowCardInfo();
};

// The cards that a stage puts forward, as the stage deals them.
class StoryCardViewer : public Component {
 public:
  Handle<UIList> cardList;
  Ref<MasterStoryDungeonDungeon> msdd;
  Ref<UserInfo> user;

  void Apply(const Ref<MasterStoryDungeonDungeon>& stage, const Ref<UserInfo>& player);
  void ShowCardInfo(const Handle<UIListItemStoryCardViewer>& row);
};

// The page of a story stage: its picture with its characters, its tale, its cards and its first-clear reward.
class StoryDungeonPreview : public Component {
 public:
  Handle<Picture> background;
  Handle<Node> charRoot;
  Handle<Label> desc;
  Handle<ItemBox> clearReward;
  Handle<StoryCardViewer> storyCardViewer;
  Handle<Node> showAllCardBtn;  // the deck that the stage lends
  Ref<MasterStoryDungeonDungeon> msdd;
  Ref<UserInfo> user;
  List<Handle<SpriteAnimation>> chars;  // [optional]

  void Apply(const Ref<MasterStoryDungeonDungeon>& stage, const Ref<UserInfo>& player);
  void UpdateUI();
};

// The page of a training book's stage: what to learn, the goal and the reward.
class TrainingPage : public LocalizedComponent {
 public:
  Handle<Label> desc;
  Handle<Label> descTitle;
  Handle<Label> goalLabel;
  Handle<ItemBox> clearReward;
  Handle<StoryCardViewer> storyCardViewer;
  Ref<MasterStoryDungeonDungeon> msdd;
  Ref<UserInfo> user;

  void Apply(const Ref<MasterStoryDungeonDungeon>& stage, const Ref<UserInfo>& player);
  void UpdateUI();
  void OnLocalize() override { UpdateUI(); }
};

// "StoryDungeon": one book, a page for each stage and the shop at its end. The result's messages step the book on.
// The library opens it, and so does the book's own token on the map, which an interrupted battle is taken up from.
class StoryDungeonMenu : public ScenePopupController {
 public:
  Handle<Node> battleGroup;
  Handle<Node> shopGroup;
  Handle<Node> prev;
  Handle<Node> next;
  Handle<StoryDungeonPreview> storyDungeonPreview;
  Handle<TrainingPage> trainingPage;
  Handle<StoryShopPage> shopPage;
  Handle<Sprite> bookCover;
  Handle<Label> title;
  Handle<Label> pageLabel;
  Handle<Label> totalPageLabel;
  Handle<Label> subTitle;
  Handle<Node> bookTag;
  int curDungeonIdx = -1;  // -1 is the shop
  List<Ref<MasterStoryDungeonDungeon>> dungeonInfos;
  Ref<MasterStoryDungeon> msd;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player, const Ref<MasterStoryDungeon>& book);
  void ShowStage(int stageID);  // the page of that stage
  void UpdateUI(int index);
  void StartDungeon();
  void Prev();
  void Next();
  void ReqAllCollectReward();
  void ShowAllCards();  // the whole deck that the stage lends, out of the page's button
  void OnLocalize();    // the book's name and the page's, in the language of the moment

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;

 private:
  void ClaimTrickTutorialReward();
  void TurnToBattle();

  LanguageWatch language_;

 protected:
  bool CoveredBy(const std::string& sceneName) override;
  void OnLateFrame() override;
};

// A page of the tale inside a story battle, over a dark cover; closing it lets the battle go on.
class StoryDescPopup : public InGamePopupView {
 public:
  Handle<Label> descLabel;
  Handle<BlackBlocker> blocker;  // fades in as the page opens
  Ref<GameMaster> gm;
  Handle<BattleBoard> gv;
  Ref<IGPB_Story> data;
  Ref<StoryPopupData> spd;  // the box's page: its story's text key

  void OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view, const Ref<InGamePopupBox>& info) override;
  void Apply(const Ref<InGamePopupBox>& info) override;
  void OnClose();
  void OnBoxClosed() override;  // leaves through StartClose
  // Lifts the cover; after the battle's end the page stays while it fades; then the page closes.
  Routine StartClose();
  void Close() override;

 private:
  bool leaving = false;  // the box is answered: a tap while the page fades says nothing more
};
