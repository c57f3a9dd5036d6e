/*
 * Runs two reward claims: the gift for a first store purchase and the daily welcome gifts of a new
 * player. Both popups draw their buttons from the player's record, check that record again on a
 * tap, lock the button and put up the wait box while the server answers. A success leads to the
 * reward display and then to a message that new user info has come; a refusal becomes a toast.
 * `UserInfoUpdated` messages redraw either popup, once it has been given a player. The welcome
 * popup leaves the day tiles and the countdown to its panel.
 */
#include "features/shop/first_purchase.h"

#include "base/localization.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/master_user_level.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/record_pictures.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

void FirstPurchaseEventPopup::OnCreate() {
  ScenePopupController::OnCreate();
  // The template serves for copying and must not show up as an empty tile among the rewards.
  if (rewardTemplate) rewardTemplate->SetActive(false);
}

// Adds tiles without removing earlier ones, so a second call on the same popup would show the
// rewards twice.
void FirstPurchaseEventPopup::Apply(const Ref<UserInfo>& player) {
  user = player;
  for (const Ref<PackageInnerItem>& reward : MasterTable::Const()->FirstPurchaseReward) {
    if (reward->Hidden) continue;
    const Handle<ItemBox> box = Instantiate(rewardTemplate, grid);
    box->SetActive(true);
    box->SetBox(reward);
    // Comes after `SetBox`, because it builds on the tooltip text of the filled box.
    NameTheGift(box);
  }
  UpdateBtnState();
}

// Nothing else on the screen says what its rewards are for: a tile's tooltip says it before it explains the reward.
void FirstPurchaseEventPopup::NameTheGift(const Handle<ItemBox>& box) {
  if (!box->tooltip) return;
  // The text in force is the override where one is set, else the tooltip's own string. Either may
  // be a localization key or finished text, so it is looked up just when such a key exists.
  std::string reward = box->tooltip->descTextOverride ? box->tooltip->desc : box->tooltip->TOOLTIP_STRING;
  if (Localization::Exists(reward)) reward = ClientUtil::GetLocalStr(reward);
  const std::string gift = ClientUtil::GetLocalStr("FIRST_PURCHASE_GIFT");
  // The gift's line comes first, with the reward's text under it; an empty reward text adds no
  // blank line. The tooltip is then enabled, as the gift's line gives it something to say in any
  // case.
  box->tooltip->SetDesc(reward.empty() ? gift : gift + "\n" + reward);
  box->tooltip->SetEnabled(true);
}

// Nothing to claim before the first purchase, the claim once it is made, and a spent claim after.
void FirstPurchaseEventPopup::UpdateBtnState() {
  // State 0 shows the close button and no claim; 1 shows a live claim and no close button; 2 keeps
  // the claim in view but dead.
  const int state = user->FirstPurchaseRewardState;
  reqRewardBtn->SetInteractable(state == 1);
  reqRewardBtn->SetActive(state > 0);
  const bool ownClose = closeBtn->IsActive();
  closeBtn->SetActive(state < 1);
  // `HaveOwnClose` follows the close button, so the hub is told to look again, but just when the
  // visibility really changed.
  if (ownClose != closeBtn->IsActive()) Send(EPopupMsg::UpdateBackBtn);
}

void FirstPurchaseEventPopup::ReqReward() {
  // The state may have moved on since the button was drawn; a late tap then redraws it and sends
  // nothing.
  if (user->FirstPurchaseRewardState != 1) return UpdateBtnState();
  reqRewardBtn->SetInteractable(false);
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqFirstPurchaseReward", {}, BindWeak([this](const CloudResult& result) {
                            Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              // The refusal's message goes to the toast as the server gave it, not looked up.
                              const std::string reason = result.failed ? result.error : result.ErrNo();
                              Send(EPopupMsg::RequireToastMsg, {reason});
                              // A gift already taken cannot be claimed again, so the button stays
                              // dead; after any other refusal the player may retry.
                              reqRewardBtn->SetInteractable(reason != "ALREADY_TAKEN_REWARD");
                              return;
                            }
                            const Value rewards = result.reply.GetOr("Rewards");
                            if (!rewards.IsList()) return;
                            // Made invisible rather than inactive, since this popup still runs the
                            // reward routine. It is not shown again, because the callback closes
                            // it.
                            rootPanel->SetAlpha(0);
                            StartRoutine(ClientUtil::ShowRewardPopup(this, rewards.AsList(), {}, {}, BindWeak([this] {
                                                                       Send(EPopupMsg::NewUserInfoReceived);
                                                                       ReqClose();
                                                                     })));
                          }));
}

void FirstPurchaseEventPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Messages can arrive before `Apply` has set the player, and `UpdateBtnState` reads the player
  // unchecked.
  if (msg == EPopupMsg::UserInfoUpdated && user) UpdateBtnState();
}

// ---- the welcome gifts ----

void NewUserPresentItem::Apply(const Ref<MasterNewUserPresent>& day, int currentDay, Color futureColor, Color pastColor,
                               const Ref<UserInfo>& user) {
  static_cast<void>(futureColor);  // a day to come keeps its own colours
  title->SetText(FormatLocal("CODE_DAY", day->Day));
  label->SetText(day->GetName());
  label2->SetText(ClientUtil::GetLocalStr(day->Desc));
  // A size of 0 keeps the scene's font. Otherwise the label's height follows with 4 to spare: size
  // 20 gives height 24.
  if (day->DescSize > 0) {
    label2->fontSize = static_cast<float>(day->DescSize);
    label2->SetHeight(static_cast<float>(day->DescSize + 4));
  }
  // A text that names no alignment leaves both labels as the scene has them.
  if (const auto alignment = TryParseEnum<TextAlignment>(day->TextAlign)) {
    label->alignment = *alignment;
    label2->alignment = *alignment;
  }
  // The field holds one name or several parted by commas: "a,b,c" has one of the three drawn at
  // random. The list is kept so that `OnEnable` can draw again.
  randomImgs = Text::Split(day->Img, ',');
  ShowImage(randomImgs.Count() > 1 ? randomImgs[Util::RandomInt() % randomImgs.Count()] : day->Img);
  // Set after the first picture; later draws go through `ShowImage`, which carries this scale
  // over.
  img->GetNode()->SetLocalScale(day->ImgScale);
  // Only the days before the one reached are received; that day stays marked until its gift is taken today.
  const bool past = day->Day < currentDay;
  img->SetColor(past ? pastColor : Color{1, 1, 1, 1});
  if (imgSprite) {
    imgSprite->SetActive(!img->GetTexture());
    imgSprite->SetSprite(day->Img);
  }
  if (Highlight) Highlight->SetActive(day->Highlight && !past);
  received->SetActive(past);
  selected->SetActive(day->Day == currentDay && !Util::IsToday(user->NewUserPresentTakenDate));
}

void NewUserPresentItem::ShowImage(const std::string& name) {
  // Setting a picture may change the node's scale, so it is saved and put back. One axis is
  // enough, as the scale is uniform.
  const float scale = img->GetNode()->LocalScale().x;
  SetImg(name, img);
  img->GetNode()->SetLocalScale(scale);
  img->SetActive(img->GetTexture() != nullptr);
}

void NewUserPresentItem::OnEnable() {
  // Does nothing before `Apply` has filled the list, or for a tile with a single picture.
  if (randomImgs.Count() > 1) ShowImage(randomImgs[Util::RandomInt() % randomImgs.Count()]);
}

