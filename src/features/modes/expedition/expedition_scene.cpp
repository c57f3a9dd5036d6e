/*
 * Stages the sham fights of the expedition screens and moves the items dropped in them. DeckHeroes
 * and MonsterPool choose who may appear, PlaceHeroes builds one shared state per occupied place,
 * and repeated calls of Step take that state through waiting, summoning a monster and striking it.
 * Blows land later, through timers on the owner, so the state may be gone by then and is held
 * weakly. A dropped item bounces in fixed steps until it is slow enough, then a coroutine flies it
 * to its target and destroys it.
 */
#include "features/modes/expedition/expedition_menu.h"

#include <numbers>

#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/services/node_util.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

// Seconds from the start of a hero's swing until the blow lands; kDeathDelay runs from the fatal
// blow to the monster's collapse.
constexpr float kHitDelay = 0.2f;
constexpr float kDeathDelay = 0.3f;

float Between(float low, float high) { return Lerp(low, high, static_cast<float>(Util::RandomUnit())); }

// Returns an empty handle when no character can be made for `img`, so callers must test it. `at`
// is a world position, set once the figure hangs under `root`.
Handle<SpriteAnimation> MakeFigure(const std::string& img, const Handle<Node>& root, Vec3 at, float scale, bool right) {
  const Handle<SpriteAnimation> figure = CharacterManager::Instance()->CreateCharacter(img);
  if (!figure) return figure;
  figure->GetNode()->SetParent(root);
  ClientUtil::InitTransform(figure->GetNode());
  figure->GetNode()->SetWorldPosition(at);
  figure->GetNode()->SetLocalScale(scale);
  figure->SetDirection(right);
  figure->SimpleShadowOn({75, 30, 0});
  figure->GetNode()->SetLayerWithChildren(root->Layer());
  return figure;
}

Vec2 InUnitDisc() {
  const float angle = Between(0, 2 * std::numbers::pi_v<float>);
  // The square root spreads the points evenly over the disc. A random 0.25 gives radius 0.5, so a
  // quarter of the points fall in the inner quarter of the area; without the root, half of them
  // would crowd there.
  const float radius = std::sqrt(static_cast<float>(Util::RandomUnit()));
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

// A monster's shadow is as broad as its picture is large.
void ShadowByPicture(const Handle<SpriteAnimation>& monster, const std::string& img) {
  const Ref<Texture> picture = CharacterManager::Instance()->LoadCharacterTexture(img);
  if (!picture) return;
  const float size = picture->Width() + picture->Height();
  // A picture 200 wide and 200 high has size 400, which gives 220 and 40 here.
  monster->SimpleShadowOn({size * 0.55f, size * 0.1f, 1});
}

// A speed within a tenth of normal keeps figures with the same idle animation from moving in step.
void PlayIdleAtOwnPace(const Handle<SpriteAnimation>& figure) {
  figure->PlayIdle("stand");
  if (const auto idle = figure->GetCurAnimState()) idle->SetSpeed(Between(0.9f, 1.1f));
}

// A place faces right when a picture under it is drawn mirrored.
bool FacesRight(const Handle<Node>& place) {
  // Hidden pictures count too; a place with no mirrored picture faces left.
  for (const Handle<BasicSprite>& picture : place->GetAllInChildren<BasicSprite>(Search::WithInactive)) {
    if (picture->flip == Flip::Horizontally || picture->flip == Flip::Both) return true;
  }
  return false;
}

}  // namespace

// ---- The make-believe battle ----

