# A program's icon, version information and manifest as Windows reads them.
# Usage: program_resources.sh COMMON READER PROGRAM VERSION DESCRIPTION [TYPE/NAME...]
. "$1"
windows_path="Z:$(printf '%s' "$3" | tr / '\\')"
run "$2" "$windows_path" "${@:4}"
status=${PIPESTATUS[0]}
expect "$status" 0 "the resources of $(basename "$3") read as built"
finish
