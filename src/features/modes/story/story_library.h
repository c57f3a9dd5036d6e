#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/localized_component.h"

class LayoutContainer;
class Label;
class Picture;
class ScrollView;
class Sprite;
class Widget;
struct MasterStoryDungeon;

// One look of a book on the shelf: closed, open or finished.
class StoryBook : public LocalizedComponent {
 public:
  Handle<Widget> animRoot;
  Handle<Sprite> bookCover;
  Handle<Picture> charImg;  // [optional]
  Handle<Picture> charShadow;
  Handle<Picture> bookBG;
  Handle<Label> progressLabel;
  Handle<Label> bookTitle;  // [optional]
  Vec3 oriBookPos;
  Ref<MasterStoryDungeon> msd;

  void Apply(const Ref<MasterStoryDungeon>& book);
  void SetBookTitle(const std::string& text);
  void SetBookProgress(const std::string& text);
  void ShowAppearAnim();
  void OnLocalize() override;

 protected:
  void OnCreate() override;
};

class StoryLibrary;

// A book on the shelf, in the look of its state, with the badge of a new book or of a reward that waits.
class UIListItemStoryDungeon : public UIListItem<Ref<MasterStoryDungeon>> {
 public:
  Handle<StoryLibrary> mom;  // [optional] set by the library
  Handle<Node> newNoti;      // [optional]
  Handle<StoryBook> closedBook;
  Handle<StoryBook> openedBook;
  Handle<StoryBook> finishedBook;
  Handle<TooltipBtn> trickQuestIcon;  // [optional]
  Ref<UserInfo> user;
  bool dungeonOpened = false;
  bool dungeonFinished = false;
  bool allClear = false;

  void Apply(const Ref<MasterStoryDungeon>& book) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void OpenDungeon();
  void ToastClosedMsg();
};

// The story mode's menu: every book on shelves. An open book opens its pages; a closed one says what opens it.
class StoryLibrary : public GameModMenu {
 public:
  Handle<UIList> storyList;
  Handle<LayoutContainer> shelfGrid;
  Handle<Node> shelf;
  Handle<ScrollView> scroll;
  Handle<Node> commingSoon;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  // Opens the book's pages; `onOpened` is given the book screen once it stands.
  void OpenBook(const Ref<MasterStoryDungeon>& book);

 protected:
  void OnCreate() override;

 private:
  void RefreshRows();
};

// The story mode's token on the map, with a badge for a new book or a collection reward that waits.
class StoryDungeonToken : public GameContentToken {
 public:
  Handle<Node> newNoti;

  void UpdateUserData(const Ref<UserInfo>& player) override;
};
