#!/bin/bash
# home-as-user.sh BUILD: a settings home that an ordinary user may not create
# (its parent folder is read-only) names the refusal as its reason: a reading
# command still serves the module's defaults, set refuses.
set -o pipefail
build=$(realpath -m "$1")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d "$("$root/scripts/as-user-test.sh" --home "$build")/home-test.XXXXXX") ||
  { echo "FAIL: no folder for the ordinary user"; exit 1; }
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir "$work/read-only"
[ "$(id -u)" -ne 0 ] || chown -R nobody "$work"
chmod 555 "$work/read-only"
home=$work/read-only/biohost
failed=0

# run EXPECTED_STATUS EXPECTED_LINE COMMAND...: the first line of stderr, whole.
run() {
  local expected_status=$1 expected=$2
  shift 2
  local err status
  err=$(BIOHOST_SETTINGS_HOME=$home BIOHOST_LANG=en BIOHOST_UTF8=1 \
    "$root/scripts/as-user-test.sh" "$build" "$build/bin/biohost.exe" "$@" 2>&1 >/dev/null)
  status=$?
  local first=${err%%$'\n'*}
  if [ "$status" -ne "$expected_status" ] || [ "$first" != "$expected" ]; then
    echo "FAIL: biohost $*: status $status (expected $expected_status), first line:"
    echo "  got      '$first'"
    echo "  expected '$expected'"
    failed=1
  else
    echo "ok: biohost $*: $first"
  fi
}

# Wine's text of ERROR_ACCESS_DENIED.
run 0 "biohost: warning: cannot create the settings folder $home (Access denied): showing the module's defaults" info
run 1 "biohost: cannot create the settings folder $home: Access denied" set --birth 1985-02-28
[ ! -e "$home" ] || { echo "FAIL: $home was made"; failed=1; }
exit $failed
