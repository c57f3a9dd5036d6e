/*
 * Draws level-up packs from the master table and the player's records, and sends the requests that
 * buy them and claim their rows. The shop page picks its own step with GetCurStep and fills a
 * growing pool of rows, while the popup is handed a step and fills a fixed set of boxes. Neither
 * marks a row as bought or taken by itself: a successful claim sends NewUserInfoReceived, and the
 * looks are rebuilt from the records when UpdateUserInfo or Apply next runs. Rows belong to a pack
 * by Step, but purchases and claims are recorded by ID.
 */
#include "features/shop/level_up_pack.h"

#include <charconv>

#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "data/master/general_reward.h"
#include "data/master/master_level_up_pack.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

const Color kNotReached{0.5f, 0.5f, 0.5f, 1};

std::string Marked(int amount) { return Format("{0}", amount); }

// Counts the entries of type Cash alone: a row with 100 Cash and 5 of another type gives 100, a
// row without Cash gives 0.
int CashOf(const List<Ref<GeneralReward>>& rewards) {
  return rewards.Sum(
      [](const Ref<GeneralReward>& reward) { return reward->RewardType == "Cash" ? reward->RewardValue : 0; });
}

// Null table rows are dropped here, so callers dereference the result without a test.
List<Ref<MasterLvUPPackageReward>> RowsOfStep(int step) {
  return MasterTable::Instance().MasterLvUPPackageReward.Where(
      [&](const Ref<MasterLvUPPackageReward>& row) { return row && row->Step == step; });
}

// Looks at neither Enabled nor IsChapter, so the step number alone has to tell packs of both kinds
// apart. Callers test the result, as a step may have no pack.
Ref<MasterLevelUpPackShopItem> PackOfStep(int step) {
  return MasterTable::Instance().LevelUpPackShop.Find(
      [&](const Ref<MasterLevelUpPackShopItem>& pack) { return pack && pack->Step == step; });
}

}  // namespace

// ---- a row ----

void LevelUpPackItem::Apply(const Ref<MasterLvUPPackageReward>& data, const std::string& title, const std::string& desc,
                            int condition, bool buyDone, bool taken, Callback take) {
  // Replaced on each Apply, because the page reuses a row widget for other rewards.
  onTake = std::move(take);
  conditionLabel->SetText(title);
  conditionDesc->SetText(desc);
  cashCount->SetText(Marked(CashOf(data->Reward)));
  // At a condition of 10, progress 9 greys the heading and the amount, and progress 10 leaves them
  // white.
  const Color tint = data->Condition > condition ? kNotReached : Color{1, 1, 1, 1};
  conditionLabel->SetColor(tint);
  cashCount->SetColor(tint);
  immeTitle->SetActive(data->Condition == 0);
  conditionTitle->SetActive(data->Condition != 0);
  takenBtn->SetActive(taken);
  const bool reached = condition >= data->Condition;
  // takeBtn stays active on a row that is already taken and merely stops being interactable, so
  // code that looks for claimable rows has to test takenBtn as well.
  takeBtn->SetActive(reached);
  unableBtn->SetActive(!taken && !reached);
  takeBtn->SetInteractable(buyDone && !taken);
  // Reads the state that takeBtn was given just above: the lock appears on reached rows of a pack
  // that is not bought, not on unreached ones.
  lockObj->SetActive(!buyDone && takeBtn->GetNode()->IsActive());
}

void LevelUpPackItem::TakeReward() {
  if (onTake) onTake();
}

// ---- the page ----

ShopPage_LevelUp::ShopPage_LevelUp() { refreshNotiTiming = RefreshNotiTiming::WhenHidden; }

void ShopPage_LevelUp::OnCreate() {
  if (itemTemplate) itemTemplate->SetActive(false);
}

