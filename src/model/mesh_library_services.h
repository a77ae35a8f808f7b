#pragma once

// The main window's services that the mesh library calls back: its method pointers, the
// addresses of its deferred-update flags and its status bar. The main window fills
// MeshLibraryHooks when it is created (the undo history at its first show); tests fill their
// own. An empty member or a null pointer means "not available": the caller skips it.

#include <cstdint>
#include <functional>
#include <string>

class TUndoA;

struct TMeshLibraryHooks {
  // Guard of the mesh commands: false when a mesh (and a face group) is asked for and none is
  // current; a valid face group also becomes FaceCur.
  std::function<bool(bool NeedMesh, bool NeedFaceGroup)> TestEnter;
  std::function<void()> UpdateTriangles;
  std::function<void()> UpdateTrianglesDraw;
  std::function<void()> UpdatePoints;
  std::function<void(int32_t)> ListView2Click2;
  std::function<void()> ListView1Click2;
  // Appends a copy of the current mesh's point; its index, -1 when not possible.
  std::function<int32_t(int32_t Index)> ClonePoint;
  // Texture index in the layer of the first corner of the triangle that uses the point, -1.
  std::function<int32_t(int32_t Triangle, int32_t Point, int32_t Layer)>
      FindTxCoordForPointFromTirg;
  // The same over the current face group's triangles in order.
  std::function<int32_t(int32_t Point, int32_t Layer)> FindTxCoordForPoint;
  // Inserts into the current mesh; the position used, -1 after a failed guard.
  std::function<int32_t(int32_t Position, int32_t FaceGroup, int32_t P0, int32_t P1, int32_t P2,
                        bool Refresh)>
      InsertTriangle;
  std::function<void(int32_t Mesh)> SyncronizePointsToMesh;
  std::function<void(int32_t Index, int32_t FaceGroup, bool Refresh)> DeleteTriangle;
  // The two shared points and the free corner of each of two triangles of the current face
  // group.
  std::function<bool(int32_t First, int32_t Second, int32_t& S1, int32_t& S2, int32_t& U1,
                     int32_t& U2, bool ShowErrors)>
      FindJointPoints;
  std::function<bool(int32_t First, int32_t Second, int32_t Layer, int32_t& T1, int32_t& T2,
                     int32_t& TU1, int32_t& TU2, bool ShowErrors)>
      FindJointTexture;
  std::function<bool(int32_t Index)> isNormalVisible;
  std::function<void(int32_t Index, bool Refresh)> InvertNormal;
  std::function<void()> UpdateTextureCoord;
  // As FindJointPoints, with corner numbers 0..2: of S1, S2 and the free corner, per triangle.
  std::function<bool(int32_t First, int32_t Second, int32_t& FirstS1, int32_t& FirstS2,
                     int32_t& FirstFree, int32_t& SecondS1, int32_t& SecondS2, int32_t& SecondFree,
                     bool ShowErrors)>
      FindJointPointsInd;
  std::function<int32_t(bool Refresh, int32_t Layer, float U, float V, float Tolerance)>
      FindOrAddTexturePoints;
  std::function<void()> UpdateAll;

  // Deferred-update flags: the timer rebuilds the current mesh's display, repaints the points
  // and triangles lists and redraws the texture points. The library only sets them.
  bool* NeedRebuildCurrent = nullptr;
  bool* NeedRepaintPointList = nullptr;
  bool* NeedRepaintTriangleList = nullptr;
  bool* NeedRedrawTexPoints = nullptr;
  // True while the texture-coordinate view is shown.
  bool* TextureViewShown = nullptr;

  // Writes a report or an error text into the fourth panel of the main window's status bar.
  std::function<void(const std::string& Text)> StatusText;

  TUndoA* UndoA = nullptr;

  // Sets the asked flags that are installed; while the texture view is shown the texture
  // points are redrawn as well.
  void MarkDirty(bool Rebuild, bool Points, bool Triangles) const;
  void ShowStatus(const std::string& Text) const {
    if (StatusText) StatusText(Text);
  }
};

extern TMeshLibraryHooks MeshLibraryHooks;
