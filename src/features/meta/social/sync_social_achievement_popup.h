#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
class ProgressBar;
struct UserInfo;

// "SyncSocialAchievementPopup": hands the phone's feat list every claimed feat that it does not yet show as done, one
// each half second, and says when it is through.
class SyncSocialAchievementPopup : public ScenePopupController {
 public:
  Handle<ProgressBar> progress;
  Handle<Label> progressText;
  Handle<Label> desc;  // [optional] as the scene writes it

  void Init(const Ref<UserInfo>& player);
  void SyncCompleted();

  // The service ids still to send: those of the claimed feats, in table order and each once, less those the service
  // shows as done.
  static List<std::string> ToSend(const List<int>& claimed, const List<std::string>& completed);

 private:
  Routine Sync();
  Ref<UserInfo> user;
};
