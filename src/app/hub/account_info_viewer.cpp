/*
 * Fills a bar of labels, gauges and tooltips with one player's level, balances, stamina,
 * representative card and event tickets. Apply sets the player and draws everything through
 * UpdateUI, which reads _user without a check. While the viewer is enabled, a user-data broadcast
 * redraws it all, and a routine redraws once a second what depends on the clock. A screen may
 * leave some of the handles empty, so the code tests them before it uses them directly.
 */
#include "app/hub/top_bar.h"
#include "battle/model/card_info.h"
#include "core/radio_station.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_base.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

void WriteAmount(const Handle<Label>& label, int amount) { WriteIfBound(label, std::to_string(amount)); }

// The division is done in floats, since 30 of 120 in whole numbers would be 0 and not 0.25. A
// whole of 0 or less fills the gauge instead of dividing by zero.
void WriteShare(const Handle<Label>& label, const Handle<ProgressBar>& gauge, int64_t amount, int64_t whole) {
  WriteIfBound(label, Format("{0} / {1}", amount, whole));
  if (gauge) gauge->SetValue(whole > 0 ? static_cast<float>(amount) / static_cast<float>(whole) : 1);
}

// The cap itself counts as full: with a cap of 100, 99 is white and 100 is red. White is set too,
// so the colour goes back once the amount drops.
void MarkIfFull(const Handle<Label>& label, int amount, int cap) {
  if (label) label->SetColor(amount < cap ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1});
}

}  // namespace

void AccountInfoViewer::Apply(const Ref<UserInfo>& player) {
  _user = player;
  UpdateUI();
}

// A reply that changed the player shows at once, whichever screen made the call and whether or not it tells the hub.
void AccountInfoViewer::OnEnable() {
  if (_user) UpdateUI();  // what changed while it was hidden
  RadioStation::OnUserDataUpdated.Subscribe(this, &AccountInfoViewer::OnUserData);
  StartRoutine(UpdateByTime(), "UpdateByTime");
}

// Undoes both steps of OnEnable. A disabled viewer hears of no change, which OnEnable makes up for
// by redrawing before it subscribes.
void AccountInfoViewer::OnDisable() {
  RadioStation::OnUserDataUpdated.Unsubscribe(this, &AccountInfoViewer::OnUserData);
  StopRoutine("UpdateByTime");
}

// Texts of another language may have moved what the gauge stands by: a frame later it takes its anchors again.
void AccountInfoViewer::OnLocalize() {
  if (expGauge && expGauge->IsActiveInScene()) AfterFrames(1, &AccountInfoViewer::ReanchorExpGauge);
}

void AccountInfoViewer::ReanchorExpGauge() {
  // Checked again, because the gauge may have gone in the frame since OnLocalize asked for this
  // call.
  if (!expGauge) return;
  for (const Handle<Node>& node :
       {expGauge->GetNode(), expGauge->foreground ? expGauge->foreground->GetNode() : nullptr}) {
    if (const Handle<Widget> widget = node ? node->Get<Widget>() : nullptr) widget->ResetToAnchors();
  }
}

void AccountInfoViewer::OnUserData(const Ref<UserInfo>& player) {
  if (_user && player == _user) UpdateUI();
}

void AccountInfoViewer::UpdateUI() {
  if (nickname) {
    const std::string title = _user->GetTitle(true);
    const std::string name = _user->GetFullname("33BBFF");
    nickname->SetText(title.empty() ? name : GetLocalStr("FORMAT_USERTITLE_NICKNAME", false, title, name));
  }
  WriteIfBound(level,
               levelFormat.empty() ? std::to_string(_user->Level) : GetLocalStr(levelFormat, false, _user->Level));
  WriteShare(exp, expGauge, _user->CurrentExp, _user->GetMaxExp());
  UpdateBalances();
  UpdatePickupSummonTicket();
  UpdateStamina();
  UpdateRepCard();
  UpdateAbyssCrack();
}

void AccountInfoViewer::UpdateBalances() {
  // The pairs refer to the member handles and do not copy them. A further plain balance needs just
  // one more row.
  const std::pair<const Handle<Label>&, int> amounts[] = {
      {cash, _user->Cash},
      {gold, _user->Gold},
      {fireGem, _user->FireGem},
      {waterGem, _user->WaterGem},
      {earthGem, _user->EarthGem},
      {superGem, _user->SuperGem},
      {friendPoint, _user->FriendPoint},
      {mileage, _user->Mileage},
      {fame, _user->GetCurFame()},
      {cardExp, _user->GetTotalCardExp()},
      {diaSummonTicket, _user->DiaSummonTicket},
      {mythSummonTicket, _user->MythSummonTicket},
      {legendTicket, _user->LegendTicket},
      {trTicket, _user->TRTicket},
      {trEvolveTicket, _user->TREvolveTicket},
      {trSkillTicket, _user->TRSkillTicket},
      {equipmentTicket, _user->EquipmentTicket},
      {runeTicket, _user->RuneTicket},
      {skipTicket, _user->SkipTicket},
      {arenaContentCoin, _user->ArenaContentCoin},
      {labContentCoin, _user->LabContentCoin},
      {pvpContentCoin, _user->PvPContentCoin},
      {trialTowerContentCoin, _user->TrialTowerContentCoin},
      {guildContentCoin, _user->GuildContentCoin},
  };
  for (const auto& [label, amount] : amounts) WriteAmount(label, amount);

  const Ref<ConstValue> caps = MasterTable::Const();
  // Friend points got their text from the table above and take only the cap's colour here. The
  // three below show amount and cap together, as in "40 / 100", and have no gauge, hence the empty
  // handle.
  MarkIfFull(friendPoint, _user->FriendPoint, caps->MaxFriendPoint);
  for (const auto& [label, amount, cap] : {std::tuple{soulStone, _user->SoulStone, caps->MaxSoulStone},
                                           {darkPiece, _user->DarkPiece, caps->MaxDarkPiece},
                                           {guildPoint, _user->GuildPoint, caps->MaxGuildPoint}}) {
    WriteShare(label, {}, amount, cap);
    MarkIfFull(label, amount, cap);
  }
}

