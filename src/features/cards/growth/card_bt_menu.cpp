// The breakthrough screen: its panels and its three hero-piece upgrades.

#include "features/cards/growth/card_bt_menu.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/services/sound_manager.h"
#include "core/services/textures.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/record_helpers.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "features/cards/growth/card_growth_calls.h"
#include "features/cards/growth/enchanting_hold.h"
#include "features/cards/growth/growth_show.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/app_services.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

// Shorter than the 3 seconds of HideBTUpgradeEff, so after the last breakthrough the screen
// returns to the details before that routine ends.
constexpr float kLastBreakthroughSeconds = 1.8f;
constexpr float kExtraEffectSeconds = 3;

// The price grows by a fixed step for each level held and is rounded down only at the end, so
// fractional steps add up: base 10, step 2.5 and level 3 give 17.5, which costs 17.
int SkillPrice(const MasterCard& mc, int idx, int level) {
  const double base = idx == 0 ? mc.BaseSkill1ReqHeroPiece : mc.BaseSkill2ReqHeroPiece;
  const double step = idx == 0 ? mc.IncSkill1ReqHeroPiece : mc.IncSkill2ReqHeroPiece;
  return FloorToInt(base + step * level);
}

}  // namespace

bool CardBTMenu::IsFull(const CardInfo& card) {
  // Full means the additional level has reached the breakthrough level and the experience stands
  // one point below that level's length: 99 of 100. Feeding is limited to the same point, so the
  // level itself is not passed.
  return card.BTAddLevel == card.BTLevel && card.BTCurrentExp + 1 == card.GetReqBTExp(card.BTLevel);
}

// Rows and panels.

void CardBTStatViewer::Apply(const Ref<CardStat>& stat, int i) {
  // The stat already includes the breakthrough share, so the base is found by subtraction: a total
  // of 120 with a share of 20 shows 100, +20 and 120.
  const int total = stat->GetStat(i);
  const int bt = stat->btStat[i];
  baseStat->SetText(ToText(total - bt));
  if (totalStat) {
    totalStat->SetText(ToText(total));
    totalStat->color = ViewColor::kWhite;
  }
  WriteIfBound(addStat, FormatValue(bt, "+#;-#;0"));
}

void CardBTInfoViewer::OnCreate() { ShowIfBound(thumb, false); }

void CardBTInfoViewer::Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& user, int trSkillIdx) {
  // The panel keeps this reference and UpdateExpBar raises the level on it directly. Applying
  // another card here is also what ends a bar run still under way.
  ci = card;
  userInfo = user;
  TrSkillIdx = trSkillIdx;
  SPHeroPieceIcon->SetSprite(ci->GetHeroPieceSpriteName());
  LBHeroPieceCnt->SetText(Format("x {0}", ci->GetHeroPieceCnt(user)));
  LBBTAddLevel->SetText(GetLocalStr("LABEL_BRAKETHROUGH") + Format(" Lv.{0} / {1}", ci->BTAddLevel, ci->BTLevel));
  const int req = ci->GetReqBTExp(ci->BTAddLevel);
  expText->SetText(Format("{0} : {1} / {2}", GetLocalStr("CODE_EXP"), ci->BTCurrentExp, req));
  // A level without a length leaves the gauge as it was, since there is nothing to measure the
  // experience against.
  if (req > 0) expBar->SetGauge(ci->BTCurrentExp, req, true);
  ShowIfBound(thumb, false);
  for (int i = 0; i < cardDetailStat.Count() && i < CardStat::COUNT; ++i) cardDetailStat[i]->Apply(ci->cardStat, i);
}

// The gain of one single level, taken from the master card: 50 at level 5 and 38 at level 4 give
// 12. It does not depend on the card's other bonuses.
int CardBTInfoViewer::GetDiff(int atLevel, StatType type) const {
  const auto mc = ci->GetMasterCard();
  return mc->GetBTStat(type, atLevel) - mc->GetBTStat(type, atLevel - 1);
}

void CardBTInfoViewer::StatEffect(int diff, const std::string& icon) {
  ShowStatGain(statEffectPrefab, statEffectPos, diff, icon);
}

Routine CardBTInfoViewer::ShowLevelUpEffect() {
  SoundManager::Instance()->PlaySfx(soundLevelUp);
  if (!statEffectPrefab) co_return;
  // The level is read once before the waits, so all three numbers belong to the same level even if
  // the bar raises the card again in between.
  const int at = ci->BTAddLevel;
  StatEffect(GetDiff(at, StatType::Atk), "Attack");
  co_await Seconds(0.05f);
  StatEffect(GetDiff(at, StatType::Rcv), "Heal");
  co_await Seconds(0.05f);
  StatEffect(GetDiff(at, StatType::Hth), "Health");
}

