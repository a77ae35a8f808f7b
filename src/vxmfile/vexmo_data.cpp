/*
 * Converts between the flat record of an exchange file and the forms beside it: the physics
 * chunk's parallel lists, and the model's proxy and collider lists. Every conversion comes as a
 * pair that copies field by field in list order, so an item keeps its index on the way there and
 * back. Two further functions reset a whole record or a single mesh. Nothing is shared between
 * calls; only the physics reader checks its input and can throw.
 */
#include "vxmfile/vexmo_data.h"

#include <bit>
#include <utility>

#include "engine/binary_stream.h"
#include "model/physics_description.h"

void ClearVexmoData(TVexmoData& Data) {
  TVexmoData empty;
  empty.Materials.Version = 3;
  Data = std::move(empty);
}

// Everything else in the mesh is reset, proxies and bone weights included, so whoever refills a
// mesh must set those again.
void ClearVexmoMesh(VexmoTypes::TVXMMesh& Mesh) {
  std::string collection = std::move(Mesh.CollectionName);
  ::TMAinms anims = std::move(Mesh.VertexAnims);
  Mesh = VexmoTypes::TVXMMesh{};
  Mesh.CollectionName = std::move(collection);
  Mesh.VertexAnims = std::move(anims);
}

VexmoTypes::TVXMPhysic PhysicFromRecords(const TPhysRecords& r) {
  VexmoTypes::TVXMPhysic out;
  const std::vector<std::string> bodyNames = TextLines(r.BodyNames);
  const std::vector<std::string> geomNames = TextLines(r.GeomNames);
  for (size_t i = 0; i < r.Bodies.size(); ++i)
    out.Bodys.push_back({i < bodyNames.size() ? bodyNames[i] : std::string(), r.Bodies[i]});
  for (size_t i = 0; i < r.Geoms.size(); ++i) {
    const TVXM01Geoms& g = r.Geoms[i];
    // Widened to 64 bits so that the sum of two large 32-bit values cannot wrap round and pass the
    // check. With 6 links, first 4 and count 3 give 7 and throw.
    const int64_t first = g.FirstMeshLink;
    const int64_t count = g.MeshLinkCount;
    if (first < 0 || count < 0 || first + count > static_cast<int64_t>(r.MeshLinks.size())) {
      throw EStreamError("PHS1. Mesh links of geom " + std::to_string(i) + " outside the list");
    }
    // The copied record keeps its old start and count; PhysicToRecords replaces both, so MeshLinks
    // alone decides what is written.
    VexmoTypes::TVXM1Geom geom{i < geomNames.size() ? geomNames[i] : std::string(), g, {}};
    geom.MeshLinks.assign(r.MeshLinks.begin() + first, r.MeshLinks.begin() + first + count);
    out.Geoms.push_back(std::move(geom));
  }
  out.Joints = r.Joints;
  return out;
}

TPhysRecords PhysicToRecords(const VexmoTypes::TVXMPhysic& p) {
  TPhysRecords r;
  for (const VexmoTypes::TVXM1Body& b : p.Bodys) {
    // An empty name still gets its line end, which keeps line n the name of body n.
    r.BodyNames += b.Name + "\r\n";
    r.Bodies.push_back(b.Record);
  }
  for (const VexmoTypes::TVXM1Geom& g : p.Geoms) {
    r.GeomNames += g.Name + "\r\n";
    TVXM01Geoms rec = g.Record;
    // Taken before the insert, so it is the offset of this geom's first link: geoms with 2 and 3
    // links get starts 0 and 2.
    rec.FirstMeshLink = static_cast<int32_t>(r.MeshLinks.size());
    rec.MeshLinkCount = static_cast<int32_t>(g.MeshLinks.size());
    r.MeshLinks.insert(r.MeshLinks.end(), g.MeshLinks.begin(), g.MeshLinks.end());
    r.Geoms.push_back(rec);
  }
  r.Joints = p.Joints;
  return r;
}

