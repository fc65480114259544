# Sourced by the Windows scripts: a private Wine prefix in $BUILD/wineprefix
# (made once), its server, and with USE_XVFB=1 a private X server (Xvfb, a
# display it picks itself) with, when YT_WINE_WM=openbox, a window manager.
# Everything it starts is ended on exit, by process id; other prefixes and
# displays are not touched. Run Wine programs as: run "${WINE_ENV[@]}" wine ...
export WINEPREFIX=$BUILD/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono/Gecko install prompts, no sound drivers, no menu entries on the host.
export WINEDLLOVERRIDES='mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d;winemenubuilder.exe=d'
# Only for the Wine processes: Japanese system locale, so the ANSI code page is 932.
# The locale need not be generated on the host.
WINE_ENV=(env LC_ALL=ja_JP.UTF-8)

LOG=$BUILD/wine-setup.log
: >"$LOG"
XVFB_PID=""
WM_PID=""
STEP_PID=""
PULSE_PID=""
cleanup() {
  [ -n "$STEP_PID" ] && kill "$STEP_PID" 2>/dev/null
  # Ends this prefix's server and everything running in it; other prefixes are not touched.
  timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
  if [ -n "$PULSE_PID" ]; then
    kill "$PULSE_PID" 2>/dev/null || true
    wait "$PULSE_PID" 2>/dev/null || true
  fi
  if [ -n "$WM_PID" ]; then
    kill "$WM_PID" 2>/dev/null || true
    wait "$WM_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a command in the background and waits for it, so that a signal to this
# script is handled at once rather than after the command ends.
run() {
  "$@" &
  STEP_PID=$!
  local rc=0
  wait "$STEP_PID" || rc=$?
  STEP_PID=""
  return "$rc"
}

# Runs a Wine step that could hang, with a limit; its output goes to the log.
wine_step() {
  local limit=$1
  shift
  if ! run "${WINE_ENV[@]}" timeout -k 10 "$limit" "$@" >>"$LOG" 2>&1 </dev/null; then
    echo "Wine step failed or took more than ${limit}s: $*" >&2
    tail -n 20 "$LOG" >&2
    exit 1
  fi
}

# A server left over from an interrupted run would keep that run's state.
timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
wine_step 30 wineserver -w

if [ "$USE_XVFB" = 1 ]; then
  # -displayfd picks a free display; fixed numbers collide with other jobs.
  display_file=$BUILD/xvfb.display
  rm -f "$display_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" \
    >"$BUILD/xvfb.log" 2>&1 </dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "Xvfb gave no display; see $BUILD/xvfb.log" >&2
    exit 1
  fi
  # Kept for the whole job: a server started without it cannot create windows later.
  export DISPLAY=:$(tr -dc 0-9 <"$display_file")
  if [ "${YT_WINE_WM:-}" = openbox ]; then
    # Without a window manager Wine waits two seconds for every window it hides.
    openbox --sm-disable >"$BUILD/openbox.log" 2>&1 </dev/null &
    WM_PID=$!
  fi
else
  unset DISPLAY WAYLAND_DISPLAY
fi

# With YT_WINE_AUDIO=1, a private sound server with a sink that plays into
# nothing: a Wine program run with YT_WINE_WITH_SOUND=1 (scripts/wine-run)
# then has a sound device, where the others have none.
if [ "${YT_WINE_AUDIO:-0}" = 1 ]; then
  pulse_dir=$BUILD/pulse
  rm -rf "$pulse_dir"
  mkdir -m 0700 -p "$pulse_dir"
  PULSE_RUNTIME_PATH=$pulse_dir PULSE_STATE_PATH=$pulse_dir DBUS_SESSION_BUS_ADDRESS=unix:path=$pulse_dir/no-bus \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load="module-native-protocol-unix socket=$pulse_dir/native auth-anonymous=1" \
    --load='module-null-sink sink_name=nullsink' >"$BUILD/pulse.log" 2>&1 </dev/null &
  PULSE_PID=$!
  for _ in $(seq 100); do
    [ -S "$pulse_dir/native" ] && break
    sleep 0.1
  done
  export PULSE_SERVER=unix:$pulse_dir/native
  export YT_WINE_SOUND_DLLOVERRIDES='mscoree,mshtml=;winealsa.drv,wineoss.drv=d;winemenubuilder.exe=d'
fi

# The prefix is made once per build directory; the marker tells a complete one
# from one cut short.
ready=$WINEPREFIX/.yt-ready
if [ ! -e "$ready" ]; then
  rm -rf "$WINEPREFIX"
  echo "== Creating the Wine prefix"
  wine_step 180 wineboot -i
  wine_step 60 wineserver -w
  # Otherwise a crash opens a dialog and holds the run.
  wine_step 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
  wine_step 60 wineserver -w
  touch "$ready"
fi
# The caption buttons of Wine's own frames (its virtual desktop) need Marlett.
if [ ! -e "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ] && [ -e /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi

# One server for the whole run, with Wine's services started before any test:
# started by a test, they would inherit CTest's output pipe and test discovery
# would wait on it for ever.
wine_step 30 wineserver -p
wine_step 120 wine cmd /c exit

