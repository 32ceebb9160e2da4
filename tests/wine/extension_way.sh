# The extension module in the file manager's place, played by the host program: the module
# registers itself and starts a stand-in that records what it was given. Both live in a folder
# whose name no ANSI code page holds.
# Usage: extension_way.sh COMMON MODULE STAND-IN HOST
. "$1"
module=$2
standIn=$3
host=$4

folder="$WINEPREFIX/drive_c/Zentara Test Ω Лист 表"
windows='C:\Zentara Test Ω Лист 表'
rm -rf "$folder"
mkdir -p "$folder/selection"
cp "$standIn" "$folder/stand-in.exe"
for name in one.dll "two with spaces.exe" "drei-Ü-ñ.sys"; do
  printf 'MZ' >"$folder/selection/$name"
done
classKey='HKCR\CLSID\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}'

cp "$module" "$folder/ztv.dll"
expect "$(run "$host" register "$windows"'\ztv.dll' | tail -n 1)" "ok   DllRegisterServer 0x00000000" "self-registration"
expect "$(value "$classKey\\InProcServer32")" "$windows"'\ztv.dll' "module path"
expect "$(value "$classKey")" "Zentara Shell Extension" "class name"
expect "$(value "$classKey\\InProcServer32" ThreadingModel)" "Apartment" "threading model"
expect "$(value 'HKCR\*\shellex\ContextMenuHandlers\Zentara')" "{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}" "handler"

# The module starts whatever program the path names: the stand-in records what it was given.
run reg add 'HKLM\Software\Zentara' /ve /d "$windows"'\stand-in.exe' /f >/dev/null
"$ZENTARA_WINE" "$host" check "$windows"'\command-lines.txt' "$windows"'\selection\one.dll' \
  "$windows"'\selection\two with spaces.exe' "$windows"'\selection\drei-Ü-ñ.sys' \
  >"$folder/host.log" 2>/dev/null
status=$?
tr -d '\r' <"$folder/host.log"
expect "$status" "0" "the host played the file manager"

run "$host" unregister "$windows"'\ztv.dll' >/dev/null
expect "$([ -f "$folder/ztv.dll" ] && echo yes || echo no)" "yes" "module file stays"
expect "$(has_key "$classKey")" "no" "class keys removed"
expect "$(has_key 'HKCR\*\shellex\ContextMenuHandlers\Zentara')" "no" "handler removed"
finish
