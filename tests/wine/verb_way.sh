# The shell-verb way on x64: the front switches the verb keys in the real registry.
# Usage: verb_way.sh COMMON FRONT
. "$1"
front=$2
program=$("$ZENTARA_WINE" winepath -w "$front" 2>/dev/null | tr -d '\r')

# Start from the entry turned off and no program path, whatever an earlier run left.
[ "$(run "$front" caption)" = "caption: Turn Off Context Menu" ] && run "$front" click >/dev/null
run reg delete 'HKLM\Software\Zentara' /f >/dev/null

expect "$(run "$front" caption)" "caption: Turn On Context Menu" "caption while off"
expect "$(run "$front" click)" "caption: Turn Off Context Menu" "turning on"
expect "$(value 'HKCR\*\shell\Zentara')" "Open with &Zentara" "verb caption"
expect "$(value 'HKCR\*\shell\Zentara\command')" "\"$program\" \"%1\"" "command text"
expect "$(has_key 'HKLM\Software\Zentara')" "no" "no program path recorded"
expect "$(has_key 'HKCR\CLSID\{4c7e21b9-8a30-4f6d-b215-93e0c5a7d6e2}')" "no" "no extension class"
expect "$(run "$front" caption)" "caption: Turn Off Context Menu" "caption while on"
expect "$(run "$front" click)" "caption: Turn On Context Menu" "turning off"
expect "$(has_key 'HKCR\*\shell\Zentara')" "no" "verb keys removed"
expect "$(has_key 'HKCR\*\shell')" "yes" "the shell key itself stays"
finish
