/*
 * Shows the card growth passes: a list of those the player may see, and a pop-up where the rewards
 * of one pass are claimed step by step. The list hands the player and the chosen pass to the
 * pop-up's Init, which builds the tabs and then fills the rest. The step rows hold no progress of
 * their own: they read the pass, the claim record and the hero's card from the pop-up, so those
 * must be set before the rows are applied. Claims go to a cloud function; after a successful one
 * the screens redraw when UserInfoUpdated arrives, not from the reply itself.
 */
#include "features/gacha/card_growth_pass.h"

#include "battle/model/card_info.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/text_util.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_growth_pass.h"
#include "data/master/record_helpers.h"
#include "data/player/pass_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/shop/shop_menu.h"
#include "platform/render/texture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

namespace {

constexpr int kLargestCount = 99;
constexpr float kShownTabRight = 20;  // where the shown tab stands, right of the strip's middle

// The passes the player may see now, in table order.
List<Ref<MasterCardGrowthPass>> Showable(const Ref<UserInfo>& user) {
  // The null test comes first, so an empty table entry is left out instead of being asked.
  return Tables().MasterCardGrowthPass.Where(
      [&](const Ref<MasterCardGrowthPass>& pass) { return pass && pass->Showable(user); });
}

// Null when the player does not own the pass's hero. The callers then light no grade and count no
// step as reached.
Ref<CardInfo> TargetCard(const Ref<UserInfo>& user, const MasterCardGrowthPass& pass) {
  return user->allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == pass.TargetCardID; });
}

// Null when the player has no record for this pass, which the step rows read as nothing claimed
// yet.
Ref<CardGrowthPassInfo> Progress(const Ref<UserInfo>& user, int passID) {
  return user->CardGrowthPassInfos.Find([&](const auto& progress) { return progress->MasterID == passID; });
}

// A colour of six hexadecimal digits with the given alpha, when it reads as one.
void Tint(const Handle<Sprite>& sprite, const std::string& rgb, const std::string& alpha) {
  if (!sprite) return;
  // For example "ff8800" with "9c" is tried as "#ff88009c". Text that does not parse leaves the
  // sprite in its present colour.
  if (const std::optional<Color> color = Color::TryParse("#" + rgb + alpha)) sprite->SetColor(*color);
}

}  // namespace

// ---- The list's row

void UIListItemCardGrowthPass::Apply(const Ref<MasterCardGrowthPass>& pass) {
  UIListItem::Apply(pass);
  title->SetText(pass->GetTitle());
  if (background && !pass->ShopImg.empty()) {
    // The content server's banners come by address; one that cannot be had keeps the row's own picture.
    const Handle<Picture> picture = background;
    // The picture arrives later, when the row may be gone, so the callback holds a handle and
    // tests it before use.
    StartRoutine(ClientUtil::LoadTexture(
        ClientUtil::ReplaceCDN(pass->ShopImg),
        [picture](const Ref<Texture>& texture) {
          if (picture && texture) picture->SetTexture(texture);
        },
        FilterMode::Bilinear));
  }
  // The hero's grade lights its marks: the six plain ones, and past them one more for each transcendence grade.
  const Ref<CardInfo> card = TargetCard(_userInfo, *pass);
  // -1 stands for a hero the player does not own: no mark's index is that low, so all of them stay
  // black.
  const int shown = card ? card->grade() : -1;
  // Marks count from 0. A plain hero of grade 3 lights marks 0 to 3; a transcended one of grade 1
  // has the limit 1 + 6 = 7, which lights the six plain marks and two of the transcendence ones.
  const int limit = card && card->IsTr ? shown + 6 : shown;
  for (int i = 0; i < gradeList.Count(); ++i) {
    gradeList[i]->SetSprite(i <= 5 ? "grade_icon2" : "grade_icon3");
    gradeList[i]->SetColor(i <= limit ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1});
  }
  const int due = pass->GetRemainRewardCount(_userInfo);
  ShowIfBound(noti, due > 0);
  // 99 is still written out; from 100 on the label reads "99+".
  if (numNoti) numNoti->SetText(due > kLargestCount ? "99+" : ToText(due));
}

