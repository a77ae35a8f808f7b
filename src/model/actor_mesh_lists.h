#pragma once

// The lists through which an actor's mesh object draws one mesh of the model: its points, the
// first texture layer's coordinates (one (0, 0, 0) per point without them), the second layer's
// as lightmap coordinates, and one lightmap-capable face group per visible face group with
// triangles. The normals are the caller's: they depend on how the actor poses the points.

class TGLMaterialLibrary;
class TMeshObject;
struct TMeshA;

// Fills Object (face-group mode, named like the mesh) from Mesh. Each corner indexes its point
// (whose normal it takes) and its first-layer texture point; with a second layer, its clamped
// second-layer index, the group's lightmap material found in Library. Triangles with a corner
// outside the points are left out, as drawing leaves them out.
void FillActorMeshObject(const TMeshA& Mesh, TMeshObject& Object, TGLMaterialLibrary* Library);
