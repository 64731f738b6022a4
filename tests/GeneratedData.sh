#!/bin/sh
# GeneratedData.sh <folder> <generator> <sources>
# Writes the default data a test run's programs read into <folder>, once a run, and
# marks it whole with <folder>.done. OVT_GENERATED_DATA_FROM may name another build
# folder of the same checkout whose test run has already written it (scripts/test sets
# the dev build's for the ThreadSanitizer phase, which runs after the dev build and its
# tests): that folder is copied instead when it was written whole and neither the
# sources nor that build's generator has changed since. The generator is single-threaded
# and writes the same bytes in every build of the same sources, while under
# ThreadSanitizer it takes a minute or more of a two-core machine.
set -eu
out=$1
generator=$2
sources=$3
rm -rf "$out" "$out.done"
from=${OVT_GENERATED_DATA_FROM:-}
if [ -n "$from" ]; then
  data=$from/test-generated-data
  other=$from/tools/datagen/ovt_datagen
  if [ -f "$data.done" ] && [ -x "$other" ] &&
     [ -z "$(find "$sources" "$other" -newer "$data.done" -print -quit)" ]; then
    cp -r "$data" "$out"
    touch "$out.done"
    echo "copied the default data that $other wrote from $sources"
    exit 0
  fi
  echo "$data is missing, unfinished or older than $sources or $other: generating here"
fi
mkdir -p "$out"
"$generator" "$sources" "$out"
touch "$out.done"
