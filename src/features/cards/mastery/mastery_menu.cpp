/*
 * Lets the player plan mastery levels for one battle preset and sends them off when saved or
 * closed. The plan is editMastery, one level per slot; rows change it through SetLevel, and both
 * the free points and the totals are summed from it. The preset itself is just read here, which is
 * how a row can show planned against saved. Buttons step a row through Plus and Minus, while a
 * drag on the gauge turns the pointer's place into a ratio for ChangeLevel. Reload throws the plan
 * away and starts again from the preset.
 */
#include "features/cards/mastery/mastery_menu.h"

#include <cfenv>
#include <cmath>

#include "base/format.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/services/textures.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "platform/render/camera.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/mastery_viewer.h"

namespace {

constexpr char kAtlas[] = "MasteryAtlas";
constexpr int kOrdinarySlots = 8;  // the rest are paid from the base points
constexpr float kPointLabelSeconds = 2;

// The end is exclusive and a short list is summed as far as it goes: {3, 2, 1} from 0 to 8 gives
// 6.
int SumOf(const List<int>& levels, int from, int to) {
  int sum = 0;
  for (int i = from; i < to && i < levels.Count(); ++i) sum += levels[i];
  return sum;
}

// Halves go to the even neighbour, as the slider's position is read.
int RoundHalfEven(float value) {
  // nearbyint follows the thread's rounding mode, so the mode is set for the call and then put
  // back. 2.5 gives 2 and 3.5 gives 4.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const float rounded = std::nearbyint(value);
  std::fesetround(mode);
  return static_cast<int>(rounded);
}

}  // namespace

// The row.

void UIListItemMastery::OnCreate() {
  if (upgradeEff) upgradeEff->SetActive(false);
  if (addPointTemplate) addPointTemplate->GetNode()->SetActive(false);
}

// A level without a row counts as value 0.
double UIListItemMastery::ValueAt(int atLevel) const {
  const auto row = typeDataList.Find([&](const auto& each) { return each->Level == atLevel; });
  return row ? row->Value : 0;
}

int UIListItemMastery::SavedLevel() const {
  // Without an owner the row's own level stands in, so no difference is drawn. A preset that has
  // no entry for this slot counts as level 0.
  if (!owner) return data;
  const Ref<BattleSetting> preset = owner->EditedPreset();
  return preset && preset->Mastery.HasIndex(idx) ? preset->Mastery[idx] : 0;
}

// Planned levels count as spent before they are saved, and the two pools do not mix. With 20
// ordinary points and 17 planned over slots 0 to 7, each of those slots sees 3 free, whatever the
// later slots hold.
int UIListItemMastery::FreePoints() const {
  if (!owner || !owner->user) return 0;
  const List<int>& planned = owner->editMastery;
  if (idx < kOrdinarySlots) return owner->user->GetTotalMasteryStat() - SumOf(planned, 0, kOrdinarySlots);
  return owner->user->GetTotalBaseMasteryStat() - SumOf(planned, kOrdinarySlots, planned.Count());
}

