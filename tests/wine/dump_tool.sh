# zentara-dump.exe on files of the Windows build itself.
# Usage: dump_tool.sh COMMON DUMP PROGRAM KIND
. "$1"
dump=$2
program=$3
kind=$4

cp "$program" "$WINEPREFIX/drive_c/Zentara dump test.exe"
output=$("$ZENTARA_WINE" "$dump" --json 'C:\Zentara dump test.exe' 2>/dev/null)
expect "$?" "0" "a loaded image exits with 0"
case "$output" in
  *"\"kind\":\"$kind\""*) expect "$kind" "$kind" "the image is read as $kind" ;;
  *) expect "$output" "\"kind\":\"$kind\"" "the image is read as $kind" ;;
esac
# A name outside every ANSI code page reaches the tool whole through the Unicode command line.
cp "$program" "$WINEPREFIX/drive_c/Zentara ü 試験.exe"
output=$(LC_ALL=C.UTF-8 "$ZENTARA_WINE" "$dump" --json 'C:\Zentara ü 試験.exe' 2>/dev/null)
expect "$?" "0" "a file with a Unicode name is opened"
case "$output" in
  *'"path":"C:\\Zentara ü 試験.exe"'*) expect ok ok "the Unicode name is kept in the output" ;;
  *) expect "$output" '"path":"C:\\Zentara ü 試験.exe"' "the Unicode name is kept in the output" ;;
esac
rm -f "$WINEPREFIX/drive_c/Zentara ü 試験.exe"
"$ZENTARA_WINE" "$dump" 'C:\no such file.exe' >/dev/null 2>&1
expect "$?" "2" "a file that cannot be opened exits with 2"
rm -f "$WINEPREFIX/drive_c/Zentara dump test.exe"
finish
