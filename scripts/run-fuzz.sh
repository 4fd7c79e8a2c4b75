#!/usr/bin/env bash
# Runs every fuzz program in DIR for SECONDS each (or only tessel_fuzz_NAME),
# with its seeds from fuzz/corpus/<name>/ when there are any, and prints the
# executions each reached. Exits non-zero on the first program that fails.
set -euo pipefail
dir=$(cd "$1" && pwd)
seconds=${2:-60}
only=${3:-}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for program in "$dir"/tessel_fuzz_*; do
  [[ -x "$program" ]] || continue
  name=${program##*/tessel_fuzz_}
  [[ -z "$only" || "$only" == "$name" ]] || continue
  corpus="$work/$name"
  mkdir -p "$corpus"
  if [[ -d "$top/fuzz/corpus/$name" ]]; then
    cp -r "$top/fuzz/corpus/$name/." "$corpus/"
  fi
  log="$work/$name.log"
  echo "fuzz: $name for ${seconds}s"
  if (cd "$work" && "$program" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 \
        -artifact_prefix="$work/$name-" "$corpus" >"$log" 2>&1); then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz: $name passed, ${runs:-?} executions"
  else
    echo "fuzz: $name FAILED" >&2
    tail -n 60 "$log" >&2
    mkdir -p "$top/build/fuzz-artifacts"
    cp "$work/$name-"* "$top/build/fuzz-artifacts/" 2>/dev/null || true
    status=1
  fi
done
exit $status