void UIListItemCardGrowthPass::OnChosen() {
  // The same row serves in two places. In the list pop-up its listener opens the pass; elsewhere
  // the shop menu above it in the node tree does, if there is one.
  if (const auto list = listener.As<CardGrowthPassListPopup>()) return list->ShowCardGrowthPass(this);
  if (const auto shop = GetInParents<ShopMenu>()) shop->ShowCardGrowthPass(this);
}

// ---- A step's row

void UIListItemCardGrowthPassRewards::Apply(const Ref<CardGrowthPassReward>& step) {
  UIListItem::Apply(step);
  // The pop-up set on the row goes before the listener. One of the two must lead to a pop-up whose
  // pass, record and card are already filled in, since all three are read from it here.
  const Handle<CardGrowthPassPopup> screen = pop ? pop : listener.As<CardGrowthPassPopup>();
  const Ref<MasterCardGrowthPass> pass = screen->GetData();
  const Ref<CardGrowthPassInfo> progress = screen->GetUserData();
  const Ref<CardInfo> card = screen->ci;
  for (int i = 0; i < GradeStars.Count(); ++i) {
    // Grades count from 0, so a step of grade 2 shows three stars.
    GradeStars[i]->SetActive(i < step->Grade + 1);
    GradeStars[i]->SetSprite(step->IsTR ? "grade_icon3" : "grade_icon2");
  }
  const Ref<MasterCard> hero = pass->GetTargetCard();
  if (atb && hero) MenuCardViewer::SetColor(atb, ParseEnum<CardAttribute>(hero->Element));
  if (charRoot) {
    charRoot->SetLocalPosition({step->IsTR ? pass->RewardCharTRPosX : pass->RewardCharPosX, -23, 0});
    if (hero) charRoot->SetLocalScale(hero->ImageScale * 0.85f);
  }
  if (charImg && hero) {
    // A transcendence step shows the transcended picture, or the plain one for a hero that has none.
    const std::string transcended = "CharImg/" + CardInfo::GetCardImageString(hero, step->IsTR, -1);
    // The transcended picture is loaded once as a test; only when that gives nothing does the
    // hero's plain picture take its place.
    ClientUtil::LoadTexture(step->IsTR && !Texture::Load(transcended) ? "CharImg/" + hero->Img : transcended, charImg);
  }
  if (step->FreePassReward) freePassReward->SetBox(step->FreePassReward);
  if (step->DiaPassReward) diaPassReward->SetBox(step->DiaPassReward);
  const bool upgraded = pass->IsUpgraded(_userInfo);
  // Without the hero's card no step counts as reached, whatever the claim record holds.
  const bool cleared = card && step->ClearCondition(card);
  const bool freeTaken = progress && progress->RewardedSteps.Contains(step->Step);
  const bool upgradeTaken = progress && progress->RewardedUpgradeSteps.Contains(step->Step);
  const bool freeClaim = cleared && !freeTaken;
  // The two rewards of a step are claimed apart. On a reached step of a pass not upgraded, with
  // the free reward taken, neither button shows: the free side has its taken mark, the upgrade
  // side its lock, and both have their backgrounds.
  const bool upgradeClaim = upgraded && cleared && !upgradeTaken;
  freeRewardBtn->SetActive(freeClaim);
  diaRewardBtn->SetActive(upgradeClaim);
  ShowIfBound(lockObj, !upgraded);
  ShowIfBound(rewardedRoot_Free, freeTaken);
  ShowIfBound(rewardedRoot_Dia, upgradeTaken);
  // Each background is the exact opposite of its button, so one of the two stands there at any
  // time.
  ShowIfBound(freeRewardBG, !freeClaim);
  ShowIfBound(diaRewardBG, !upgradeClaim);
}

