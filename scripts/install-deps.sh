#!/usr/bin/env bash
# Installs the Debian packages vorn needs; only missing ones, and the package
# lists are refreshed only when something is missing.
#
#   scripts/install-deps.sh [SET...]      (or VORN_DEPS="SET..." in the environment)
#
# Without a set, only what building vorn needs. The sets add more:
#   demo    the bundled fake tracker that the demo runs vorn against
#   tests   the test suite (the fake tracker, GoogleTest, the shells whose
#           completion scripts are checked)
#   bench   the benchmarks (curl, GNU time, hyperfine, python3)
#   fuzz    the fuzz targets (clang, its fuzzing runtime and symbolizer)
#   format  scripts/format.sh (clang-format 14, the version .clang-format was
#           fitted with)
set -euo pipefail

build=(build-essential cmake ninja-build pkg-config
       libcurl4-openssl-dev nlohmann-json3-dev libyaml-dev libfmt-dev libssl-dev libunistring-dev)
# The fake tracker lives in the test folder, whose configuration looks for
# GoogleTest as well.
demo=(libcpp-httplib-dev libgtest-dev libgmock-dev)
tests=("${demo[@]}" zsh fish elvish util-linux openssl)
bench=("${demo[@]}" curl time hyperfine python3)
# The sanitizer runs and the fuzz targets (clang's libFuzzer and its symbolizer).
fuzz=(clang-14 libclang-rt-14-dev llvm-14)
format=(clang-format-14)

packages=("${build[@]}")
for set in "$@" ${VORN_DEPS:-}; do
  case "$set" in
    demo) packages+=("${demo[@]}") ;;
    tests) packages+=("${tests[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    format) packages+=("${format[@]}") ;;
    *) echo "install-deps.sh: unknown set '$set' (known: demo, tests, bench, fuzz, format)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    case " ${missing[*]-} " in *" $p "*) ;; *) missing+=("$p") ;; esac
  fi
done
[ "${#missing[@]}" -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null || { command -v sudo >/dev/null 2>&1 && [ -t 0 ]; }; then
    sudo_cmd=(sudo)
  else
    {
      echo "install-deps.sh: these Debian packages are missing, and installing them needs root:"
      echo "  ${missing[*]}"
      echo "Ask an administrator, or as root run:"
      echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    } >&2
    exit 1
  fi
fi
echo "installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
