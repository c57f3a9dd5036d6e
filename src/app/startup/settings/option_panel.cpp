/*
 * Shows the current settings in the panel and carries each change back to the sound manager, the
 * game settings or the screen. Init fills the controls; the Toggle handlers and the volume
 * listeners then do the writing. A set `user` also marks that Init has run, and the work in
 * OnFrame, OnPerformance, Close and OnDisable waits for it. Two announcements are held back until
 * the panel goes: the guild's push switch in Close, and the colour-blind mode in OnDisable.
 */
#include "app/startup/settings/option_panel.h"

#include "app/hub/game_manager.h"
#include "app/startup/settings/account_popups.h"
#include "app/startup/settings/push_message_settings.h"
#include "core/radio_station.h"
#include "core/services/game_settings.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "ui/framework/boxes/input_boxes.h"
#include "ui/framework/parts/content_blocker.h"
#include "ui/framework/parts/screen_fit.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kHighestPerformance = 3;

// The row that a switch sits in, which takes the taps.
Handle<Node> SwitchRowOf(const Handle<Slider>& toggle) {
  // Without a Button on the way up the climb ends at the topmost node, and Init would then hide
  // that whole tree. The full-screen switch therefore has to sit inside a Button.
  Handle<Node> row = toggle->GetNode();
  while (row->Parent() && !row->Get<Button>()) row = row->Parent();
  return row;
}

// Both conditions must hold: the device can do it and the content is not blocked. CheckBlockHaptic
// tells the player which one failed.
bool HapticsAvailable() { return SoundManager::HapticSupportedDevice() && !ContentBlocker::CheckBlocking("Haptic"); }

}  // namespace

void OptionPanel::Init(const Ref<UserInfo>& player) {
  user = player;
  // Kept for OnDisable, which announces the mode only if it differs from this.
  prevColorBlindMode = GameSettings::ColorBlindMode;
  // Not the sources' own volumes: a fade in progress would become the player's setting.
  sfx->SetValue(SoundManager::SFXVolume());
  bgm->SetValue(SoundManager::BGMVolume());
  SelectTab(0);
  RefreshLanguageTexts();
  colorBlindMode->SetValue(prevColorBlindMode);
  haptic->SetValue(SoundManager::UseHaptic());
  fullScreen->SetValue(Screen::IsFullScreen());
  showIllust->SetValue(GameSettings::ShowIllustAnim);
  pushMessageSettings->Init();
  accountLinkPage->Init();
  UpdateAuthIcons();
  hapticThumb->SetColor(HapticsAvailable() ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1});
  discordBtn->SetActive(!MasterTable::Const()->DiscordUrl.empty());
  couponCodeBtn->SetActive(true);
  tabRoot->SetActive(true);
  titleRoot->SetActive(false);
  SwitchRowOf(fullScreen)->SetActive(false);
  // The cast keeps this from being a whole-number division: level 2 of 3 puts the slider at 0.667,
  // not at 0.
  performance->SetValue(static_cast<float>(GameSettings::PerformanceSetting) / kHighestPerformance, false);
}

void OptionPanel::OnFirstFrame() {
  bgm->onChange.Add(BindWeak([this](float) { OnChangeBGM(); }));
  sfx->onChange.Add(BindWeak([this](float) { OnChangeSfx(); }));
}

// A change of language while the panel is open shows up as a new revision, and the texts set from
// code are looked up again on the next frame.
void OptionPanel::OnFrame() {
  if (user && textRevision != Localization::Revision()) RefreshLanguageTexts();
}

void OptionPanel::RefreshLanguageTexts() {
  textRevision = Localization::Revision();
  currLang->SetText(GetLocalStr(Localization::Language()));
  const Ref<UrlInfo> community = MasterTable::Instance().CommunityInfo();
  // The button's own name is used only if there is a community link and its name is filled in;
  // otherwise the general label stands.
  const bool named = community && !Util::IsNullOrEmptyOrNone(community->BtnName);
  communityBtnLabel->SetText(GetLocalStr(named ? community->BtnName : "LABEL_COMMUNITY"));
}

