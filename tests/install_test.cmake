# Installs the build into a throw-away prefix as the README says (stripped)
# and checks the program landed in bin/, runs from there and lost its debug
# information on the way.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --strip
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
if(NOT EXISTS ${PREFIX}/bin/vorn)
  message(FATAL_ERROR "no ${PREFIX}/bin/vorn after cmake --install")
endif()
execute_process(COMMAND ${PREFIX}/bin/vorn --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
file(SIZE ${PREFIX}/bin/vorn installed)
file(SIZE ${BUILD_DIR}/vorn built)
file(REMOVE_RECURSE ${PREFIX})
if(NOT rc EQUAL 0 OR NOT out MATCHES "vorn")
  message(FATAL_ERROR "installed vorn --version: ${rc} '${out}'")
endif()
# The test build carries debug information; the installed copy must not.
if(NOT installed LESS built)
  message(FATAL_ERROR "installed vorn (${installed} bytes) is not smaller than the built one (${built} bytes): not stripped")
endif()
