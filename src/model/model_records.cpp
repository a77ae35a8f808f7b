#include "model/model_records.h"

void CopyFaceA(TFaceA& Dst, const TFaceA& Src) {
  Dst.Name = Src.Name;
  Dst.Material = Src.Material;
  Dst.Material2 = Src.Material2;
  Dst.Visible = Src.Visible;
  Dst.FgTrig = Src.FgTrig;
}

namespace {

// Every field of the item but SelNode, which belongs to the proxy panel of the destination.
void CopyProxyItemKeepSelNode(TProxyItem& Dst, const TProxyItem& Src) {
  const int32_t selNode = Dst.SelNode;
  Dst = Src;
  Dst.SelNode = selNode;
}

}  // namespace

void CopyMeshA(TMeshA& Dst, const TMeshA& Src) {
  // Element-wise assignment keeps a copy onto itself harmless.
  Dst.Points = Src.Points;
  Dst.Textr1[0] = Src.Textr1[0];
  Dst.Textr1[1] = Src.Textr1[1];
  Dst.Visible = Src.Visible;
  Dst.Name = Src.Name;
  Dst.MeshType = Src.MeshType;
  Dst.ProxyInd = Src.ProxyInd;

  // Growing value-initialises the new items, so they start with SelNode 0.
  Dst.Proxies.Items.resize(Src.Proxies.Items.size());
  for (size_t i = 0; i < Src.Proxies.Items.size(); ++i)
    CopyProxyItemKeepSelNode(Dst.Proxies.Items[i], Src.Proxies.Items[i]);
  Dst.Proxies.SelProxy = Src.Proxies.SelProxy;

  Dst.FaceG.resize(Src.FaceG.size());
  for (size_t i = 0; i < Src.FaceG.size(); ++i) CopyFaceA(Dst.FaceG[i], Src.FaceG[i]);

  Dst.BoneWeights = Src.BoneWeights;

  Dst.VertexAnim = Src.VertexAnim;
  Dst.MorphName = Src.MorphName;
  if (Dst.VertexAnim) {
    Dst.MAnims = Src.MAnims;
  } else {
    Dst.MAnims.clear();
    Dst.MAnims.shrink_to_fit();
  }
}

void PutSharedIndexFirst(int32_t A, int32_t B, int32_t C, int32_t D, int32_t& R1, int32_t& R2,
                         int32_t& R3) {
  if (A == B) {
    R1 = B;
    R2 = C;
    R3 = D;
  } else if (A == C) {
    R1 = C;
    R2 = B;
    R3 = D;
  } else {
    R1 = D;
    R2 = B;
    R3 = C;
  }
}