// Each level gained quickens the bar a little; once quick enough a level starts just below full.
Routine CardBTInfoViewer::UpdateExpBar(Ref<CardInfo> newci, Callback onLevelUp) {
  // Runs the bar once for each level gained and a last time up to the remaining experience. The
  // bar reports a full gauge through onFull, which starts OnLevelUp; that raises the level on the
  // panel's card, and this loop goes on from there.
  constexpr float kSpeedStep = 0.175f;
  constexpr float kQuick = 0.8f;
  expBar->GetNode()->SetActive(true);
  levelUpAction = std::move(onLevelUp);
  // Handlers left from an earlier run are dropped first, or one full bar would count as several
  // levels.
  expBar->onFull.Clear();
  expBar->onFull.Add(BindWeak([this] { StartRoutine(OnLevelUp(levelUpAction)); }));
  co_await Seconds(0.7f);
  // Kept so that the bar gets its own speed back when the run ends, whichever way it ends.
  const float origin = expBar->aniSpeed;
  float speed = origin;
  // Another card applied to the panel meanwhile ends the run: the bar then never fills for this one.
  const Ref<CardInfo> running = ci;
  while (ci == running) {
    ShowIfBound(thumb, true);
    isFull = false;
    const int req = ci->GetReqBTExp(ci->BTAddLevel);
    if (req <= 0) break;  // a level without a length never fills
    int target = newci->BTCurrentExp;
    if (ci->BTAddLevel < newci->BTAddLevel) {
      // While levels remain the aim is the full length. With an origin of 0.5 the first level runs
      // at 0.675 and the second at 0.85, which is past kQuick, so that one starts at one point
      // below full.
      target = req;
      speed += kSpeedStep;
    } else {
      speed = origin;
    }
    ci->BTCurrentExp = speed < kQuick ? std::min(ci->BTCurrentExp, req - 1) : req - 1;
    // The first call puts the bar at its starting point and the second gives it the value to run
    // to.
    expBar->SetGauge(ci->BTCurrentExp, req, true);
    expBar->SetGauge(target, req);
    expBar->aniSpeed = speed;  // after the aim, which takes the bar's own speed again
    SoundManager::Instance()->PlaySfx(soundEnchant);
    while (target >= req && !isFull && ci == running) co_await NextFrame();
    co_await Seconds(0.5f);
    // If no level was gained in this pass, the bar was on its way to the remaining experience and
    // the run is over after another short wait.
    if (!isFull) {
      co_await Seconds(0.5f);
      break;
    }
  }
  expBar->aniSpeed = origin;
  ShowIfBound(thumb, false);
  // The panel takes the updated card only if it still shows the one the run began with; a card
  // applied meanwhile is kept.
  if (ci == running) ci = newci;
  expBar->onFull.Clear();
  levelUpAction = {};
}

Routine CardBTInfoViewer::OnLevelUp(Callback onLevelUp) {
  // This releases the wait in UpdateExpBar, which then starts its next pass with the raised level
  // and the experience at zero set just below.
  isFull = true;
  ci->BTAddLevel += 1;
  ci->BTCurrentExp = 0;
  if (onLevelUp) onLevelUp();
  ShowIfBound(thumb, false);
  if (expBarFullEff && expBarFront) {
    const Handle<Node> made = Instantiate(expBarFullEff, expBarFront);
    ClientUtil::InitTransform(made);
    made->SetActive(true);
    DestroyAfter(made, 2);
  }
  if (LBBTAddLevel) {
    LBBTAddLevel->SetText(Format("Lv.{0} / {1}", ci->BTAddLevel, ci->BTLevel));
    // The stats and the team share are counted for the raised level before the rows read them;
    // otherwise the rows would show the level before.
    ci->UpdateBasicInfo(TrSkillIdx, false);
    ci->CalcTeamBonus(userInfo);
    for (int i = 0; i < cardDetailStat.Count() && i < CardStat::COUNT; ++i) cardDetailStat[i]->Apply(ci->cardStat, i);
  }
  co_await ShowLevelUpEffect();
}

