# zentara.exe as a Windows user meets it, on a virtual display: the file manager (our host) starts
# the shell verb's command on files, a second instance is refused a file that is open; then the
# extension module starts the program once per selected file.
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

# The verb as the window's Shell item writes it (gui_windows_shell_item_test checks that item on
# the real registry), naming the installed program.
command_text="\"C:\\Zentara Test\\zentara.exe\" \"%1\""
run reg add 'HKCR\*\shell\Zentara' /ve /d 'Open with &Zentara' /f /reg:64 >/dev/null
run reg add 'HKCR\*\shell\Zentara\command' /ve /d "$command_text" /f /reg:64 >/dev/null
expect "$(value 'HKCR\*\shell\Zentara\command')" "$command_text" "the verb names the program"

"$ZENTARA_WINE" "$host" verb "${files[@]}" >"$folder/verb.log" 2>/dev/null
expect "$?" "0" "the verb's command opened each file in a window of its own"
tr -d '\r' <"$folder/verb.log"
run reg delete 'HKCR\*\shell\Zentara' /f /reg:64 >/dev/null

cp "$module" "$folder/ztv.dll"
run "$host" register 'C:\Zentara Test\ztv.dll' >/dev/null
run reg add 'HKLM\Software\Zentara' /ve /d 'C:\Zentara Test\zentara.exe' /f >/dev/null
"$ZENTARA_WINE" "$host" open "${files[@]}" >"$folder/module.log" 2>/dev/null
expect "$?" "0" "the module started the program once per file, each window opening its file"
tr -d '\r' <"$folder/module.log"
run "$host" unregister 'C:\Zentara Test\ztv.dll' >/dev/null
run reg delete 'HKLM\Software\Zentara' /f >/dev/null
finish
