#pragma once

#include "ui/framework/scene_popup_controller.h"

class LayoutContainer;

class MenuCardViewer;
struct UserInfo;

// Shows a few drawn heroes side by side and offers to tell the player's friends of them. The scene "GachaBragPopup",
// opened from the end of a reveal with the reveal's own card views, which fly in and back again.
class GachaBragPopup : public ScenePopupController {
 public:
  List<Handle<Node>> gridSpacer;       // the places of the heroes
  Handle<LayoutContainer> grid;        // [optional] lays the shown places out
  List<Handle<MenuCardViewer>> cards;  // the heroes shown, as given
  Ref<UserInfo> user;
  Callback onTold;  // once the friends have been told

  // Where each card came from, to go back to when the offer closes.
  struct Home {
    Handle<Node> parent;
    std::string sortingLayer;
    int sortingOrder = 0;
  };
  List<Home> homes;

  void Apply(const List<Handle<MenuCardViewer>>& views);
  // The server tells the friends of the heroes of the player's last summon, whatever the screen shows.
  void Brag();
  void No();
  void Close() override;
};