void BTUpgradeMenu::Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& user) {
  const int price = card->GetReqHeroPiece();
  title->SetText(GetLocalStr("LABEL_BRAKETHROUGH_2"));
  for (const Handle<Sprite>& icon : {priceIcon, priceIcon_Disabled}) {
    if (icon) icon->SetSprite(card->GetHeroPieceSpriteName());
  }
  LBPrice->SetText(ToText(price));
  WriteIfBound(LBPrice_Disabled, ToText(price));
  // Both the pieces and a level still to gain are needed. The choice shows either the live button
  // or its disabled twin, each with its own price text.
  const bool can = card->GetHeroPieceCnt(user) >= price && card->BTLevel < card->GetMasterCard()->MaxBTLevel;
  upgradeBtn->SetInteractable(can);
  upgradeBtn->GetNode()->SetActive(can);
  upgradeDisabledBtn->SetActive(!can);
  if (priceTable) priceTable->Reposition();
  if (priceTable_Disabled) priceTable_Disabled->Reposition();
  curBTLv->SetText(Format("Lv.{0}", card->BTLevel));
  curStatus->SetText(card->GetBTStatus(card->BTLevel, false));
  nextBTLv->SetText(Format("Lv.{0}", card->BTLevel + 1));
  nextStatus->SetText(card->GetBTStatus(card->BTLevel + 1, true));
}

void BTExtraBox::Apply(const Ref<CardInfo>& card) {
  const Ref<MasterCard> mc = card->GetMasterCard();
  upgradePriceIcon->SetSprite(card->GetHeroPieceSpriteName());
  if (boxType == BTType::Cost) {
    // The list holds the additional level that each step needs, and the steps already taken are
    // the index of the next one. With 5 and 10 listed and one step taken, the next needs level 10;
    // with two taken there is none. A hero with an empty list has no such box.
    const List<int>& thresholds = mc->ReqBTLevelForDecCost;
    if (thresholds.Empty()) return GetNode()->SetActive(false);
    // With no step taken yet the text describes the first one, so it does not speak of a reduction
    // of 0.
    LBDesc->SetText(GetLocalStr("CODE_BT_DESC_COST", false, std::max(1, card->BTDecCost)));
    LBLevel->SetText(GetLocalStr("LEVEL_PER_MAX_LEVEL", false, card->BTDecCost, thresholds.Count()));
    LBUpgradePrice->SetText(ToText(mc->BTCostUpgradePrice));
    // Tested before each lookup below, because after the last step the index would lie past the
    // end of the list.
    const bool hasNext = card->BTDecCost < thresholds.Count();
    BtnUpgrade->GetNode()->SetActive(hasNext && card->BTAddLevel >= thresholds[card->BTDecCost]);
    const bool waiting = hasNext && card->BTAddLevel < thresholds[card->BTDecCost];
    LBReqBTLevel->SetText(waiting ? GetLocalStr("CODE_REQ_BTLEVEL_UNLOCK", false, thresholds[card->BTDecCost])
                                  : std::string());
    return;
  }
  const int idx = boxType == BTType::Skill1 ? 0 : 1;
  const List<int>& thresholds = idx == 0 ? mc->ReqBTLevelForSkill1 : mc->ReqBTLevelForSkill2;
  const int skillID = idx == 0 ? mc->Skill1 : mc->Skill2;
  const Ref<MasterSkill> skill = skillID > 0 ? FindByID(MasterTable::Instance().MasterSkill, skillID) : nullptr;
  // The box hides itself when the hero has no steps for this skill or the skill is not in the
  // master table. UpdateUI then skips it, since it applies active boxes only.
  if (thresholds.Empty() || !skill) return GetNode()->SetActive(false);
  const int level = idx == 0 ? card->BTSkill1Lv : card->BTSkill2Lv;
  const bool upgradable = level < thresholds.Count() && card->BTAddLevel >= thresholds[level];
  UpdateSkillUI(skill, level, thresholds, SkillPrice(*mc, idx, level), upgradable);
}

void BTExtraBox::UpdateSkillUI(const Ref<MasterSkill>& skill, int btSkillLv, const List<int>& reqBTLv, int upgradePrice,
                               bool upgradable) {
  WriteIfBound(LBTitle, GetLocalStr("CODE_FORM_BTSKILL_TITLE", false, skill->GetName()));
  if (icon) ClientUtil::SetTexture(icon, "SkillIcon", skill->IconFullName);
  LBDesc->SetText(skill->GetBTDesc(std::max(1, btSkillLv)));
  LBLevel->SetText(GetLocalStr("LEVEL_PER_MAX_LEVEL", false, btSkillLv, reqBTLv.Count()));
  LBUpgradePrice->SetText(ToText(upgradePrice));
  BtnUpgrade->GetNode()->SetActive(upgradable);
  // Not upgradable can mean that the level is short or that all steps are done. Only the first
  // leaves a requirement to show, and the count keeps the lookup inside the list.
  const bool waiting = !upgradable && btSkillLv < reqBTLv.Count();
  LBReqBTLevel->SetText(waiting ? GetLocalStr("CODE_REQ_BTLEVEL_UNLOCK", false, reqBTLv[btSkillLv]) : std::string());
}