void NewUserPresent::Apply(const Ref<UserInfo>& player) {
  masterDatas = player->GetNewUserPresentList();
  // A day below 1 means no plan has begun, and a day beyond the list means it is over: with 7
  // gifts, day 8 hides the panel. It leaves before `user` is replaced.
  if (player->NewUserPresentDay < 1 || masterDatas.Count() < player->NewUserPresentDay) return SetActive(false);
  // Must be set before the panel is switched on, because `OnEnable` gives up without a player.
  user = player;
  SetActive(true);
  items = GetAllInChildren<NewUserPresentItem>();
  masterType = FindByID(MasterTable::Instance().NewUserPresentType, user->NewUserPresentTypeID);
  UpdateUI();
  // A panel under a hidden parent leaves the start to `OnEnable`. Where both start the timer, the
  // restart keeps it to one.
  if (IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void NewUserPresent::OnEnable() {
  if (!user) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void NewUserPresent::UpdateUI() {
  defaultDesc->SetActive(!masterType);
  if (desc) {
    desc->SetActive(masterType != nullptr);
    if (masterType) desc->SetText(masterType->GetName());
  }
  for (int i = 0; i < items.Count(); ++i) {
    // The tiles belong to the scene and are matched to days by order: with 7 days and 10 tiles,
    // the last three are hidden.
    items[i]->SetActive(i < masterDatas.Count());
    if (i < masterDatas.Count()) {
      items[i]->Apply(masterDatas[i], user->NewUserPresentDay, futureItemColor, pastItemColor, user);
    }
  }
}

// The time to the server's next midnight, when the next gift comes; once the plan is done, says so.
Routine NewUserPresent::UpdateTimer() {
  const int total = user->GetNewUserPresentList().Count();
  while (true) {
    // While the label is hidden the loop idles instead of ending, so the countdown carries on when
    // the popup shows it again.
    if (timer->IsActive()) {
      if (total < user->NewUserPresentDay) {
        timer->SetText(FormatLocal("NEW_USER_PRENSENT_DONE"));
        co_return;
      }
      const DateTime now = Util::GetServerTime();
      // At 21:30:15 server time the next midnight is 02:29:45 away.
      const TimeSpan left = now.Date().AddDays(1) - now;
      timer->SetText(FormatLocal("TO_GET_NEXT_PRESENT",
                                 Format("{0:00}:{1:00}:{2:00}", left.Hours(), left.Minutes(), left.Seconds())));
    }
    co_await Seconds(1);
  }
}

void NewUserPresentPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  UpdateUserInfo();
}

void NewUserPresentPopup::UpdateUserInfo() {
  // The panel takes in the new day before the button and the countdown are set to match it.
  panel->Apply(user);
  const bool takeable = user->CheckNewUserPresent();
  takeBtn->SetInteractable(takeable);
  // The wait for the next gift is told once today's has been taken; beside a gift to take it read as a wait for it.
  if (panel->timer) panel->timer->SetActive(!takeable);
  if (takeLabel)
    takeLabel->SetText(ClientUtil::GetLocalStr(takeable ? "NEW_USER_PRESENT_TAKE" : "NEW_USER_PRESENT_TAKEN"));
}

void NewUserPresentPopup::ReqReward() {
  // Guards against a tap on an outdated button, such as one left from before the gift was taken
  // elsewhere.
  if (!user->CheckNewUserPresent()) return UpdateUserInfo();
  takeBtn->SetInteractable(false);
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction(
      "ReqNewUserPresent", {{"Day", user->NewUserPresentDay}}, BindWeak([this](const CloudResult& result) {
        Send(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) {
          Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
          // Also frees the button locked before the call, if the gift can still be taken.
          return UpdateUserInfo();
        }
        // Runs before the reward check, so the button and tiles settle even when the reply lists
        // no rewards.
        UpdateUserInfo();
        const Value rewards = result.reply.GetOr("Rewards");
        if (!rewards.IsList()) return;
        // Unlike the first purchase popup, this one stays visible and open after the rewards.
        StartRoutine(ClientUtil::ShowRewardPopup(this, rewards.AsList(), {}, {},
                                                 BindWeak([this] { Send(EPopupMsg::NewUserInfoReceived); })));
      }));
}

void NewUserPresentPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::UserInfoUpdated && user) UpdateUserInfo();
}
