#!/usr/bin/env bash
# One name, one definition: fails when a class, function or object with external linkage is
# defined in two places in Vexmo3D's libraries (build/src/libvexmo3d_*.a, or the folder given).
# A static library links whichever definition comes first, so a second one is never a link
# error; it only shows as a program that gets the other class or function.
#  - Strong symbols (functions, objects) defined by two object files.
#  - Types and inline functions at file scope that two objects' debug info place at two
#    different source lines (a class defined in two headers: its vtable and typeinfo are weak
#    symbols, which the linker merges silently).
# Needs the libraries built with types in their debug information (the Debug build, and the
# optimised one with VEXMO3D_DEBUG_INFO full or types).
set -euo pipefail
cd "$(dirname "$0")/.."
SRC_DIR=$(pwd -P)
BUILD_DIR=${1:-build}
shopt -s nullglob
LIBS=("$BUILD_DIR"/src/libvexmo3d_*.a)
# Only the libraries the build still makes: a library left from an older layout would show
# every name it holds twice.
if [ -f "$BUILD_DIR/build.ninja" ] && command -v ninja >/dev/null; then
  mapfile -t LIBS < <(ninja -C "$BUILD_DIR" -t targets all 2>/dev/null |
    sed -n 's|^\(src/libvexmo3d_[a-z_]*\.a\):.*|'"$BUILD_DIR"'/\1|p' | sort -u)
fi
if [ ${#LIBS[@]} -eq 0 ]; then
  echo "check_odr: no libraries in $BUILD_DIR/src; build first" >&2
  exit 2
fi
DWARFDUMP=$(command -v llvm-dwarfdump || command -v llvm-dwarfdump-14 || true)
if [ -z "$DWARFDUMP" ]; then
  echo "check_odr: llvm-dwarfdump not found (Debian package llvm)" >&2
  exit 2
fi

status=0

# Strong definitions: "archive:member:address type name"; T, D, B and R are the strong ones.
strong=$(nm -A -C --defined-only "${LIBS[@]}" 2>/dev/null |
  awk 'match($0, /:[0-9a-f]+ [TDBR] /) {
         obj = substr($0, 1, RSTART - 1); name = substr($0, RSTART + RLENGTH)
         if (!(name in first)) first[name] = obj
         else if (first[name] != obj && !((name, obj) in seen)) {
           seen[name, obj] = 1
           print "  " name "\n    in " first[name] "\n    and " obj
         }
       }')
if [ -n "$strong" ]; then
  echo "check_odr: defined in two object files:"
  echo "$strong"
  status=1
fi

# File-scope entries of the debug info (depth 1 below each compile unit): a type or inline
# function definition with its declaring file and line. Declarations and entries from outside
# the source tree are skipped; anonymous-namespace and static entries are not at this depth
# or not external.
# The build records file names relative to the checkout, or relative to the build folder when
# the compiler cache rewrote the command line; each is matched against the sources' own names.
SOURCES=$(mktemp)
trap 'rm -f "$SOURCES"' EXIT
find src -type f \( -name '*.h' -o -name '*.cpp' \) >"$SOURCES"
twice=$("$DWARFDUMP" --debug-info -r 1 "${LIBS[@]}" 2>/dev/null |
  awk -v src="$SRC_DIR/" -v sources="$SOURCES" '
    BEGIN { while ((getline f < sources) > 0) source[f] = 1 }
    # A source of the checkout, however the build named it; rel is its name in the checkout.
    # Files outside it (the system, Qt, generated code) are skipped.
    function ours(f,    n) {
      if (f in known) { rel = known[f]; return rel != "" }
      rel = ""
      n = (index(f, src) == 1) ? substr(f, length(src) + 1) : (index(f, "/./") == 1 ? substr(f, 4) : "")
      # A name relative to the build folder carries its folder in front.
      while (n != "" && !(n in source)) n = (index(n, "/") > 0) ? substr(n, index(n, "/") + 1) : ""
      known[f] = rel = n
      return rel != ""
    }
    function flush() {
      if (tag != "" && name != "" && file != "" && !decl && ours(file) &&
          (tag ~ /^DW_TAG_(class|structure|union|enumeration)_type$/ ||
           (tag ~ /^DW_TAG_(subprogram|variable)$/ && ext))) {
        key = kind " " name
        if (kind == "type") types++
        # One definition per file: the compiler may place a definition a line apart in large
        # translation units, and a file cannot hold two definitions of one name anyway.
        if (!(key in at)) { at[key] = rel ":" line; files[key] = " " rel " " }
        else if (index(files[key], " " rel " ") == 0) {
          at[key] = at[key] " " rel ":" line
          files[key] = files[key] rel " "
        }
      }
      tag = ""; name = ""; file = ""; line = ""; decl = 0; ext = 0
    }
    /^0x[0-9a-f]+: +DW_TAG_/ {
      flush()
      match($0, /^0x[0-9a-f]+: +/)
      depth = (RLENGTH - 12) / 2
      if (depth == 1) { tag = $2; kind = (tag ~ /_type$/) ? "type" : "function/object" }
      next
    }
    tag == "" { next }
    /DW_AT_linkage_name/ { name = $0; sub(/^[^"]*"/, "", name); sub(/"\)$/, "", name); next }
    /DW_AT_name/ { if (name == "") { name = $0; sub(/^[^"]*"/, "", name); sub(/"\)$/, "", name) }; next }
    /DW_AT_decl_file/ {
      file = $0; sub(/^[^"]*"/, "", file); sub(/"\)$/, "", file)
      # Relative names (the build records them relative to the checkout) get a leading "/" for
      # the folding of "dir/../" below.
      if (substr(file, 1, 1) != "/") file = "/./" file
      while (sub(/\/[^\/]+\/\.\.\//, "/", file)) {}
      next
    }
    /DW_AT_decl_line/ { line = $0; sub(/^[^(]*\(/, "", line); sub(/\)$/, "", line); next }
    /DW_AT_declaration/ { decl = 1; next }
    /DW_AT_external/ { ext = 1; next }
    END {
      flush()
      if (types == 0) print "no types"
      for (key in at) if (index(at[key], " ") > 0) print "  " key ": " at[key]
    }' | sort)
# Libraries built without types in their debug information (-g1) would pass unchecked.
if grep -qx "no types" <<<"$twice"; then
  echo "check_odr: the debug information holds no types; build with VEXMO3D_DEBUG_INFO=types" \
    "or full" >&2
  exit 2
fi
if [ -n "$twice" ]; then
  echo "check_odr: one name, two definitions:"
  echo "$twice"
  status=1
fi

if [ "$status" -eq 0 ]; then
  echo "check_odr: every name is defined once (${#LIBS[@]} libraries)"
fi
exit "$status"
