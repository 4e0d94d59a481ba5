#!/bin/sh
# memcheck.sh VALGRIND SUPPRESSIONS BINARY [ARGS...]
# Runs a test binary under memcheck. Passes when memcheck reports no error (no invalid access, no
# leak definitely lost) and the binary ran to its end. The binary's own verdict is left to its
# ordinary run: valgrind computes x87 long double in double precision, so expectations pinned to
# the last bit of an extended-precision result may fail here without any fault in the code.
valgrind=$1 suppressions=$2
shift 2
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$valgrind" --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=99 \
  --suppressions="$suppressions" --log-file="$log" "$@"
rc=$?
cat "$log"
# Valgrind itself also exits 1 when it cannot start, so a clean summary must be there too.
if ! grep -q 'ERROR SUMMARY: 0 errors' "$log"; then
  echo "memcheck found errors, or did not run (exit $rc)" >&2
  exit 1
fi
case $rc in
  0) ;;
  1) echo "memcheck clean; expectations that failed under valgrind's double-precision x87 are" \
       "judged by the ordinary run" ;;
  *) echo "the binary did not run to its end under valgrind (exit $rc)" >&2; exit 1 ;;
esac