// Walks the packs in table order. If pack 1 is bought and fully claimed and pack 2 is bought with
// one row open, the answer is 2; once that row is taken and pack 3 is not bought, it is 3.
int ShopPage_LevelUp::GetCurStep(const Ref<UserInfo>& player, bool chapter) {
  const List<Ref<MasterLevelUpPackShopItem>> packs = MasterTable::Instance().LevelUpPackShop.Where(
      [&](const Ref<MasterLevelUpPackShopItem>& pack) { return pack && pack->Enabled && pack->IsChapter == chapter; });
  for (const Ref<MasterLevelUpPackShopItem>& pack : packs) {
    if (!Bought(*player, *pack)) return pack->Step;
    // Open means unclaimed, whether reached or not, so a bought pack stays current until its last
    // row is taken.
    const bool open = RowsOfStep(pack->Step).Any([&](const Ref<MasterLvUPPackageReward>& row) {
      return !player->LevelUpPackRewardRecord.Contains(row->ID);
    });
    if (open) return pack->Step;
  }
  return packs.Empty() ? -1 : packs.Last()->Step;
}

bool ShopPage_LevelUp::Bought(const UserInfo& user, const MasterLevelUpPackShopItem& pack) {
  return user.LevelUpPackShopHistory.Contains(pack.ID);
}

int ShopPage_LevelUp::Progress(const Ref<UserInfo>& user, bool chapter) {
  return chapter ? GetLastChapterNumber(user) : user->Level;
}

int ShopPage_LevelUp::GetLastChapterNumber(const Ref<UserInfo>& player) {
  return player->GetLastClearOutpostChapterNumber();
}

bool ShopPage_LevelUp::IsShowNoti(const Ref<UserInfo>& player, bool chapter) {
  if (!player) return false;
  const Ref<MasterLevelUpPackShopItem> pack = PackOfStep(GetCurStep(player, chapter));
  // An unbought pack gives no badge, however many of its rows the player has reached.
  if (!pack || !Bought(*player, *pack)) return false;
  const int progress = Progress(player, chapter);
  return RowsOfStep(pack->Step).Any([&](const Ref<MasterLvUPPackageReward>& row) {
    return row->Condition <= progress && !player->LevelUpPackRewardRecord.Contains(row->ID);
  });
}

void ShopPage_LevelUp::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  const int step = GetCurStep(player, isChapter);
  msi = PackOfStep(step);
  // With msi null, Buy and TakeReward return at once, and FirstScroll goes on waiting.
  if (!msi) return;
  title->SetText(msi->GetName());
  SetBackgroundImg(msi->Img);
  const bool bought = Bought(*player, *msi);
  buyBtn->SetActive(!bought);
  if (buyBtnSpace) buyBtnSpace->SetActive(buyBtn->IsActive());

  List<Ref<MasterLvUPPackageReward>> rows = RowsOfStep(step);
  // Both sums are made before the filter below drops the rows at condition 0. Rows of 100 at
  // condition 0, 200 at 5 and 300 at 10 give an extraCash of 100 and a total of 600, bought or
  // not.
  const auto cashWhere = [&](auto keep) {
    return rows.Sum([&](const Ref<MasterLvUPPackageReward>& row) { return keep(*row) ? CashOf(row->Reward) : 0; });
  };
  extraCash->SetText(Marked(cashWhere([](const MasterLvUPPackageReward& row) { return row.Condition == 0; })));
  totalCash->SetText(
      FormatLocal("LEVELUP_PACK_CASH_COUNT", Marked(cashWhere([](const MasterLvUPPackageReward&) { return true; }))));
  // Before the purchase the immediate row is left out of the list, its amount standing in
  // extraCash; a buyer sees it as a row to claim.
  if (!bought) rows = rows.Where([](const Ref<MasterLvUPPackageReward>& row) { return row->Condition > 0; });

  // The pool only grows. If 8 rows exist and the next pack needs 5, the loop below hides the other
  // 3 and keeps them for later.
  while (createdItems.Count() < rows.Count()) {
    const Handle<LevelUpPackItem> row = Instantiate(itemTemplate, grid->GetNode());
    createdItems.Add(row);
  }
  const int progress = Progress(player, isChapter);
  const std::string heading = GetLocalStr(isChapter ? "CODE_CHAPTER_SIMPLE" : "CODE_LV");
  // The same line stands under every row, reached or not.
  const std::string desc = GetLocalStr(isChapter ? "CODE_CLEAR" : "LABEL_COMPLETE");
  for (int i = 0; i < createdItems.Count(); ++i) {
    createdItems[i]->SetActive(i < rows.Count());
    if (i >= rows.Count()) continue;
    const Ref<MasterLvUPPackageReward> row = rows[i];
    // The callback carries the reward's ID and not the loop index, which says nothing about the
    // reward once the widget is reused.
    const int rewardID = row->ID;
    createdItems[i]->Apply(row, Format(heading, row->Condition), desc, progress, bought,
                           player->LevelUpPackRewardRecord.Contains(row->ID),
                           BindWeak([this, rewardID] { TakeReward(rewardID, false); }));
  }
  // Hidden pool rows keep the button states of their last Apply, so takeBtn is asked whether it is
  // active in the scene and not just by itself.
  allTakeBtn->SetActive(bought && createdItems.Any([](const Handle<LevelUpPackItem>& row) {
    return row->takeBtn->IsActiveInScene() && !row->takenBtn->IsActive();
  }));
  // New rows may have been added behind the spacer, so it moves to the end before the grid lays
  // out its children.
  if (bottomSpacer) bottomSpacer->MoveToLast();
  grid->Reposition();
  UpdatePrice();
  UpdatedNoti();
}

