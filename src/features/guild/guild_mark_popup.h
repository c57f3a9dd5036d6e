#pragma once

#include "features/guild/guild_mark_lists.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class GuildMarkViewer;
class Label;
class Widget;
class UIList;
struct UserInfo;

// "GuildMarkPopup": the emblem editor. Its preview is the emblem of the guild home's header, borrowed and moved out of
// the lists' way while it is open. Each part that changes costs its own price from the guild's money; the server
// charges it.
class GuildMarkPopup : public ScenePopupController, public GuildMarkPicker {
 public:
  Handle<GuildMarkViewer> mark;  // [optional] the home's, once it has answered
  Handle<Widget> dialog;         // [optional] the lists and buttons, which the preview stands above
  Handle<Label> bgTitle;
  Handle<Label> frameTitle;
  Handle<Label> iconTitle;
  Handle<Label> price;
  Handle<UIList> bgList;
  Handle<UIList> frameList;
  Handle<UIList> iconList;
  Handle<Button> btnSave;
  Handle<Button> btnRollback;
  Map<int, Handle<UIListItemGuildMarkElt>> prevSelected;  // [no-reflect] the row chosen for each layer
  Ref<UserInfo> user;
  int64_t curMark = 0;
  Vec3 markOriPos;

  void Open(const PopupListener& listener) override;
  void Close() override;
  void Init(const Ref<UserInfo>& player);
  void OnGuildMarkReceived(const Handle<GuildMarkViewer>& viewer);
  void OnSelect(const Handle<UIListItemGuildMarkElt>& row) override;
  void SetGuildMark();
  void Rollback();
  int CalcPrice() const;

 private:
  int64_t SavedMark() const;
  Vec3 PreviewPlace(const GuildMarkViewer& viewer) const;
  List<Handle<UIList>> Lists() const { return {bgList, frameList, iconList}; }
  void Refresh();
  void Save(int64_t chosen);
};
