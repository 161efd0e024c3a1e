# Writes the build identity of the vorn executable: release, 12 hex digits of
# the commit (zeros outside a checkout) and the UTC moment of writing, which
# honours SOURCE_DATE_EPOCH. Run by the build (cmake -P) whenever the program's
# code or the checked-out commit changes, so the stamp names the build that
# links it and a build with nothing changed leaves it alone.
#
# Inputs: OUT, DEPFILE, TEMPLATE, SRC_DIR, RELEASE, UPDATE_URL. DEPFILE lists
# the repository files that move with the commit, so that a new commit (or a
# switch of branch) stamps again even when no source changed.
set(VORN_BUILD_ID "000000000000")
set(git_files "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SRC_DIR} rev-parse HEAD
                  OUTPUT_VARIABLE head RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
    string(SUBSTRING "${head}" 0 12 VORN_BUILD_ID)
    # HEAD itself (branch switches, detached moves), the branch's own ref
    # (commits) and the packed refs (a ref packed away).
    set(names HEAD packed-refs)
    execute_process(COMMAND ${GIT} -C ${SRC_DIR} symbolic-ref -q HEAD
                    OUTPUT_VARIABLE ref RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(rc EQUAL 0)
      list(APPEND names "${ref}")
    endif()
    foreach(name IN LISTS names)
      execute_process(COMMAND ${GIT} -C ${SRC_DIR} rev-parse --git-path ${name}
                      OUTPUT_VARIABLE path RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(rc EQUAL 0)
        get_filename_component(path "${path}" ABSOLUTE BASE_DIR "${SRC_DIR}")
        if(EXISTS "${path}")
          string(REPLACE " " "\\ " path "${path}")
          string(APPEND git_files " ${path}")
        endif()
      endif()
    endforeach()
  endif()
endif()
string(TIMESTAMP VORN_BUILD_TIME "%Y-%m-%dT%H:%M:%SZ" UTC)
string(TIMESTAMP VORN_BUILD_EPOCH "%s" UTC)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VORN_BUILD_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()
set(VORN_RELEASE "${RELEASE}")
set(VORN_UPDATE_URL "${UPDATE_URL}")
configure_file(${TEMPLATE} ${OUT} @ONLY)
string(REPLACE " " "\\ " out_escaped "${OUT}")
file(WRITE ${DEPFILE} "${out_escaped}:${git_files}\n")
