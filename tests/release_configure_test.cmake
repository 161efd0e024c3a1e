# Configures the 'release' preset (what the README's install lines build) into
# a throw-away folder and checks that it looks only for the packages that
# scripts/install-deps.sh installs without a set: neither GoogleTest nor
# cpp-httplib, which only the test set brings.
file(REMOVE_RECURSE ${BINARY_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --preset release -B ${BINARY_DIR}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE_RECURSE ${BINARY_DIR})
  message(FATAL_ERROR "cmake --preset release failed: ${rc}\n${out}\n${err}")
endif()
file(STRINGS ${BINARY_DIR}/CMakeCache.txt cache)
file(REMOVE_RECURSE ${BINARY_DIR})
foreach(line IN LISTS cache)
  if(line MATCHES "^(GTest_DIR|GMock_DIR|HTTPLIB_[A-Z_]*|pkgcfg_lib_HTTPLIB_[^:]*|VORN_BUILD_TESTS|CMAKE_BUILD_TYPE):[A-Z]*=(.*)$")
    set(found_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    if(NOT CMAKE_MATCH_1 STREQUAL "VORN_BUILD_TESTS" AND NOT CMAKE_MATCH_1 STREQUAL "CMAKE_BUILD_TYPE")
      message(FATAL_ERROR "the release configure looked for a test package: ${line}")
    endif()
  endif()
endforeach()
if(NOT found_VORN_BUILD_TESTS STREQUAL "OFF" OR NOT found_CMAKE_BUILD_TYPE STREQUAL "Release")
  message(FATAL_ERROR "release preset: VORN_BUILD_TESTS='${found_VORN_BUILD_TESTS}' CMAKE_BUILD_TYPE='${found_CMAKE_BUILD_TYPE}'")
endif()