namespace ExpeditionScene {

void DrawWithScreen(const Handle<SpriteAnimation>& figure) {
  List<Handle<SpriteRenderer>> renderers = figure->parts;
  // The shadow needs the same order and layer as the body parts, or it would be sorted apart from
  // them.
  if (figure->simpleShadow) renderers.Insert(0, figure->simpleShadow);
  for (const Handle<SpriteRenderer>& renderer : renderers) {
    renderer->sortingOrder = 0;
    renderer->sortingLayer = "Default";
  }
}

List<Ref<CardInfo>> DeckHeroes(const UserInfo& player, const List<int>& cardList) {
  List<Ref<CardInfo>> heroes;
  for (const int id : cardList) {
    const Ref<CardInfo> card = player.GetCardInfo(id);
    if (card && !card->GetMasterCard()->Img.starts_with("Monsters")) heroes.Add(card);
  }
  // With more heroes than places, the shuffle decides who gets to stand on the scene.
  return Util::Randomize(heroes);
}

List<Ref<MasterMonster>> MonsterPool(const MasterOutpost& chapter) {
  const MasterTable& tables = MasterTable::Instance();
  List<Ref<MasterMonster>> pool;
  for (const int dungeonID : chapter.Dungeons) {
    const Ref<MasterOutpostDungeon> dungeon = tables.MasterOutpostDungeon.GetOr(dungeonID);
    if (!dungeon) continue;
    for (const List<int>& stage : dungeon->Stage) {
      for (const int id : stage) {
        const Ref<MasterMonster> monster = tables.MasterMonster.GetOr(id);
        // A monster that recurs in several stages enters once, so it is no likelier to be drawn
        // than the others. The pool can end up empty; Step then summons nothing.
        if (monster && id != chapter.BossID && !pool.Contains(monster)) pool.Add(monster);
      }
    }
  }
  return pool;
}

Heroes PlaceHeroes(const List<Ref<CardInfo>>& heroes, const List<int>& cardList, const Handle<Node>& places,
                   const Handle<Node>& root) {
  Heroes placed;
  for (int i = 0; i < heroes.Count(); ++i) {
    // Places count from 1, and the first gap ends the search: with places "1", "2" and "4", at
    // most two heroes are placed.
    const Handle<Node> place = places->Find(ToText(i + 1));
    if (!place) break;
    const bool right = FacesRight(place);
    const Vec2 jitter = InUnitDisc() * 0.01f;
    const Vec3 at = place->WorldPosition() + Vec3{jitter.x, jitter.y, 0};
    const Ref<MasterCard> card = heroes[i]->GetMasterCard();
    auto hero = std::make_shared<ExpeditionChar>();
    hero->charAnim = MakeFigure(card->Img, root, at, card->ImageScale, right);
    // A hero without a figure leaves its place empty; the next hero still takes its own number.
    if (!hero->charAnim) continue;
    PlayIdleAtOwnPace(hero->charAnim);
    hero->monPos = place->Find("Monster");
    hero->monRegenPos = place->Find("Regen");
    hero->monIsRight = !right;
    hero->delay = Between(0, 2.5f);
    // The element follows from the card's slot in the deck, nine slots to an attribute: slot 20
    // gives 20 / 9 = 2. A card not in the list has slot -1, which is raised to 0. Step builds the
    // name of the hit effect from it.
    const int slot = cardList.IndexOf(heroes[i]->ID);
    hero->charElement = EnumName(static_cast<CardAttribute>(std::max(slot, 0) / 9));
    placed.Add(hero);
  }
  placed.Sort([](const std::shared_ptr<ExpeditionChar>& a, const std::shared_ptr<ExpeditionChar>& b) {
    return a->charAnim->GetNode()->WorldPosition().y > b->charAnim->GetNode()->WorldPosition().y;
  });
  // The higher a hero stands, the further back it is drawn: first among `root`'s children.
  for (const std::shared_ptr<ExpeditionChar>& hero : placed) {
    DrawWithScreen(hero->charAnim);
    hero->charAnim->GetNode()->MoveToLast();
  }
  return placed;
}

void Step(const std::shared_ptr<ExpeditionChar>& hero, const List<Ref<MasterMonster>>& pool, const Handle<Node>& root,
          float delta, Component& owner, const std::function<void(ExpeditionChar&)>& onDefeat) {
  // The call that uses up the delay still returns, and the hero acts on the next one. With 0.01
  // left and a delta of 0.02, the delay becomes -0.01 and the remainder is not carried over.
  if (hero->delay > 0) {
    hero->delay -= delta;
    return;
  }
  if (!hero->monAnim) {
    if (pool.Empty() || !hero->monRegenPos || !hero->monPos) return;
    const Ref<MasterMonster> monster = pool[Util::RandomInt() % pool.Count()];
    hero->monAnim =
        MakeFigure(monster->Img, root, hero->monRegenPos->WorldPosition(), monster->ScaleOnGameView, hero->monIsRight);
    if (!hero->monAnim) return;
    // Must come before DrawWithScreen, which adjusts the shadow the figure has at that moment.
    ShadowByPicture(hero->monAnim, monster->Img);
    // Just behind its hero, and in front of the heroes standing higher.
    DrawWithScreen(hero->monAnim);
    // Taking the hero's index moves the hero one further: with the hero at 4, the monster gets 4
    // and the hero 5. This relies on both being children of the same `root`.
    hero->monAnim->GetNode()->SetSiblingIndex(hero->charAnim->GetNode()->SiblingIndex());
    hero->monAnim->PlayAnimation("walk", true);
    // Figures that have no "walk" animation glide in with their idle one.
    if (hero->monAnim->GetCurAnimName() != "walk") PlayIdleAtOwnPace(hero->monAnim);
    const Handle<SpriteAnimation> walker = hero->monAnim;
    Tween::MoveWorld(walker, hero->monPos->WorldPosition(), 3).OnComplete([walker] {
      if (walker) walker->PlayIdle("stand");
    });
    // Equals the walk's duration, so that no blow is struck before the monster arrives; change
    // both together.
    hero->delay = 3;
    // Health is counted in blows, and the root keeps strong monsters from lasting too long: an
    // HPPerLevel of 100 gives 10, varied to about 8 to 12 blows.
    hero->monHP = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(monster->HPPerLevel)) * Between(0.8f, 1.2f)));
    hero->droppedItem = false;
    return;
  }
  hero->charAnim->PlayAnimation("attack", true);
  const Handle<SpriteAnimation> target = hero->monAnim;
  // A weak pointer, so that a pending blow does not keep the hero alive after Clear; the blow is
  // dropped when the lock fails.
  const std::weak_ptr<ExpeditionChar> kept = hero;
  Component* timer = &owner;
  owner.After(kHitDelay, [target, kept, onDefeat, timer] {
    const std::shared_ptr<ExpeditionChar> self = kept.lock();
    if (!target || !self) return;
    target->PlayAnimation("damage", true);
    if (const Handle<Node> spark = Resources::Spawn("ParticleEffect/" + self->charElement + "HitSmall", target)) {
      spark->SetLayerWithChildren(target->GetNode()->Layer());
    }
    // Each blow takes one point: at monHP 3, two blows return here and the third goes on to the
    // defeat.
    if (--self->monHP >= 1 || self->monAnim != target) return;
    onDefeat(*self);
    timer->After(kDeathDelay, [target, kept] {
      if (!target) return;
      target->Die(1);
      // The fallen figure stays for two more seconds, but the hero lets go of it at once, so the
      // next monster may walk in before it has vanished.
      DestroyAfter(target->GetNode(), 2);
      const std::shared_ptr<ExpeditionChar> self = kept.lock();
      if (self && self->monAnim == target) {
        self->monAnim = {};
        self->delay = Between(0, 2.5f);
      }
    });
  });
  // Outside a flurry, each blow has a one in ten chance of starting one of 10 to 14 blows. The
  // blow that starts it counts as the first, so a count of 10 gives ten short waits before the
  // chance is rolled again.
  if (hero->feverCount < 1 && Util::RandomUnit() < 0.1) hero->feverCount = 10 + Util::RandomInt() % 5;
  if (hero->feverCount < 1) {
    hero->delay = Between(1, 2);
  } else {
    hero->delay = Between(0.2f, 0.3f);
    hero->feverCount -= 1;
  }
}

