# Sourced by the benchmark scripts with their own arguments: the first one is the build folder
# (default build/bench). Gives root, build, the two programs compared, xvfb and bench_build.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build/bench}
launcher=$build/bin/PParvilonApp
reference=$build/bench/support/minimal_webengine
xvfb=$root/tests/support/with-xvfb.sh

# Configures the Release benchmark build and builds the targets named.
bench_build() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARVILON_BENCH=ON >/dev/null
  cmake --build "$build" --target "$@" -j "$(nproc)"
}