// The screen.

void CardBTMenu::OnCreate() {
  upgradeResult->GetNode()->SetActive(false);
  btLevelUpMenu->GetNode()->SetActive(false);
  upgradeBlocker->SetActive(false);
}

void CardBTMenu::Open(const Ref<UserInfo>& player, const Ref<CardInfo>& card, int trSkillIdx, Callback onClose) {
  user = player;
  closeCallback = std::move(onClose);
  TrSkillIdx = trSkillIdx;
  cardViewer->Apply(card, TrSkillIdx);
  infoBox->Apply(card, user, TrSkillIdx);
  btUpgradeMenu->Apply(card, user);
  // UpdateUI sets curCardInfo, which HideBreakThrowUpgrade needs a few lines below because it ends
  // in ShowCardDetail. The two calls cannot change places.
  UpdateUI(card);
  blocker->SetActive(false);
  HideBreakThrowUpgrade();
  Send(EPopupMsg::ShowBackBtnUILayer, {Handle<CardBTMenu>(this)});
  // The tutorial starts only for a hero whose grade has opened breakthrough and who can break
  // through now, and only while the player's history lacks its entry.
  if (card->Grade >= MasterTable::Const()->BTOpenGrade &&
      !user->EasterEggRewardHistory.Contains("Tutorial_CardAwaken") && card->CanBTUpgrade(user))
    AppServices::Get().StartTutorial("CardAwaken");
}

void CardBTMenu::UpdateUI(const Ref<CardInfo>& ci) {
  const Ref<MasterCard> mc = ci->GetMasterCard();
  title->SetText(ci->GetName() + " " + GetLocalStr("LABEL_BRAKETHROUGH"));
  heroPieceTitle->SetText(mc->GetHeroPieceName(user));
  if (heroPieceTooltip) heroPieceTooltip->SetDesc(mc->GetHeroPieceTooltip(user));
  curCardInfo = ci;
  // At breakthrough level 0 there is no additional level to reach, so feeding is closed just as it
  // is for a full card.
  const bool noFeed = ci->BTLevel == 0 || IsFull(*ci);
  enchantOffBtn->SetActive(noFeed);
  enchantBtn->SetActive(!noFeed);
  const bool atTop = ci->BTLevel >= mc->MaxBTLevel;
  btOffBtn->SetActive(atTop);
  btBtn->SetActive(!atTop);
  // The mark needs both a level still to gain and enough pieces for it.
  newNoti->SetActive(!atTop && ci->GetHeroPieceCnt(user) >= ci->GetReqHeroPiece());
  for (const auto& box : {costUpgradeBox, skill1, skill2}) {
    if (box->GetNode()->IsActive()) box->Apply(ci);
  }
  btExtraUpgradeGrid->Reposition();
  const int openGrade = MasterTable::Const()->BTOpenGrade;
  lockedRoot->SetActive(ci->Grade < openGrade);
  // The comparison includes the opening grade itself: a grade of 4 lights the stars with index 0
  // to 4, which makes five.
  for (int i = 0; i < unlockStars.Count(); ++i) unlockStars[i]->SetActive(i <= openGrade);
  unlockGradeStarGrid->Reposition();
}

void CardBTMenu::ShowCardDetail() {
  // The page is asked before MovePage changes it, so the level-up menu is closed only when it was
  // really the open page.
  if (cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Enchant) btLevelUpMenu->OnClose();
  blocker->SetActive(false);
  // The cover is the enchanting state's: a presentation that plays on behind the details keeps it until it ends.
  enchantingBlocker->SetActive(enchanting);
  // The hub's count of the deck after an answer clears the share of every hero outside the deck and tells the screen
  // nothing: counted again here, the rows read on the details what they read before a breakthrough or a feed.
  curCardInfo->CalcTeamBonus(user);
  infoBox->Apply(curCardInfo, user, TrSkillIdx);
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::CardDetail);
  btLevelUpMenu->GetNode()->SetActive(false);
  UpdateUI(curCardInfo);
  EffectOff();
}

