#!/usr/bin/env bash
# The program's exit requests reach Windows: the real yudetama-timer.exe, with
# no seam, in a Wine prefix made here for this test alone, with its own server,
# so that each request ends only that prefix's session. For every way to a
# request, Wine's relay trace of the program must show one ExitWindowsEx with
# the flags of that way (and the shut-down right asked for once, not over and
# over), the session must end (the driver's window hears it), every process of
# the prefix must end, and the settings file must be there. The same trace
# shows the real wake timer of a wake-up watch, the notice's sound and the
# message boxes.
#
#     exit_request_test.sh <yudetama-timer.exe> <exit_request_driver.exe> <work folder>
#
# Needs DISPLAY (the private X server of scripts/test-windows).
set -euo pipefail
TIMER=$1
DRIVER=$2
WORK=$3

if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: run under scripts/test-windows" >&2
  exit 1
fi

export WINEPREFIX=$WORK/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d;winemenubuilder.exe=d'

cleanup() {
  # This prefix's server only.
  timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT

cleanup
rm -rf "$WORK"
mkdir -p "$WORK"
log=$WORK/setup.log
step() {
  if ! env LC_ALL=ja_JP.UTF-8 timeout -k 10 "$1" "${@:2}" >>"$log" 2>&1 </dev/null; then
    echo "setup step failed: ${*:2}" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}
# The calls the trace shows (only these, so the program runs at its speed).
# Wine's kernel32 and kernelbase cannot be traced: the wake timer shows as
# the ntdll call under SetWaitableTimer.
traced=(user32.ExitWindowsEx advapi32.AdjustTokenPrivileges kernelbase.AdjustTokenPrivileges
  ntdll.NtSetTimer winmm.PlaySoundW user32.MessageBoxW)
step 180 wineboot -i
step 60 wineserver -w
step 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
step 60 wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
  /d "$(
    IFS=';'
    echo "${traced[*]}"
  )" /f
step 60 wineserver -w

# way, flags the request must carry (-: no request)
ways=("sleep 1" "systemend 1" "wakeup 1" "row0 1" "row1 0" "row2 2" "waketimer -")
# YT_EXIT_WAYS="systemend row1" runs only those.
if [ -n "${YT_EXIT_WAYS:-}" ]; then
  wanted=()
  for entry in "${ways[@]}"; do
    [[ " $YT_EXIT_WAYS " == *" ${entry%% *} "* ]] && wanted+=("$entry")
  done
  ways=("${wanted[@]}")
fi
failed=0
for entry in "${ways[@]}"; do
  read -r way flags <<<"$entry"
  folder=$WORK/$way
  mkdir -p "$folder"
  cp "$TIMER" "$folder/yudetama-timer.exe"
  winfolder="Z:${folder//\//\\}"
  : >"$folder/driver.log"
  rc=0
  env WINEDEBUG="${YT_EXIT_WINEDEBUG:-+pid,+relay}" LC_ALL=ja_JP.UTF-8 timeout -k 10 120 wine "$DRIVER" "$way" "$winfolder" \
    "$winfolder\\driver.log" >"$folder/driver.out" 2>"$folder/trace.txt" </dev/null || rc=$?
  # Every process of the prefix ends: the program did not stay behind.
  ended=1
  if ! timeout -k 5 30 wineserver -w; then
    ended=0
    # Still a failure, but the next way starts in a clean session: a copy left
    # behind would hold the single-instance mutex. This prefix's server only.
    timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
  fi
  pid=$(sed -n 's/^program pid=//p' "$folder/driver.log")
  pidhex=$(printf '%04x' "${pid:-0}")
  # Only the program's own calls (a line begins with its process id).
  mine=$(grep -E "^${pidhex}:[0-9a-f]+:(Call|Ret ) (user32\.ExitWindowsEx|(advapi32|kernelbase)\.AdjustTokenPrivileges)\(" \
    "$folder/trace.txt" || true)
  calls=$(grep -E ':Call user32\.ExitWindowsEx\(' <<<"$mine" || true)
  ncalls=$(grep -c . <<<"$calls" || true)
  rights=$(grep -cE ':Call (advapi32|kernelbase)\.AdjustTokenPrivileges\(' <<<"$mine" || true)
  # A request returns before the next begins: none calls itself.
  nested=$(awk '/Call user32\.ExitWindowsEx/ { if (open) n++; open = 1 }
                /Ret  user32\.ExitWindowsEx/ { open = 0 } END { print n + 0 }' <<<"$mine")
  problems=()
  [ -n "$pid" ] || problems+=("the program did not start")
  program=$(grep -E "^${pidhex}:[0-9a-f]+:Call " "$folder/trace.txt" || true)
  if [ "$flags" = - ]; then
    [ -z "$calls" ] || problems+=("an exit request: $calls")
  else
    # One request; a sleep watch asks again each second of its minute until
    # the session's end reaches the program.
    if [ "$way" = sleep ]; then
      [ "$ncalls" -ge 1 ] || problems+=("no ExitWindowsEx call")
    else
      [ "$ncalls" = 1 ] || problems+=("ExitWindowsEx calls: $ncalls")
    fi
    [ "$(grep -cvE "ExitWindowsEx\($(printf '%08x' "$flags")," <<<"$calls")" = 0 ] ||
      problems+=("not the flags $flags: $calls")
    [ "$nested" = 0 ] || problems+=("ExitWindowsEx called inside itself")
    [ "$rights" = "$ncalls" ] || problems+=("AdjustTokenPrivileges calls: $rights for $ncalls requests")
    grep -q '^endsession wparam=1' "$folder/driver.log" || problems+=("the session did not end")
    [ -s "$folder/Yudetama Timer.Ini" ] || problems+=("no settings file")
  fi
  [ "$ended" = 1 ] || problems+=("processes of the prefix were still running 30 s later")
  case $way in
    waketimer)
      # A wake timer that may wake the system: its fifth argument, resume, a
      # BOOLEAN (only its low byte counts).
      grep -qE 'Call ntdll\.NtSetTimer\(([0-9a-f]+,){4}[0-9a-f]*01,' <<<"$program" ||
        problems+=("no wake timer")
      ;;
    wakeup)
      [ "$(grep -c 'Call user32\.MessageBoxW(' <<<"$program")" -ge 2 ] ||
        problems+=("not the greeting and the question")
      ;;
    systemend)
      # The notice's sound: the file is missing, so the system's default.
      grep -qE 'Call winmm\.PlaySoundW\(00004453,00000000,00110003\)' <<<"$program" ||
        problems+=("not the notice's default sound: $(grep PlaySoundW <<<"$program")")
      ;;
  esac
  if [ "${#problems[@]}" -gt 0 ]; then
    failed=1
    echo "FAIL $way (driver exit $rc):" >&2
    printf '  %s\n' "${problems[@]}" >&2
    sed 's/^/  driver: /' "$folder/driver.log" >&2
    { grep -E 'err:|wine:' "$folder/trace.txt" | head -n 20; head -n 20 <<<"$mine"; } |
      sed 's/^/  trace: /' >&2
  else
    [ "$flags" = - ] || echo "ok   $way: $ncalls x ${calls##*:Call }"
    [ "$flags" != - ] || echo "ok   $way: no request; the wake timer may wake the system"
  fi
done
exit "$failed"
