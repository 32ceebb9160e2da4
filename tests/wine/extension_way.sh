# The extension module in the file manager's place, played by the host program: the module
# registers itself and starts a stand-in that records what it was given.
# Usage: extension_way.sh COMMON MODULE STAND-IN HOST
. "$1"
module=$2
standIn=$3
host=$4

folder="$WINEPREFIX/drive_c/Zentara Test"
rm -rf "$folder"
mkdir -p "$folder/selection"
cp "$standIn" "$folder/stand-in.exe"
for name in one.dll "two with spaces.exe" "drei-Ü-ñ.sys"; do
  printf 'MZ' >"$folder/selection/$name"
done
classKey='HKCR\CLSID\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}'

cp "$module" "$folder/ztv.dll"
expect "$(run "$host" register 'C:\Zentara Test\ztv.dll' | tail -n 1)" "ok   DllRegisterServer 0x00000000" "self-registration"
expect "$(value "$classKey\\InProcServer32")" 'C:\Zentara Test\ztv.dll' "module path"
expect "$(value "$classKey")" "Zentara Shell Extension" "class name"
expect "$(value "$classKey\\InProcServer32" ThreadingModel)" "Apartment" "threading model"
expect "$(value 'HKCR\*\shellex\ContextMenuHandlers\Zentara')" "{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}" "handler"

# The module starts whatever program the path names: the stand-in records what it was given.
run reg add 'HKLM\Software\Zentara' /ve /d 'C:\Zentara Test\stand-in.exe' /f >/dev/null
"$ZENTARA_WINE" "$host" check 'C:\Zentara Test\command-lines.txt' 'C:\Zentara Test\selection\one.dll' \
  'C:\Zentara Test\selection\two with spaces.exe' 'C:\Zentara Test\selection\drei-Ü-ñ.sys' \
  >"$folder/host.log" 2>/dev/null
status=$?
tr -d '\r' <"$folder/host.log"
expect "$status" "0" "the host played the file manager"

run "$host" unregister 'C:\Zentara Test\ztv.dll' >/dev/null
expect "$([ -f "$folder/ztv.dll" ] && echo yes || echo no)" "yes" "module file stays"
expect "$(has_key "$classKey")" "no" "class keys removed"
expect "$(has_key 'HKCR\*\shellex\ContextMenuHandlers\Zentara')" "no" "handler removed"
finish