void UIListItemMastery::Apply(int plannedLevel, int slotIndex) {
  // idx and data are set first because SavedLevel, called below, reads them.
  idx = slotIndex;
  data = plannedLevel;
  const std::string& typeName = MasteryMenu::skillTypes()[idx];
  typeDataList = MasterTable::Instance().MasterMastery.Where([&](const auto& row) { return row->Type == typeName; });
  mcc = typeDataList.Find([&](const auto& row) { return row->Level == plannedLevel; });
  maxLevel = 0;
  for (const auto& row : typeDataList) maxLevel = std::max(maxLevel, row->Level);
  // An unknown level leaves the row's widgets as they were. mcc is then null, which makes Plus,
  // Minus and ChangeLevel do nothing.
  if (!mcc) return Log::Error("The mastery {0} has no level {1}", typeName, plannedLevel);

  type->SetText(mcc->GetName());
  value->SetText(mcc->GetDesc());
  desc->SetText(ClientUtil::GetLocalStr(typeName + "Desc"));
  level->SetText(ClientUtil::GetLocalStr("CODE_LV", false, MasteryViewer::EffectStep(idx, plannedLevel)));
  if (levelRatio) {
    // The ratio's top is the first row that cannot be upgraded, which may lie below maxLevel.
    const auto top = typeDataList.Find([](const auto& row) { return !row->Upgradable; });
    levelRatio->SetText(Format("{0}/{1}", plannedLevel, top ? top->Level : maxLevel));
  }

  const int saved = SavedLevel();
  const int planned = mcc->Level;
  // The plain bar ends at the lower of the two levels and a coloured one reaches the higher. Saved
  // 5 and planned 8 draw the plain bar to 5 and green to 8; planned 3 draws it to 3 and gray to 5.
  levelBarGreen->SetActive(saved < planned);
  levelBarGray->SetActive(planned < saved);
  SetGaugeBarWidth(levelBar, std::min(saved, planned), maxLevel);
  if (saved < planned) SetGaugeBarWidth(levelBarGreen, planned, maxLevel);
  if (planned < saved) SetGaugeBarWidth(levelBarGray, saved, maxLevel);

  const int playerLevel = owner && owner->user ? owner->user->Level : 0;
  minus->SetInteractable(planned > 0);
  // Free points are not tested here: the button stays usable without them and Plus answers with a
  // toast.
  plus->SetInteractable(planned < maxLevel && mcc->Upgradable && playerLevel >= mcc->ReqUserLevelToNextLevel);
  // A button that goes dead ends its held repeat. This can run inside that very repeat, which
  // tests the button again after its step.
  if (!minus->IsInteractable()) minussss.Stop();
  if (!plus->IsInteractable()) plussss.Stop();

  ClientUtil::SetTexture(background, kAtlas, typeName + "_BG");
  ClientUtil::SetTexture(foreground, kAtlas, mcc->GetSpriteName());
  foreground->SetActive(foreground->GetTexture() != nullptr);

  const bool waits = mcc->Upgradable && playerLevel < mcc->ReqUserLevelToNextLevel;
  reqLevel->SetActive(waits);
  if (waits) reqLevel->SetText(ClientUtil::GetLocalStr("LABEL_LEVEL_REQUIRED", false, mcc->ReqUserLevelToNextLevel));
}

void UIListItemMastery::SetGaugeBarWidth(const Handle<Sprite>& bar, int barLevel, int topLevel) {
  const float full = levelBarBack->Width();
  // Widths are cut to whole units: level 7 of 20 on a bar of 150 is 52.5 and becomes 52. A
  // topLevel of 0 gives no width instead of a division by zero.
  bar->SetWidth(topLevel > 0 ? std::floor(static_cast<float>(barLevel) / topLevel * full) : 0);
  bar->SetAlpha(barLevel == 0 ? 0 : 1);
}

void UIListItemMastery::SetLevel(int newLevel) {
  // The plan is written before the redraw, since UpdateUI sums the remaining points from it.
  owner->editMastery[idx] = newLevel;
  Apply(newLevel, idx);
  owner->UpdateUI();
}

void UIListItemMastery::RestartUpgradeEffect() {
  if (!upgradeEff) return;
  // An effect still running is switched off first, so that switching it on starts it anew.
  if (upgradeEff->IsActive()) upgradeEff->SetActive(false);
  upgradeEff->SetLayerWithChildren(background->GetNode()->Layer());
  upgradeEff->SetActive(true);
}

void UIListItemMastery::ShowAddedPoints(int points) {
  if (!addPointTemplate) return;
  const Handle<Label> shown = Instantiate(addPointTemplate, addPointTemplate->GetNode()->Parent());
  shown->SetText(Format("+{0}", points));
  shown->GetNode()->SetActive(true);
  DestroyAfter(shown->GetNode(), kPointLabelSeconds);
}