// The chosen tab shows its page and its highlight in place of its button. The three lists run in
// parallel, so tabPages and tabActivated need an entry for each button.
void OptionPanel::SelectTab(int index) {
  for (int tab = 0; tab < tabBtns.Count(); ++tab) {
    tabPages[tab]->SetActive(tab == index);
    tabActivated[tab]->SetActive(tab == index);
    tabBtns[tab]->SetActive(tab != index);
  }
}

void OptionPanel::OnChangeBGM() {
  SoundManager::StoreBGMVolume(bgm->GetValue());
  SoundManager::Instance()->BGMPlayer->SetVolume(bgm->GetValue());
}

void OptionPanel::OnChangeSfx() {
  SoundManager::StoreSFXVolume(sfx->GetValue());
  SoundManager::Instance()->ApplySFXVolume();
}

void OptionPanel::OnPerformance() {
  if (!user) return;
  // The slider's fraction becomes a whole level from 0 to 3: 0.7 gives 2.1 and so 2, and 0.5 gives
  // 1.5, which rounds to the even 2.
  GameSettings::PerformanceSetting = RoundHalfEven(performance->GetValue() * kHighestPerformance);
  Preferences::SetInt("PERFORMANCE_SETTING", GameSettings::PerformanceSetting);
  ResolutionChanger::Apply();
}

void OptionPanel::ToggleColorBlindMode() {
  const bool on = !GameSettings::ColorBlindMode;
  colorBlindMode->SetValue(on);
  GameSettings::ColorBlindMode = on;
  Preferences::SetInt("COLOR_BLIND", on);
}

void OptionPanel::ToggleShowIllustAmin() {
  GameSettings::ShowIllustAnim = !GameSettings::ShowIllustAnim;
  showIllust->SetValue(GameSettings::ShowIllustAnim);
  Preferences::SetInt("SHOW_ILLUST_ANIM", GameSettings::ShowIllustAnim);
}

void OptionPanel::ToggleFullScreen() {
  // The slider is set first because both lines negate the old state. After the change IsFullScreen
  // may give the new mode, and the slider would show the opposite.
  fullScreen->SetValue(!Screen::IsFullScreen());
  Screen::SetFullScreen(!Screen::IsFullScreen());
}

void OptionPanel::ToggleHaptic() {
  if (CheckBlockHaptic()) return;
  haptic->SetValue(!SoundManager::UseHaptic());
  SoundManager::SetUseHaptic(!SoundManager::UseHaptic());
}

// True means that the tap must change nothing. A switch that is already off stays quiet; one that
// still shows on gets a toast with the reason and moves to off, while the stored setting is left
// as it is.
bool OptionPanel::CheckBlockHaptic() {
  if (HapticsAvailable()) return false;
  if (haptic->GetValue() == 0) return true;
  Toast(GetLocalStr(SoundManager::HapticSupportedDevice() ? "LABEL_BLOCK_HAPTIC" : "LABEL_HAPTIC_NOT_SUPPORTED"));
  haptic->SetValue(0);
  return true;
}

void OptionPanel::ShowSelectLanguage() { selectLanguage->Open(this); }

void OptionPanel::CleanupLocalData() {
  GameManager::Instance()->DeleteLocalData();
  Toast(GetLocalStr("LOCAL_DATA_CLEANED_UP"));
}

void OptionPanel::Close() {
  ScenePopupController::Close();
  if (!user) return;
  // A switch that was never set counts as on, both here and in the user's copy. A local 0 against
  // a missing entry compares "0" with "1", so the guild room is told.
  const std::string guildSwitch = ToText(Preferences::GetInt(PushMessageKey(PushMessageType::Guild), 1));
  if (user->PushSettings.GetOr("Guild", "1").ToString() != guildSwitch) {
    SendToFather(EPopupMsg::SendToGuildRoom, {"GuildPushSettings", guildSwitch});
  }
  user->ReportPushSettings();
}

void OptionPanel::OnDisable() {
  ScenePopupController::OnDisable();
  const bool now = GameSettings::ColorBlindMode;
  // The exchange remembers the new mode and returns the old one, so one change is announced once.
  // Switching on and off again before the panel goes announces nothing.
  if (user && std::exchange(prevColorBlindMode, now) != now) RadioStation::ColorBlindModeChanged();
}
