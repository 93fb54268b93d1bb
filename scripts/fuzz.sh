#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang into build-fuzz/ and runs each for SECONDS
# (default 60): number text, point-file splitting, the chains against the reference chains.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
bash "$root/scripts/install-packages.sh" clang libclang-rt-14-dev
CXX=clang++ cmake -S "$root/fuzz" -B "$root/build-fuzz" -G Ninja >/dev/null
cmake --build "$root/build-fuzz"
# The chains take 1 + 7 doubles; their reference chains are slow, so full-length inputs at once.
declare -A options=([number_text]="-max_len=4096" [point_file]="-max_len=4096"
                    [chains]="-max_len=57 -len_control=0")
for target in number_text point_file chains; do
    corpus="$root/build-fuzz/corpus/$target"
    log="$root/build-fuzz/$target.log"
    mkdir -p "$corpus"
    echo "fuzzing $target for $seconds s"
    if ! "$root/build-fuzz/${target}_fuzz" -max_total_time="$seconds" ${options[$target]} \
        -artifact_prefix="$root/build-fuzz/$target-" "$corpus" >"$log" 2>&1; then
        cat "$log"
        exit 1
    fi
    tail -n 1 "$log"
done
