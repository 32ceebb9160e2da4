# Sourced by the project's scripts. The tools they run (Wine above all, which makes Unix file
# names from Unicode ones) need a UTF-8 locale; where none is in force, as on a fresh server or
# container with no LANG set, take C.UTF-8, which Debian's libc always has. A UTF-8 locale of the
# user's own stays as it is.
case "$(locale charmap 2>/dev/null)" in
  UTF-8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