void UIListItemMastery::Plus() {
  if (!owner || !mcc) return;
  const int cur = owner->editMastery[idx];
  const double now = ValueAt(data);
  // One press goes to the next level whose value differs. With value 10 at levels 1 and 2 and 15
  // at level 3, a press at 1 aims for 3 and costs 2 points. The first match is taken, so the rows
  // must be in rising order of level. If no later value differs, the step is one level.
  int target = cur + 1;
  for (const auto& row : typeDataList) {
    if (row->Level > cur && row->Value != now) {
      target = row->Level;
      break;
    }
  }
  // Every level on the way must allow a raise.
  for (int passed = data; passed < target; ++passed) {
    // The target's own row is not asked, as its conditions concern the step after it.
    const auto row = typeDataList.Find([&](const auto& each) { return each->Level == passed; });
    if (!row || !row->Upgradable) return;
    if (owner->user->Level < row->ReqUserLevelToNextLevel)
      return owner->Toast(ClientUtil::GetLocalStr("LABEL_LEVEL_LIMITED"));
  }
  const int cost = target - data;
  // The step is all or nothing: with 1 point free and a cost of 2, the level stays and the toast
  // names the 2.
  if (FreePoints() < cost) {
    return owner->Toast(cost == 1 ? ClientUtil::GetLocalStr("SHORTAGE_MASTER_POINT")
                                  : ClientUtil::GetLocalStr("SHORTAGE_MASTER_POINT2", false, cost));
  }
  SetLevel(target);
  RestartUpgradeEffect();
  ShowAddedPoints(cost);
}

void UIListItemMastery::Minus() {
  if (!owner || !mcc || mcc->Level <= 0) return;
  const int cur = owner->editMastery[idx];
  // With value 10 at levels 1 and 2, 15 at 3 and 4, and 20 at 5, a press at 5 lands on 3 and the
  // next on 1. The points come free by themselves, because FreePoints sums the plan.
  int lowered = cur - 1;
  // Down to the first level of the bonus below, but from 2 no lower than 1.
  if (cur > 2) {
    while (lowered > 1 && ValueAt(lowered) == ValueAt(lowered - 1)) --lowered;
  }
  SetLevel(lowered);
}

Routine UIListItemMastery::Repeat(bool raise) {
  const Handle<Button> button = raise ? plus : minus;
  // The first step comes at once, so a short tap is one step. After that the wait halves down to
  // MIN_DELAY: from 0.4 with a floor of 0.1 it would run 0.4, 0.2, 0.1, 0.1.
  float delay = START_DELAY;
  while (button->IsInteractable()) {
    raise ? Plus() : Minus();
    if (!button->IsInteractable()) break;
    co_await Seconds(delay);
    delay = std::max(MIN_DELAY, delay / 2);
  }
}

void UIListItemMastery::OnPressPlus() {
  // An earlier repeat is stopped first, so two never raise the same row together.
  plussss.Stop();
  if (plus->IsInteractable()) plussss = StartRoutine(Plussss());
}
void UIListItemMastery::OnReleasePlus() { plussss.Stop(); }
void UIListItemMastery::OnPressMinus() {
  minussss.Stop();
  if (minus->IsInteractable()) minussss = StartRoutine(Minussss());
}
void UIListItemMastery::OnReleaseMinus() { minussss.Stop(); }

void UIListItemMastery::ChangeLevel(float ratio) {
  if (!owner || !mcc) return;
  // The wanted level is cut back in turn by points, by locked levels and to the start of its
  // bonus. With maxLevel 20, ratio 0.62 asks for 12; from level 5 with 4 points free that becomes
  // 9; if level 7 needs a higher player level it becomes 7; if 6 and 7 share a value it ends at 6.
  const int wanted = RoundHalfEven(static_cast<float>(maxLevel) * ratio);
  if (wanted == data) return;
  int capped = wanted;
  const int free = FreePoints();
  // If the plan exceeds the points owned, free is negative and even a drag down lands lower: from
  // 5 with -3 free, asking for 4 gives 2. The floor keeps the level from going below 0.
  if (free < wanted - data) capped = std::max(0, data + free);
  if (capped == data) return;
  // The loop stops at the first row that reaches capped, so it too relies on rising levels.
  for (const auto& row : typeDataList) {
    if (row->Level >= capped) break;
    if (!row->Upgradable || row->ReqUserLevelToNextLevel > owner->user->Level) {
      capped = row->Level;
      break;
    }
  }
  while (capped > 1 && ValueAt(capped) == ValueAt(capped - 1)) --capped;
  // A drag that stays within the current bonus changes nothing and spends no points.
  if (capped == data || ValueAt(capped) == ValueAt(data)) return;
  if (capped > data) RestartUpgradeEffect();
  SetLevel(capped);
}