void CardBTMenu::EffectOff() {
  ShowIfBound(createdEnchanting, false);
  ShowIfBound(createdFinish, false);
  ShowIfBound(createdBT, false);
  ShowIfBound(createdMythBT, false);
}

void CardBTMenu::ShowEnchantMenu() {
  // A full card cannot take experience; the message asks for a breakthrough instead, and the page
  // does not change.
  if (IsFull(*curCardInfo)) return ToastMaxBTAddLevel();
  cardViewer->SetSort("Top", ScenePopupController::kUnchanged);
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::Enchant);
  btLevelUpMenu->GetNode()->SetActive(true);
  btLevelUpMenu->Apply(curCardInfo, user, cardViewer);
  btLevelUpMenu->OnOpen();
  blocker->SetActive(true);
}

void CardBTMenu::ShowBreakThrowUpgrade() {
  if (curCardInfo->BTLevel >= curCardInfo->GetMasterCard()->MaxBTLevel) return ToastMaxBTLevel();
  // ReqClose reads this flag first, so that going back leaves the upgrade panel and not the whole
  // screen.
  breakThrowUpgrading = true;
  infoBox->GetNode()->SetActive(false);
  title->GetNode()->SetActive(false);
  btUpgradeMenu->GetNode()->SetActive(true);
  cardViewer->SetSort("Top", ScenePopupController::kUnchanged);
  blocker->SetActive(true);
}

// Undoes ShowBreakThrowUpgrade and also lifts the cover laid for the last breakthrough. Open uses
// it to bring the screen into its starting state.
void CardBTMenu::HideBreakThrowUpgrade() {
  breakThrowUpgrading = false;
  infoBox->GetNode()->SetActive(true);
  title->GetNode()->SetActive(true);
  btUpgradeMenu->GetNode()->SetActive(false);
  upgradeBlocker->SetActive(false);
  ShowCardDetail();
}

void CardBTMenu::CloseUpgradeResult() {
  ShowCardDetail();
  upgradeResult->Hide();
}

void CardBTMenu::UpdateSelectedCard(const Ref<CardInfo>& ci) {
  // Counted again with its family's share, as the panel counts a fed level: the hub's count of the deck's stats
  // after an answer clears every card's share, and the rows would fall from the totals they showed to the bare stats.
  ci->CalcTeamBonus(user);
  cardViewer->Apply(ci, TrSkillIdx);
  infoBox->Apply(ci, user, TrSkillIdx);
  btUpgradeMenu->Apply(ci, user);
  UpdateUI(ci);
  Send(EPopupMsg::CardInfoUpdated, {ci});
}

void CardBTMenu::ToastMaxBTLevel() { Toast(GetLocalStr("TOAST_MAX_BTLEVEL")); }
void CardBTMenu::ToastMaxBTAddLevel() { Toast(GetLocalStr("TOAST_REQ_BTLEVEL_UP")); }

// The three upgrades.

void CardBTMenu::AskShared(Callback request) {
  // The question is put only if the hero shares its pieces with another one, the player owns that
  // other one, and the player has not ticked it away. Otherwise the request goes out at once.
  const Ref<MasterCard> mc = curCardInfo->GetMasterCard();
  const bool shared =
      mc->HeroPieceShareCardID >= 0 && askSpendShareHeroPiece &&
      user->allCards.Any([&](const auto& own) { return own->MasterCardID == mc->HeroPieceShareCardID; });
  if (!shared) return request();
  const Ref<MasterCard> partner = FindByID(MasterTable::Instance().MasterCard, mc->HeroPieceShareCardID);
  // Ticking the box clears askSpendShareHeroPiece, so later upgrades on this screen go out without
  // the question until the flag is set again.
  ClientUtil::ShowYesNoPopupWithCheckBox(
      GetLocalStr("POPUP_INFO_SHARE_HEROPIECE", false, mc->GetHeroPieceName(user), partner ? partner->GetName() : ""),
      this, request, BindWeak([this](bool ticked) { askSpendShareHeroPiece = !ticked; }),
      BindWeak([this] { askSpendShareHeroPiece = true; }), maxSortOrder, "Top");
}

// The wait box opened here is closed by the first line of OnReply, so a request sent this way has
// to answer there.
void CardBTMenu::SendUpgrade(Callback send) {
  Send(EPopupMsg::WaitBoxOn);
  send();
}

void CardBTMenu::BreakThrow() {
  if (!curCardInfo) return;
  if (curCardInfo->BTLevel >= curCardInfo->GetMasterCard()->MaxBTLevel) {
    ToastMaxBTLevel();
    // With the upgrade panel open this only goes back to the details, as ReqClose leaves one layer
    // at a time.
    return ReqClose();
  }
  AskShared(BindWeak([this] { _breakThrow(); }));
}