void ShopPage_LevelUp::SetBackgroundImg(const std::string& img) {
  // Each refresh of the player's data comes through here, and an unchanged image is not loaded
  // again. An unset lastImg equals no string, so the first call goes on.
  if (lastImg == img) return;
  lastImg = img;
  if (!listener) return;
  // The load may finish after the widget is gone, so the callback holds this handle and tests it
  // instead of reaching through the page.
  const Handle<Picture> picture = bg;
  listener->StartRoutine(ClientUtil::LoadTexture(
      ClientUtil::ReplaceCDN(img),
      [picture](const Ref<Texture>& texture) {
        if (picture && texture) picture->SetTexture(texture);
      },
      FilterMode::Bilinear));
}

void ShopPage_LevelUp::UpdatePrice() {
  ShopPageBase::UpdatePrice();
  if (!msi || !listener) return;
  const CallbackObject<std::string> answer = BindWeak([this](const std::string& text) { price->SetText(text); });
  listener->Send(EPopupMsg::GetIapPriceString, {msi->MarketItemID, answer});
}

void ShopPage_LevelUp::Buy() {
  if (msi && listener) listener->Send(EPopupMsg::PurchaseProduct, {msi->MarketItemID});
}

// A row passes its own ID with allTake false; TakeAllReward passes -1 with allTake true.
void ShopPage_LevelUp::TakeReward(int rewardID, bool allTake) {
  if (!msi || !listener) return;
  // The reply works through the screen and not the page, so the wait box is closed even if the
  // page has gone in the meantime.
  const Handle<ScenePopupController> screen = listener;
  screen->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqGappaLvUpReward", {{"AllTake", allTake}, {"RewardID", rewardID}, {"PackID", msi->ID}},
                          [screen](const CloudResult& result) {
                            if (!screen) return;
                            screen->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              // A call that failed outright has its text in error; a reply that
                              // came back unsuccessful is named by ErrNo. Either one serves as the
                              // key of the localized toast.
                              const std::string reason = result.failed ? result.error : result.ErrNo();
                              return screen->Send(EPopupMsg::RequireToastMsg, {GetLocalStr(reason)});
                            }
                            const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
                            screen->StartRoutine(ClientUtil::ShowRewardPopup(screen, rewards, {}, {}, [screen] {
                              if (screen) screen->Send(EPopupMsg::NewUserInfoReceived);
                            }));
                          });
}

