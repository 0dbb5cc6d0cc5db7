#!/usr/bin/env bash
# Exports the example scene and a small synthetic city with every option set below through the
# mdr-host of a build, and writes what `mdr-host import --json` says of each file written, so
# that the output of two builds can be compared with `diff -r`:
#
#   bench/export/export_matrix.sh build-before /tmp/before
#   bench/export/export_matrix.sh build       /tmp/after
#   diff -r /tmp/before/summaries /tmp/after/summaries
#
# With --text, each set is also written as a text file, kept without its time stamps under
# text/, which compares every coordinate and index rather than counts.
set -euo pipefail

text=0
if [ "${1:-}" = "--text" ]; then
  text=1
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--text] BUILD_DIR OUT_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
host="$build/bin/mdr-host"
[ -x "$host" ] || { echo "no mdr-host in $build/bin" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out/summaries" "$out/work"
out=$(cd "$out" && pwd)

# name|options (space-separated key=value). The sets are those the export tests use, the
# defaults, and each geometry flag on its own.
sets=(
  "defaults|"
  "instanced_pass_all|meshGranularity=INSTANCED vertexNormals=PASS textureCoordinates=ALL fileGranularity=START_SHAPE"
  "instanced_setall_first|meshGranularity=INSTANCED vertexNormals=SET_ALL textureCoordinates=FIRST fileGranularity=START_SHAPE"
  "permaterial_none_all|meshGranularity=PER_MATERIAL vertexNormals=NONE textureCoordinates=ALL fileGranularity=START_SHAPE"
  "asgenerated_setmissing_none|meshGranularity=AS_GENERATED vertexNormals=SET_MISSING textureCoordinates=NONE fileGranularity=START_SHAPE"
  "asgenerated_pass_first|meshGranularity=AS_GENERATED vertexNormals=PASS textureCoordinates=FIRST fileGranularity=START_SHAPE"
  "holes_triangulate|facesWithHoles=TRIANGULATE_FACES_WITH_HOLES"
  "holes_pass|facesWithHoles=PASS"
  "holes_convert|facesWithHoles=CONVERT_HOLES_TO_FACES"
  "holes_discard|facesWithHoles=DISCARD_HOLES"
  "triangulate|facesWithHoles=PASS triangulateMeshes=true"
  "triangulate_asgenerated|meshGranularity=AS_GENERATED triangulateMeshes=true"
  "nomerge|mergeVertices=false mergeNormals=false mergeTexcoords=false"
  "merge_coarse|vertexPrecision=1 normalPrecision=1 texcoordPrecision=1"
  "merge_fine|vertexPrecision=0.00001 normalPrecision=0.00001 texcoordPrecision=0.00001"
  "normals_setall_permaterial|meshGranularity=PER_MATERIAL vertexNormals=SET_ALL"
  "normals_none_triangulate|vertexNormals=NONE triangulateMeshes=true"
  "offsets_global|globalOffset=1,2,3"
  "offsets_shape|fileGranularity=START_SHAPE localOffset=SHAPE_CENTROID"
  "offsets_model_bottom|localOffset=MODEL_CENTROID_BOTTOM globalOffset=-5,0,7"
  "shapegroups|createShapeGroups=true"
  "shapegroups_budget|createShapeGroups=true memoryBudget=1"
  "budget_small|memoryBudget=1"
  "text|fileType=TEXT"
)

scenes=("example|$root/examples/city_block.json" "city|--synthetic 12")

run_set() {
  local name=$1 opts=$2 scene_name=$3 scene=$4 suffix=$5 extra=$6
  local dir="$out/work/$name$suffix/$scene_name"
  mkdir -p "$dir"
  local args=()
  for o in $opts $extra; do args+=(-o "$o"); done
  # shellcheck disable=SC2086
  "$host" export --output "$dir" "${args[@]}" $scene >"$dir.log" 2>&1 || true
  echo "$dir"
}

for entry in "${sets[@]}"; do
  name=${entry%%|*}
  opts=${entry#*|}
  for s in "${scenes[@]}"; do
    scene_name=${s%%|*}
    scene=${s#*|}
    dir=$(run_set "$name" "$opts" "$scene_name" "$scene" "" "")
    sum="$out/summaries/$name/$scene_name"
    mkdir -p "$sum"
    # The listing of the run names the files and start shapes; the folder and the sizes (which
    # vary with the time stamps inside) are left out.
    sed -e "s|$dir|OUT|g" -e 's/[0-9]* bytes/N bytes/' "$dir.log" >"$sum/export.log"
    for f in "$dir"/*.fbx; do
      [ -e "$f" ] || continue
      "$host" import "$f" --json 2>&1 | sed "s|$dir|OUT|g" >"$sum/$(basename "$f").json"
    done
    if [ $text -eq 1 ] && [[ "$opts" != *fileType=* ]]; then
      tdir=$(run_set "$name" "$opts" "$scene_name" "$scene" "_text" "fileType=TEXT")
      mkdir -p "$out/text/$name/$scene_name"
      for f in "$tdir"/*.fbx; do
        [ -e "$f" ] || continue
        grep -v -E '^\s*(Year|Month|Day|Hour|Minute|Second|Millisecond):|DateTime_GMT' "$f" |
          sed "s|$tdir|OUT|g" >"$out/text/$name/$scene_name/$(basename "$f")"
      done
    fi
  done
done
rm -rf "$out/work"
echo "summaries of $(find "$out/summaries" -name '*.json' | wc -l) files under $out/summaries"
