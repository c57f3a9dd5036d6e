/*
 * Moves the artifact rows between the bag and the grid and keeps the grid's layout in step with
 * their number. Rows are made hidden at the start position; opening sends them to their cells and
 * closing sends them back. Closing takes time: the panel counts as closing until the last row has
 * arrived, or until the button tween ends when there are no rows, and only then does the base
 * class close it.
 */
#include "battle/view/widgets/artifact_panel.h"

#include "battle/rules/artifacts/artifact.h"
#include "core/services/textures.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "platform/physics/physics.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/motion/tweener_helpers.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

struct ItemSize {
  int cell;
  int font;
  int perLine;
  float scale;
};

// Cells shrink as rows are added: 8 rows make two lines of 4, while a ninth switches to lines of 5
// with smaller cells. The font size rises as the scale falls.
ItemSize SizeFor(int rows) {
  if (rows <= 8) return {100, 14, 4, 1};
  if (rows <= 15) return {80, 16, 5, 0.8f};
  return {70, 18, 6, 0.7f};
}

void Replay(const Handle<Node>& node) {
  if (!node) return;
  // Tweens left from closing would go on writing to the node after the reset, so they are
  // cancelled first.
  Tween::CancelAll(node);
  if (const auto tweens = node->Get<ResetTweener>()) tweens->Reset();
}

}  // namespace

// ---- A row ----

void ArtifactInfoInBattle::Init(const Ref<MasterLabArtifact>& artifact, Vec3 startPosition, double comfortRatio) {
  // Half of the icon's offset within the row, brought to world scale, is taken off the flight's
  // start point.
  const Vec3 offset = icon->GetNode()->LocalPosition() * (icon->GetNode()->WorldScale().y * 0.5f);
  startPos = startPosition - offset;
  ClientUtil::LoadTexture("Artifact/" + artifact->Img, icon);
  const std::string name = artifact->GetName();
  desc->SetText(name);
  tooltip->TOOLTIP_STRING = name + "\n[AADDFF]" + artifact->GetDesc(comfortRatio) + "[-]";
  moveRoot->SetWorldPosition(startPosition);
  // The row stays at zero size and without touch until Show has flown it in.
  moveRoot->SetLocalScale(0);
  boxCollider->SetEnabled(false);
  noMoveRoot->SetActive(false);
}

// Picks the side on which the tooltip opens from the row's cell. With 4 per line and 8 rows,
// column 0 gives x = 0 and opens right, column 1 gives 0.33 and stays centred, column 3 gives 1
// and opens left. A single short line is shifted to the middle: one row of 4 gives 1.5 / 3 = 0.5.
void ArtifactInfoInBattle::UpdateTooltipPos(int index, int count) {
  // At least 2, since per - 1 is a divisor below.
  const int per = std::max(grid->maxPerLine, 2);
  const int column = index % per;
  const int row = index / per;
  const float x = (std::max(0.f, (per - count) * 0.5f) + column) / (per - 1);
  using enum TooltipBtn::horizon;
  tooltip->x = x <= 0.2f ? right : x >= 0.8f ? left : center;
  tooltip->y = row < 2 ? TooltipBtn::vertical::top : TooltipBtn::vertical::bottom;
}

void ArtifactInfoInBattle::Show(int order) {
  Tween::CancelAll(moveRoot);
  moveRoot->SetWorldPosition(startPos);
  noMoveRoot->SetActive(false);
  const Handle<Node> mover = moveRoot;
  // The target is the local origin, that is the row's own cell, so the grid may place the row
  // before or during the flight.
  Tween::Move(moveRoot, {0, 0, 0}, 0.18f)
      .Eased(Ease::OutQuad)
      .Delay(order * 0.03f)
      .OnStart([mover] { Tween::Scale(mover, 1, 0.05f).Eased(Ease::OutSine); })
      .OnComplete([this] {
        noMoveRoot->SetActive(true);
        boxCollider->SetEnabled(true);
      });
}

void ArtifactInfoInBattle::Hide(int index, Callback onFinish) {
  Tween::CancelAll(moveRoot);
  boxCollider->SetEnabled(false);
  noMoveRoot->SetActive(false);
  const Handle<Node> mover = moveRoot;
  Tween::MoveWorld(moveRoot, startPos, 0.15f)
      .Eased(Ease::OutQuad)
      .Delay(index * 0.025f)
      .OnStart([mover] { Tween::Scale(mover, 0, 0.05f).Eased(Ease::OutSine).Delay(0.1f); })
      .OnComplete([onFinish] {
        if (onFinish) onFinish();
      });
}

void ArtifactInfoInBattle::SetItemSize(int cellSize, int fontSize, float scale) {
  touchArea->SetSize({static_cast<float>(cellSize), static_cast<float>(cellSize)});
  desc->fontSize = static_cast<float>(fontSize);
  scaleRoot->SetLocalScale(scale);
}

// ---- The panel ----

void ArtifactInfoPanel::OnCreate() {
  PopupController::OnCreate();
  artiInfoTemplate->SetActive(false);
}

