#!/usr/bin/env bash
# Adds source-package lines (deb-src) for the Debian mirrors that apt already uses, so that
# apt-get source works; the mirrors come from the machine's own apt sources. Needs root.
set -euo pipefail

sources=/etc/apt/sources.list.d/zentara-deb-src
shopt -s nullglob

# The one-line format: every "deb" line gains a "deb-src" twin.
lines=""
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] && [ "$file" != "$sources.list" ] && lines+=$(sed -n 's/^deb \(.*\)$/deb-src \1/p' "$file")
done
if [ -n "$lines" ]; then
  printf '%s\n' "$lines" >"$sources.list"
fi

# The deb822 format: every stanza of type deb is written again with type deb-src.
stanzas=""
for file in /etc/apt/sources.list.d/*.sources; do
  [ "$file" = "$sources.sources" ] && continue
  stanzas+=$(awk '
    /^[[:space:]]*$/ { if (keep) print block "\n"; block = ""; keep = 0; next }
    /^#/ { next }
    /^Types:/ { if ($0 ~ /(^|[[:space:]])deb([[:space:]]|$)/) keep = 1; block = block "Types: deb-src\n"; next }
    /^Enabled:[[:space:]]*no/ { keep = 0 }
    { block = block $0 "\n" }
    END { if (keep) print block }' "$file")
  stanzas+=$'\n'
done
if [ -n "${stanzas//[[:space:]]/}" ]; then
  printf '%s\n' "$stanzas" >"$sources.sources"
fi

if [ -z "$lines" ] && [ -z "${stanzas//[[:space:]]/}" ]; then
  echo "No Debian mirror found in the apt sources to add deb-src lines for" >&2
  exit 1
fi