// The request half of each upgrade, once the shared pieces are agreed to.
void CardBTMenu::_breakThrow() {
  // The pieces are counted here, after the question about sharing; the cost and skill upgrades
  // count them before they ask.
  if (curCardInfo->GetHeroPieceCnt(user) < curCardInfo->GetReqHeroPiece())
    return Toast(GetLocalStr("NotEnough_HeroPiece"));
  SendUpgrade(BindWeak([this] {
    // The function name and the index travel with the reply so that OnReply knows which upgrade it
    // answers; -1 stands for no skill.
    CardGrowthCalls::BreakThrough(user, curCardInfo, Bind(&CardBTMenu::OnReply, std::string("BreakThrough"), -1));
  }));
}

void CardBTMenu::UpgradeBTCost() {
  if (!curCardInfo) return;
  const Ref<MasterCard> mc = curCardInfo->GetMasterCard();
  if (curCardInfo->GetHeroPieceCnt(user) < mc->BTCostUpgradePrice) return Toast(GetLocalStr("NotEnough_HeroPiece"));
  const List<int>& thresholds = mc->ReqBTLevelForDecCost;
  // This has to come before the lookup below: with all steps taken, BTDecCost equals the count and
  // would point past the list.
  if (curCardInfo->BTDecCost >= thresholds.Count()) {
    Toast(GetLocalStr("Already_Max_BTDecCost"));
    return UpdateUI(cardViewer->ci);
  }
  if (curCardInfo->BTAddLevel < thresholds[curCardInfo->BTDecCost]) {
    Toast(GetLocalStr("NotEnough_BTLevel"));
    // Besides the message, the buttons are drawn again from the viewer's card, so they match its
    // present state.
    return UpdateUI(cardViewer->ci);
  }
  AskShared(BindWeak([this] { _upgradeBTCost(); }));
}

void CardBTMenu::_upgradeBTCost() {
  SendUpgrade(BindWeak([this] {
    CardGrowthCalls::UpgradeCost(user, curCardInfo,
                                 Bind(&CardBTMenu::OnReply, std::string("BreakThroughDecCostUP"), -1));
  }));
}

void CardBTMenu::UpgradeBTSkill(int idx) {
  // Only 0 and 1 name a skill; the choices below would treat other numbers as the second one.
  if (!curCardInfo || idx > 1 || idx < 0) return;
  const Ref<MasterCard> mc = curCardInfo->GetMasterCard();
  const int level = idx == 0 ? curCardInfo->BTSkill1Lv : curCardInfo->BTSkill2Lv;
  if (curCardInfo->GetHeroPieceCnt(user) < SkillPrice(*mc, idx, level))
    return Toast(GetLocalStr("NotEnough_HeroPiece"));
  const List<int>& thresholds = idx == 0 ? mc->ReqBTLevelForSkill1 : mc->ReqBTLevelForSkill2;
  if (level >= thresholds.Count()) {
    Toast(GetLocalStr("Already_Max_BTDecCost"));
    return UpdateUI(cardViewer->ci);
  }
  // The skill's level is the index of the next requirement: with 3, 6 and 9 listed, a skill at
  // level 2 needs an additional level of 9.
  if (curCardInfo->BTAddLevel < thresholds[level]) {
    Toast(GetLocalStr("NotEnough_BTLevel"));
    return UpdateUI(cardViewer->ci);
  }
  AskShared(BindWeak([this, idx] { _upgradeBTSkill(idx); }));
}

void CardBTMenu::_upgradeBTSkill(int idx) {
  SendUpgrade(BindWeak([this, idx] {
    CardGrowthCalls::UpgradeSkill(user, curCardInfo, idx,
                                  Bind(&CardBTMenu::OnReply, std::string("BreakThroughSkillUp"), idx));
  }));
}