Handle<ArtifactInfoInBattle> ArtifactInfoPanel::AddRow(const Ref<MasterLabArtifact>& artifact, Vec3 startPosition,
                                                       double comfortRatio) {
  artiInfoTemplate->SetActive(false);  // rows may come before the panel was ever shown
  const Handle<ArtifactInfoInBattle> row = Instantiate(artiInfoTemplate, artifactGrid);
  row->grid = artifactGrid;
  row->Init(artifact, startPosition, comfortRatio);
  row->SetActive(true);
  createdArtifact.Add(row);
  return row;
}

// Has to run after every change in the number of rows, because one more row can change the size of
// all of them. The line length is set before the tooltips are placed, as they read it from the
// grid.
void ArtifactInfoPanel::LayOut() {
  const ItemSize size = SizeFor(createdArtifact.Count());
  for (const Handle<ArtifactInfoInBattle>& row : createdArtifact) row->SetItemSize(size.cell, size.font, size.scale);
  artifactGrid->cellWidth = static_cast<float>(size.cell);
  artifactGrid->cellHeight = -static_cast<float>(size.cell);
  artifactGrid->maxPerLine = size.perLine;
  for (int i = 0; i < createdArtifact.Count(); ++i) createdArtifact[i]->UpdateTooltipPos(i, createdArtifact.Count());
  artifactGrid->Reposition();
}

void ArtifactInfoPanel::AddArtifact(const Ref<MasterLabArtifact>& artifact, Vec3 startPosition, double comfortRatio) {
  AddRow(artifact, startPosition, comfortRatio);
  LayOut();
}

void ArtifactInfoPanel::UpdateArtifact(const List<Ref<Artifact>>& artifacts, Vec3 startPosition, double comfortRatio) {
  for (const Handle<ArtifactInfoInBattle>& row : createdArtifact) {
    if (!row) continue;
    // Taken out of the grid first, so that the Reposition in LayOut does not give the old rows a
    // cell.
    row->GetNode()->SetParent(artifactGrid->GetNode()->Parent());
    Destroy(row->GetNode());
  }
  createdArtifact.Clear();
  const auto& rows = MasterTable::Instance().MasterLabArtifact;
  for (const Ref<Artifact>& artifact : artifacts) AddRow(rows[artifact->MasterID], startPosition, comfortRatio);
  LayOut();
}

void ArtifactInfoPanel::Open(const PopupListener& listener) {
  // Read before the base class opens the panel. A panel still closing counts as shut, so its
  // background, buttons and board play their entry again.
  const bool wasShut = !IsOpen() || panelClosing;
  PopupController::Open(listener);
  StopAllRoutines();
  CancelCalls();
  panelClosing = false;
  AfterFrames(1, &ArtifactInfoPanel::ShowArtifacts);
  SetColliderEnable(true);
  if (wasShut) {
    Replay(background ? background->GetNode() : Handle<Node>());
    Replay(buttonRoot);
    Replay(innerBoard);
  }
}

void ArtifactInfoPanel::ShowArtifacts() {
  const int count = createdArtifact.Count();
  // The newest row leaves first: three rows get the orders 2, 1 and 0, which are delays of 0.06,
  // 0.03 and 0 seconds.
  for (int i = 0; i < count; ++i) createdArtifact[i]->Show(count - 1 - i);
}

void ArtifactInfoPanel::Shut() {
  PopupController::Close();
  panelClosing = false;
}

void ArtifactInfoPanel::ReqClose() {
  // A second request would restart the flights.
  if (panelClosing) return;
  panelClosing = true;
  for (int i = 0; i < createdArtifact.Count(); ++i) {
    const bool last = i == createdArtifact.Count() - 1;
    // The last row has the longest delay, so its arrival ends the closing. With 8 rows that is 7 *
    // 0.025 + 0.15 = 0.325 seconds.
    createdArtifact[i]->Hide(i, last ? Callback(BindWeak(&ArtifactInfoPanel::Shut)) : Callback());
  }
  SetColliderEnable(false);
  Tween::CancelAll(background);
  Tween::CancelAll(buttonRoot);
  Tween::CancelAll(innerBoard);
  Tween::Alpha(background, 0, 0.15f).Eased(Ease::OutSine);
  const Vec3 angles = innerBoard->LocalEuler();
  Tween::Rotate(innerBoard, {angles.x, angles.y, 0}, 0.15f).Eased(Ease::OutSine);
  Tween::Scale(buttonRoot, 1, 0.15f).Eased(Ease::OutSine).Delay(0.1f).OnComplete([this] {
    // With no rows there is no flight to report back, so this tween closes the panel instead.
    if (createdArtifact.Empty()) Shut();
  });
}

void ArtifactInfoPanel::SetColliderEnable(bool enable) {
  for (const Handle<BoxCollider>& collider : boxCollders) {
    if (collider) collider->SetEnabled(enable);
  }
  // Closing is allowed exactly while the touch areas are on, so it is refused during the closing
  // itself.
  canClose = enable;
}
