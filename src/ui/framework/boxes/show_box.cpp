/*
 * Opens the shared boxes by scene name and fills them. Each shortcut packs its arguments into a
 * `fill` callback and hands it to a loader with the listener; the box is touched only inside that
 * callback. The callbacks capture by value, because they may run after the shortcut has returned.
 * Functions that return a Routine can be awaited until their box is gone, while the others give
 * the caller no handle to the box.
 */
#include "ui/framework/boxes/show_box.h"

#include "core/local_text.h"
#include "data/master/reward_text.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/load_scene.h"

namespace ClientUtil {
namespace {

constexpr int kRulesSortOrder = 100;
constexpr float kRulesFontSize = 14;

// What a box's tooltip button does.
Callback TooltipOpener(const Handle<ScenePopupController>& box, std::string text, TextAlignment alignment,
                       int addDepth) {
  // The box that owns the button becomes the listener of the tooltip's box, so the tooltip opens
  // over it. It gets no action, and closing it just returns to the first box.
  return [=] { ShowPopupBox(text, box, {}, false, alignment, addDepth); };
}

void FillOkBox(OkPopupBox& box, const std::string& msg, Callback okAction, bool neverClose, TextAlignment alignment) {
  box.SetText(msg, std::move(okAction));
  box.NeverClose = neverClose;
  box.SetAlignment(alignment);
}

void FillYesNoBox(YesNoPopupBox& box, const std::string& msg, Callback yes, Callback no, int sortOrder,
                  TextAlignment alignment, const std::string& sortLayer = {}) {
  // An empty name leaves the box in the sorting layer it already has; the order within the layer
  // is set either way.
  if (!sortLayer.empty()) box.SetSortingLayer(sortLayer);
  box.SetSort(sortOrder);
  box.Apply(msg, std::move(yes), std::move(no));
  box.SetAlignment(alignment);
}

}  // namespace

void ShowPopupBox(std::string msg, PopupListener listener, Callback okAction, bool neverClose, TextAlignment alignment,
                  int addDepth) {
  const auto fill = [=](Handle<OkPopupBox> box) {
    FillOkBox(*box, msg, okAction, neverClose, alignment);
    // The depth counts from the box's own minimum: with a minDepth of 20, an addDepth of 0 gives
    // 20 and the 1 passed for a tooltip gives 21.
    box->SetDepth(box->minDepth + addDepth);
  };
  LoadScene<OkPopupBox>("PopupBox", fill, listener);
}

void ShowPopupBox(std::string msg, std::string tooltipBtnText, std::string tooltip, PopupListener listener,
                  Callback okAction, bool neverClose, TextAlignment alignment, TextAlignment tooltipAlignment) {
  const auto fill = [=](Handle<OkPopupBox> box) {
    FillOkBox(*box, msg, okAction, neverClose, alignment);
    box->SetTooltip(tooltipBtnText, TooltipOpener(box, tooltip, tooltipAlignment, 1));
  };
  LoadScene<OkPopupBox>("PopupBox", fill, listener);
}

// Shows the first text and hands the rest to that box's action, which OkPopupBox runs on every
// close. With A and B, closing A calls this again with only B; closing B calls it with an empty
// list, which ends the chain.
void ShowPopupBox(List<std::string> messges, PopupListener listener) {
  if (messges.Empty()) return;
  const std::string first = messges.RemoveAt(0);
  ShowPopupBox(first, listener, [messges, listener] { ShowPopupBox(messges, listener); });
}

void ShowRulesBox(std::string msg, PopupListener listener, bool inFront, std::string sortLayer) {
  const auto fill = [msg, inFront, sortLayer](Handle<OkPopupBox> box) {
    // Without inFront, layer, sorting layer and order all stay as the scene has them, and
    // sortLayer is ignored.
    if (inFront) {
      box->GetNode()->SetLayerWithChildren(Layers::Find("UI"));
      if (!sortLayer.empty()) box->SetSortingLayer(sortLayer);
      box->SetSort(kRulesSortOrder);
    }
    box->label->fontSize = kRulesFontSize;
    FillOkBox(*box, msg, {}, false, TextAlignment::Left);
  };
  LoadScene<OkPopupBox>("PopupBox", fill, listener);
}

void ShowYesNoPopupBox(std::string msg, PopupListener listener, Callback yes, Callback no, int sortOrder,
                       TextAlignment alignment, std::string sortLayer) {
  const auto fill = [=](Handle<YesNoPopupBox> box) {
    FillYesNoBox(*box, msg, yes, no, sortOrder, alignment, sortLayer);
  };
  LoadScene<YesNoPopupBox>("YesNoPopupBox", fill, listener);
}

void ShowYesNoPopupBox(std::string msg, std::string tooltipBtnText, std::string tooltip, PopupListener listener,
                       Callback yes, Callback no, int sortOrder, TextAlignment alignment,
                       TextAlignment tooltipAlignment) {
  const auto fill = [=](Handle<YesNoPopupBox> box) {
    FillYesNoBox(*box, msg, yes, no, sortOrder, alignment);
    box->SetTooltip(tooltipBtnText, TooltipOpener(box, tooltip, tooltipAlignment, 0));
  };
  LoadScene<YesNoPopupBox>("YesNoPopupBox", fill, listener);
}

void ShowYesNoPopupWithCheckBox(std::string msg, PopupListener listener, Callback yes, std::function<void(bool)> check,
                                Callback no, int sortOrder, std::string layerName, TextAlignment alignment,
                                std::string checkText) {
  const auto fill = [=](Handle<YesNoWithCheckPopupBox> box) {
    FillYesNoBox(*box, msg, yes, no, sortOrder, alignment, layerName);
    // The box starts without a tick, and `check` is not told so: its first call comes from a
    // toggle or from a no.
    box->SetCheckAction(check, false);
    if (!checkText.empty()) box->SetCheckText(checkText);
  };
  LoadScene<YesNoWithCheckPopupBox>("YesNoWithCheckPopupBox", fill, listener);
}

Routine ShowRewardPopup(PopupListener father, Ref<GeneralReward> reward, std::string title, std::string desc) {
  const auto fill = [=](Handle<IRewardPopup> box) { box->SetData(reward, title, desc, {}); };
  return LoadSceneAndWait<IRewardPopup>("RewardPopup", fill, father);
}

Routine ShowRewardPopup(PopupListener father, List<Value> rewards, std::string title, std::string desc,
                        Callback onFinish, bool forceTitle, std::string sortLayer, int sortOrder, int depth) {
  const auto fill = [=](Handle<IRewardPopup> box) {
    // IRewardPopup does not derive from ScenePopupController, so the sorting has to be reached by
    // a cast. The screen behind the interface must therefore be such a controller too.
    box.As<ScenePopupController>()->ApplySceneSortAndDepth(sortLayer, sortOrder, depth,
                                                           ScenePopupController::kUnchanged);
    box->SetData(rewards, title, desc, {});
    // Follows SetData, which is also given the title, so that the override has the last word. Here
    // the title is a text key and is looked up first.
    if (forceTitle && !title.empty()) box->OverrideTitle(GetLocalStr(title));
  };
  // onFinish goes to the waiting call; the onEnd of SetData stays empty.
  return OpenScreenAndWait(ScreenRequest::For<IRewardPopup>("RewardPopup", fill, father), onFinish);
}

// A coroutine: its parameters are taken by value so that they live in its frame. A reference to a
// caller's temporary list would dangle after the first co_await.
Routine ShowNewOpenStory(PopupListener listener, List<int> storyIDs) {
  for (int id : storyIDs) {
    const auto fill = [id](Handle<IStoryOpenNotiPopup> box) { box->Apply(id); };
    // Waiting inside the loop shows the stories one at a time: for 3 and 7, the box of 7 loads
    // only when that of 3 is done. An empty list opens nothing.
    co_await LoadSceneAndWait<IStoryOpenNotiPopup>("StoryOpenNotiPopup", fill, listener);
  }
}

void ShowConfirmDungeonPopup(Ref<UserInfo> user, PopupListener listener, std::string checkType, Callback skipAction,
                             std::string skipLBKey) {
  const auto fill = [=](Handle<IConfirmDungeonEnter> box) { box->Init(checkType, user, skipAction, skipLBKey); };
  LoadScene<IConfirmDungeonEnter>("ConfirmDungeonEnter", fill, listener);
}

void ShowSuggestMembershipPopup(Ref<UserInfo> user, PopupListener listener) {
  const auto fill = [user](Handle<ISuggestMemberShipPopup> offer) { offer->Init(user); };
  LoadScene<ISuggestMemberShipPopup>("DoubleMemberSuggest", fill, listener);
}

void ShowDoubleMembershipOnlyPopup(Ref<UserInfo> user, PopupListener listener) {
  // The offer opens over the original listener, not over the question, since YesNoPopupBox has
  // already closed itself when it runs the yes action.
  const auto showOffer = [=] { ShowSuggestMembershipPopup(user, listener); };
  const auto fill = [showOffer](Handle<YesNoPopupBox> box) {
    box->Apply(GetLocalStr("POPUP_ONLY_DOUBLE_MEMBERSHIP"), showOffer, {});
    box->SetYesText("LABEL_SHOW_MEMBERSHIP");
    box->SetNoText("LABEL_CLOSE");
  };
  LoadScene<YesNoPopupBox>("YesNoPopupBox", fill, listener);
}

void ShowGuildSkillRewardToast(const Handle<ScenePopupController>& listener, const List<Value>& rewards) {
  constexpr float kHeight = 110;
  constexpr float kSeconds = 3.5f;  // longer than a plain toast: it comes while the battle loads
  if (!listener) return;
  List<Dict> bonuses;
  for (const Value& reward : rewards) {
    // Entries that are not maps are skipped, so a list of a map, a number and a map yields two
    // bonuses.
    if (reward.IsMap()) bonuses.Add(reward.AsMap());
  }
  // The values go in the order text, height, seconds, the same order in which
  // NotiPopupView::ShowToast takes them.
  listener->Send(EPopupMsg::RequireToastMsg, {GetGuildSkillRewardText(bonuses), kHeight, kSeconds});
}

}  // namespace ClientUtil