::TProxyList ProxiesToModel(const VexmoTypes::TProxyList& list) {
  ::TProxyList out;
  for (const VexmoTypes::TProxyItem& p : list.Items) {
    ::TProxyItem& q = out.Items.emplace_back();
    q.Visible = p.Visible != 0;
    q.MeshIndex = p.MeshIndex;
    q.Matrix = p.Matrix;
    q.Placement = p.Placement;
    q.Expand = p.Expand != 0;
    q.ParentName = p.ParentName;
    q.Name = p.Name;
    q.Mirror = p.SplineTail;
    // A value above ptWayPoint has no enumerator and turns into a plain copy, so it is not
    // restored on the way back.
    q.ProxyType = p.ProxyType <= ptWayPoint ? static_cast<TProxyType>(p.ProxyType) : ptNone;
    q.SplineMeshCount = p.SplineMeshCount;
    // The record holds the second and third spline value as raw 32-bit words; bit_cast keeps their
    // bits, so 1.0f corresponds to 0x3F800000 and is not rounded to an integer.
    q.SplineIndent = {p.SplineIndent, std::bit_cast<float>(p.SplineParams[0]),
                      std::bit_cast<float>(p.SplineParams[1])};
    q.SelNode = static_cast<int32_t>(p.SplineParam3);
    q.SplineNodes = p.SplineNodes;
  }
  return out;
}

VexmoTypes::TProxyList ProxiesFromModel(const ::TProxyList& list) {
  VexmoTypes::TProxyList out;
  for (const ::TProxyItem& q : list.Items) {
    VexmoTypes::TProxyItem& p = out.Items.emplace_back();
    p.Visible = q.Visible ? 1 : 0;
    p.MeshIndex = q.MeshIndex;
    p.Matrix = q.Matrix;
    p.Placement = q.Placement;
    p.Expand = q.Expand ? 1 : 0;
    p.ParentName = q.ParentName;
    p.Name = q.Name;
    p.SplineTail = q.Mirror;
    p.ProxyType = q.ProxyType;
    p.SplineMeshCount = q.SplineMeshCount;
    p.SplineIndent = q.SplineIndent[0];
    p.SplineParams = {std::bit_cast<uint32_t>(q.SplineIndent[1]),
                      std::bit_cast<uint32_t>(q.SplineIndent[2])};
    p.SplineParam3 = static_cast<uint32_t>(q.SelNode);
    p.SplineNodes = q.SplineNodes;
  }
  return out;
}

VexmoTypes::TVexmoSkelColliders CollidersFromModel(const TSkelColliders& list) {
  VexmoTypes::TVexmoSkelColliders out;
  out.Name = list.Name;
  for (const TSkelCollider& c : list.Colliders) {
    // Positional initialisation: the order here must follow the field order of TVexmoSkelCollider.
    out.Colliders.push_back({c.Name, c.BoneID, c.ColliderType, c.Matrix, c.Scale, c.Tag, c.TagFloat,
                             static_cast<uint8_t>(c.Visible ? 1 : 0), c.Axis1, c.Axis2});
  }
  return out;
}

TSkelColliders CollidersToModel(const VexmoTypes::TVexmoSkelColliders& list) {
  TSkelColliders out;
  out.Name = list.Name;
  for (const VexmoTypes::TVexmoSkelCollider& c : list.Colliders) {
    TSkelCollider& m = out.Colliders.emplace_back();
    m.Name = c.Name;
    m.BoneID = c.BoneID;
    m.ColliderType = c.Kind;
    m.Matrix = c.Matrix;
    m.Scale = c.Scale;
    m.Tag = c.Tag;
    m.TagFloat = c.TagF;
    m.Visible = c.Visible != 0;
    m.Axis1 = c.Axis1;
    m.Axis2 = c.Axis2;
  }
  return out;
}
