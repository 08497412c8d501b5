# Shared by run.sh and test.sh: install what is missing, then configure and build a preset.
# Sourced, not run.

REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

GAME_PACKAGES=(
  cmake g++ ninja-build pkg-config ccache mold clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libstb-dev libpng-dev libjpeg62-turbo-dev
  libflatbuffers-dev flatbuffers-compiler
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev openjdk-17-jdk-headless
  xvfb xauth x11-utils imagemagick lame espeak-ng sox fonts-dejavu-core
)

missing_packages() {
  local pkg
  for pkg in "${GAME_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$pkg"
    fi
  done
}

# Installs only the packages that are not there yet; never asks a question.
ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages)
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing packages and no sudo: run as root, or install them: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo -n)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_jobs() {
  nproc 2>/dev/null || echo 4
}

# configure_and_build PRESET [TARGET...]
configure_and_build() {
  local preset="$1"
  shift
  (cd "$REPO_ROOT" && cmake --preset "$preset" >/dev/null)
  local targets=()
  if [ "$#" -gt 0 ]; then
    targets=(--target "$@")
  fi
  (cd "$REPO_ROOT" && cmake --build --preset "$preset" -j "$(build_jobs)" "${targets[@]}")
}

preset_dir() {
  echo "$REPO_ROOT/build/$1"
}