void AccountInfoViewer::UpdateStamina() {
  WriteShare(stamina, staminaGauge, _user->CurStamina(), _user->CurMaxStamina());
  std::string timer;
  // The timer runs to the next point, not to full stamina, and stays empty at the maximum. With a
  // period of 300 s and 700 s since LastStaminaSpent, 100 s of the current period have passed, so
  // 200 s are left and the text is "3:20".
  if (_user->CurStamina() < _user->CurMaxStamina()) {
    const double period = MasterTable::Const()->StaminaRechargeTime;
    const int left =
        ToInt32(period - std::fmod((Util::GetServerTime() - _user->LastStaminaSpent).TotalSeconds(), period));
    timer = Format("{0:D1}:{1:D2}", left / 60, left % 60);
  }
  WriteIfBound(staminaTimer, timer);
  if (!staminaTooltip) return;
  const std::string nextPoint = timer.empty() ? "" : "\n\n" + GetLocalStr("TOOLTIP_STAMINA_TIMER", false, timer);
  // Built anew from the tooltip's own text each time, so the last timer is replaced and not added
  // to.
  staminaTooltip->SetDesc(GetLocalStr(staminaTooltip->TOOLTIP_STRING) + nextPoint);
}

// The count comes from the inventory entry whose type is CurPickupSummonTicket; no such entry
// means 0. The label's parent is the whole slot, which is hidden at 0.
void AccountInfoViewer::UpdatePickupSummonTicket() {
  if (!pickupSummonTicket || !_user) return;
  const auto item = _user->Inventory.Find([&](const auto& held) { return held->ItemType == CurPickupSummonTicket; });
  const int amount = item ? item->Amount : 0;
  const Handle<Node> slot = pickupSummonTicket->GetNode()->Parent();
  slot->SetActive(amount > 0);
  slot->MoveToLast();
  WriteAmount(pickupSummonTicket, amount);
  if (pickupSummonTicketIcon) pickupSummonTicketIcon->SetSprite(CurPickupSummonTicket);
  if (pickupSummonTicketTooltip)
    pickupSummonTicketTooltip->TOOLTIP_STRING = "TOOLTIP_" + Text::ToUpper(CurPickupSummonTicket);
}

void AccountInfoViewer::UpdateRepCard() {
  const Ref<CardInfo> card = _user->GetCardInfo(_user->RepresentCardID);
  if (!card) return;
  const std::string look = Format("{0},{1},{2},{3}", card->MasterCardID, card->IsTr, card->ShowTRSkin, card->SkinID);
  // The exchange stores the new look and returns the old one, so the rest runs only when one of
  // the four values differs. Anything else that should change the picture has to join this string.
  if (std::exchange(prevRepCardStr, look) == look) return;

  const Ref<MasterCard> master = card->GetMasterCard();
  if (repCardImage && repCardShadow) {
    CardViewerBase::SetCardImage(card->GetCardImageString(), master->ImageScale, repCardImage, repCardShadow);
  }
  static const Map<std::string, std::string> frames{
      {"Fire", "new_main_icon_top02_R"}, {"Water", "new_main_icon_top02_B"}, {"Earth", "new_main_icon_top02_G"}};
  // An element outside the map leaves the frame as it was.
  if (repCardAtb && frames.Contains(master->Element)) repCardAtb->SetSprite(frames[master->Element]);
}

void AccountInfoViewer::UpdateAbyssCrack() {
  const DateTime now = Util::GetServerTime();
  const Ref<AbyssCrackInfo>& progress = _user->CurAbyssCrack;
  // Progress whose EndDate has passed counts as none, so its tokens and entries show as 0.
  const bool running = progress && progress->EndDate >= now;
  WriteAmount(abyssToken, running ? progress->Token : 0);
  if (abyssEnterTicket) WriteAmount(abyssEnterTicket, running ? progress->GetRemainAbyssEnterCnt() : 0);
  if (!abyssEnterTicketTooltip) return;

  // The tooltip is switched by the season table, not by the player's progress. BeginDate belongs
  // to the season and EndDate does not, so two seasons that meet at one moment never both match.
  const auto season = MasterTable::Instance().MasterAbyssCrack.Find(
      [&](const auto& row) { return DateTime(row->BeginDate) <= now && now < DateTime(row->EndDate); });
  abyssEnterTicketTooltip->SetEnabled(static_cast<bool>(season));
  if (!season) return;
  const int toSpend = progress ? progress->GetRemainStaminaForNextTicket() : season->EnterPerStamina;
  abyssEnterTicketTooltip->SetDesc(GetLocalStr("TOOLTIP_ABYSSENTERTICKET", false, toSpend, season->EnterPerStamina));
}

Routine AccountInfoViewer::UpdateByTime() {
  // The wait stands in the loop header, so "continue" passes through it too, and a viewer without
  // a player idles instead of spinning. The first pass runs at once.
  for (;; co_await RealSeconds(1)) {
    if (!_user) continue;
    UpdateStamina();
    const DateTime now = Util::GetServerTime();
    // These can run out merely because time passes, and UpdateUI does not touch them.
    ShowIfBound(diaMember, now < _user->DiamondMemberDate);
    ShowIfBound(goldMemeber, now < _user->GoldMemberDate);
    ShowIfBound(loginMemeber, now < _user->ChainLoginBoostDate);
  }
}
