#!/bin/sh
# Runs one test executable in a sealed environment: fresh XDG folders and TMPDIR, offscreen
# Qt, German locale, no automatic update checks, OCR on one thread.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/leaftarn-test.XXXXXX")
mkdir -p "$root/config" "$root/data" "$root/cache" "$root/tmp" "$root/runtime"
chmod 700 "$root/runtime"
export XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/runtime" HOME="${HOME:-$root}"
export QT_QPA_PLATFORM=offscreen LANGUAGE=de LANG=C.UTF-8 LC_ALL=C.UTF-8
export LEAFTARN_NO_UPDATE_CHECKS=1 OMP_THREAD_LIMIT=1
unset LEAFTARN_TEST_IMAGES LEAFTARN_SETUP_STEP
"$@"
rc=$?
rm -rf "$root"
exit $rc
