#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/render/renderers.h"
#include "platform/scene/clip.h"

class FrozenLook;

// One clip of one figure.
struct AnimState {
  Handle<ClipPlayer> player;
  std::string name;

  float Length() const { return player->Length(name); }
  float Speed() const { return player->Speed(name); }
  void SetSpeed(float speed) const { player->SetSpeed(name, speed); }
};

// A hero or monster: sprite parts moved by named clips, with an idle clip queued behind each. CharacterManager makes
// them. A figure stands on its node and faces left. At a scale of 1 its units are design units: about 160 high.
class SpriteAnimation : public Component {
 public:
  static constexpr std::string_view kDefaultShader = "Tavex/Sprite";
  static constexpr std::string_view simpleShadowName = "etc.shadow";

  List<Handle<SpriteRenderer>> shadow;   // [optional] one copy of each part, made on first use
  List<Handle<SpriteRenderer>> outline;  // [optional] likewise
  std::string Img;                       // the name it is pooled under
  Handle<ClipPlayer> ani;
  List<Handle<SpriteRenderer>> parts;
  List<std::string> partSpriteNames;
  List<Ref<AudioClip>> atkSound;
  List<Ref<AudioClip>> sklSound;
  List<Ref<AudioClip>> dmgSound;  // the last one is its death
  List<Ref<AudioClip>> howlingSound;
  List<Ref<AudioClip>> pickSound;
  List<Ref<AudioClip>> winSound;
  int minSortOrder = 1;
  bool shaderChanged = false;
  int maxSortOrder = 1;
  bool noSound = false;
  std::string sortingLayerName;
  Ref<Material> shadowMaterial;                 // [optional]
  Ref<Material> outlineMaterial;                // [optional]
  List<Handle<SpriteRenderer>> exceptionParts;  // [optional] they get no shadow and no outline
  Handle<SpriteRenderer> simpleShadow;          // [optional] the blot under its feet

  // Clips. One that the figure lacks changes nothing.
  void PlayAnimation(const std::string& state, bool playFromStart = false, const std::string& nextIdleState = {});
  void PlayAnimationThen(const std::string& state, const std::string& nextState);  // the idle clip stays what it is
  void PlayIdle(const std::string& state);
  void QueueIdle(const std::string& state);
  bool HasAnim(std::string_view state) const { return ani->HasClip(state); }
  const std::string& GetCurAnimName() const { return currState; }
  std::optional<AnimState> GetCurAnimState() const;
  void PauseAnimation() { ani->SetEnabled(false); }
  // A figure that only stands about, on the map, holds still while the screen is at rest.
  void ResumeAnimation();
  void StopAnimation(bool stop);  // while stopped, nothing else resumes it
  void ChangeAnimSpeed(float duration, float delay, float from, float to);
  void Sleep(bool asleep);

  // Moves all its renderers as a block; an empty layer keeps the present one.
  void SetSort(int order, const std::string& layerName = {});
  void SetDirection(bool isRight);
  void ShowWeapon(bool show);
  float Height() const;  // of its parts at rest, in its node's units

  void SimpleShadowOn(Vec3 scale);  // its width and height
  void ShadowOn();
  void ShadowOff();
  void ShowOutline(Color color);
  void ShowOutline();  // makes none
  void HideOutline();

  void SetColor(Color color);  // tints do not add up: white restores
  void SetAlpha(float alpha);
  void TweenAlpha(float start, float end, float time);
  void Die(float fadeTime);
  void SetSaturation(float saturation);
  void TweenSaturation(float start, float end, float time);
  void SetSaturationColor(Color color);
  void Freeze(bool frozen, float duration = 0.5f, float from = 0, float to = 0.23f);
  void SetDefaultShader(const std::string& shaderName);
  void ChangeMaterial(const Ref<Material>& oldMat, const Ref<Material>& newMat);

  void PlayAttackSound();
  void PlaySkillSound();
  void PlayPickSound();
  void PlayWinSound();
  void PlayDamageSound();
  void PlayHowlingSound();
  void PlayDieSound();

  // Marks that a clip may carry on its first and last frames; a figure takes them and needs nothing of them.
  void FirstFrameEvent(const std::string&) {}
  void LastFrameEvent() {}

  // For tools that prepare a figure's template.
  void SaveSpriteName();
  void RemoveBuiltinSprites();
  void UpdatePartsWithPartSpriteNames(const List<Ref<Texture>>& sprites);
  void WeirdOptimize();
  void SortOrderNormalize();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  struct FrozenPart {
    Handle<SpriteRenderer> part;
    Handle<FrozenLook> look;
    Ref<Material> material;  // as before the freeze
  };

  List<Handle<SpriteRenderer>> CopyParts(const std::string& name, Color color, const Ref<Material>& material) const;
  List<Handle<SpriteRenderer>> PartsAndCopies() const;
  bool UsesDefaultShader(const SpriteRenderer& part) const;
  Material& SaturationBlock();

  std::string currState;
  std::string idleState;
  std::string oriIdleState;
  bool asleep_ = false;
  bool aniStop = false;
  std::string sDefaultShader{kDefaultShader};
  List<Color> partOriginColors;
  Ref<Material> saturationMPB;  // over every part, carrying "_Saturation"; made on first use
  Tween SaturationTween;
  Tween freezeTween;
  Tween alphaTween_;
  Tween speedTween_;
  std::optional<List<FrozenPart>> freezeEffects;
};

// Ice over the sprite on its node, for as long as it is enabled.
class FrozenLook : public Component {
 public:
  void SetAmount(float amount);  // 0.25 is solid ice
  float Amount() const { return amount_; }

 protected:
  void OnEnable() override { Show(amount_); }
  void OnDisable() override { Show(0); }

 private:
  void Show(float amount);

  float amount_ = 0;
};