void UIListItemCardGrowthPassRewards::OnFree() {
  if (const auto screen = listener.As<CardGrowthPassPopup>()) screen->ReqFreeReward(this);
}

void UIListItemCardGrowthPassRewards::OnUpgrade() {
  if (const auto screen = listener.As<CardGrowthPassPopup>()) screen->ReqUpgradeReward(this);
}

void CardGrowthPassTab::OnTap() {
  if (popup) popup->SelectTab(Idx);
}

// ---- One pass

void CardGrowthPassPopup::Init(const Ref<UserInfo>& user, const Ref<MasterCardGrowthPass>& pass) {
  // The player and the pass come first: InitTab and UpdatePassUI both read them.
  userInfo = user;
  mcgp = pass;
  // The template is only copied from. InitTab switches each copy on once it is filled.
  tabTemplate->GetNode()->SetActive(false);
  Send(EPopupMsg::ShowBackBtnUILayer, {Value(Handle<CardGrowthPassPopup>(this))});
  InitTab();
  UpdatePassUI();
}

void CardGrowthPassPopup::InitTab() {
  activatedPass = Showable(userInfo);
  for (int i = 0; i < activatedPass.Count(); ++i) {
    // Tabs are made only when there are too few; those that exist are filled again by position.
    if (i >= createdTabs.Count()) {
      const Handle<CardGrowthPassTab> made = Instantiate(tabTemplate, tabGrid);
      made->popup = this;
      createdTabs.Add(made);
    }
    const Handle<CardGrowthPassTab> tab = createdTabs[i];
    // Idx holds the pass's ID, not its place in the strip. SelectTab and the dots look the pass up
    // by it.
    tab->Idx = activatedPass[i]->ID;
    const Ref<MasterCard> hero = activatedPass[i]->GetTargetCard();
    tab->SetLabelText(hero ? GetLocalStr(hero->Name) : "");
    tab->OnClicked(activatedPass[i]->ID == mcgp->ID);
    tab->GetNode()->SetActive(true);
  }
  tabGrid->Reposition();
  // The shown pass's tab in view, the first when none is shown.
  Handle<CardGrowthPassTab> shown = createdTabs.Find([&](const auto& tab) { return tab->Idx == mcgp->ID; });
  if (!shown && !createdTabs.Empty()) shown = createdTabs[0];
  // The tab a little right of the middle, as far as the strip's ends allow.
  if (shown && tabScrollview) {
    // The layout is brought up to date before the scroll is worked out, as the tabs have only just
    // been placed.
    tabScrollview->UpdateLayout();
    tabScrollview->SetScroll(tabScrollview->ScrollToCenter(shown) - Vec2{kShownTabRight, 0});
    tabScrollview->RestrictWithinBounds();
  }
}

// Gives null for a pass without a record, so the record of the pass shown before never lingers.
void CardGrowthPassPopup::ReadUserData() { curInfo = Progress(userInfo, mcgp->ID); }

void CardGrowthPassPopup::UpdatePassUI() {
  title->SetText(mcgp->GetTitle());
  // The card and the claim record must be those of the new pass before UpdateUI fills the rows,
  // which read both.
  ci = TargetCard(userInfo, *mcgp);
  ReadUserData();
  if (const Ref<MasterCard> hero = mcgp->GetTargetCard(); hero && illust) {
    illust->Apply(hero, true, CardIllustration::ImageType::Default);
    illust->GetNode()->SetLocalPosition({mcgp->PopupIllustPosX, mcgp->PopupIllustPosY, 0});
    illust->GetNode()->SetLocalScale(mcgp->PopupIllustScale);
  }
  Tint(rewardBG, mcgp->RewardBGColor, "FF");
  Tint(bgBottomGradation, mcgp->BGBottomGradationColor, "FF");
  Tint(background, mcgp->BackgroundColor, "FF");
  Tint(upgradePassBG, mcgp->UpgradeBGColor, "9c");  // about 61% opaque
  UpdateUI();
  // The list opens with the highest step reached in the first row's place, the steps below it (which "Claim all" pays
  // as well) under it; with none reached it stays at its start, the highest step.
  if (cursorRow && scrollview) {
    const Handle<Node> view = scrollview->GetNode();
    const Handle<Node> first = rewardList->GetAllItems<UIListItemCardGrowthPassRewards>().First()->GetNode();
    // Both rows are measured in the view's own space and only their difference counts, so the
    // present scroll does not matter. With the first row at y 100 and the cursor's at -140, the
    // offset is -240.
    const float below =
        view->ToLocal(cursorRow->GetNode()->WorldPosition()).y - view->ToLocal(first->WorldPosition()).y;
    // The offset is measured from the first row, so the scroll starts from the list's start and
    // the result is then held within its ends.
    scrollview->ResetPosition();
    scrollview->SetScroll(scrollview->Scroll() + Vec2{0, below});
    scrollview->RestrictWithinBounds(true);
    // The cursor follows its row once more here, since the scroll has just moved it.
    if (cursor) cursor->Track();
  }
}