void CardBTMenu::OnReply(const std::string& function, int skillIdx, const CloudResult& result,
                         const Ref<CardInfo>& updated) {
  Send(EPopupMsg::WaitBoxOff);
  // No card in the reply means the upgrade was refused; the player is told why and the screen
  // stays as it was.
  if (!updated) return Toast(CardGrowthCalls::RefusalText(result));
  updated->UpdateBasicInfo(TrSkillIdx, false);
  Send(EPopupMsg::CardInfoUpdated, {updated});
  // The updated card has already been sent on above, so others hear of it even if the screen
  // closed while the request ran. Its own panels and effects are left alone from here.
  if (sceneClosed) return;
  if (function == "BreakThrough") {
    ShowBTUpgradeEff(updated->BTLevel >= updated->GetMasterCard()->MaxBTLevel);
    UpdateSelectedCard(updated);
    return Send(EPopupMsg::NewUserInfoReceived);
  }
  UpdateSelectedCard(updated);
  // An index of -1 picks the cost box, 0 the first skill and 1 the second. The flash goes on the
  // box's icon if it has one, or else on the box.
  const Handle<BTExtraBox> box = skillIdx < 0 ? costUpgradeBox : skillIdx == 0 ? skill1 : skill2;
  ShowBTExtraUpgradeEff(box->icon ? box->icon->GetNode() : box->GetNode());
  Send(EPopupMsg::NewUserInfoReceived, {user});
}

// Effects.

void CardBTMenu::ShowBTUpgradeEff(bool closeAfterShow) {
  // Without this the timer of the breakthrough before would hide the new effect too early.
  StopRoutine("HideBTUpgradeEff");
  btUpgrading = true;
  ShowIfBound(createdBT, false);
  ShowIfBound(createdMythBT, false);
  // After the last breakthrough the screen is covered until HideBreakThrowUpgrade runs from the
  // timer below, so no further press gets in between.
  upgradeBlocker->SetActive(closeAfterShow);
  // The myth effect needs both the tier and a bound prefab; without the prefab the ordinary one
  // plays.
  const bool myth = curCardInfo && curCardInfo->tier() >= MYTH_TIER && mythBtEffect;
  Handle<Node>& shown = myth ? createdMythBT : createdBT;
  // Each effect is made once, then kept hidden and shown again for later breakthroughs.
  if (!shown) shown = Instantiate(myth ? mythBtEffect : btEffect, cardViewer->GetNode());
  ClientUtil::InitTransform(shown);
  shown->SetActive(true);
  SoundManager::Instance()->PlaySfx(soundBTLevelUp);
  StartRoutine(HideBTUpgradeEff(), "HideBTUpgradeEff");
  if (closeAfterShow) {
    After(kLastBreakthroughSeconds, [this] {
      btUpgrading = false;
      ShowIfBound(createdBT, false);
      ShowIfBound(createdMythBT, false);
      HideBreakThrowUpgrade();
      ToastMaxBTLevel();
    });
  }
}

Routine CardBTMenu::HideBTUpgradeEff() {
  co_await RealSeconds(1);
  // The upgrading state ends after 1 second but the effect stays for 2 more, 3 in all.
  btUpgrading = false;
  co_await RealSeconds(2);
  ShowIfBound(createdBT, false);
  ShowIfBound(createdMythBT, false);
}

// The flash is cleared 3 s after it was made, and with it whichever flash stands by then.
void CardBTMenu::ShowBTExtraUpgradeEff(const Handle<Node>& effRoot) {
  // The flash before is removed first, so two upgrades in quick succession do not leave one
  // behind.
  ClearEffect();
  createdExtra = Instantiate(extraEffect, effRoot);
  ClientUtil::InitTransform(createdExtra);
  createdExtra->SetActive(true);
  After(kExtraEffectSeconds, [this] { ClearEffect(); });
}

void CardBTMenu::ClearEffect() {
  if (createdExtra) Destroy(createdExtra);
  createdExtra = {};
}

// The level-up result.

void CardBTMenu::OnStartEnchant(bool applyFFMode) { enchantHolds.Start(*this, applyFFMode); }

void CardBTMenu::OnEndEnchant(bool applyFFMode) {
  // The feed's use count is reset only when the hold reports true for this end, not after each
  // call.
  if (enchantHolds.End(*this, applyFFMode)) btLevelUpMenu->ResetExpUseCount();
}

