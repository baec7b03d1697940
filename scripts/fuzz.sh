#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset: clang, AddressSanitizer, UBSan) and runs
# each for a bounded time. Inputs that once crashed a fuzzer live in tests/fuzz/corpus/<name>/
# and are replayed first; a new crash is saved there and fails the script.
#   FUZZ_SECONDS       time per fuzzer (default 60)
#   FUZZ_BUILD_DIR     build folder (default: the preset's build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build/fuzz}
fuzzers=(report_descriptor_fuzzer reply_fuzzer)

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${fuzzers[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seeds for the parser: the recorded descriptors of the test vectors, as binary.
mkdir -p "$work/seeds/report_descriptor_fuzzer" "$work/seeds/reply_fuzzer"
for hex in tests/hidraw/vectors/*.hex; do
  bytes=""
  for token in $(cat "$hex"); do bytes+="\\x$token"; done
  printf "$bytes" >"$work/seeds/report_descriptor_fuzzer/$(basename "$hex" .hex)"
done

for fuzzer in "${fuzzers[@]}"; do
  binary=$(find "$build" -type f -name "$fuzzer" -perm -u+x | head -n 1)
  [ -n "$binary" ] || { echo "fuzz.sh: $fuzzer was not built" >&2; exit 1; }
  crashes="tests/fuzz/corpus/$fuzzer"
  mkdir -p "$crashes" "$work/corpus/$fuzzer"

  known=("$crashes"/*)
  if [ -e "${known[0]}" ]; then
    echo "== $fuzzer: replaying ${#known[@]} saved crashers"
    "$binary" "${known[@]}"
  fi

  echo "== $fuzzer: fuzzing for ${seconds} s"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$work/corpus/$fuzzer" "$work/seeds/$fuzzer" "$crashes"
done