// The gauge.

void MasteryGaugeDrag::OnCreate() {
  // References left unset are filled from this node and its parents.
  if (!collider) collider = Get<Widget>();
  if (!scrollView) scrollView = GetInParents<ScrollView>();
  if (!masteryItem) masteryItem = GetInParents<UIListItemMastery>();
}

void MasteryGaugeDrag::LetScroll(bool scroll) {
  if (scrollView) scrollView->draggable = scroll;
}

void MasteryGaugeDrag::OnPress(bool down) {
  if (down) {
    // A new press is undecided, which dragCheck records. The first drag or the long press settles
    // whether it belongs to the gauge or to the list.
    longPress.Stop();
    longPress = StartRoutine(LongPress());
    dragCheck = true;
    pressedTime = FrameClock::RealNow();
    pressedPos = Input::Position();
    return;
  }
  longPress.Stop();
  gaugeDrag.Stop();
  dragCheck = false;
  // The list gets its scrolling back on release whatever the press became, as StartGaugeDrag may
  // have taken it away.
  LetScroll(true);
}

bool MasteryGaugeDrag::TakesDrag(Vec2 direction) {
  return gaugeDrag.IsRunning() || std::abs(direction.x) > std::abs(direction.y);
}

void MasteryGaugeDrag::OnDrag(Vec2) {
  if (!dragCheck) return;
  const Vec2 moved = Input::Position() - pressedPos;
  // A move of (12, 5) takes the gauge and (5, 12) leaves the press to the list, as does an exact
  // diagonal.
  if (std::abs(moved.x) > std::abs(moved.y)) StartGaugeDrag();
  // Either way the press is classified: a drag up or down is the list's.
  dragCheck = false;
}

void MasteryGaugeDrag::StartGaugeDrag() {
  LetScroll(false);
  gaugeDrag.Stop();
  gaugeDrag = StartRoutine(GaugeDrag());
}

Routine MasteryGaugeDrag::LongPress() {
  co_await RealSeconds(Input::kLongPressSeconds);
  // A drag has already settled the press, so holding on must not take it over.
  if (!dragCheck) co_return;
  dragCheck = false;
  StartGaugeDrag();
}

// The finger moves the level only while it is over a gauge, this row's or another's: elsewhere the level stays.
Routine MasteryGaugeDrag::GaugeDrag() {
  // The loop has no end of its own: the release stops it through gaugeDrag. It reads the pointer
  // each frame and so does not wait for drag events.
  while (true) {
    const Handle<Camera> camera = Camera::ForLayer(GetNode()->Layer());
    const Vec2 pointer = Input::Position();
    const Handle<Node> hit = Input::HitTest(pointer);
    if (camera && hit && hit->Get<MasteryGaugeDrag>()) {
      UpdateMasteryLevel(camera->ScreenToWorld({pointer.x, pointer.y, 0}));
    }
    co_await NextFrame();
  }
}

void MasteryGaugeDrag::UpdateMasteryLevel(Vec3 hitPoint) {
  if (!masteryItem || !collider) return;
  const Rect area = collider->LocalRect();
  // An area without width would divide by zero below.
  if (area.width <= 0) return;
  const float x = collider->GetNode()->ToLocal(hitPoint).x;
  // With an area from -100 and 200 wide, a local x of 24 gives 124 / 200 = 0.62. Points past the
  // ends are held to 0 or 1.
  masteryItem->ChangeLevel(std::clamp((x - area.x) / area.width, 0.0f, 1.0f));
}

// The menu.

const List<std::string>& MasteryMenu::skillTypes() {
  // Built once, in the order of the enum. A name's place is its slot in editMastery and in the
  // presets, and the name itself picks the master rows, texts and textures, so reordering or
  // renaming the enum changes what saved levels mean.
  static const List<std::string> names =
      EnumValues<MasteryType>().Select([](MasteryType type) { return std::string(EnumName(type)); });
  return names;
}

Ref<BattleSetting> MasteryMenu::EditedPreset() const {
  return user && user->BattleSetting.HasIndex(battleSettingIndex) ? user->BattleSetting[battleSettingIndex] : nullptr;
}