void ShopPage_LevelUp::OnEnable() {
  ShopPageBase::OnEnable();
  // Scrolls on the first enabling only, so coming back to the page does not move the list again.
  if (scrolledOnce_) return;
  scrolledOnce_ = true;
  StartRoutine(FirstScroll());
}

// The first claimable row stands second from the top, so that the row before it shows what was taken.
Routine ShopPage_LevelUp::FirstScroll() {
  while (!msi) co_await NextFrame();
  // UpdateUserInfo sets msi and fills the rows in one call, so once the wait above ends the rows
  // are there too.
  if (!Bought(*user, *msi)) co_return;
  const int k = createdItems.FindIndex([](const Handle<LevelUpPackItem>& row) {
    return row->IsActive() && !row->takenBtn->IsActive() && row->takeBtn->IsActive();
  });
  // An index of 4 scrolls to row 3. For 0 and 1, and for -1 when no row is claimable, max gives
  // row 0.
  if (!createdItems.Empty()) MoveToTarget(scrollView, createdItems[std::max(k - 1, 0)]);
}

// ---- the offer of an earlier pack ----

void LevelUpPackageHeader::Apply(const Ref<MasterLevelUpPackShopItem>& info) {
  if (!info) return;
  if (backgroundRoot) {
    for (const Handle<Node>& variant : backgroundRoot->Children()) {
      variant->SetActive(variant->Name() == info->BackgroundType);
    }
  }
  if (title) title->SetText(info->GetName());
  int total = 0;
  int immediate = 0;
  for (const Ref<MasterLvUPPackageReward>& row : RowsOfStep(info->Step)) {
    total += CashOf(row->Reward);
    if (row->Condition < 1) immediate += CashOf(row->Reward);
  }
  if (desc) desc->SetText(FormatLocal(info->Desc, Marked(immediate)));
  if (cashCount) cashCount->SetText(FormatLocal("LEVELUP_PACK_CASH_COUNT", Marked(total)));
  if (valueText) {
    char digits[32];
    // to_chars writes no terminating null, so the string is built from the range up to the
    // returned end. It ignores the locale; a value of 3 reads "x3".
    const auto end = std::to_chars(digits, digits + sizeof digits, info->Value).ptr;
    valueText->SetText("x" + std::string(digits, end));
  }
}

// The bounds are exclusive and tested from the highest down: 50 gives Cash1, 51 Cash2, 400 Cash5
// and 401 Cash6.
std::string KappaLvUpBox::CashIconOf(int cash) {
  if (cash > 400) return "Cash6";
  if (cash > 200) return "Cash5";
  if (cash > 150) return "Cash4";
  if (cash > 100) return "Cash3";
  if (cash > 50) return "Cash2";
  return "Cash1";
}

void KappaLvUpBox::SetRewardIcon(int cash) { ClientUtil::SetTexture(rewardIcon, "ShopIcon", CashIconOf(cash)); }

void KappaLvUpBox::Apply(const Ref<MasterLvUPPackageReward>& row, const Ref<UserInfo>& player, bool buyDone) {
  data = row;
  user = player;
  conditionText->SetText(row->Condition < 1 ? GetLocalStr("KAPPA_IMMEDIATLY")
                                            : FormatLocal("KAPPA_LV_CNDT", row->Condition));
  rewardText->SetText("");
  for (const Ref<GeneralReward>& reward : row->Reward) rewardText->SetText(Marked(reward->RewardValue));
  // A box is applied again on each refresh, so its state nodes are reset before the branches below
  // turn on the one that fits.
  boxBg->SetActive(true);
  unableBtn->SetActive(false);
  takenBtn->SetActive(false);
  reqBtn->SetActive(false);
  SetRewardIcon(CashOf(row->Reward));
  const Color tint = player->Level < row->Condition ? kNotReached : Color{1, 1, 1, 1};
  // Both tints carry an alpha of 1, so the fading of a taken row has to come after these calls or
  // it would be undone.
  rewardIcon->SetColor(tint);
  conditionText->SetColor(tint);
  // Ownership is tested first: without the purchase even a row whose level is reached shows
  // unableBtn.
  if (!buyDone) return unableBtn->SetActive(true);
  if (player->LevelUpPackRewardRecord.Contains(row->ID)) {
    takenBtn->SetActive(true);
    boxBg->SetActive(false);
    rewardIcon->SetAlpha(0.5f);
    rewardText->SetAlpha(0.5f);
    conditionText->SetAlpha(0.5f);
    return;
  }
  (player->Level < row->Condition ? unableBtn : reqBtn->GetNode())->SetActive(true);
}

