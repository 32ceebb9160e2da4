# The Windows installer as a new user meets it, silent, in a prefix of its own: what it installs,
# the context menu when asked for, the program run from the install, and the uninstaller leaving
# nothing behind, down to the last registry value under Software.
# Usage: installer.sh COMMON SETUP VERSION
. "$1"
setup=$2
version=$3

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentara'
verb_key='HKCR\*\shell\Zentara'
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zentara.lnk"

# Everything under the machine's and the user's Software keys, as reg export writes it. Turning
# the context menu off deletes the program's own keys and leaves the empty key "*\shell" above
# them, which a fresh prefix lacks until turning it on makes it; that key is left out here.
software() {
  for root in HKLM HKCU; do
    "$ZENTARA_WINE" reg export "$root\\Software" 'C:\software.reg' /y $view >/dev/null 2>&1
    iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/software.reg" | tr -d '\r' |
      grep -vxF '[HKEY_LOCAL_MACHINE\Software\Classes\*\shell]' | cat -s
  done
  rm -f "$WINEPREFIX/drive_c/software.reg"
}
before=$(software)

# Each case: the installer's options, and the folder it installs into.
while IFS='|' read -r options folder; do
  echo "-- setup.exe /S $options"
  unix_folder="$WINEPREFIX/drive_c/${folder#C:\\}"
  unix_folder=${unix_folder//\\//}
  # shellcheck disable=SC2086  # the options are words
  "$ZENTARA_WINE" "$setup" /S $options
  expect "$?" 0 "the installer succeeds"
  wineserver --wait
  expect "$(ls "$unix_folder" | tr '\n' ' ')" "INSTALL.txt Uninstall.exe zentara-dump.exe zentara.exe " \
         "the files in $folder"
  expect "$([ -f "$link" ] && echo yes || echo no)" yes "the Start menu link"
  expect "$(value "$uninstall_key" DisplayVersion)" "$version" "the uninstall entry's version"
  expect "$(value "$uninstall_key" UninstallString)" "\"$folder\\Uninstall.exe\"" \
         "the uninstall entry's command"
  if [[ "$options" == *ContextMenu* ]]; then
    expect "$(value "$verb_key")" 'Open with &Zentara' "the context menu's entry"
    expect "$(value "$verb_key\\command")" "\"$folder\\zentara.exe\" \"%1\"" \
           "the context menu's command names the installed program"
  else
    expect "$(has_key "$verb_key")" no "no context menu unless asked for"
  fi
  expect "$(run "$folder\\zentara.exe" --version)" "zentara $version" "the installed program runs"

  "$ZENTARA_WINE" "$folder\\Uninstall.exe" /S
  expect "$?" 0 "the uninstaller succeeds"
  # The uninstaller runs on from a copy of itself; it is done when the prefix is idle.
  wineserver --wait
  expect "$([ -e "$unix_folder" ] && echo yes || echo no)" no "no folder left"
  expect "$([ -e "$link" ] && echo yes || echo no)" no "no link left"
  expect "$(has_key "$verb_key")" no "no context menu left"
  after=$(software)
  expect "$(diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") | head -n 20)" "" \
         "the Software keys as they were before"
done <<'CASES'
|C:\Program Files\Zentara
/ContextMenu /D=C:\Programme Ω\Zentära|C:\Programme Ω\Zentära
CASES
finish
