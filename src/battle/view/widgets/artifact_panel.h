#pragma once

#include "ui/framework/popup_controller.h"

class BoxCollider;
class Grid;
class Label;
class Picture;
class Sprite;
class TooltipBtn;
class Widget;
struct Artifact;
struct MasterLabArtifact;

// One artifact of the panel: its icon and name, flying out of the artifact bag and back. Holding it explains it.
class ArtifactInfoInBattle : public Component {
 public:
  Handle<Picture> icon;
  Handle<Label> desc;
  Handle<Widget> touchArea;
  Handle<Node> scaleRoot;
  Handle<Node> moveRoot;    // flies and grows
  Handle<Node> noMoveRoot;  // shown only while it rests in the grid
  Handle<TooltipBtn> tooltip;
  Handle<BoxCollider> boxCollider;
  Handle<Grid> grid;  // [optional] the panel's, set when it makes the row
  Vec3 startPos;      // where it flies from and back to, in the world

  void Init(const Ref<MasterLabArtifact>& artifact, Vec3 startPosition, double comfortRatio);
  void UpdateTooltipPos(int index, int count);
  void Show(int order);
  void Hide(int index, Callback onFinish = {});
  void SetItemSize(int cellSize, int fontSize, float scale);
};

// The artifacts held in this battle, in a grid that flies out of the artifact bag: the battle scene's
// "Battle/ArtifactPanel".
class ArtifactInfoPanel : public PopupController {
 public:
  Handle<Grid> artifactGrid;
  Handle<ArtifactInfoInBattle> artiInfoTemplate;
  List<Handle<BoxCollider>> boxCollders;  // its touch areas, on and off together
  Handle<Sprite> background;
  Handle<Node> buttonRoot;
  Handle<Node> innerBoard;
  List<Handle<ArtifactInfoInBattle>> createdArtifact;  // [optional] in the order they came
  bool canClose = false;
  bool panelClosing = false;

  void AddArtifact(const Ref<MasterLabArtifact>& artifact, Vec3 startPosition, double comfortRatio);
  void UpdateArtifact(const List<Ref<Artifact>>& artifacts, Vec3 startPosition, double comfortRatio);
  int GetArtifactCount() const { return createdArtifact.Count(); }
  void Open(const PopupListener& listener) override;
  void ReqClose() override;
  bool CanClose() override { return canClose; }
  void SetColliderEnable(bool enable);
  void ShowArtifacts();

 protected:
  void OnCreate() override;

 private:
  Handle<ArtifactInfoInBattle> AddRow(const Ref<MasterLabArtifact>& artifact, Vec3 startPosition, double comfortRatio);
  void LayOut();
  void Shut();
};
