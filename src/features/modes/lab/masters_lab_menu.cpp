/*
 * Runs the lab's menu and its token on the world map, both built around one moment: the last clear
 * time plus the level's cooldown. Until then the menu offers a reset for Cash or a lab coffee in
 * place of the enter button, and the token shows an overlay with a countdown. Each has a routine
 * that checks the server time once a second and switches the display when the moment passes. New
 * player data restarts these routines if the object is active; otherwise OnEnable starts them
 * later. Entering goes from OnEnter through the confirmation to StartMastersLab, which opens the
 * battle.
 */
#include "features/modes/lab/masters_lab_menu.h"

#include "battle/engine/game_master.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "battle/view/widgets/artifact_info_popup.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/general_reward.h"
#include "data/master/master_masters_lab.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/stages/stamina_station.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

// The same mode name goes to the loading screen, the battle start and, when no gameMod is set, the
// lookup of the clear record.
constexpr const char* kMode = "MastersLab";
constexpr float kSecondsPerHour = 3600;
constexpr float kLeaveSeconds = 0.7f;  // the overlay's leaving, once the lab is rebuilt

// Menu, price and token share this sum, so they agree on when the lab is ready. Cooltime is in
// hours.
DateTime CoolDownEnd(const UserInfo& user, const MasterMastersLab& level) {
  return user.MastersLabClearTime + TimeSpan::FromHours(level.Cooltime);
}

}  // namespace

// The price falls in proportion to the time left and is rounded up. With a Cooltime of 4 hours, a
// CooltimeInitPrice of 100 and 1 hour left, 3600 / 14400 gives 0.25 and the price is 25. With 1
// second left it is still 1, not 0.
int MastersLabMenu::ResetPrice(const UserInfo& user, const MasterMastersLab& level, DateTime now) {
  const double left = (CoolDownEnd(user, level) - now).TotalSeconds();
  // A level without a cooldown returns here, before its zero could become the divisor.
  if (left <= 0 || level.Cooltime <= 0) return 0;
  return static_cast<int>(std::ceil(static_cast<float>(left / (level.Cooltime * kSecondsPerHour)) *
                                    static_cast<float>(level.CooltimeInitPrice)));
}

void MastersLabMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  // The base class takes the player first, as the selector and UpdateUI below work with user.
  GameModMenu::Init(player, record, locked);
  battleSettingSelector->Apply(user, this, BattleSettingSelector::kCachedIndexKey, CardInfo::StatReviseType::Standard);
  UpdateUI();
}

void MastersLabMenu::UpdateUI() {
  info = user->GetCurrentMastersLab();
  // Without a current level the menu keeps what it showed before, and OnEnable starts no
  // countdown.
  if (!info) return;
  enterPrice->SetText(ToText(info->Stamina));
  titleName->SetText(info->GetName());
  labCoffee->SetText(ToText(user->LabCoffee));
  firstClearRewardTemplate->SetActive(false);
  clearRewardTemplate->SetActive(false);
  // The icons made by the previous call go first; otherwise every refresh would add another set to
  // the grid.
  for (const Handle<Node>& made : removeOnUpdateObj) {
    made->SetActive(false);
    Destroy(made);
  }
  removeOnUpdateObj.Clear();
  const auto place = [&](const Handle<ItemBox>& original, const Ref<GeneralReward>& reward) {
    const Handle<ItemBox> icon = Instantiate(original, rewardGrid);
    icon->SetActive(true);
    icon->SetBox(reward);
    // Each icon moves to the end, so the grid's order is the order of the calls: first clear
    // rewards, then card experience, then the regular rewards.
    icon->GetNode()->MoveToLast();
    removeOnUpdateObj.Add(icon->GetNode());
  };
  const std::string mod = gameMod ? gameMod->Mod : kMode;
  // A clear record of 1 hides the first clear rewards; with any other value they are still on
  // offer.
  if (user->GetModClearRecord(mod, info->ID) != 1) {
    for (const auto& reward : info->FirstClearRewards) {
      if (reward) place(firstClearRewardTemplate, reward);
    }
  }
  cardExpReward->SetActive(info->CardExp > 0);
  if (info->CardExp > 0) {
    cardExpReward->SetBox("CardExp", info->CardExp, -1);
    // This icon is not a copy but a lasting one that is shown or hidden. Moving it to the end here
    // puts it after the first clear icons made above and before the regular ones made below.
    cardExpReward->GetNode()->MoveToLast();
  }
  for (const auto& reward : info->ClearRewards) {
    if (reward) place(clearRewardTemplate, reward);
  }
  rewardGrid->Reposition();
  // A hidden menu starts no routine here; OnEnable does that when it is shown.
  if (IsActiveInScene()) {
    RestartRoutine(UpdateCooltime(), "UpdateCooltime");
  }
}

