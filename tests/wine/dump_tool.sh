# zentara-dump.exe on files of the Windows build itself.
# Usage: dump_tool.sh COMMON DUMP PROGRAM KIND HOLDER
. "$1"
dump=$2
program=$3
kind=$4
holder=$5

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

# Messages to a pipe are UTF-8, byte for byte: the window's line, then the system's reason.
message=$(LC_ALL=C.UTF-8 "$ZENTARA_WINE" "$dump" 'C:\Samples Ü Ω 表\nope.dll' 2>&1 >/dev/null | tr -d '\r')
expect "$(printf '%s\n' "$message" | head -n 1 | od -An -tx1 | tr -d ' \n')" \
  "$(printf '%s\n' "Can't open file C:\Samples Ü Ω 表\nope.dll" | od -An -tx1 | tr -d ' \n')" \
  "the message names the path in UTF-8"
reason=$(printf '%s\n' "$message" | sed -n 2p)
case "$reason" in
  "zentara-dump: "?*) expect ok ok "the system's reason follows: $reason" ;;
  *) expect "$message" "a second line with the reason" "the system's reason follows" ;;
esac

# A file that the desktop program holds: refused with the system's words for a sharing violation.
cp "$program" "$WINEPREFIX/drive_c/held.exe"
rm -f "$WINEPREFIX/drive_c/held.ready"
"$ZENTARA_WINE" "$holder" 'C:\held.exe' 'C:\held.ready' >/dev/null 2>&1 &
holding=$!
for _ in $(seq 300); do
  [ -f "$WINEPREFIX/drive_c/held.ready" ] && break
  sleep 0.1
done
message=$("$ZENTARA_WINE" "$dump" 'C:\held.exe' 2>&1 >/dev/null)
status=$?
rm -f "$WINEPREFIX/drive_c/held.ready"
wait "$holding"
expect "$status" "2" "a held file exits with 2"
expect "$(printf '%s\n' "$message" | tr -d '\r' | head -n 1)" "Can't open file C:\held.exe" \
  "a held file: the window's line stays as it is"
# The system's words: Windows names the other process, Wine the violation.
reason=$(printf '%s\n' "$message" | tr -d '\r' | sed -n 2p)
case "$reason" in
  "zentara-dump: The process cannot access the file because it is being used by another process." | \
    "zentara-dump: Sharing violation.")
    expect ok ok "a held file: the reason is a sharing violation" ;;
  *) expect "$reason" "zentara-dump: <a sharing violation>" "a held file: the reason is a sharing violation" ;;
esac
rm -f "$WINEPREFIX/drive_c/held.exe"
rm -f "$WINEPREFIX/drive_c/Zentara dump test.exe"
finish
