/*
 * Runs the screen of a card-collect event, from reading the event's parameters to claiming a
 * step's reward. Apply finds the running event, builds the step and hero lists from it and ends in
 * UserinfoUpdated, which redraws what depends on the player: the bar and the state of the steps. A
 * claim goes from a row's ReqReward to ReqEventReward and on to the server, and
 * NewUserInfoReceived is sent once the rewards have been shown. OnCreate has to run before Apply,
 * since the bar and the card grid are sized from the widths it stores.
 */
#include "features/meta/events/card_collect_popup.h"

#include "battle/model/card_info.h"
#include "core/colors.h"
#include "core/enum_util.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/event_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

constexpr const char* kAction = "CardCollectEvent";
// Up to four heroes keep the grid's own cell width with scrolling off; from the fifth on the list
// scrolls, in cells kWideCells times as wide.
constexpr int kFewCards = 4;
constexpr float kWideCells = 1.1f;
constexpr int kFewSteps = 5;

// A key that is absent, or holds something other than text, gives an empty text, so callers need
// no check of their own.
std::string TextOf(const Dict& params, const char* key) {
  const Value value = params.GetOr(key);
  return value.IsText() ? value.AsText() : "";
}

// A colour from the parameters, where it is given and reads.
void Tint(const Handle<Widget>& widget, const Dict& params, const char* key) {
  // The parameter holds the colour without its leading #, which is added here: FF8800 is parsed as
  // #FF8800. Text that does not parse leaves the widget's colour as it was.
  if (!widget || !params.Contains(key)) return;
  if (const std::optional<Color> color = Color::TryParse("#" + TextOf(params, key))) widget->SetColor(*color);
}

}  // namespace

// ---- A step ----

void UIListItemCardCollectEventReward::Apply(const Ref<CardCollectStep>& item) {
  UIListItem::Apply(item);
  if (item->Reward) reward->SetBox(item->Reward);
  stepLabel->SetText(std::to_string(item->CardCnt));
  // The threshold is read back from the label, so the label has to hold the bare number: a CardCnt
  // of 10 shows "10" and gives a step of 10, which the claim later sends as its CardCnt.
  step = Text::ParseInt(stepLabel->GetText());
}

// Puts the row into one of three states: claimed, claimable, or still short of heroes. The claim
// button and the received mark are never on together, because a step listed in RewardedSteps is
// not claimable however many heroes are owned.
void UIListItemCardCollectEventReward::UserinfoUpdated(const Ref<UserInfo>& player,
                                                       const Ref<CardCollectEventInfo>& record) {
  const Handle<CardCollectEventPopup> screen = father ? father : GetInParents<CardCollectEventPopup>();
  const bool claimed = record->RewardedSteps.Contains(step);
  const bool claimable = !claimed && screen && CardCollectEventPopup::OwnedCount(*player, screen->cardIDs) >= step;
  takeBtn->SetActive(claimable);
  received->SetActive(claimed);
  if (tweenPosition) {
    tweenPosition->SetEnabled(claimable);
    // Disabling the tween would leave the node wherever the motion had brought it, so it is put
    // back at the start position.
    if (!claimable) tweenPosition->GetNode()->SetLocalPosition(tweenPosition->from);
  }
  const int rows = screen ? screen->rewards.Count() : 0;
  // Each row past the fifth shrinks the holder. With seven rows over is 2, so a claimable step is
  // scaled to 1 - 0.15 = 0.85 and any other to 0.9 - 0.2 = 0.7; with five or fewer the scales are
  // 1 and 0.9.
  const float over = static_cast<float>(std::max(rows - kFewSteps, 0));
  const Handle<Node> holder = takeBtnHolder ? takeBtnHolder : takeBtn->GetNode()->Parent();
  holder->SetLocalScale(claimable ? 1 - 0.075f * over : 0.9f - 0.1f * over);
}

void UIListItemCardCollectEventReward::ReqReward() {
  const Handle<CardCollectEventPopup> screen = father ? father : GetInParents<CardCollectEventPopup>();
  if (screen) screen->ReqEventReward(step);
}

// ---- The screen ----

Ref<EnchantEvent> CardCollectEventPopup::RunningEvent() {
  return RulesHost::Get().GetCurrEvent().Find([](const auto& event) { return event->Action == kAction; });
}

