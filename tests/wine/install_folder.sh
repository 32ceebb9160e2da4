# The Shell item's registration run from install folders named in several scripts: one that the
# ANSI code page holds and one that no code page holds (Greek, Cyrillic and CJK letters).
# Usage: install_folder.sh COMMON TEST
. "$1"
test=$2

for name in 'Zentära' 'Zentära Ω Лист 表'; do
  folder="$WINEPREFIX/drive_c/Tools/$name"
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$test" "$folder/zentara.exe"
  "$ZENTARA_WINE" "C:\\Tools\\$name\\zentara.exe" >"$folder/test.log" 2>&1
  expect "$?" "0" "registration from C:\\Tools\\$name"
  tr -d '\r' <"$folder/test.log" | grep -E '^\[  (FAILED|PASSED) |Failure|Expected|Which is|value of' || true
  rm -rf "$folder"
done
finish