void Clear(Heroes& heroes) {
  for (const std::shared_ptr<ExpeditionChar>& hero : heroes) {
    // The monster's handle is empty while a hero waits for its next opponent.
    if (hero->monAnim) Destroy(hero->monAnim->GetNode());
    if (hero->charAnim) Destroy(hero->charAnim->GetNode());
  }
  heroes.Clear();
}

}  // namespace ExpeditionScene

// ---- A dropped item ----

Vec3 ExpeditionDropItem::ControlPoint(Vec3 drop, Vec3 target, float power, float along) {
  const Vec3 way = target - drop;
  Vec3 control = drop + way * std::clamp(along, 0.0f, 1.0f);
  const float side = drop.x < target.x ? -1.0f : 1.0f;
  // Shifts the point at a right angle to the way, by `power` times its length. From (0, 0) to (2,
  // 4) with power 0.5 and along 0.3, the point (0.6, 1.2) moves by (-2, 1) to (-1.4, 2.2).
  control.x += side * way.y * power;
  control.y += -side * way.x * power;
  return control;
}

// `start` is a local position in the panel, while `target` is a world position, as GoToInven uses
// it.
void ExpeditionDropItem::Init(Vec3 start, Vec3 target, int sortingOrder) {
  startPos = start;
  targetPos = target;
  (void)sortingOrder;  // an interface sprite is drawn in the order of the panel's children
  SetActive(true);
  ClientUtil::InitTransform(GetNode());
  GetNode()->SetLocalPosition(startPos);
  float x = Between(startVelMinX, startVelMaxX);
  if (Util::RandomUnit() > 0.5) x = -x;
  rigid->isKinematic = false;
  rigid->velocity = {x, Between(startVelMinY, startVelMaxY), 0};
}

