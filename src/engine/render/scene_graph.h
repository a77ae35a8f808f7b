#pragma once

// The scene graph: objects with owned children, visibility, a placement (position, direction,
// up and scale, giving the local matrix; the absolute matrix chains the parents'), names, tags
// and a change counter. Rendering walks the tree: each object multiplies its local matrix onto
// the model-view matrix and draws itself (DoRender), then its children. Subclasses draw in
// BuildList; a class that draws only in some viewers overrides DoRender and returns early.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/material_library.h"
#include "engine/render/render_context.h"
#include "engine/vector_types.h"

class TGLScene;

class TGLBaseSceneObject {
 public:
  TGLBaseSceneObject();
  virtual ~TGLBaseSceneObject();
  TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
  TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

  // ---- Tree ----
  TGLBaseSceneObject* Parent() const { return FParent; }
  // The scene of the tree's root (null for a tree outside any scene).
  TGLScene* Scene() const;
  int32_t Count() const { return static_cast<int32_t>(FChildren.size()); }
  // Checked: null outside 0..Count-1.
  TGLBaseSceneObject* Children(int32_t Index) const;
  int32_t IndexOfChild(const TGLBaseSceneObject* Child) const;

  // Creates a child of class T at the end of the children; the parent owns it.
  template <class T, class... A>
  T* AddNewChild(A&&... Args) {
    static_assert(std::is_base_of_v<TGLBaseSceneObject, T>);
    auto Child = std::make_unique<T>(std::forward<A>(Args)...);
    T* Result = Child.get();
    AddChild(std::move(Child));
    return Result;
  }
  TGLBaseSceneObject* AddChild(std::unique_ptr<TGLBaseSceneObject> Child);
  // Takes a child out without freeing it (null when it is not a child).
  std::unique_ptr<TGLBaseSceneObject> ExtractChild(TGLBaseSceneObject* Child);
  // Frees one child (ignored when it is not a child) or all of them.
  void DeleteChild(TGLBaseSceneObject* Child);
  void DeleteChildren();
  // Moves this object under another parent, keeping its local placement.
  void MoveTo(TGLBaseSceneObject* NewParent);
  // First object of that exact name among the children (and their children unless
  // OwnChildrenOnly); null when none.
  TGLBaseSceneObject* FindChild(const std::string& ChildName, bool OwnChildrenOnly = false) const;

  // A token that reads null once the object is gone, for holders of plain references.
  std::shared_ptr<TGLBaseSceneObject* const> LifeToken() const { return FLifeToken; }

  // ---- Placement ----
  TAffineVector Position{0, 0, 0};
  // Kept orthogonal to each other by SetDirection and SetUp; the local matrix uses them as
  // the Z and Y axes (X = Up x Direction).
  TAffineVector Direction{0, 0, 1};
  TAffineVector Up{0, 1, 0};
  TAffineVector Scale{1, 1, 1};

  void SetPosition(float X, float Y, float Z) { Position = {X, Y, Z}; }
  // Normalises the direction and turns Up to stay perpendicular to it.
  void SetDirection(const TAffineVector& Value);
  // Normalises Up and makes it perpendicular to the direction.
  void SetUp(const TAffineVector& Value);
  void SetScale(float Uniform) { Scale = {Uniform, Uniform, Uniform}; }

  // From the placement above; an object placed by a matrix of its own overrides it.
  virtual TMatrix LocalMatrix() const;
  TMatrix AbsoluteMatrix() const;
  TAffineVector AbsolutePosition() const;
  void SetAbsolutePosition(const TAffineVector& Value);
  // Unit vectors of the absolute matrix's Z and Y axes.
  TAffineVector AbsoluteDirection() const;
  TAffineVector AbsoluteUp() const;
  TAffineVector AbsoluteToLocal(const TAffineVector& WorldPoint) const;
  TAffineVector LocalToAbsolute(const TAffineVector& LocalPoint) const;
  float DistanceTo(const TGLBaseSceneObject& Other) const;

  // Turns this object round another one at the same distance, staying on its side: a positive
  // pitch (degrees, kept between straight up and straight down) moves it away from its up axis,
  // a positive turn (degrees) goes round the up axis by the right-hand rule.
  void MoveObjectAround(const TGLBaseSceneObject& Centre, float PitchDelta, float TurnDelta);

  // ---- Properties ----
  std::string Name;
  bool Visible = true;
  // Taken into account by picking.
  bool Pickable = true;
  int32_t Tag = 0;
  float TagFloat = 0;

  // ---- Change notification ----
  // Tells the object (and the scene) that what it draws changed.
  virtual void StructureChanged();
  uint64_t ChangeCount() const { return FChangeCount; }

  // ---- Rendering ----
  // Multiplies the local matrix on, draws (DoRender) and restores the matrix. Called for
  // visible objects by their parent.
  virtual void Render(TGLRenderContextInfo& Rci);
  // Draws the object itself (BuildList) and its visible children.
  virtual void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren);
  virtual void BuildList(TGLRenderContextInfo& Rci);
  void RenderChildren(TGLRenderContextInfo& Rci);

 protected:
  // Set by TGLScene on its root.
  TGLScene* FOwnerScene = nullptr;
  friend class TGLScene;

 private:
  TGLBaseSceneObject* FParent = nullptr;
  std::vector<std::unique_ptr<TGLBaseSceneObject>> FChildren;
  std::shared_ptr<TGLBaseSceneObject*> FLifeToken;
  uint64_t FChangeCount = 0;
};

// A scene object's material: its own properties, or a named material of a library.
struct TGLMaterial : TGLLibMaterial {
  TGLMaterialLibrary* MaterialLibrary = nullptr;  // not owned
  std::string LibMaterialName;
};

// An object drawn with a material.
class TGLSceneObject : public TGLBaseSceneObject {
 public:
  TGLSceneObject();

  TGLMaterial Material;

  // The library material when one is named and found, else the object's own.
  const TGLLibMaterial& EffectiveMaterial() const;

  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

// An invisible holder: draws only its children.
class TGLDummyCube : public TGLBaseSceneObject {
 public:
  float CubeSize = 1;
  void BuildList(TGLRenderContextInfo&) override {}
};

// Calls its OnRender with the render context, for the program's own GL drawing (immediate mode
// lines, points and markers). The GL state the handler leaves is the handler's business; the
// object forgets the cached states afterwards.
class TGLDirectOpenGL : public TGLBaseSceneObject {
 public:
  using TDirectRenderEvent = std::function<void(TGLDirectOpenGL&, TGLRenderContextInfo&)>;
  TDirectRenderEvent OnRender;
  void BuildList(TGLRenderContextInfo& Rci) override;
};

// The scene: a root holder whose tree is drawn by every viewer looking at it.
class TGLScene {
 public:
  TGLScene();
  ~TGLScene();
  TGLScene(const TGLScene&) = delete;
  TGLScene& operator=(const TGLScene&) = delete;

  TGLDummyCube& Objects() { return *FRoot; }
  const TGLDummyCube& Objects() const { return *FRoot; }

  // Counts changes of any object of the scene.
  uint64_t ChangeCount() const { return FChangeCount; }
  void NotifyChange() { ++FChangeCount; }

 private:
  std::unique_ptr<TGLDummyCube> FRoot;
  uint64_t FChangeCount = 0;
};
