/*
 * Lets a comfort level be tried out on sample numbers before it is sent. Init takes the player and
 * the level in force, each pick changes the screen's own level and redraws, and Close compares the
 * two to decide on a server call. Init has to run before OnSelect, as Refresh reads the player.
 */
#include "features/meta/comfort_level_setting.h"

#include "data/player/user_info.h"
#include "ui/framework/screen.h"

void ComfortLevelItem::OnCreate() {
  reqLevel->SetText(ClientUtil::GetLocalStr("LABEL_LEVEL_REQUIRED", false, reqLv));
  label->SetText(comfortLv > 1 ? Format("{0}\n({1})", ClientUtil::GetLocalStr("LABEL_COMFORT"), comfortLv)
                               : ClientUtil::GetLocalStr("NO_COMFORT_MODE2"));
}

void ComfortLevelItem::Apply(int playerLevel, int currentComfort) {
  button->SetInteractable(playerLevel >= reqLv);
  reqLevel->SetActive(playerLevel < reqLv);
  // A level of 0 counts as 1, so the choice of 1 is then marked.
  selected->SetActive(comfortLv == std::max(currentComfort, 1));
}

void ComfortLevelItem::OnChosen() { GetInParents<ComfortLevelSetting>()->OnSelect(this); }

int ComfortPreview::CalcValue(int number, double ratio, bool round) {
  // A ratio under 1 divides by 1, which also rules out a division by zero. 500 at a ratio of 3 is
  // 166.67: 167 when rounding, else 166.
  const double quotient = number / std::max(ratio, 1.0);
  return round ? ToInt32(RoundHalfAway(quotient)) : FloorToInt(quotient);
}

void ComfortPreview::Apply(double ratio) {
  if (!label) label = Get<Label>();
  label->SetText(std::to_string(CalcValue(number, ratio, round)));
}

void ComfortPreviewHP::Apply(double ratio) {
  ComfortPreview::Apply(ratio);
  // The base has just written the current number into the label, and it is read back as the first
  // half: 500 of 900 at 2 gives "250 / 450".
  label->SetText(Format("{0} / {1}", label->GetText(), CalcValue(numberMax, ratio, round)));
}

void ComfortLevelSetting::Init(const Ref<UserInfo>& player) {
  user = player;
  curComfortLv = user->ComfortLevel;
  previews = GetAllInChildren<ComfortPreview>(Search::WithInactive);
  Refresh();
}

void ComfortLevelSetting::OnSelect(const Handle<ComfortLevelItem>& item) {
  curComfortLv = item->comfortLv;
  Refresh();
}

void ComfortLevelSetting::Refresh() {
  for (Handle<ComfortLevelItem> item : items) item->Apply(user->Level, curComfortLv);
  for (Handle<ComfortPreview> preview : previews) preview->Apply(curComfortLv);
}

void ComfortLevelSetting::Close() {
  ScenePopupController::Close();
  if (!user || curComfortLv == user->ComfortLevel) return;
  user->CallCloudFunction("ChangeComfortLevel", {{"ComfortLevel", curComfortLv}},
                          Bind([this](const CloudResult& result) {
                            if (!result.failed) SendToFather(EPopupMsg::NewUserInfoReceived);
                          }));
}
