# Installs the build into a throw-away prefix and checks the program landed in
# bin/ and runs from there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
if(NOT EXISTS ${PREFIX}/bin/vorn)
  message(FATAL_ERROR "no ${PREFIX}/bin/vorn after cmake --install")
endif()
execute_process(COMMAND ${PREFIX}/bin/vorn --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
file(REMOVE_RECURSE ${PREFIX})
if(NOT rc EQUAL 0 OR NOT out MATCHES "vorn")
  message(FATAL_ERROR "installed vorn --version: ${rc} '${out}'")
endif()
