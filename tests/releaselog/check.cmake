# Builds the program of this folder in Release and checks that its q5.bus
# debug line shows with QT_LOGGING_RULES="q5.*.debug=true" and not without.
# Run with -DQ5_ROOT=<source tree> -DWORK=<scratch folder> -DGENERATOR=<generator>.
set(build ${WORK}/build)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${Q5_ROOT}/tests/releaselog -B ${build} -G "${GENERATOR}"
          -DCMAKE_BUILD_TYPE=Release -DQ5_ROOT=${Q5_ROOT}
  RESULT_VARIABLE result
  OUTPUT_QUIET
  ERROR_VARIABLE err)
if(result)
  message(FATAL_ERROR "configuring the release check failed:\n${err}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${build}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(result)
  message(FATAL_ERROR "building the release check failed:\n${out}${err}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_LOGGING_RULES=q5.*.debug=true ${build}/releaselog
  RESULT_VARIABLE result
  ERROR_VARIABLE enabled
  OUTPUT_VARIABLE enabledOut)
if(result OR NOT "${enabled}${enabledOut}" MATCHES "debug line of a release build")
  message(FATAL_ERROR "a release build shows no q5.bus debug line with QT_LOGGING_RULES=q5.*.debug=true "
                      "(exit ${result}): '${enabled}${enabledOut}'")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=QT_LOGGING_RULES ${build}/releaselog
  RESULT_VARIABLE result
  ERROR_VARIABLE silent
  OUTPUT_VARIABLE silentOut)
if(result OR "${silent}${silentOut}" MATCHES "debug line")
  message(FATAL_ERROR "the q5.bus debug line shows without a rule enabling it: '${silent}${silentOut}'")
endif()
message(STATUS "a release build logs q5.bus debug lines when enabled, and only then")
