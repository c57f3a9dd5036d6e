/*
 * Turns a card back id into its table row, then shows that row's picture or plays its effect.
 * Pictures load in a routine and may arrive late, so a request is remembered by name and checked
 * on arrival. The effect is spawned on the first frame and watched on later ones, so that its
 * holder can end with it.
 */
#include "ui/widgets/cards/card_back.h"

#include "core/radio_station.h"
#include "core/services/cdn.h"
#include "core/util.h"
#include "data/master/master_ui_skin.h"
#include "data/player/battle_setting.h"
#include "platform/render/particle_system.h"
#include "platform/scene/resources.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/widgets/optional_widgets.h"

Ref<MasterCardBack> FindShownCardBack(int cardBackID) {
  const auto& backs = MasterTable::Instance().MasterCardBack;
  if (cardBackID < 0 || cardBackID >= backs.Count()) return nullptr;
  // The id is used as the row's index. The standard id is a placeholder for whichever back is the
  // default now.
  return backs[cardBackID == kStandardCardBackID ? GetDefaultCardBackID() : cardBackID];
}

void CardBackImg::OnSettingChanged(const Ref<BattleSetting>& setting) { OnChanged(setting->CardBackID); }

void CardBackImg::OnChanged(int cardBackID) {
  const Ref<MasterCardBack> back = FindShownCardBack(cardBackID);
  if (!back || Util::IsNullOrEmptyOrNone(back->Img)) return;
  if (IsActiveInScene()) {
    LoadTexture(back->Img);
  } else {
    // Only the last name is kept, so several changes while hidden cost one load in OnEnable.
    reservedImg = back->Img;
  }
}

void CardBackImg::OnEnable() {
  if (!reservedImg.empty()) LoadTexture(std::exchange(reservedImg, ""));
}

void CardBackImg::LoadTexture(const std::string& imageName) {
  wanted_ = imageName;
  StartRoutine(ClientUtil::LoadTexture(ClientUtil::ReplaceCDN(imageName), BindWeak(&CardBackImg::Show, imageName),
                                       FilterMode::Bilinear));
}

void CardBackImg::Show(const std::string& imageName, const Ref<Texture>& loaded) {
  // If A is asked for and then B, a late A no longer matches the wanted name and cannot replace B.
  if (!texture || !loaded || imageName != wanted_) return;
  texture->SetTexture(loaded);
  RadioStation::CardBackCaptureChanged();
}

void CardBackEffect::OnEnable() { ShowIfBound(inst, true); }

void CardBackEffect::OnFirstFrame() {
  const Ref<MasterCardBack> back = FindShownCardBack(CardBackID);
  if (back) CardBackID = back->ID;
  // A row without an effect uses "Original": with baseName "Hit" the template is
  // "CardBackEffect/original_hit".
  const std::string effect = back && !Util::IsNullOrEmptyOrNone(back->Effect) ? back->Effect : "Original";
  inst = Resources::Spawn(Format("CardBackEffect/{0}_{1}", Text::ToLower(effect), Text::ToLower(baseName)), this);
  if (!inst) return;
  ClientUtil::InitTransform(inst);
  inst->SetActive(true);
  const Handle<ParticleSystem> particles = inst->Get<ParticleSystem>();
  // Read now, since a destroyed effect can no longer be asked. If both flags are set, destroying
  // wins.
  if (particles && particles->hideWhenDone) ending_ = Ending::Hides;
  if (particles && particles->destroyWhenDone) ending_ = Ending::DestroysItself;
}

// The holder ends the way its effect does, once: shown again, it plays its effect again and stays.
void CardBackEffect::OnFrame() {
  if (ending_ == Ending::Hides && (!inst || !inst->IsActive())) {
    ending_ = Ending::Never;
    SetActive(false);
  }
  if (ending_ == Ending::DestroysItself && !inst) Destroy(GetNode());
}
