#pragma once

#include "ui/framework/scene_popup_controller.h"

class LayoutContainer;

class MenuCardViewer;

// Shows a few drawn heroes side by side and offers to brag of them. The scene "GachaBragPopup".
class GachaBragPopup : public ScenePopupController {
 public:
  List<Handle<Node>> gridSpacer;       // the places of the heroes
  Handle<LayoutContainer> grid;        // [optional] lays the shown places out
  List<Handle<MenuCardViewer>> cards;  // the heroes shown, as given

  void Apply(const List<Handle<MenuCardViewer>>& views);
  void Brag();
  void No();
  void Close() override;
};
