#pragma once

#include "platform/render/image.h"
#include "platform/scene/node.h"

class BattleSettingViewer;
class Camera;
class MeshRenderer;
class Panel;
class SpriteRenderer;
class Texture;
struct BattleSetting;
struct UserInfo;

// Photographs a deck viewer that only its own camera sees, for sharing: the template "Decks/Bakery".
class BattleSettingTextureBakery : public Component {
 public:
  static constexpr int CAPTURE_SIZE_X = 556;
  static constexpr int CAPTURE_SIZE_Y = 600;

  Handle<Panel> panel;
  Handle<Camera> camForCapture;
  Handle<BattleSettingViewer> bsv;
  Ref<Texture> bsTex;             // the last picture
  Ref<Texture> capturingTexture;  // what the camera draws into, a new one for each picture
  bool capturing = false;

  void Capture(const Ref<UserInfo>& userInfo, int bsIdx, Callback onFinished);  // dropped while one is under way
  // The last picture, which lies with the graphics device until it is read. Throws where there is no device.
  Image ReadPicture() const;

 protected:
  void OnCreate() override;
  void OnDisable() override { capturing = false; }

 private:
  Routine Capture_(Callback onFinished);
  void FreezeCostLabel();
};

// A six-pointed chart of a deck's tiers and levels by job category: the template "Decks/Chart". Each marker slides
// along the upward axis of its parent.
class TotalCardStatViewer : public Component {
 public:
  Handle<MeshRenderer> renderer;
  Handle<MeshRenderer> LineRenderer;
  List<Handle<Node>> tiers;  // Sword, Magic, Faith
  List<Handle<Node>> levels;

  void Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& dataUserInfo);
};

// The token of one mastery on the home table.
class UIListItemCardTableMastery : public Component {
 public:
  Handle<SpriteRenderer> background;
  Handle<SpriteRenderer> foreground;
  Handle<Node> upgradeEff;  // [optional]
  int data = 0;             // the level
  int idx = 0;              // the slot
  // The mastery types' names in their order, shared by every token: filled by the first Apply.
  inline static List<std::string> SkillTypes;

  void Apply(int masteryLevel, int slotIndex);
  void LoadTexture();

 protected:
  void OnCreate() override {
    if (upgradeEff) upgradeEff->SetActive(false);
  }
  void OnEnable() override;

 private:
  bool needTextureLoading = false;
};
