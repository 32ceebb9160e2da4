# Helpers for the Wine test scripts: run inside a prefix made by run_in_prefix.sh.

failures=0

# The output of a Windows console program, without carriage returns.
run() { "$ZENTARA_WINE" "$@" 2>/dev/null | tr -d '\r'; }

expect() {
  if [ "$1" = "$2" ]; then
    echo "ok   $3"
  else
    echo "FAIL $3"
    echo "     expected: $2"
    echo "     got:      $1"
    failures=$((failures + 1))
  fi
}

# Registry reads look at the 64-bit view where there is one.
view=
[ "$WINEARCH" = win64 ] && view=/reg:64

# A string value (the default value without a name); "<missing>" when there is none. Read from what
# reg export writes, which is UTF-16: the console output of reg query would lose every character
# outside the console's code page.
value() {
  "$ZENTARA_WINE" reg export "$1" 'C:\value.reg' /y $view >/dev/null 2>&1 || { echo "<missing>"; return; }
  if [ -n "${2:-}" ]; then name="\"$2\""; else name=@; fi
  # The key's own values come first, before the sections of its subkeys.
  iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/value.reg" | tr -d '\r' | awk -v name="$name" '
    /^\[/ { if (sections++) exit; next }
    index($0, name "=\"") == 1 {
      # reg export writes a backslash as two and a quotation mark after a backslash.
      text = substr($0, length(name) + 3); sub(/"$/, "", text)
      gsub(/\\\\/, "\001", text); gsub(/\\"/, "\"", text); gsub(/\001/, "\\", text)
      print text; exit
    }'
  rm -f "$WINEPREFIX/drive_c/value.reg"
}

has_key() { "$ZENTARA_WINE" reg query "$1" $view >/dev/null 2>&1 && echo yes || echo no; }

finish() {
  echo "$failures failed"
  [ "$failures" -eq 0 ]
}
