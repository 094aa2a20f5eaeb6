#!/usr/bin/env bash
# scripts/check-layers passes on the tree and fails, naming the file and line, on each kind of
# broken rule planted in a copy of the sources: a climbing include, a platform layer reaching into
# the core, a listed climb that no longer happens, and a folder the table does not know.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../../.." && pwd)
check="$root/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources="$work/Sources"
cp -r "$root/apps/mac/Sources" "$sources"

"$check" --sources "$sources" || { echo "FAIL: the tree itself breaks the layer table"; exit 1; }

failures=0
# expect_failure LABEL TEXT: the check of the planted copy must fail and print TEXT.
expect_failure() {
    local output status=0
    output=$("$check" --sources "$sources" 2>&1) || status=$?
    if [ "$status" -ne 1 ] || ! grep -qF -- "$2" <<<"$output"; then
        echo "FAIL ($1): exit $status, expected a line with: $2"
        echo "$output"
        failures=$((failures + 1))
    fi
}
# plant FILE: keeps the file as it is, so that unplant can put it back after the case.
plant() { cp "$sources/$1" "$work/kept"; planted=$1; }
unplant() { mv "$work/kept" "$sources/$planted"; }

plant OstrelMacCore/Takes/TakeNames.cpp
echo '#include "Capture/SourceBoard.hpp"' >>"$sources/$planted"
expect_failure "climbing include" \
    "Takes/TakeNames.cpp:$(wc -l <"$sources/$planted"): Takes/ (floor 3) includes Capture/SourceBoard.hpp (floor 9)"
unplant

plant Platform/Keychain/FakeKeychain.cpp
echo '#include "Library/LibraryDesk.hpp"' >>"$sources/$planted"
expect_failure "platform into the core" "Platform/Keychain/FakeKeychain.cpp:$(wc -l <"$sources/$planted"): includes Library/LibraryDesk.hpp"
unplant

plant OstrelMacCore/Studio/BubbleShapeBook.cpp
sed -i '/#include "Composite\/CutoutMath.hpp"/d' "$sources/$planted"
expect_failure "stale climb" "the climb Studio/BubbleShapeBook.cpp -> Composite/CutoutMath.hpp"
unplant

mkdir -p "$sources/OstrelMacCore/Gadgets"
echo '#include "Support/Text.hpp"' >"$sources/OstrelMacCore/Gadgets/Gadget.cpp"
expect_failure "unknown area" "Gadgets/Gadget.cpp: its folder is not an area of the layer table"
rm -r "$sources/OstrelMacCore/Gadgets"

[ "$failures" -eq 0 ]