void MastersLabMenu::OnEnable() {
  if (info) StartRoutine(UpdateCooltime(), "UpdateCooltime");
}

// It first sets up the waiting state, with the enter button hidden and the reset offered, then
// tests the time before its first wait. A lab that is ready therefore switches to the enter button
// without a second's delay.
Routine MastersLabMenu::UpdateCooltime() {
  enterBtn->SetActive(false);
  desc1->SetActive(false);
  initCooltimeBtn->SetActive(true);
  desc2->SetActive(true);
  // The two are opposites: with at least one coffee the button to use it shows, with none
  // labCoffeeRoot does.
  useLabCoffe->SetActive(user->LabCoffee > 0);
  labCoffeeRoot->SetActive(user->LabCoffee < 1);
  // The level is held for the whole run, so a later change of info does not affect this countdown.
  // UpdateUI restarts the routine to pick up a new one.
  const Ref<MasterMastersLab> level = info;
  while (true) {
    if (CoolDownEnd(*user, *level) <= Util::GetServerTime()) {
      enterBtn->SetActive(true);
      desc1->SetActive(true);
      initCooltimeBtn->SetActive(false);
      desc2->SetActive(false);
      useLabCoffe->SetActive(false);
      labCoffeeRoot->SetActive(true);
      co_return;
    }
    // The price is worked out again at each step, so the label drops as the time runs down.
    initCooltimePrice->SetText(ToText(ResetPrice(*user, *level, Util::GetServerTime())));
    co_await Seconds(1);
  }
}

void MastersLabMenu::OnInitCooltime() {
  // The price is fixed when the question opens. It does not fall further while the player thinks
  // about the answer.
  ResetCoolDown("POPUP_LAB_INIT_COOLTIME", "Cash", ResetPrice(*user, *info, Util::GetServerTime()));
}

void MastersLabMenu::UseLabCoffee() { ResetCoolDown("POPUP_LAB_INIT_COOLTIME2", "LabCoffee", 1); }

// Both ways of paying share this path: ask, check that the player can use the amount, then call
// the server. The call names just the currency, not the price.
void MastersLabMenu::ResetCoolDown(const std::string& question, const std::string& currency, int price) {
  const Handle<MastersLabMenu> self = this;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr(question), this, [self, currency, price] {
    // The menu can close while the question is open or the server call is under way, so each
    // callback tests it before touching it.
    if (!self || self->sceneClosed) return;
    if (!self->user->OnUsing(currency, price, {.listener = Ref<Object>(self.Lock())})) return;
    self->user->CallCloudFunction("InitMastersLabCooltime", {{"Type", currency}}, [self](const CloudResult& result) {
      if (!self || self->sceneClosed) return;
      if (!result.Succeeded()) return self->SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
      // The refresh is not done here. The parent is told of the new player state, and the menu
      // redraws when UserInfoUpdated reaches OnMessage.
      self->SendToFather(EPopupMsg::NewUserInfoReceived, {});
      self->SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOAST_COMPLETE_INIT_COOLTIME")});
    });
  });
}

void MastersLabMenu::ShowGameRule() {
  ClientUtil::ShowRulesBox(PvPPage::GetCombinedText("MASTERS_LAB_RULE_DESC", 1), father);
}