void ExpeditionDropItem::OnFixedStep() {
  // The starting height serves as the floor: nothing happens until the item has fallen below it.
  if (!rigid || rigid->isKinematic || flying || GetNode()->LocalPosition().y >= startPos.y) return;
  const Vec3 velocity = rigid->velocity;
  if (std::fabs(velocity.y) <= 0.3f) {
    rigid->isKinematic = true;
    rigid->velocity = {};
    flying = true;
    StartRoutine(GoToInven());
    return;
  }
  // The absolute value sends the item upwards. Landing at speed 1 it leaves at 0.7, and the factor
  // halves to 0.35; landing at 0.7 it leaves at 0.245, which is slow enough to rest at the next
  // landing. The fields themselves shrink, so a second Init on the same item would bounce more
  // weakly.
  rigid->velocity = {velocity.x * bouncinessX, std::fabs(velocity.y * bouncinessY), 0};
  bouncinessX *= bouncinessDecrease;
  bouncinessY *= bouncinessDecrease;
}

Routine ExpeditionDropItem::GoToInven() {
  co_await Seconds(Between(expeditionDropAcqDelayMinS, expeditionDropAcqDelayMaxS));
  const Vec3 drop = GetNode()->WorldPosition();
  const Vec3 control = ControlPoint(drop, targetPos, curvePower, curvePosValue);
  for (float elapsed = 0; elapsed < expeditionDropAcqDur; elapsed += FrameClock::Delta()) {
    const float t = std::clamp(elapsed / expeditionDropAcqDur, 0.0f, 1.0f);
    // Two nested interpolations trace a quadratic curve that starts at `drop`, ends at the target
    // and is only drawn towards `control`. Halfway, the weights are 0.25, 0.5 and 0.25.
    GetNode()->SetWorldPosition(Lerp(Lerp(drop, control, t), Lerp(control, targetPos, t), t));
    co_await NextFrame();
  }
  // The loop stops before t reaches 1, so the last stretch is set here; a duration of 0 comes
  // straight to this line.
  GetNode()->SetWorldPosition(targetPos);
  // Runs on arrival, before the node is destroyed; an item removed earlier in some other way does
  // not reach it.
  if (onDestroyAction) onDestroyAction();
  Destroy(GetNode());
}
