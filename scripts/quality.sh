#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Measures how well both removal modes take the rows of boxes out of generated
# form pages, and how much they take from pages without any.
#   scripts/quality.sh [--build DIR] [--work DIR] [--quality DIR] [--pages N] [--diff]
# Sets (made once, kept in the work folder):
#   dev         N generated pages (default 30), seed 1234
#   double      6 pages of rows bounded by double lines, seed 7
#   thickframe  6 pages of rows with lines of 5-12 px, seed 7
#   negatives   8 pages of tables, ruled grids, underlined fields and text
#               (tests/quality/negative_pages.py, seed 1): "erased" must stay near 0
#   scanned     the dev pages as a scanner gives them: blurred, grainy, cut at a
#               threshold of 0.42-0.58, a few specks, truth carried along
#               (tests/quality/scanned_pages.py, seed 1)
#   grey        the first 10 dev pages as grey or colour scans, unevenly lit,
#               some with blue pen (scanned_pages.py --grey-out, seed 2): the
#               tool binarizes them as it does by default, and the result is
#               scored against the pages cut cleanly at mid-grey
#   forms       8 printed-form pages without box rows: bold headings, black
#               section bars, edge bars, tables with black headers, check
#               boxes (tests/quality/printed_form_pages.py, seed 1): "erased"
#               must stay near 0
#   digits      3 pages of rows of boxes holding printed digits
#               (tests/quality/digit_rows.py, seed 1): when tesseract is
#               installed, the share of digits it reads right in each row,
#               before the removal and after it in both modes
# Needs python3 with numpy, scipy and Pillow, and the generator and scorer in
# ../shared/quality (or --quality DIR). Prints one table per set, both modes
# side by side; with --diff the diff maps are left in WORK/out/MODE/SET/diff.
# Then the boxes of the report against the drawn ones (scripts/cell_score.py):
# drawn boxes found (a reported cell covers one with IoU >= 0.8), reported
# cells that find none, rows of several fields parted as drawn.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
work=build/quality
quality=../shared/quality
[ -d "$quality" ] || quality=../../shared/quality  # from a worktree beside main
pages=30
diff=
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --quality) quality=$2; shift 2 ;;
    --pages) pages=$2; shift 2 ;;
    --diff) diff=1; shift ;;
    *) echo "usage: $0 [--build DIR] [--work DIR] [--quality DIR] [--pages N] [--diff]" >&2; exit 2 ;;
  esac
done
py=/usr/bin/python3
[ -x "$py" ] || py=python3
tool="$build/cli/ostrel"
[ -x "$tool" ] || { echo "quality: $tool not built (cmake --build $build --target ostrel)" >&2; exit 1; }
[ -f "$quality/genforms.py" ] || { echo "quality: no generator in $quality" >&2; exit 1; }

generate() {  # set pages seed [profile]
  local dir="$work/pages/$1"
  [ -f "$dir/.done-$2-$3" ] && return
  rm -rf "$dir"
  if [ "$1" = negatives ]; then
    "$py" tests/quality/negative_pages.py --out "$dir" --pages "$2" --seed "$3"
  elif [ "$1" = forms ]; then
    "$py" tests/quality/printed_form_pages.py --out "$dir" --pages "$2" --seed "$3"
  elif [ "$1" = grey ]; then
    "$py" tests/quality/scanned_pages.py --src "$work/pages/dev" --out "$dir" \
      --grey-out "$dir/scans" --pages 10 --seed "$3"
  elif [ "$1" = scanned ]; then
    "$py" tests/quality/scanned_pages.py --src "$work/pages/dev" --out "$dir" --seed "$3"
  else
    "$py" "$quality/genforms.py" --out "$dir" --pages "$2" --seed "$3" ${4:+--profile "$4"} >/dev/null
  fi
  touch "$dir/.done-$2-$3"
}
generate dev "$pages" 1234
generate double 6 7 double
generate thickframe 6 7 thickframe
generate negatives 8 1
generate scanned "$pages" 1
generate forms 8 1
generate grey 10 2
sets="dev double thickframe negatives scanned grey forms"
without_rows() { [ "$1" = negatives ] || [ "$1" = forms ]; }

