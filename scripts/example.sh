#!/usr/bin/env bash
# Runs velkor on the bundled steady example study in a scratch folder and says where the results are.
# Installs what is missing and builds first. The other examples run the same way:
#   scripts/example.sh unsteady     (three grids x three time steps, Tecplot files)
#   scripts/example.sh field        (FIELD input: master file and point files, result files)
#   scripts/example.sh drevane      (drevane on a force history and on a history of residual changes)
set -euo pipefail
cd "$(dirname "$0")/.."
study=${1:-steady}
case "$study" in
  steady) ini=wing.ini ;;
  unsteady) ini=cylinder.ini ;;
  field) ini=surface.ini ;;
  drevane) ini= ;;
  *) echo "unknown example: $study (steady, unsteady, field or drevane)" >&2; exit 2 ;;
esac
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/release -j "$(nproc)" --target velkor_program drevane_program
work=build/example/$study
rm -rf "$work"
mkdir -p "$work"
cp -r "examples/$study/." "$work/"
if [ "$study" = drevane ]; then
  (cd "$work" && ../../release/apps/drevane/drevane wing_forces.dat 500 auto &&
     ../../release/apps/drevane/drevane wing_residual_changes 100 1e-7)
else
  (cd "$work" && ../../release/apps/velkor/velkor "$ini")
fi
echo
echo "Results of the $study example are in $work:"
(cd "$work" && ls -1 | sed 's/^/  /')
