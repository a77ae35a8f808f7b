#pragma once

// The lists through which an actor's mesh object draws one mesh of the model, and the step of a
// playing actor's pose. The lists: the points, the first texture layer's coordinates (one
// (0, 0, 0) per point without them), the second layer's as lightmap coordinates, and one
// lightmap-capable face group per visible face group with triangles. The normals are the
// caller's: they depend on how the actor poses the points.

class TGLActor;
class TGLMaterialLibrary;
class TMeshObject;
struct TMeshA;

// Fills Object (face-group mode, named like the mesh) from Mesh. Each corner indexes its point
// (whose normal it takes) and its first-layer texture point; with a second layer, its clamped
// second-layer index, the group's lightmap material found in Library. Triangles with a corner
// outside the points are left out, as drawing leaves them out.
void FillActorMeshObject(const TMeshA& Mesh, TMeshObject& Object, TGLMaterialLibrary* Library);

// One step of the frame clock for a playing actor: the clock advances by DeltaTime seconds and,
// when the frame or the blend moved, the pose is applied and written in place (the holder is
// told that only its geometry changed). True when the pose moved.
bool ProgressActorPose(TGLActor& Actor, double DeltaTime);