// Redraws all that depends on claims but leaves the scroll alone, so a claim does not throw the
// player back to another step. UpdatePassUI adds the scrolling when the pass changes.
void CardGrowthPassPopup::UpdateUI() {
  const bool upgraded = mcgp->IsUpgraded(userInfo);
  ShowIfBound(upgradedMark, upgraded);
  ShowIfBound(reqAllRewardsBtn, mcgp->GetRemainRewardCount(userInfo) > 0);
  for (const Handle<CardGrowthPassTab>& tab : createdTabs) {
    const Ref<MasterCardGrowthPass> pass = activatedPass.Find([&](const auto& one) { return one->ID == tab->Idx; });
    // The tab in front gets no dot: its rewards are already on the screen.
    ShowIfBound(tab->noti, !tab->isSelected && pass && pass->GetRemainRewardCount(userInfo) > 0);
  }
  List<Ref<CardGrowthPassReward>> steps = mcgp->PassRewards;
  steps.SortByDescending([](const Ref<CardGrowthPassReward>& step) { return step->Step; });
  rewardList->Apply(steps, userInfo, this);
  // Cleared first, so that it stays empty when no step is reached.
  cursorRow = {};
  for (const Handle<UIListItemCardGrowthPassRewards>& row :
       rewardList->GetAllItems<UIListItemCardGrowthPassRewards>()) {
    // The rows run from the highest step down, so the first one reached is the highest and the
    // search can stop.
    if (ci && row->data->ClearCondition(ci)) {
      cursorRow = row;
      break;
    }
  }
  if (cursor) {
    cursor->GetNode()->SetActive(static_cast<bool>(cursorRow));
    cursor->targetObj = cursorRow ? cursorRow->GetNode() : Handle<Node>();
  }
}

void CardGrowthPassPopup::SelectTab(int passID) {
  // A tap on the tab already shown changes nothing, and so does an ID that is not among the
  // showable passes.
  if (passID == mcgp->ID) return;
  const Ref<MasterCardGrowthPass> pass = activatedPass.Find([&](const auto& one) { return one->ID == passID; });
  if (!pass) return;
  mcgp = pass;
  for (const Handle<CardGrowthPassTab>& tab : createdTabs) tab->OnClicked(tab->Idx == passID);
  UpdatePassUI();
}

void CardGrowthPassPopup::ReqFreeReward(const Handle<UIListItemCardGrowthPassRewards>& row) {
  // Free and upgrade claims use the same function and differ only in the UpgradeReward flag.
  Claim("ReqCardGrowthPassReward", {{"MasterID", mcgp->ID}, {"ReqStep", row->data->Step}, {"UpgradeReward", false}});
}

void CardGrowthPassPopup::ReqUpgradeReward(const Handle<UIListItemCardGrowthPassRewards>& row) {
  Claim("ReqCardGrowthPassReward", {{"MasterID", mcgp->ID}, {"ReqStep", row->data->Step}, {"UpgradeReward", true}});
}

