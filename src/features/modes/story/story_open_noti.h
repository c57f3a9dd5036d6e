#pragma once

#include "ui/framework/boxes/show_box.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class Picture;
class Sprite;
struct MasterStoryDungeon;

// "StoryOpenNotiPopup": a book that has just opened, on its cover, with its name. Closing it tells the hub, which
// refreshes the world map's tokens.
class StoryOpenNotiPopup : public ScenePopupController, public IStoryOpenNotiPopup {
 public:
  Handle<Sprite> bookCover;
  Handle<Picture> mainChar;
  Handle<Picture> charShadow;
  Handle<Picture> bookBG;
  Handle<Label> mainDesc;
  Handle<Label> itemDesc;
  Ref<MasterStoryDungeon> msd;  // [optional]

  void Apply(int storyID) override;
  void Close() override;
};