List<int> MasteryMenu::SavedMastery() const {
  // A preset saved before masteries existed holds none: every level is 0.
  List<int> levels = List<int>::Filled(skillTypes().Count(), 0);
  // The result has one entry per mastery type: a shorter preset is filled up with 0 and extra
  // entries are ignored.
  const Ref<BattleSetting> preset = EditedPreset();
  if (!preset) return levels;
  for (int i = 0; i < levels.Count() && i < preset->Mastery.Count(); ++i) levels[i] = preset->Mastery[i];
  return levels;
}

void MasteryMenu::Init(const Ref<UserInfo>& player, int presetIndex, bool showBlackBlocker) {
  // The player and the index must be set before Reload, which reads the preset through them and
  // takes the totals from user.
  user = player;
  battleSettingIndex = presetIndex;
  if (blackBlocker) blackBlocker->SetActive(showBlackBlocker);
  Reload();
  selector->GetNode()->SetActive(false);
  if (background2) background2->SetActive(false);
}

void MasteryMenu::Reload() {
  editMastery = SavedMastery();
  for (int i = 0; i < masterys.Count() && i < editMastery.Count(); ++i) {
    // The owner is set before Apply, which needs it for the saved level and the player's level.
    masterys[i]->owner = this;
    masterys[i]->Apply(editMastery[i], i);
  }
  UpdateUI();
}

void MasteryMenu::UpdateUI() {
  const int owned = user->GetTotalMasteryStat();
  remainPoint->SetText(ToText(owned - SumOf(editMastery, 0, kOrdinarySlots)));
  totalPoint->SetText(ToText(owned));
  const int baseOwned = user->GetTotalBaseMasteryStat();
  remainBasePoint->SetText(ToText(baseOwned - SumOf(editMastery, kOrdinarySlots, editMastery.Count())));
  totalBasePoint->SetText(ToText(baseOwned));
  // The father gets the unsaved plan along with the preset, so it can preview the stats.
  if (father) SendToFather(EPopupMsg::TopBarUserStat, {"Preview", EditedPreset(), editMastery, Value(), Value(), -1});
}

void MasteryMenu::ShowBattleSettingSelector() {
  selector->GetNode()->SetActive(true);
  selector->Apply(user, this, battleSettingIndex, CardInfo::StatReviseType::None);
}

void MasteryMenu::ShowBackground2() {
  if (background2) background2->SetActive(true);
}

void MasteryMenu::ClearCurrentPage() {
  // Only the plan is emptied; the preset keeps its levels until a save.
  editMastery = List<int>::Filled(editMastery.Count(), 0);
  for (int i = 0; i < masterys.Count() && i < editMastery.Count(); ++i) masterys[i]->Apply(0, i);
  UpdateUI();
}

void MasteryMenu::Save() { Send(EPopupMsg::ReqMasterySave, {battleSettingIndex, editMastery}); }

void MasteryMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<CameraRequest>(CamPos::Mastery, 0.75f));
  if (!father) return;
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
  SendToFather(EPopupMsg::ShowMyHomeUI, {false});
}

void MasteryMenu::Close() {
  // A second call returns here, so a changed plan is not sent twice.
  if (sceneClosed) return;
  ScenePopupController::Close();
  // Closing saves a changed plan without asking; an unchanged one sends nothing.
  if (user && SavedMastery() != editMastery) Save();
  if (!father) return;
  SendToFather(EPopupMsg::TopBarUserStat, {"Hide"});
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
  SendToFather(EPopupMsg::ShowMyHomeUI, {true});
}

void MasteryMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  switch (msg) {
    case EPopupMsg::BattleSettingSelected:
      // What was not saved for the preset before is dropped.
      if (!param.Empty() && user && user->BattleSetting.HasIndex(param[0].As<int>())) {
        // Reload reads the preset through this index, so it is changed first. An index that does
        // not exist leaves both the preset and the plan as they are.
        battleSettingIndex = param[0].As<int>();
        Reload();
      }
      break;
    case EPopupMsg::UserInfoUpdated:
      // The rows start again from the levels in the updated player data, and the plan is replaced
      // with them.
      if (user && !sceneClosed) Reload();
      break;
    default: break;
  }
  // The base class gets each message too, including those handled above.
  ScenePopupController::OnMessage(sender, msg, param);
}