void MastersLabMenu::OpenArtifactList() {
  ClientUtil::LoadScene<ArtifactInfoPopup>(
      "ArtifactInfoPopup", [player = user](Handle<ArtifactInfoPopup> list) { list->Init(player); }, this);
}

void MastersLabMenu::OnEnter() {
  // A ratio of zero or less means the deck's cost is too far over the limit, and the entry stops
  // with a warning before the confirmation.
  if (battleSettingSelector->GetOverCostStatRatio() <= 0) {
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("WARNING_COST_EXCEEDED")});
  }
  const Handle<MastersLabMenu> self = this;
  ModeEntry::ConfirmStaffOrBook(*this, *battleSettingSelector, [self] { self->StartMastersLab(); });
}

void MastersLabMenu::StartMastersLab() {
  // Stamina is compared after the confirmation, just before the start. Too little opens the
  // charging station, and no loading screen or battle call follows.
  if (user->CurStamina() < info->Stamina) {
    return OpenStaminaChargingStation(user, this);
  }
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode, info->ID});
  const Dict params{{"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex}};
  const Handle<MastersLabMenu> self = this;
  ModeBattle::Start(user, kMode, params, this, [self](const Ref<GameMaster>& engine, const Dict& reply) {
    ModeEntry::OpenStarted(engine, reply, self);
  });
}

// The battle's end brings the player's new state, which refreshes the menu under it: coming out, it only shows.
bool MastersLabMenu::CoveredBy(const std::string& sceneName) { return sceneName == "Battle2"; }

void MastersLabMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A false result means the shared entry code has dealt with the message, so nothing more is done
  // here.
  if (!ModeEntry::Receive<GameModMenu>(*this, sender, msg, param)) return;
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      UpdateUI();
      battleSettingSelector->UpdateComfortLevel();
      break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

// ---- The token ----

void MastersLabToken::UpdateUserData(const Ref<UserInfo>& player) {
  // The base class is updated first, then the player is kept for the countdown, which reads user
  // each time it starts.
  GameContentToken::UpdateUserData(player);
  user = player;
  if (const Ref<MasterMastersLab> level = user->GetCurrentMastersLab()) {
    for (const Handle<Sprite>& icon : contentIcons) icon->SetSprite(level->Img);
  }
  if (IsActiveInScene()) {
    RestartRoutine(UpdateRemodelingObj(), "UpdateRemodelingObj");
  }
}

void MastersLabToken::OnClick() {
  GameContentToken::OnClick();
  if (user && IsActiveInScene()) {
    RestartRoutine(UpdateRemodelingObj(), "UpdateRemodelingObj");
  }
}

void MastersLabToken::OnEnable() {
  if (user) StartRoutine(UpdateRemodelingObj(), "UpdateRemodelingObj");
}

Routine MastersLabToken::UpdateRemodelingObj() {
  const Ref<MasterMastersLab> level = user->GetCurrentMastersLab();
  if (!level) co_return;
  // The end is worked out once per run. A changed clear time takes effect when UpdateUserData or a
  // click restarts the routine.
  const DateTime end = CoolDownEnd(*user, *level);
  if (end > Util::GetServerTime()) {
    isRemodeling = true;
    for (const Handle<Sprite>& overlay : remodeling) {
      overlay->SetActive(true);
      // An overlay may still be leaving from an earlier run. Its tweens are cancelled before the
      // alpha, position and scale are set, or they would go on changing them.
      Tween::CancelAll(overlay);
      overlay->SetAlpha(1);
      overlay->GetNode()->SetLocalPosition({0, -5, 0});
      overlay->GetNode()->SetLocalScale(1);
    }
    for (const Handle<Node>& effect : remodelingEff) effect->SetActive(true);
    for (const Handle<Sprite>& icon : contentIcons) {
      Tween::CancelAll(icon);
      icon->GetNode()->SetLocalScale(0.9f);
    }
  }
  while (true) {
    const TimeSpan left = end - Util::GetServerTime();
    // Only a negative rest ends the loop, so 00:00:00 can still be shown. As an example, 3725
    // seconds left reads 01:02:05.
    if (left.TotalSeconds() < 0) break;
    for (const Handle<Label>& label : timer) {
      label->SetText(Format("{0:00}:{1:00}:{2:00}", left.Hours(), left.Minutes(), left.Seconds()));
    }
    co_await Seconds(1);
  }
  if (isRemodeling) {
    for (const Handle<Sprite>& overlay : remodeling) {
      // The starting pose and the curve are copied into the tween's callback, which therefore does
      // not need the token itself.
      const Vec3 from = overlay->GetNode()->LocalPosition();
      const Vec3 size = overlay->GetNode()->LocalScale();
      const Curve sideways = shake;
      Tween::Number(overlay, 0, 1, kLeaveSeconds,
                    [overlay, from, size, sideways](float r) {
                      overlay->SetAlpha(1 - r);
                      // The height starts at -5, the same as in the waiting pose, so the overlay
                      // does not jump. Halfway, at r = 0.5, it is at -10 with an alpha of 0.5 and
                      // a vertical scale of 0.875.
                      overlay->GetNode()->SetLocalPosition({from.x + 4 * sideways.Evaluate(r), -(5 + 10 * r), from.z});
                      overlay->GetNode()->SetLocalScale({size.x, 1 - 0.25f * r, size.z});
                    })
          .Eased(Ease::OutSine)
          .OnComplete([overlay] { overlay->SetActive(false); });
    }
    for (const Handle<Sprite>& icon : contentIcons) {
      Tween::CancelAll(icon);
      // With its delay of 0.2 seconds the icon reaches full size at 0.8 seconds, just after the
      // overlay has gone at 0.7.
      Tween::Scale(icon, 1, 0.6f).Eased(Ease::OutSine).Delay(0.2f);
    }
  } else {
    for (const Handle<Sprite>& overlay : remodeling) overlay->SetActive(false);
    for (const Handle<Sprite>& icon : contentIcons) icon->GetNode()->SetLocalScale(0.9f);
  }
  for (const Handle<Node>& effect : remodelingEff) effect->SetActive(false);
}

void UIListItemMastersLabCheat::Apply(const Ref<MasterMastersLab>& level) {
  UIListItem::Apply(level);
  if (!level) return;
  title->SetText(Format("{0} : {1}", level->ID, level->GetName()));
  Colour();
}

// Levels are compared by ID, not by reference. Without a current user or level the title is white.
Color UIListItemMastersLabCheat::TitleColor(const MasterMastersLab& level) {
  const Ref<UserInfo> player = AppServices::CurrentUser();
  const Ref<MasterMastersLab> current = player ? player->GetCurrentMastersLab() : nullptr;
  if (current && current->ID == level.ID) return Color::Rgb(0xFFEB04);
  return Color{1, 1, 1, 1};
}

void UIListItemMastersLabCheat::Colour() {
  // OnEnable can come before a level has been applied, so both handles are tested.
  if (data && title) title->SetColor(TitleColor(*data));
}

// The current level may have changed while the row was hidden, so its colour is worked out again
// on showing.
void UIListItemMastersLabCheat::OnEnable() { Colour(); }

// The development row's actions are placeholders: none of them touches the lab's remodelling or the player.
void UIListItemMastersLabCheat::Select() {}
void UIListItemMastersLabCheat::PlusRamainTime10() {}
void UIListItemMastersLabCheat::PlusRamainTime300() {}
void UIListItemMastersLabCheat::PlusRamainTime3600() {}
void UIListItemMastersLabCheat::MinusRamainTime10() {}
void UIListItemMastersLabCheat::MinusRamainTime300() {}
void UIListItemMastersLabCheat::MinusRamainTime3600() {}
void UIListItemMastersLabCheat::AddRamainTime(int) {}
void UIListItemMastersLabCheat::InitRamainTime() {}
