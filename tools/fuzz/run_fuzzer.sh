#!/usr/bin/env bash
# Builds the mutation loop over the readers of outside input with AddressSanitizer and UBSan, seeds
# a corpus from the project's own files and runs for the given seconds (600 by default). A finding
# stops the run, leaves its input as crash-* or timeout-* in the work folder and exits non-zero.
#   tools/fuzz/run_fuzzer.sh [SECONDS] [WORK_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
work=${2:-${VELORIN_BUILD_DIR:-$top/build}/fuzz}
mkdir -p "$work/corpus"

sources=(
  "$top/tools/fuzz/AnswerReadersFuzzer.cpp"
  "$top"/src/platform/values/*.cpp
  "$top/src/platform/image/ImageDimensions.cpp"
  "$top/src/platform/image/ImageHeaderReading.cpp"
  "$top/src/makeover/JsonAnswer.cpp"
  "$top/src/makeover/UploadAnswer.cpp"
  "$top/src/makeover/MakeUpAnswer.cpp"
)
# shellcheck disable=SC2046
g++ -std=c++20 -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  -I"$top/src" "${sources[@]}" $(pkg-config --cflags --libs libplist-2.0) -pthread -o "$work/answer-readers-fuzzer"

# Seeds: each reader's byte in front of real inputs of its kind.
seed() { { printf "\\x$(printf %02x "$1")"; cat; } >"$work/corpus/seed-$1-$2"; }
n=0
for plist in "$top"/resources/*.plist; do
  seed 0 $((n++)) <"$plist"
done
printf 'bplist00\xd1\x01\x02\x51a\x10\x01\x08\x0b\x0d\0\0\0\0\0\0\x01\x01\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x0f' | seed 0 $((n++))
echo '{"header":"success","sessionID":"s","newFileURL":"/photos/0123456789012345678901234567890123456789012345678901234567890123.jpg","externalLink":"http://x/p","recommend":"B004P003"}' | seed 1 $((n++))
echo '{"header":"success","resultURL":"/r/1.jpg","scoreAfter":0.85,"boutlineURL":"/b/1.png","faceType":null}' | seed 2 $((n++))
echo '[1, 2.5, "\u4e2d", {"a": [true, false, null]}]' | seed 3 $((n++))
while read -r picture; do
  head -c 256 "$picture" | seed 4 $((n++))
done < <(find "$top/resources/images" -name '*.png' | sort | head -n 3)
head -c 4096 "$top/resources/samples/face.jpg" | seed 4 $((n++))

ASAN_OPTIONS=detect_leaks=1 "$work/answer-readers-fuzzer" "$seconds" "$work/corpus" "$work"
