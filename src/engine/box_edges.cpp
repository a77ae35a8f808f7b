#include "engine/box_edges.h"

#include <array>

void AppendBoxEdges(const TAffineVector& Min, const TAffineVector& Max,
                    std::vector<TAffineVector>& Points) {
  // Corners of the bottom face (z = min) round, then the same over them at z = max.
  const std::array<TAffineVector, 8> C{{{Min[0], Min[1], Min[2]},
                                        {Max[0], Min[1], Min[2]},
                                        {Max[0], Max[1], Min[2]},
                                        {Min[0], Max[1], Min[2]},
                                        {Min[0], Min[1], Max[2]},
                                        {Max[0], Min[1], Max[2]},
                                        {Max[0], Max[1], Max[2]},
                                        {Min[0], Max[1], Max[2]}}};
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    Points.insert(Points.end(), {C[i], C[j], C[i + 4], C[j + 4], C[i], C[i + 4]});
  }
}
