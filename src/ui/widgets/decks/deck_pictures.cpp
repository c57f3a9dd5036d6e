/*
 * Draws pictures of decks in three ways. The bakery applies a deck to a viewer and renders it into
 * a texture over a few frames. The stat viewer sums card tiers and levels by group, moves six
 * markers by the sums and spans a filled, outlined shape between them. The mastery item picks its
 * sprites by slot and level, and waits with that until it is active.
 */
#include "ui/widgets/decks/deck_pictures.h"

#include "data/master/master_card_combination.h"
#include "data/player/user_info.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/renderers.h"
#include "platform/scene/tweener.h"
#include "ui/widgets/decks/battle_setting_viewer.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/optional_widgets.h"

namespace {

// A closed line through the points, as one narrow quad for each side.
Ref<Mesh> Outline(const List<Vec3>& points) {
  constexpr float kHalfWidth = 0.8f;
  const auto mesh = New<Mesh>();
  for (int i = 0; i < points.Count(); ++i) {
    const Vec3 from = points[i];
    const Vec3 to = points[(i + 1) % points.Count()];
    const float angle = std::atan2(to.y - from.y, to.x - from.x);
    // The side's direction turned by 90 degrees: from (0,0) to (10,0) the angle is 0 and the quad
    // reaches from y -0.8 to 0.8.
    const Vec3 side{-std::sin(angle) * kHalfWidth, std::cos(angle) * kHalfWidth, 0};
    // The vertex count is the quad's first index, so this must run before its vertices are added.
    // The second quad gets 4, 5, 6 and 4, 6, 7.
    for (const int corner : {0, 1, 2, 0, 2, 3}) mesh->triangles.Add(mesh->vertices.Count() + corner);
    mesh->vertices.AddRange(List<Vec3>{from - side, from + side, to + side, to - side});
  }
  return mesh;
}

}  // namespace

void BattleSettingTextureBakery::OnCreate() { camForCapture->SetActive(false); }

void BattleSettingTextureBakery::Capture(const Ref<UserInfo>& userInfo, int bsIdx, Callback onFinished) {
  // A request during a capture is dropped, and its callback is not called.
  if (capturing) return;
  bsv->Apply(userInfo, bsIdx);
  FreezeCostLabel();
  camForCapture->SetEnabled(false);
  // A new texture each time, so bsTex keeps the last finished picture until this one is done.
  camForCapture->target = capturingTexture = Texture::Blank(CAPTURE_SIZE_X, CAPTURE_SIZE_Y);
  StartRoutine(Capture_(std::move(onFinished)));
}

Image BattleSettingTextureBakery::ReadPicture() const { return Engine::Current().Use<FrameRenderer>().Read(*bsTex); }

// A blinking warning must not be caught half-way.
void BattleSettingTextureBakery::FreezeCostLabel() {
  if (!bsv->userStat || !bsv->userStat->costOver) return;
  const Handle<Tweener> warning = bsv->userStat->costOver;
  if (const auto blink = warning.As<ColorTweener>()) {
    // Uses the blink's end colour while the warning runs, else its start colour, and so must read
    // IsEnabled before the tween is switched off.
    bsv->userStat->cost->color = warning->IsEnabled() ? blink->to : blink->from;
  }
  warning->SetEnabled(false);
}

Routine BattleSettingTextureBakery::Capture_(Callback onFinished) {
  capturing = true;
  camForCapture->SetActive(true);
  co_await NextFrame();
  panel->UpdateLayout();
  camForCapture->Render();
  co_await NextFrame();
  camForCapture->SetActive(false);
  bsTex = capturingTexture;
  // Reset before the callback, which may then start the next capture.
  capturing = false;
  if (onFinished) onFinished();
}

void TotalCardStatViewer::Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& dataUserInfo) {
  std::array<float, 3> tierSums{}, levelSums{};
  for (int slot = 0; slot < deck->CardList.Count(); ++slot) {
    const Ref<CardInfo> card = dataUserInfo->GetCardInfo(deck->CardList[slot]);
    if (!card) continue;
    // The remainder is taken first, then divided as integers: slots 0 to 2 go to group 0, 3 to 5
    // to group 1. JOB_COUNT must not exceed 9, as there are three sums.
    tierSums[slot % JOB_COUNT / 3] += static_cast<float>(card->tier());
    levelSums[slot % JOB_COUNT / 3] += static_cast<float>(card->Level);
  }
  for (int group = 0; group < 3; ++group) {
    // A tier sum of 5 puts the marker at 1.5 * 6 + 12 = 21, an empty group at 13.5.
    tiers[group]->SetLocalPosition({0, 1.5f * (tierSums[group] + 1) + 12, 0});
    levels[group]->SetLocalPosition({0, 0.04f * levelSums[group] + 12, 0});
  }
  const auto area = New<Mesh>();
  for (const auto& markers : {tiers, levels}) {
    for (const Handle<Node>& marker : markers) area->vertices.Add(GetNode()->ToLocal(marker->WorldPosition()));
  }
  // Vertices 0 to 2 are the tier markers and 3 to 5 the level markers. All four triangles share
  // vertex 3.
  area->triangles = {0, 1, 3, 1, 2, 3, 3, 4, 5, 0, 5, 3};
  renderer->mesh = area;
  LineRenderer->mesh = Outline(area->vertices);
}

void UIListItemCardTableMastery::Apply(int masteryLevel, int slotIndex) {
  data = masteryLevel;
  idx = slotIndex;
  if (SkillTypes.Empty()) {
    SkillTypes = EnumValues<MasteryType>().Select([](MasteryType type) { return std::string(EnumName(type)); });
  }
  needTextureLoading = true;
  // An inactive item only keeps the flag, and OnEnable loads the sprites later.
  if (IsActiveInScene()) LoadTexture();
}

void UIListItemCardTableMastery::OnEnable() {
  if (needTextureLoading) LoadTexture();
}

void UIListItemCardTableMastery::LoadTexture() {
  needTextureLoading = false;
  const std::string type = SkillTypes.HasIndex(idx) ? SkillTypes[idx] : std::string();
  const auto row = MasterTable::Instance().MasterMastery.Find(
      [&](const auto& mastery) { return mastery->Type == type && mastery->Level == data; });
  background->sprite = ClientUtil::GetSprite("MasteryAtlas", type + "_BG");
  foreground->sprite = row ? ClientUtil::GetSprite("MasteryAtlas", row->GetSpriteName()) : nullptr;
}
