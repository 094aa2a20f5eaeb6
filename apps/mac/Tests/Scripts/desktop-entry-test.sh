#!/usr/bin/env bash
# scripts/desktop-entry, which scripts/run and scripts/install share, writes the entry with its
# program and Icon= and puts the studio's mark under the hicolor theme by that name.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
sources="$root/apps/mac/Sources/OstrelMac"

"$root/scripts/desktop-entry" "/opt/Ostrel Studio/bin/OstrelMac" "$sources/ostrel.desktop.in" "$sources/Brand/AppIcon.svg"

failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }
entry="$XDG_DATA_HOME/applications/ostrel.desktop"
icon="$XDG_DATA_HOME/icons/hicolor/scalable/apps/ostrel.svg"
[ -f "$entry" ] || fail "no desktop entry at $entry"
grep -qx 'Exec="/opt/Ostrel Studio/bin/OstrelMac" %u' "$entry" || fail "the entry does not start the given program"
name=$(sed -n 's/^Icon=//p' "$entry")
[ "$name" = "ostrel" ] || fail "the entry's icon is '$name'"
cmp -s "$icon" "$sources/Brand/AppIcon.svg" || fail "the mark is not installed as $icon"
grep -q '<svg' "$icon" || fail "the installed icon is no drawing"
[ "$(stat -c %a "$icon")" = 644 ] || fail "the icon is not readable by all"

# Run again over the files of a first run: both are replaced, nothing is left beside them.
"$root/scripts/desktop-entry" "/usr/bin/OstrelMac" "$sources/ostrel.desktop.in" "$sources/Brand/AppIcon.svg"
grep -qx 'Exec="/usr/bin/OstrelMac" %u' "$entry" || fail "a second run kept the old program"
[ -z "$(find "$XDG_DATA_HOME" -name '*.new')" ] || fail "a staging file was left behind"

if "$root/scripts/desktop-entry" only-one 2>/dev/null; then fail "a call without its three arguments passed"; fi
exit $((failures > 0))