# The pages themselves, not their truth images.
inputs() { find "$work/pages/$1/" -maxdepth 1 -name '*.png' ! -name '*.*.png' | sort; }

declare -A seconds
for mode in classic enhanced; do
  for set in $sets; do
    out="$work/out/$mode/$set"
    rm -rf "$out"
    mkdir -p "$out"
    start=$(date +%s.%N)
    if [ "$set" = grey ]; then  # the tool reads the scans, the scorer the clean cut
      find "$work/pages/grey/scans" -name '*.png' | sort |
        xargs "$tool" remove -q -j 1 --mode "$mode" -d "$out" --report "$out.json"
    else
      inputs "$set" | xargs "$tool" remove -q -j 1 --mode "$mode" -d "$out" --report "$out.json"
    fi
    seconds[$mode/$set]=$(echo "$(date +%s.%N) - $start" | bc)
  done
done

# The scorer's table of every page, kept beside the outputs.
for mode in classic enhanced; do
  for set in $sets; do
    cmd=set
    without_rows "$set" && cmd=realset
    "$py" "$quality/score.py" $cmd "$work/pages/$set" "$work/out/$mode/$set" \
      ${diff:+--diff-dir "$work/out/$mode/$set/diff"} >"$work/out/$mode/$set.txt"
  done
done

for set in $sets; do
  echo "== $set ($(inputs "$set" | wc -l) pages)"
  printf '%-9s %s\n' mode "$(head -1 "$work/out/classic/$set.txt")"
  for mode in classic enhanced; do
    printf '%-9s %s  (%.1f s)\n' "$mode" "$(grep '^TOTAL' "$work/out/$mode/$set.txt")" \
      "${seconds[$mode/$set]}"
    if without_rows "$set"; then  # the page that lost the most ink
      awk 'BEGIN { worst = -1 } NR > 1 && !/^TOTAL/ && $5 + 0 > worst { worst = $5 + 0; page = $1 }
           END { printf "%-9s worst page %s: %s %% of its ink erased\n", "", page, worst + 0 }' \
        "$work/out/$mode/$set.txt"
    fi
  done
done

# Rows the classic rules find and the enhanced ones miss: on pages without
# box rows they are false rows; elsewhere each one listed is worth a look.
for set in $sets; do
  echo "== $set: rows classic finds that enhanced misses"
  "$py" tests/quality/missed_rows.py "$work/out/classic/$set.json" "$work/out/enhanced/$set.json"
done

if command -v tesseract >/dev/null; then
  dir="$work/pages/digits"
  if [ ! -f "$dir/.done-3-1" ]; then
    rm -rf "$dir"
    "$py" tests/quality/digit_rows.py make --out "$dir" --pages 3 --seed 1
    touch "$dir/.done-3-1"
  fi
  echo "== digits read by tesseract (--psm 7, digits only)"
  printf '%-9s %s\n' raw "$("$py" tests/quality/digit_rows.py read "$dir")"
  for mode in classic enhanced; do
    out="$work/out/$mode/digits"
    rm -rf "$out"
    mkdir -p "$out"
    "$tool" remove -q -j 1 --mode "$mode" -d "$out" "$dir"/*.png
    printf '%-9s %s\n' "$mode" "$("$py" tests/quality/digit_rows.py read "$dir" "$out")"
  done
else
  echo "== digits: tesseract not installed, not measured"
fi

for mode in classic enhanced; do
  for set in dev double thickframe; do
    "$py" scripts/cell_score.py "$work/pages/$set" "$work/out/$mode/$set.json" \
      >"$work/out/$mode/$set.cells.txt"
  done
done
for set in dev double thickframe; do
  echo "== cells: $set"
  printf '%-9s %s\n' mode "$(head -1 "$work/out/classic/$set.cells.txt")"
  for mode in classic enhanced; do
    printf '%-9s %s\n' "$mode" "$(grep '^TOTAL' "$work/out/$mode/$set.cells.txt")"
  done
done
