# zentara.exe as a Windows user meets it, on a virtual display: the Shell menu of its window turns
# the verb on, the file manager (our host) starts the verb's command on files, a second instance is
# refused a file that is open, the Shell menu turns the verb off again; then the extension module
# starts the program once per selected file.
# Usage: desktop_program.sh COMMON PROGRAM MODULE HOST
. "$1"
program=$2
module=$3
host=$4

folder="$WINEPREFIX/drive_c/Zentara Test"
rm -rf "$folder"
mkdir -p "$folder/selection"
cp "$program" "$folder/zentara.exe"
# Images to open: the module's own file under the names a selection may have.
files=()
for name in one.dll "two with spaces.exe" "drei-Ü-ñ.sys"; do
  cp "$module" "$folder/selection/$name"
  files+=("C:\\Zentara Test\\selection\\$name")
done
run reg delete 'HKCR\*\shell\Zentara' /f >/dev/null
run reg delete 'HKLM\Software\Zentara' /f >/dev/null

# Starts the program without a file and chooses Shell > (the one item) from the keyboard.
click_shell_item() {
  "$ZENTARA_WINE" "$folder/zentara.exe" >/dev/null 2>&1 &
  window=
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Zentara$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || return 1
  sleep 1
  xdotool windowfocus --sync "$window" && sleep 0.5 &&
    xdotool key --clearmodifiers alt+s && sleep 0.5 && xdotool key Return
}

# Waits until a registry value reads as expected, or gives up after 20 seconds.
wait_for_value() {
  for _ in $(seq 100); do
    [ "$(value "$1")" = "$2" ] && break
    sleep 0.2
  done
  value "$1"
}

command_text="\"C:\\Zentara Test\\zentara.exe\" \"%1\""
click_shell_item
expect "$(wait_for_value 'HKCR\*\shell\Zentara\command' "$command_text")" "$command_text" \
  "Shell > Turn On Context Menu registers the program's own command"
expect "$(value 'HKCR\*\shell\Zentara')" "Open with &Zentara" "verb caption"
run "$host" close Zentara
expect "$?" "0" "the window closed"

"$ZENTARA_WINE" "$host" verb "${files[@]}" >"$folder/verb.log" 2>/dev/null
expect "$?" "0" "the verb's command opened each file in a window of its own"
tr -d '\r' <"$folder/verb.log"

click_shell_item
expect "$(wait_for_value 'HKCR\*\shell\Zentara' '<missing>')" "<missing>" \
  "Shell > Turn Off Context Menu removes the verb"
run "$host" close Zentara

cp "$module" "$folder/ztv.dll"
run "$host" register 'C:\Zentara Test\ztv.dll' >/dev/null
run reg add 'HKLM\Software\Zentara' /ve /d 'C:\Zentara Test\zentara.exe' /f >/dev/null
"$ZENTARA_WINE" "$host" open "${files[@]}" >"$folder/module.log" 2>/dev/null
expect "$?" "0" "the module started the program once per file, each window opening its file"
tr -d '\r' <"$folder/module.log"
run "$host" unregister 'C:\Zentara Test\ztv.dll' >/dev/null
run reg delete 'HKLM\Software\Zentara' /f >/dev/null
finish
