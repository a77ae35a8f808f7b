#!/usr/bin/env bash
# Lays out the real model files that some tests read (README, "The real model files"), copied from
# a checkout of assimp: its test/models/ folders are upper case, the LightWave files one level
# deeper (LWO/LWO2/), and one broken MD2 file sits with the good ones, while the tests look for
# lower-case folders (models/obj/box.obj, models/invalid/empty.obj).
#
# usage: tools/place_test_models.sh SOURCE [TARGET]
#   SOURCE  the checkout of assimp, or its test/models/ folder
#   TARGET  the test data folder: ../shared/testdata beside this checkout unless named (then run
#           the tests with VEXMO3D_TEST_DATA_DIR=TARGET)
# Files already in place are replaced; nothing else in TARGET changes. A file missing from SOURCE
# is named, and the script ends with a failure after copying the others.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SOURCE=${1:?usage: tools/place_test_models.sh SOURCE [TARGET]}
TARGET=${2:-$ROOT/../shared/testdata}
[ -d "$SOURCE/test/models" ] && SOURCE=$SOURCE/test/models
[ -d "$SOURCE/OBJ" ] || { echo "no OBJ/ folder in $SOURCE: not assimp's test/models/" >&2; exit 1; }

# Where each file is in assimp's folders, and where the tests look for it (below models/).
MAP='
OBJ/box.obj                       obj/box.obj
OBJ/cube_usemtl.obj               obj/cube_usemtl.obj
OBJ/cube_usemtl.mtl               obj/cube_usemtl.mtl
OBJ/concave_polygon.obj           obj/concave_polygon.obj
OBJ/concave_polygon.mtl           obj/concave_polygon.mtl
OBJ/number_formats.obj            obj/number_formats.obj
OBJ/WusonOBJ.obj                  obj/WusonOBJ.obj
OBJ/box_mat_with_spaces.obj       obj/box_mat_with_spaces.obj
OBJ/box_spaces.mtl                obj/box_spaces.mtl
OBJ/empty_mat.obj                 obj/empty_mat.obj
OBJ/empty_mat.mtl                 obj/empty_mat.mtl
3DS/fels.3ds                      3ds/fels.3ds
3DS/test1.3ds                     3ds/test1.3ds
3DS/cubes_with_alpha.3DS          3ds/cubes_with_alpha.3DS
3DS/RotatingCube.3DS              3ds/RotatingCube.3DS
3DS/cube_with_diffuse_texture.3DS 3ds/cube_with_diffuse_texture.3DS
SMD/triangle.smd                  smd/triangle.smd
SMD/holy_grailref.smd             smd/holy_grailref.smd
MD2/faerie.md2                    md2/faerie.md2
MD2/faerie2.bmp                   md2/faerie2.bmp
MS3D/twospheres.ms3d              ms3d/twospheres.ms3d
MS3D/jeep1.ms3d                   ms3d/jeep1.ms3d
MS3D/jeep1.jpg                    ms3d/jeep1.jpg
B3D/WusonBlitz.b3d                b3d/WusonBlitz.b3d
LWO/LWO2/boxuv.lwo                lwo/boxuv.lwo
LWO/LWO2/boxuv.png                lwo/boxuv.png
LWO/LWO2/box_2uv_1unused.lwo      lwo/box_2uv_1unused.lwo
LWO/LWO2/concave_polygon.lwo      lwo/concave_polygon.lwo
invalid/empty.3ds                 invalid/empty.3ds
invalid/empty.obj                 invalid/empty.obj
invalid/empty.lwo                 invalid/empty.lwo
invalid/empty.smd                 invalid/empty.smd
invalid/malformed.obj             invalid/malformed.obj
invalid/malformed2.obj            invalid/malformed2.obj
MD2/malformed_zero_numvertices.md2 invalid/malformed_zero_numvertices.md2
'

missing=0
copied=0
while read -r from to; do
  [ -n "$from" ] || continue
  if [ ! -f "$SOURCE/$from" ]; then
    echo "missing: $SOURCE/$from" >&2
    missing=$((missing + 1))
    continue
  fi
  mkdir -p "$TARGET/models/$(dirname "$to")"
  cp "$SOURCE/$from" "$TARGET/models/$to"
  copied=$((copied + 1))
done <<<"$MAP"

# The models' licence, from the checkout's root.
if [ -f "$SOURCE/../../LICENSE" ]; then
  cp "$SOURCE/../../LICENSE" "$TARGET/LICENSE-models"
else
  echo "no LICENSE two folders above $SOURCE: copy assimp's LICENSE to $TARGET/LICENSE-models" >&2
fi
echo "$copied files in $TARGET/models"
[ "$missing" -eq 0 ]
