/*
 * Reuses copies of template nodes instead of making new ones. Instantiate takes a free copy from
 * the template's list in `pools` or makes one. A copy comes back by Release, or, if it releases
 * itself, by being hidden: it then waits in `bins` until a late frame moves it to its list. The
 * `listed` flag is true while a copy is waiting or free, and keeps it from being entered twice.
 */
#include "core/services/object_pool.h"

#include "platform/render/particle_system.h"
#include "platform/scene/engine.h"

namespace {

Handle<PoolManager> instance;

bool IsQuitting() { return Engine::Current().IsQuitting(); }

bool IsGone(const Handle<PoolBase::PooledObj>& copy) { return !copy; }

bool DestroysItself(const Handle<Node>& copy) {
  const Handle<ParticleSystem> effect = copy->Get<ParticleSystem>();
  return effect && effect->IsEnabled() && effect->destroyWhenDone;
}

}  // namespace

void PoolBase::PooledObj::Init(const Handle<PoolBase>& pool, int templateId, bool releasesItself) {
  mom = pool;
  templateInstID = templateId;
  autoRelease = releasesItself;
}

void PoolBase::PooledObj::Release() {
  // A copy that releases itself comes back through OnDisable, so this call leaves it alone.
  if (autoRelease) return;
  if (mom && mom->IsAdoptionPool()) GetNode()->SetParent(mom);
  Release_();
}

void PoolBase::PooledObj::Release_() {
  // The exchange sets `listed` and tells whether it was set before, so a second release adds
  // nothing.
  if (mom && !std::exchange(listed, true)) (autoRelease ? mom->bins : mom->pools.GetOrAdd(templateInstID)).Add(this);
  if (!autoRelease) SetActive(false);
}

void PoolBase::PooledObj::OnDisable() {
  if (autoRelease && !IsQuitting()) Release_();
}

void PoolBase::PooledObj::OnDestroy() {
  if (IsQuitting() || !mom) return;
  SetActive(false);
  // Taken out of both lists, so that Instantiate does not hand out a destroyed copy.
  mom->pools.GetOrAdd(templateInstID).Remove(this);
  mom->bins.Remove(this);
}

int PoolBase::IdOf(const Handle<Node>& original) {
  if (!original) ThrowNull();
  for (const auto& [id, known] : templates.Items()) {
    if (known == original) return id;
  }
  // Card views bring templates of their own, and those go with their screens.
  for (const int id : templates.Keys()) {
    if (!templates[id]) templates.Remove(id);
  }
  // Ids only count up, so a new template does not inherit the copies left in the list of one that
  // is gone.
  templates.Add(++lastTemplateId, original);
  return lastTemplateId;
}

int PoolBase::FreeCount(const Handle<Node>& original) {
  Copies& free = pools.GetOrAdd(IdOf(original));
  free.RemoveAll(IsGone);  // A copy that was never shown is destroyed without notice.
  return free.Count();
}

Handle<Node> PoolBase::Instantiate(const Handle<Node>& original, bool autoRelease) {
  const int id = IdOf(original);
  if (const int count = FreeCount(original)) {
    const Handle<PooledObj> reused = pools[id].RemoveAt(count - 1);
    // Cleared before the copy is shown; if it stayed set, the next release would be ignored and
    // the copy would not return to the pool.
    reused->listed = false;
    reused->SetActive(true);
    return reused->GetNode();
  }
  const Handle<Node> copy = ::Instantiate(original);
  // An effect that destroys itself gets no PooledObj, and so does not come back to the pool.
  if (!DestroysItself(copy)) copy->Add<PooledObj>()->Init(this, id, autoRelease);
  return copy;
}

void PoolBase::PreLoad(const Handle<Node>& original, int count, bool autoRelease) {
  // Only free copies count: with 2 free and a `count` of 5, three are made.
  for (int missing = count - FreeCount(original); missing > 0; --missing) {
    const Handle<PooledObj> copy = ::Instantiate(original, this)->Add<PooledObj>();
    copy->Init(this, IdOf(original), autoRelease);
    MakeFree(copy);
  }
}

void PoolBase::MakeFree(const Handle<PooledObj>& copy) {
  // Set before hiding, because hiding can call OnDisable, which would otherwise put a
  // self-releasing copy into `bins` as well.
  copy->listed = true;
  // A copy also comes back when only its parent was hidden, and must not show again by itself.
  copy->SetActive(false);
  pools.GetOrAdd(copy->templateInstID).Add(copy);
}

void PoolBase::ClearPool() {
  for (const int id : pools.Keys()) {
    for (const Handle<PooledObj>& copy : std::exchange(pools[id], {})) {
      if (copy) Destroy(copy->GetNode());
    }
  }
}

void PoolBase::OnLevelWasLoaded_(const Ref<Scene>& scene, LoadSceneMode mode) {
  for (const int id : pools.Keys()) {
    pools[id].RemoveAll(IsGone);
    if (pools[id].Empty()) pools.Remove(id);
  }
}

void PoolBase::OnLateFrame() {
  // The list is emptied before the loop, since hiding a copy can add others to `bins`; those wait
  // for the next late frame.
  for (const Handle<PooledObj>& copy : std::exchange(bins, {})) {
    if (copy) MakeFree(copy);
  }
}

void AdoptionPool::OnLateFrame() {
  for (const Handle<PooledObj>& copy : std::exchange(alives, {})) {
    if (!copy) continue;
    MakeFree(copy);
    copy->GetNode()->SetParent(this);
  }
  // Copies hidden in this frame move up only now, so they are freed and taken under the pool one
  // late frame later than in the base class.
  alives = std::exchange(bins, {});
}

Handle<PoolManager> PoolManager::Instance() { return instance; }

// Registers for scene loads, after which the copies that went with the old scene are dropped from
// the lists.
void PoolManager::OnCreate() {
  instance = this;
  sceneListener = Scenes::AddLoadedListener(BindWeak(&PoolManager::OnLevelWasLoaded_));
}

void PoolManager::OnDestroy() { Scenes::RemoveLoadedListener(sceneListener); }
