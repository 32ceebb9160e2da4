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

# A string value (the default value without a name); "<missing>" when there is none.
value() {
  if [ -n "${2:-}" ]; then
    output=$("$ZENTARA_WINE" reg query "$1" /v "$2" $view 2>/dev/null) || { echo "<missing>"; return; }
  else
    output=$("$ZENTARA_WINE" reg query "$1" /ve $view 2>/dev/null) || { echo "<missing>"; return; }
  fi
  printf '%s\n' "$output" | tr -d '\r' | sed -n 's/^.*REG_SZ    //p' | head -n 1
}

has_key() { "$ZENTARA_WINE" reg query "$1" $view >/dev/null 2>&1 && echo yes || echo no; }

finish() {
  echo "$failures failed"
  [ "$failures" -eq 0 ]
}