void CardGrowthPassPopup::ReqRemainRewards() { Claim("ReqRemainCardGrowthPassReward", {{"MasterID", mcgp->ID}}); }

// The way of all three claims. The wait box goes up before the call and comes down first thing in
// the reply, whether it succeeded or not.
void CardGrowthPassPopup::Claim(const std::string& function, const Dict& params) {
  Send(EPopupMsg::WaitBoxOn);
  userInfo->CallCloudFunction(function, params, BindWeak([this](const CloudResult& result) {
                                Send(EPopupMsg::WaitBoxOff);
                                if (!result.Succeeded()) {
                                  Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                                  // After a refusal the rows are drawn again from the data the
                                  // player already has; no new data is asked for.
                                  ReadUserData();
                                  UpdateUI();
                                  return;
                                }
                                // A reply without a list of rewards still opens the reward step,
                                // with an empty list.
                                const Value rewards = result.reply.GetOr("Rewards");
                                const Handle<CardGrowthPassPopup> self = this;
                                StartRoutine(ClientUtil::ShowRewardPopup(
                                    this, rewards.IsList() ? rewards.AsList() : List<Value>{}, {}, {}, [self] {
                                      // New player data is announced only after the reward pop-up
                                      // is done, and only if this screen is still there.
                                      if (self) self->Send(EPopupMsg::NewUserInfoReceived);
                                    }));
                              }));
}

void CardGrowthPassPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // A message may come without a sender; the empty name then matches neither pop-up test, while
  // UserInfoUpdated is taken from anyone.
  const std::string name = sender ? sender->GetName() : "";
  if (msg == EPopupMsg::UserInfoUpdated) {
    ReadUserData();
    UpdateUI();
  } else if (name == "GetSingleCardPopup" && msg == EPopupMsg::Opened) {
    // The screen hides while the single card is shown, and on its closing returns and announces
    // new player data.
    GetNode()->SetActive(false);
  } else if (name == "GetSingleCardPopup" && msg == EPopupMsg::Closed) {
    GetNode()->SetActive(true);
    Send(EPopupMsg::NewUserInfoReceived);
  }
}

// ---- The list of passes

void CardGrowthPassListPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  // Switched off while the list is filled and its scroll reset, and on again at the end.
  ShowIfBound(minScrollArea, false);
  Send(EPopupMsg::ShowBackBtnUILayer, {Value(Handle<CardGrowthPassListPopup>(this))});
  UpdateUI();
  if (scrollView) scrollView->ResetPosition();
  ShowIfBound(minScrollArea, true);
}

void CardGrowthPassListPopup::UpdateUI() {
  dataList = Showable(user);
  // With no pass left to show the list closes itself. This can happen on opening as well as after
  // any update of the player.
  if (dataList.Empty()) {
    Close();
    return;
  }
  List<Ref<MasterCardGrowthPass>> ordered = dataList;
  // Most rewards due first; a stable sort keeps the table's order among equals.
  ordered.SortByDescending([&](const Ref<MasterCardGrowthPass>& pass) { return pass->GetRemainRewardCount(user); });
  passList->Apply(ordered, user, this);
}

void CardGrowthPassListPopup::ShowCardGrowthPass(const Handle<UIListItemCardGrowthPass>& row) {
  // The scene is ready only later, so the player and the pass are taken now and held by value; the
  // row may show another pass by then.
  const Ref<UserInfo> player = user;
  const Ref<MasterCardGrowthPass> pass = row->data;
  ClientUtil::LoadScene<CardGrowthPassPopup>(
      "CardGrowthPassPopup", [player, pass](Handle<CardGrowthPassPopup> screen) { screen->Init(player, pass); }, this);
}

void CardGrowthPassListPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Counts of rewards due may have changed, so the rows are sorted anew and a pass no longer
  // showable drops out.
  if (msg == EPopupMsg::UserInfoUpdated) UpdateUI();
}
