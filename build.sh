#!/usr/bin/env bash
# Quindle's one entry point.
#   ./build.sh start   install what is missing, build, start the editor
#   ./build.sh test    install what is missing, build (also with sanitizers), run every test
#   ./build.sh build   install what is missing and build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6printsupport6 libqt6test6 qt6-qpa-plugins
  fonts-dejavu-core xvfb xauth
  poppler-utils pandoc unrtf libreoffice-writer-nogui
  openbox xdotool x11-utils imagemagick dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
)

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

build_tree() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$here" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

cmd=${1:-start}
case "$cmd" in
  build)
    install_missing
    build_tree "$here/build"
    ;;
  start)
    install_missing
    build_tree "$here/build"
    cd "$here/build/bin"
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: starting Quindle under Xvfb (xvfb-run)."
      exec xvfb-run -a -s "-screen 0 1280x1024x24" ./Quindle
    fi
    exec ./Quindle
    ;;
  test)
    install_missing
    build_tree "$here/build"
    build_tree "$here/build-asan" -DQUINDLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    export QT_QPA_PLATFORM=offscreen
    # Qt keeps some allocations for the life of the process; leaks are looked
    # for by the fuzz script, not here.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    echo "== tests (sanitizers) =="
    ctest --test-dir "$here/build-asan" -j "$jobs" --output-on-failure
    echo "== tests =="
    ctest --test-dir "$here/build" -j "$jobs" --output-on-failure
    ;;
  *)
    echo "usage: $0 start|test|build" >&2
    exit 2
    ;;
esac