void KappaLvUpBox::Req() {
  const Handle<ScenePopupController> screen = father ? father : GetInParents<ScenePopupController>();
  if (!screen || !data) return;
  // The checks above come before this message, so the wait box is not raised for a request that is
  // never sent.
  screen->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqGappaLvUpReward", {{"ID", data->ID}}, [screen](const CloudResult& result) {
    if (!screen) return;
    screen->Send(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) return;
    screen->StartRoutine(
        ClientUtil::ShowRewardPopup(screen, result.reply.GetOr("Rewards", List<Value>()).AsList(), {}, {}));
    screen->Send(EPopupMsg::NewUserInfoReceived);
  });
}

void LevelUpPackagePopup::Apply(int packStep, const Ref<UserInfo>& player) {
  user = player;
  step = packStep;
  const List<Ref<MasterLvUPPackageReward>> rows = RowsOfStep(step);
  msi = PackOfStep(step);
  header->Apply(msi);
  if (!msi) return;
  const bool bought = ShopPage_LevelUp::Bought(*player, *msi);
  buyBtn->SetActive(!bought);
  soldOut->SetActive(bought);
  // The saved level is capped at the highest condition: with rows up to 50, a player at level 20
  // saves 20 and one at 63 saves 50. Past the cap the comparison stays unequal, and the same 50 is
  // written again. Without rows nothing is saved, since the cap would be 0.
  if (Preferences::GetInt(kLastOpenKey) != player->Level && !rows.Empty()) {
    int highest = 0;
    for (const Ref<MasterLvUPPackageReward>& row : rows) highest = std::max(highest, row->Condition);
    Preferences::SetInt(kLastOpenKey, std::min(player->Level, highest));
  }
  // Copied from the header's label, so header->Apply has to run first; a header without that label
  // gives an empty total.
  totalDia->SetText(header->cashCount ? header->cashCount->GetText() : "");
  soldOutLabel->SetText(GetLocalStr(msi->SoldOutMsg));
  UpdatePrice();
  // The number of boxes is fixed by the layout, unlike the shop page's pool: boxes beyond the rows
  // are hidden, and rows beyond the boxes are not shown.
  for (int i = 0; i < kappaBoxList.Count(); ++i) {
    kappaBoxList[i]->SetActive(i < rows.Count());
    if (i < rows.Count()) kappaBoxList[i]->Apply(rows[i], player, bought);
  }
}

void LevelUpPackagePopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // user is null until the first Apply, so earlier messages are ignored. The held object is
  // applied again, which relies on the update having reached that object.
  if (msg == EPopupMsg::UserInfoUpdated && user) Apply(step, user);
  if (msg == EPopupMsg::PriceLocalizationLoaded) UpdatePrice();
}

void LevelUpPackagePopup::OnBuy() {
  if (msi) Purchase(msi->MarketItemID);
}

void LevelUpPackagePopup::Purchase(const std::string& marketItemId) {
  Send(EPopupMsg::PurchaseProduct, {marketItemId});
}

void LevelUpPackagePopup::UpdatePrice() {
  if (!msi) return;
  const CallbackObject<std::string> answer = BindWeak([this](const std::string& text) { priceLabel->SetText(text); });
  Send(EPopupMsg::GetIapPriceString, {msi->MarketItemID, answer});
}