Routine CardBTMenu::OnUpgradeComplete(Dict data, std::string type) {
  EffectOff();
  // The state before the feed is needed to show the gain. If no copy was put aside, the current
  // card is copied now, before the answer replaces it; the stored copy is cleared so that it
  // serves one answer only.
  const Ref<CardInfo> before = cardBeforeUpgrade ? cardBeforeUpgrade : Util::DeepCopy(curCardInfo);
  cardBeforeUpgrade = nullptr;
  const Ref<CardInfo> after = Util::RecordFrom<CardInfo>(data["UserCardInfo"]);
  after->UpdateBasicInfo(TrSkillIdx, false);
  user->ApplyUpdatedCard(after);
  Send(EPopupMsg::CardInfoUpdated, {after});
  // The player's data has been updated already. The show and the redrawing are only for an answer
  // about the hero on this screen.
  if (before->ID == after->ID) {
    // The enchanting state lasts through the awaited show, and OnMessage leaves the item list
    // alone meanwhile. It is released by hand below, before the player's data is announced.
    EnchantingHold<CardBTMenu> hold(*this, true);
    if (type == "Enchant") {
      btLevelUpMenu->OnClose();
      co_await ShowEnchantEffect(before, after);
      // The screen can close during the wait, and nothing of it may be touched after that.
      if (sceneClosed) co_return;
    }
    curCardInfo = after;
    UpdateSelectedCard(after);
    // As the hero's enchant page: the fed page under the result reads the card as it now stands.
    if (type == "Enchant") btLevelUpMenu->Apply(after, user, cardViewer);
    hold.Release();
  }
  Send(EPopupMsg::NewUserInfoReceived, {user});
  GrowthShow::ReturnedExpItems(*this, data, true);
}

// The fed levels come in on the card; then the result, and the card comes to life.
Routine CardBTMenu::ShowEnchantEffect(Ref<CardInfo> before, Ref<CardInfo> after) {
  const Handle<Node> colour = cardViewer->color ? cardViewer->color->GetNode() : cardViewer->GetNode();
  if (!createdEnchanting) createdEnchanting = Instantiate(enchantEffect, colour);
  // The effect is reused between feeds, so it is put under the colour node and reset each time,
  // not just when it is made.
  createdEnchanting->SetParent(colour);
  ClientUtil::InitTransform(createdEnchanting);
  createdEnchanting->SetActive(true);
  // The callback holds a handle and checks it at each level, because the screen may go while the
  // levels are still coming in.
  Handle<CardBTMenu> self = this;
  co_await btLevelUpMenu->FeedExp(before, after, [self] {
    if (!self) return;
    const Handle<Node> colour = self->cardViewer->color ? self->cardViewer->color->GetNode()->Parent() : Handle<Node>();
    GrowthShow::Burst(self->levelUpEffect, colour ? colour : self->cardViewer->GetNode(), 2);
    self->StartRoutine(self->infoBox->ShowLevelUpEffect());
  });
  if (sceneClosed) co_return;
  ShowIfBound(createdEnchanting, false);
  if (!createdFinish && finishEffect) createdFinish = Instantiate(finishEffect, cardViewer->GetNode());
  if (createdFinish) {
    ClientUtil::InitTransform(createdFinish);
    createdFinish->SetActive(true);
  }
  // Closing the result leads back to the details. It opens only after FeedExp has finished, so the
  // card already shows its final level.
  upgradeResult->Show_BTAddLevel("ENCHANT_RESULT_TITLE", before, after, BindWeak([this] { ShowCardDetail(); }));
  co_await Seconds(1.2f);
  if (cardViewer) cardViewer->PlayAnimation("skill");
}

// Back and close.

void CardBTMenu::ReqClose() {
  // Each call leaves one layer: the upgrade panel, then the result, then the feeding page, and
  // last the screen. The result is tested before the page because it opens while the feeding page
  // is still current.
  if (breakThrowUpgrading) return HideBreakThrowUpgrade();
  if (upgradeResult->GetNode()->IsActive()) return CloseUpgradeResult();
  if (cardManageBox->GetCurPage() != CardManageBoxSpinner::PageType::CardDetail) return ShowCardDetail();
  ScenePopupController::ReqClose();
}

void CardBTMenu::Close() {
  SendToFather(EPopupMsg::FFMode, {false});
  // The caller's callback runs before the base class closes the screen.
  if (closeCallback) closeCallback();
  ScenePopupController::Close();
  // The hero's pictures that only this screen showed go once it has gone.
  Scenes::AfterUnload(ClientUtil::ReleaseUnusedPictures);
}

void CardBTMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (sceneClosed) return;
  if (msg == EPopupMsg::UserInfoUpdated && curCardInfo) {
    if (cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Enchant) {
      // The player's data is passed on at once, but the items are not worked out again while a
      // feed is being shown; OnUpgradeComplete applies the page afresh after it.
      btLevelUpMenu->UpdateUserInfo();
      if (!enchanting) btLevelUpMenu->ExpItemChanged();
    }
    UpdateUI(curCardInfo);
  }
  if (msg == EPopupMsg::CardListUpdated && cardViewer->ci) UpdateSelectedCard(cardViewer->ci);
}
