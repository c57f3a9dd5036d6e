#pragma once

#include "base/geometry.h"
#include "platform/scene/handle.h"

class AudioClip;
class Label;
class ParticleSystem;
class Texture;

// A piece of music that the battle may play: its kind ("Normal", "NormalBoss" or a name from the data) and its clip.
struct BGMInfo : Object {
  std::string type;
  std::string clipName;
};

// What the battle screen copies and plays: the templates of cards, numbers and effects, the live match's board
// pieces and its turn timer, and the sounds.
struct GameViewTemplates {
  // Templates.
  Handle<Node> cardPrefab;
  Handle<Node> numEffectPrefab;
  Handle<Node> userBuffPrefab;
  Handle<Node> dropItemPrefab;
  Handle<Node> StunStrEffPrefab;
  Handle<Node> CritStrEffPrefab;
  Handle<Node> AtkDoubleUpStrEffPrefab;
  Handle<Node> MissStrEffPrefab;
  Handle<Node> AtkUpStrEffPrefab;
  Handle<Node> DefUpStrEffPrefab;
  Handle<Node> HthUpStrEffPrefab;
  Handle<Node> mythPlaceEff;
  Handle<Node> mythCardAppearEff;
  Handle<Node> mythEnterEff;
  Ref<Texture> cardBackSprite;  // the first card back loaded, shared by every card view

  // Live matches. The live match screen replaces the templates and their effects on its two screens.
  Handle<Node> pvpGroundRoot;        // [optional]
  Handle<Node> pvpGround;            // [optional]
  List<Vec3> pvpObjPos;              // the nexus, then each inhibitor
  Handle<Node> nexusTemplate;        // [optional]
  Handle<Node> inhibitorTemplate;    // [optional]
  Handle<Node> nexusEffTemplate;     // [optional]
  Handle<ParticleSystem> nexusEff;   // [optional]
  Handle<Label> nexusHP;             // [optional]
  Handle<Node> nexusAtkPrefab;       // [optional]
  Handle<Node> nexusDestroyEff;      // [optional]
  Handle<Node> inhibitorDestroyEff;  // [optional]
  float nexusShakeTerm = 0.015f;
  float nexusShakeDuration = 1.2f;
  Handle<Node> opponentHider;
  Handle<Label> remainTimeText;
  List<float> remainTimeScale{1.3f, 1.175f, 1.05f, 0.925f, 0.8f, 0.675f};
  int64_t lastActionTimeLimit = 0;

  // Sound.
  Ref<AudioClip> soundField;
  Ref<AudioClip> soundCardPick;  // a card is lifted
  Ref<AudioClip> soundCardDrop;  // and let go
  Ref<AudioClip> soundShuffle;
  Ref<AudioClip> soundCardSwitch;
  Ref<AudioClip> soundCardSnap;
  List<Ref<BGMInfo>> bgmInfos;
};
