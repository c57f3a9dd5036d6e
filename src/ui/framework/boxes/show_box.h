#pragma once

#include "platform/render/text/text_layout.h"
#include "ui/framework/scene_popup_controller.h"

struct GeneralReward;
struct UserInfo;

// Shortcuts that open the shared boxes over `listener`. Texts are shown as given unless they are called keys.
namespace ClientUtil {

void ShowPopupBox(std::string msg, PopupListener listener, Callback okAction = {}, bool neverClose = false,
                  TextAlignment alignment = TextAlignment::Automatic, int addDepth = 0);
// With a button that shows `tooltip` in a further box.
void ShowPopupBox(std::string msg, std::string tooltipBtnText, std::string tooltip, PopupListener listener,
                  Callback okAction = {}, bool neverClose = false, TextAlignment alignment = TextAlignment::Automatic,
                  TextAlignment tooltipAlignment = TextAlignment::Automatic);
void ShowPopupBox(List<std::string> messges, PopupListener listener);  // one after another
// A mode's rules, left-aligned in small type; `inFront` puts it on the interface's layer before the mode's own panels,
// in the sorting layer `sortLayer` when one is named.
void ShowRulesBox(std::string msg, PopupListener listener, bool inFront = false, std::string sortLayer = {});

void ShowYesNoPopupBox(std::string msg, PopupListener listener, Callback yes, Callback no = {}, int sortOrder = 1,
                       TextAlignment alignment = TextAlignment::Automatic, std::string sortLayer = {});
void ShowYesNoPopupBox(std::string msg, std::string tooltipBtnText, std::string tooltip, PopupListener listener,
                       Callback yes, Callback no = {}, int sortOrder = 1,
                       TextAlignment alignment = TextAlignment::Automatic,
                       TextAlignment tooltipAlignment = TextAlignment::Automatic);
// `checkText` is the text key of the check box's words; empty keeps the box's own.
void ShowYesNoPopupWithCheckBox(std::string msg, PopupListener listener, Callback yes, std::function<void(bool)> check,
                                Callback no = {}, int sortOrder = 1, std::string layerName = {},
                                TextAlignment alignment = TextAlignment::Automatic, std::string checkText = {});

// Start or await these three: they end when the last box is gone.
Routine ShowRewardPopup(PopupListener father, Ref<GeneralReward> reward, std::string title, std::string desc = {});
Routine ShowRewardPopup(PopupListener father, List<Value> rewards, std::string title = {}, std::string desc = {},
                        Callback onFinish = {}, bool forceTitle = false, std::string sortLayer = {},
                        int sortOrder = ScenePopupController::kUnchanged, int depth = ScenePopupController::kUnchanged);
Routine ShowNewOpenStory(PopupListener listener, List<int> storyIDs);

void ShowConfirmDungeonPopup(Ref<UserInfo> user, PopupListener listener, std::string checkType, Callback skipAction,
                             std::string skipLBKey = {});
// The offer of memberships ("DoubleMemberSuggest"), with the shop's packages of them.
void ShowSuggestMembershipPopup(Ref<UserInfo> user, PopupListener listener);
void ShowDoubleMembershipOnlyPopup(Ref<UserInfo> user, PopupListener listener);

// The bonus that the guild's skills added to a battle start or end: the reply's "GuildSkillRewards", a list of maps of
// "Name" and reward kinds with their amounts. It goes up from `listener` as one toast.
void ShowGuildSkillRewardToast(const Handle<ScenePopupController>& listener, const List<Value>& rewards);

}  // namespace ClientUtil

// The shortcuts fill four screens that belong to higher layers. Each derives from its interface here.

// "RewardPopup"
class IRewardPopup {
 public:
  virtual void SetData(const Ref<GeneralReward>& reward, const std::string& title, const std::string& desc,
                       Callback onEnd) = 0;
  virtual void SetData(const List<Value>& rewards, const std::string& title, const std::string& desc,
                       Callback onEnd) = 0;
  virtual void OverrideTitle(const std::string& text) = 0;

 protected:
  ~IRewardPopup() = default;
};

// "StoryOpenNotiPopup"
class IStoryOpenNotiPopup {
 public:
  virtual void Apply(int storyID) = 0;

 protected:
  ~IStoryOpenNotiPopup() = default;
};

// "ConfirmDungeonEnter"
class IConfirmDungeonEnter {
 public:
  virtual void Init(const std::string& checkType, const Ref<UserInfo>& user, Callback enter,
                    const std::string& skipLBKey) = 0;

 protected:
  ~IConfirmDungeonEnter() = default;
};

// "DoubleMemberSuggest"
class ISuggestMemberShipPopup {
 public:
  virtual void Init(const Ref<UserInfo>& user) = 0;

 protected:
  ~ISuggestMemberShipPopup() = default;
};

// "AskReview"
class IAskReviewPopup {
 public:
  virtual void Init(const Ref<UserInfo>& user, const std::string& charName) = 0;

 protected:
  ~IAskReviewPopup() = default;
};
