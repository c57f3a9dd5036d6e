#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class Picture;
class Texture;
struct NoticeInGame;
struct UserInfo;

// A notice that covers the screen on entering the game: a picture, perhaps a link into the game, and a way to hide it
// for the day. Its class also follows the game's links, for every screen that offers one.
class FullScreenNotice : public ScenePopupController {
 public:
  static constexpr const char* kHiddenKey = "DoNotShowNotice_Today";

  Handle<Picture> tex;
  Handle<Button> doNotShowButton;
  Handle<Label> doNotShowLabel;
  Handle<Button> linkButton;
  Handle<Node> wait;
  Handle<Node> black;  // until the picture is there
  Handle<Label> remainTime;
  bool onLinked = false;  // what the last followed link answered

  // `onClose` may be empty. A notice without a text in this language, or whose picture cannot be had, closes at once.
  void Apply(const Ref<UserInfo>& user, const Ref<NoticeInGame>& notice, Callback onClose);
  void DoNotShowToday();
  void Link();
  void Close() override;

  const Ref<NoticeInGame>& Notice() const { return notice; }

  // Follows a link: its first token names the place, the rest give its argument. True when a screen opened in place of
  // the caller, which may then close. Screens open with `listener` as their father.
  static bool OnLink(const List<std::string>& tokens, const Ref<UserInfo>& user,
                     const Handle<ScenePopupController>& listener);
  // Brings the object named by `target` (up to its first ":") into its scroll view, a moment after `screen` asked.
  static void ScrollToTarget(const Handle<Component>& screen, const std::string& target);

 private:
  void OnPicture(const Ref<Texture>& texture);
  void FitTouchBox();
  Routine UpdateRemainTime();

  Ref<UserInfo> user;
  Ref<NoticeInGame> notice;
  std::optional<List<std::string>> link;
  Callback onClose;
  std::optional<std::pair<Vec3, Vec3>> scenePlaces;  // of the do-not-show button and its label, as the scene set them
};

// The picture and the link of a notice's text: "picture, token, token". A "Link" entry of the notice gives the tokens
// in place of the text's own.
struct NoticeContent {
  std::string picture;
  List<std::string> link;

  static NoticeContent Of(const NoticeInGame& notice, const std::string& text);
};
