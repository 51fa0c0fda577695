# The one list of Debian packages the build, the tests and the sample data need.
# Sourced by run.sh and test.sh; installs only what is missing.
KL_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libstb-dev fonts-dejavu-core
  qt6-base-dev libqt6gui6  # the editor's widgets; libqt6gui6 holds the offscreen platform plugin
)

kl_install_packages() {
  local missing=()
  local p
  for p in "${KL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
