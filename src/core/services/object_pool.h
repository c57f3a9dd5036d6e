#pragma once

#include "platform/scene/node.h"
#include "platform/scene/scene.h"

// Keeps finished copies of templates, such as effects, and hands them out again, the last one first.
class PoolBase : public Component {
 public:
  // Marks a copy as belonging to a pool.
  class PooledObj : public Component {
   public:
    void Init(const Handle<PoolBase>& pool, int templateId, bool releasesItself);
    int GetTemplateInstID() const { return templateInstID; }
    // Hands back a copy that does not return by itself whenever it is hidden.
    void Release();

   protected:
    void OnDisable() override;
    void OnDestroy() override;

   private:
    friend class PoolBase;
    friend class AdoptionPool;

    void Release_();

    Handle<PoolBase> mom;
    int templateInstID = 0;
    bool autoRelease = true;
    bool listed = false;  // in one of its pool's lists, where it stands once at most
  };

  // A free copy, shown as and where it came back, or a new one without a parent. A copy that destroys itself is not
  // pooled. `autoRelease` counts for new copies only.
  Handle<Node> Instantiate(const Handle<Node>& original, bool autoRelease = true);
  // Makes hidden copies until `count` are free.
  void PreLoad(const Handle<Node>& original, int count, bool autoRelease = true);
  void ClearPool();  // destroys the free copies
  int FreeCount(const Handle<Node>& original);

  virtual bool IsAdoptionPool() const { return false; }

 protected:
  using Copies = List<Handle<PooledObj>>;

  void OnLowMemory() override { ClearPool(); }
  void OnLevelWasLoaded_(const Ref<Scene>& scene, LoadSceneMode mode);
  void MakeFree(const Handle<PooledObj>& copy);

  Copies bins;  // hidden since the last late step

 private:
  void OnLateFrame() override;
  int IdOf(const Handle<Node>& original);

  Map<int, Copies> pools;  // the free copies, by the id of their template
  Map<int, Handle<Node>> templates;
  int lastTemplateId = 0;
};

// A pool that takes its copies back under its own node, one frame after they were hidden.
class AdoptionPool : public PoolBase {
 public:
  bool IsAdoptionPool() const override { return true; }

 private:
  void OnLateFrame() override;

  Copies alives;  // waiting to be taken back
};

// The app's one pool.
class PoolManager : public AdoptionPool {
 public:
  static Handle<PoolManager> Instance();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  int sceneListener = 0;
};
