#pragma once

#include "platform/scene/routine.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class LayoutContainer;
class Label;
class ScrollView;
class UserActionRecordViewer;
struct UserInfo;

// One line of the action log: when, what, what it concerned and what it gave.
class UserActionRecordViewElement : public Component {
 public:
  Handle<Label> time;
  Handle<Label> subName;
  Handle<Label> categoryName;
  Handle<Label> simpleText;
  Handle<Button> showBtn;
  List<Value> cardMasterIDs;
  std::optional<List<Value>> rewards;  // none when the record gave none
  Handle<UserActionRecordViewer> mom;  // [optional] the screen that made it
  Ref<UserInfo> user;                  // the logged-in player

  // Throws when the record cannot be shown; the row then stays hidden.
  void Apply(const Dict& record, const Handle<UserActionRecordViewer>& screen);
  void Apply(DateTime createdAt, const List<Value>& cards);
  std::string GetRewardStr(const std::string& key, const Value& value, int extra = -1) const;
  void OnShow();
  std::string DetailText() const;

  // The kind's own texts, by the function's name; false when the row is not to be shown at all. A record that came
  // with no parameters fails every kind that reads one.
  bool ApplyKindTexts(const std::string& function, const Dict& param, bool paramGiven = true);

 private:
  void ShowInline();
};

// The player's newest hundred actions, newest first.
class UserActionRecordViewer : public ScenePopupController {
 public:
  static constexpr int kRows = 100;

  Handle<UserActionRecordViewElement> grveInst;
  Handle<ScrollView> scrollView;
  Handle<LayoutContainer> grid;
  Handle<Node> empty;
  List<Handle<UserActionRecordViewElement>> items;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  Routine Fetch();
  void BlockerClicked() { Close(); }
  static std::string ConvertBuyWithCurrencyFuncName(const std::string& shopName);

 protected:
  void OnDisable() override;
};
