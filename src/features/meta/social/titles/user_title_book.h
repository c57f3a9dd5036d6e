#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class Column;
class Label;
class Sprite;
struct MasterUserTitle;

class UserTitleBookPopup;

// One title of the book: its name in its tier's colour, how it is earned, and whether it is held.
class UIListItemUserTitle : public UIListItem<Ref<MasterUserTitle>> {
 public:
  Handle<UserTitleBookPopup> mom;  // [optional] found among the parents when the scene leaves it out
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> extraInfo;
  Handle<Button> useBtn;
  Handle<Node> inUseRoot;
  Handle<Node> darkBG;
  Handle<Column> labelGrid;
  Handle<Sprite> titleIcon;
  Handle<Node> newNoti;
  Handle<Node> iconRoot;

  void Apply(const Ref<MasterUserTitle>& row) override;
  void UpdateUI();
  void UseTitle();  // onClick of the row

 private:
  Handle<UserTitleBookPopup> Book();
  bool isNew = false;
};

// Every title that can be earned, those held first; the player picks the one shown beside the name, or none. The
// choice goes to the server when the book closes.
class UserTitleBookPopup : public ScenePopupController {
 public:
  Handle<UIList> userTitleList;
  Handle<Label> titleCount;
  Handle<Button> closeBtn;
  Handle<Node> noUse_inUseRoot;
  Ref<UserInfo> user;
  Ref<MasterUserTitle> curTitle;  // none: no title is shown

  void Apply(const Ref<UserInfo>& player);
  void UpdateUI();
  void UseTitle(const Ref<MasterUserTitle>& row);
  void UnsetTitle();  // onClick of the entry for no title
  void Close() override;
  void ReqClose() override { Close(); }

  // Held: in the history and, for a timed title, a usable entry of it.
  bool IsHeld(const MasterUserTitle& row) const;
  // Enabled, and not a title that can no longer be earned unless the player earned it once.
  bool IsListed(const MasterUserTitle& row) const;

 private:
  bool closing = false;
};
