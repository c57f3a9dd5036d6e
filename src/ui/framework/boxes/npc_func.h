#pragma once

#include "ui/framework/lists/ui_list.h"

class Label;
class Sprite;
class WorldMapNPC;

// One thing that a character of the world map offers.
struct NpcFuncInfo : Object {
  std::string icon;
  std::string desc;
  Callback onClick;
};

class UIListItemNpcFunc : public UIListItem<Ref<NpcFuncInfo>> {
 public:
  Handle<Sprite> icon;
  Handle<Label> desc;

  void Apply(const Ref<NpcFuncInfo>& func) override;
  void OnChosen();
};

// "NpcFuncSelector": lets the player choose among them.
class NpcFuncSelector : public ScenePopupController {
 public:
  Handle<UIList> funcList;

  // `closed` runs on every close, `dismissed` only when nothing was chosen.
  void Apply(const List<Ref<NpcFuncInfo>>& funcs, Callback closed, Callback dismissed);
  void OnClick(const Handle<UIListItemNpcFunc>& row);
  void Close() override;

 private:
  Callback onClose;
  Callback justClose;
  bool closeBySelect = false;
};

// The base of the screens that such characters open. The hub's side buttons are small while one is open.
class NpcFuncPopup : public ScenePopupController {
 public:
  virtual void Init(const Ref<UserInfo>& player, Callback closed, const Handle<WorldMapNPC>& character);
  void Close() override;

 protected:
  Ref<UserInfo> user;
  Callback onClose;
  Handle<WorldMapNPC> npc;
};
