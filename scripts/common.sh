# Shared by scripts/run and scripts/test: packages, build, private X server
# and Wine prefix. Sourced, not run.

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$repo/build"
export TESSALY_BUILD_DIR="$build"

is_windows() {
  case "$(uname -s)" in MINGW*|MSYS*|CYGWIN*) return 0 ;; *) return 1 ;; esac
}

# command:package pairs the scripts need on Linux.
required_tools=(
  "x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix"
  "x86_64-w64-mingw32-windres:mingw-w64"
  "cmake:cmake"
  "wine:wine"
  "Xvfb:xvfb"
  "xauth:xauth"
  "xdotool:xdotool"
  "import:imagemagick"
)
required_files=(
  "/usr/lib/wine/wine64:wine64"
  "/usr/src/googletest/CMakeLists.txt:googletest"
  "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf:fonts-liberation"
)

# Installs what is missing, with apt, without prompting; runs apt-get update
# only when something must be installed.
ensure_packages() {
  is_windows && return 0
  local missing=() entry
  for entry in "${required_tools[@]}"; do
    command -v "${entry%%:*}" >/dev/null 2>&1 || missing+=("${entry##*:}")
  done
  for entry in "${required_files[@]}"; do
    [ -e "${entry%%:*}" ] || missing+=("${entry##*:}")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo="sudo -n"
    else
      echo "error: please install these packages (needs root): ${missing[*]}" >&2
      exit 1
    fi
  fi
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "error: no apt-get here; please install: ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null ||
    { echo "error: apt-get could not install: ${missing[*]}" >&2; exit 1; }
}

configure_and_build() {
  local args=()
  is_windows || args+=("-DCMAKE_TOOLCHAIN_FILE=$repo/cmake/mingw-w64-x86_64.cmake")
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" "${args[@]}" "$@" >"$build.configure.log" 2>&1 ||
      { cat "$build.configure.log" >&2; echo "error: cmake configuration failed" >&2; exit 1; }
  fi
  # The machine's share of processors can be smaller than nproc says.
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -gt 4 ] && jobs=4
  cmake --build "$build" -j"$jobs" -- "${build_targets[@]}" >"$build/build.log" 2>&1 ||
    { grep -E -A3 'error|Error' "$build/build.log" | head -n 60 >&2; echo "error: build failed (full log: $build/build.log)" >&2; exit 1; }
}

# A private X server, so tests never draw on the user's screen; the screen
# is 1024x768x24 unless another WIDTHxHEIGHTxDEPTH is given. Xvfb chooses a
# free display itself and writes its number once it takes connections: two
# scripts that start at the same moment never end up on one server, where
# each program's windows would get in the other's way and the first to end
# would take the other's display with it.
xvfb_pid=""
start_private_xvfb() {
  local screen=${1:-1024x768x24} number_file number tries
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for tries in $(seq 300); do
    [ -s "$number_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  number=$(head -n 1 "$number_file")
  rm -f "$number_file"
  if [ -n "$number" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    export DISPLAY=":$number"
    return 0
  fi
  echo "error: could not start Xvfb" >&2
  exit 1
}

# One wineserver for the whole run, so each program starts fast.
start_wineserver() {
  is_windows && return 0
  export WINEPREFIX="$build/wineprefix"
  export WINEDEBUG="${WINEDEBUG:--all}"
  "$repo/scripts/wine-run" cmd /c exit 0 >/dev/null 2>&1 || true
  wineserver -p >/dev/null 2>&1 || true
  switch_off_crash_debugger
}

# A program that crashes ends at once with its exception as its exit code;
# Wine's own line on the log ("Unhandled page fault ... at address ...")
# still says where. Otherwise Wine starts its debugger, whose crash dialog
# waits for a click while it holds the crashed program's standard handles:
# a test reading them waits as long. Under Wine 8 neither AeDebug's Auto=0
# nor removing its Debugger stops that (Wine falls back to winedbg); an
# empty Debugger does. Set on every start, a tenth of a second, so a prefix
# made before gets it as a new one does.
switch_off_crash_debugger() {
  "$repo/scripts/wine-run" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1 ||
    echo "warning: could not switch off Wine's crash debugger; a crashing test may hang" >&2
}

stop_private_services() {
  if ! is_windows && [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