// Counts cards and not distinct heroes: two copies of one listed hero add 2. The bar, the rows and
// the check before a claim all use this count, so they agree on when a step is reached.
int CardCollectEventPopup::OwnedCount(const UserInfo& player, const List<int>& cardIDs) {
  return player.allCards.Count([&](const Ref<CardInfo>& card) { return cardIDs.Contains(card->MasterCardID); });
}

// Both widths are overwritten later, so the originals are kept here. Scaling the current width
// instead would compound with each refresh.
void CardCollectEventPopup::OnCreate() {
  oriFGWidth = progressFG->Width();
  oriCardGridCellWidth = cardGrid->cellWidth;
}

void CardCollectEventPopup::Apply(const Ref<UserInfo>& player) {
  user = player;
  eventInfo = RunningEvent();
  // With no event running there is nothing to show; closing here also keeps UpdateTimer from
  // starting, which reads eventInfo unchecked.
  if (!eventInfo) return ReqClose();
  const Dict& params = eventInfo->Param;
  if (backgroundTexture && params.Contains("Background")) {
    // The content server's pictures come by address; a picture that cannot be had keeps the scene's own.
    const Handle<Picture> picture = backgroundTexture;
    StartRoutine(ClientUtil::LoadTexture(
        ClientUtil::ReplaceCDN(TextOf(params, "Background")),
        [picture](const Ref<Texture>& texture) {
          if (picture && texture) picture->SetTexture(texture);
        },
        FilterMode::Point));
  }
  Tint(background, params, "PopupBGColor");
  desc->SetText(params.Contains("Desc") ? GetLocalStr(TextOf(params, "Desc")) : "");
  Tint(desc, params, "DescColor");
  tooltip->SetText(params.Contains("Tooltip") ? GetLocalStr(TextOf(params, "Tooltip")) : "");
  if (rewardBtn && params.Contains("RewardBtn")) rewardBtn->SetSprite(TextOf(params, "RewardBtn"));
  if (rewardBtnSpike && params.Contains("RewardBtnSpike")) rewardBtnSpike->SetSprite(TextOf(params, "RewardBtnSpike"));
  if (rewardBtnSpike && params.Contains("RewardBtnSpikeFlip")) {
    // A name that is no Flip value leaves the sprite's flip untouched.
    if (const auto flip = TryParseEnum<Flip>(TextOf(params, "RewardBtnSpikeFlip"))) rewardBtnSpike->flip = *flip;
  }

  cardIDs = params.GetOr("CardIDs", List<Value>()).To<List<int>>();
  rewards.Clear();
  for (const Value& entry : params.GetOr("Rewards", List<Value>()).AsList()) {
    const auto stepRecord = New<CardCollectStep>();
    stepRecord->CardCnt = entry.AsMap().GetOr("CardCnt", 0).To<int>();
    stepRecord->Reward = Util::RecordFrom<GeneralReward>(entry.AsMap().GetOr("Reward", Dict()));
    rewards.Add(stepRecord);
  }
  // An event without steps has nothing to share the bar out by.
  if (!rewards.Empty()) {
    // Whole-number division gives the steps equal shares: a bar 502 wide with 4 steps gets cells
    // of 125, and the remaining 2 stay unused at the right.
    const int cell = FloorToInt(progressFG->Width()) / rewards.Count();
    if (const Handle<Grid> grid = rewardGrid->Get<Grid>()) grid->cellWidth = static_cast<float>(cell);
    // The grid lays its cells out from its left edge, at the bar's left end: each step stands over the middle of
    // its own share of the bar, the first one at half a share less 2.
    const Vec3 place = rewardGrid->LocalPosition();
    rewardGrid->SetLocalPosition({-2, place.y, place.z});
  }
  rewardList->Apply(rewards, user, this);

  if (cardScrollView) cardScrollView->SetEnabled(cardIDs.Count() > kFewCards);
  cardGrid->cellWidth = cardIDs.Count() > kFewCards ? oriCardGridCellWidth * kWideCells : oriCardGridCellWidth;
  List<Ref<CardInfo>> cards;
  for (const int id : cardIDs) {
    const bool owned = user->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == id; });
    // The list needs card records even for heroes the player lacks, so each ID gets a mock one;
    // its first argument tells an owned hero (-1) from a missing one.
    cards.Add(CardInfo::CreateMockCardInfo(owned ? -1 : CardInfo::NOT_OWNED_ID, id));
  }
  cardList->Apply(cards, user, this);
  const Handle<CardCollectEventPopup> self = this;
  for (const auto& row : cardList->GetAllItems<UIListItemCardViewer>()) {
    // One callback serves both ends of a press: down opens the card's info box, release hides it.
    // The handle is tested because the callback belongs to the row's viewer and not to this
    // screen.
    row->cardViewer->onPressed = [self, row](bool down, Handle<Node>) {
      if (!self) return;
      down ? self->OnPressCard(row) : self->OnReleaseCard();
    };
  }
  // Comes after both lists are filled, since it walks the reward rows and counts by cardIDs.
  UserinfoUpdated(user);
  if (IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void CardCollectEventPopup::UserinfoUpdated(const Ref<UserInfo>& player) {
  // A UserInfoUpdated message can still arrive when Apply found no event, so this is checked again
  // here.
  if (!eventInfo) return;
  cardCollectEventInfo = player->CardCollectEventInfos.Find(
      [&](const Ref<CardCollectEventInfo>& one) { return one->EventID == eventInfo->ID; });
  // A player who has claimed nothing yet may have no record of the event. An empty one stands in,
  // so the rows can read RewardedSteps without a null check.
  if (!cardCollectEventInfo) {
    cardCollectEventInfo = New<CardCollectEventInfo>();
    cardCollectEventInfo->EventID = eventInfo->ID;
  }
  // Extra copies can push the count past the number of heroes, hence the cap at 1. Owning 3 of 4
  // on a bar 301 wide gives 225.75, floored to 225; an event without heroes gives 0 and hides the
  // bar.
  const float progress =
      cardIDs.Empty() ? 0 : std::min(static_cast<float>(OwnedCount(*player, cardIDs)) / cardIDs.Count(), 1.0f);
  progressFG->SetWidth(std::floor(progress * oriFGWidth));
  progressFG->SetActive(progress > 0);
  for (const auto& row : rewardList->GetAllItems<UIListItemCardCollectEventReward>()) {
    row->UserinfoUpdated(player, cardCollectEventInfo);
  }
}

void CardCollectEventPopup::ReqEventReward(int cardCnt) {
  // The count may have changed since the button was drawn; if it is now too low, the rows are
  // redrawn and no request is sent.
  if (OwnedCount(*user, cardIDs) < cardCnt) return UserinfoUpdated(user);
  Send(EPopupMsg::WaitBoxOn, {});
  const Handle<CardCollectEventPopup> self = this;
  user->CallCloudFunction("ReqCardCollectEventReward", {{"EventID", eventInfo->ID}, {"CardCnt", cardCnt}},
                          [self](const CloudResult& result) {
                            if (!self) return;
                            // Sent before the result is looked at, so a refusal also takes the
                            // wait box down.
                            self->Send(EPopupMsg::WaitBoxOff, {});
                            if (!result.Succeeded()) {
                              self->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                              return self->UserinfoUpdated(self->user);
                            }
                            const Value rewards = result.reply.GetOr("Rewards");
                            if (!rewards.IsList()) return;
                            self->StartRoutine(ClientUtil::ShowRewardPopup(self, rewards.AsList(), {}, {}, [self] {
                              if (self) self->Send(EPopupMsg::NewUserInfoReceived, {});
                            }));
                          });
}

Routine CardCollectEventPopup::UpdateTimer() {
  // The end is fixed once, while the time left is worked out anew on each pass, so a late wake-up
  // does not add up to a wrong countdown. After the end the label keeps its last text.
  const DateTime end = eventInfo->GetRealEndDate(Util::GetServerTime()).ToServerTime();
  while (end > Util::GetServerTime()) {
    timer->SetText(ClientUtil::GetRemainTimeStr(end - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
}

void CardCollectEventPopup::OnPressCard(const Handle<UIListItemCardViewer>& row) {
  Send(EPopupMsg::ShowCardInfoBox, {Value(Ref<Object>(row->data)), row->GetNode()->WorldPosition()});
}

void CardCollectEventPopup::OnReleaseCard() { Send(EPopupMsg::HideCardInfoBox, {}); }

void CardCollectEventPopup::ReqClose() {
  // The info box is opened by a message and would otherwise outlast a screen closed while a card
  // is still pressed.
  OnReleaseCard();
  ScenePopupController::ReqClose();
}

void CardCollectEventPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    // The shop stands alone while it is open: this screen waits hidden beneath it.
    case Opened:
    case Closed:
      // Opened passes false and hides this screen, Closed passes true and shows it again; other
      // popups leave it alone.
      if (sender && sender->GetName() == "ShopMenu") SetActive(msg == Closed);
      break;
    case UserInfoUpdated: UserinfoUpdated(user); break;
    default: break;
  }
}
