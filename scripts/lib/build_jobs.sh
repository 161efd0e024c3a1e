# Shared by the build scripts: how many compile jobs run at once. A compile
# can take much memory (a sanitizer build's largest files about 2 GB each),
# and the build tool starts more jobs than there are cores, which on a small
# or shared machine runs it out of memory. Source it, then call
#
#   cap_build_jobs MB_PER_JOB
#
# It exports CMAKE_BUILD_PARALLEL_LEVEL (which `cmake --build` follows): the
# cores, fewer when the memory now available (MemAvailable) does not hold
# MB_PER_JOB for each, and at least 1. A CMAKE_BUILD_PARALLEL_LEVEL already set
# is the user's choice and is kept.
cap_build_jobs() {
  local per_job_mb="$1" cores avail_kb by_memory jobs
  if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
    export CMAKE_BUILD_PARALLEL_LEVEL
    echo "build jobs: $CMAKE_BUILD_PARALLEL_LEVEL (CMAKE_BUILD_PARALLEL_LEVEL)" >&2
    return 0
  fi
  cores="$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)"
  jobs="$cores"
  avail_kb="$(awk '$1 == "MemAvailable:" { print $2; exit }' /proc/meminfo 2>/dev/null || true)"
  if [ -n "$avail_kb" ]; then
    by_memory=$((avail_kb / 1024 / per_job_mb))
    [ "$by_memory" -lt "$jobs" ] && jobs="$by_memory"
  fi
  [ "$jobs" -lt 1 ] && jobs=1
  export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"
  echo "build jobs: $jobs (of $cores cores, $((${avail_kb:-0} / 1024)) MB available; set CMAKE_BUILD_PARALLEL_LEVEL to choose)" >&2
}
