# One place for the build settings every target shares; targets link
# q5_settings instead of repeating flags.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(q5_settings INTERFACE)
target_compile_features(q5_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(
  q5_settings
  INTERFACE -Wall
            -Wextra
            -Wpedantic
            -Wshadow
            -Wnon-virtual-dtor
            -Woverloaded-virtual
            -Wold-style-cast
            -Wcast-qual)
# ./test.sh turns this on, so a new warning fails the run instead of
# scrolling past; a user's build of a release does not fail on a newer
# compiler's new warning.
option(Q5_WERROR "Treat compiler warnings as errors" OFF)
if(Q5_WERROR)
  target_compile_options(q5_settings INTERFACE -Werror)
endif()
# AddressSanitizer and UndefinedBehaviorSanitizer in every target, for
# `./test.sh --sanitize`: memory faults and undefined behaviour end the test
# that meets them.
option(Q5_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(Q5_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# Debug output stays compiled in every build: a user of a release build turns
# a module's traces on with QT_LOGGING_RULES, and every category is silent
# below warnings (or infos) unless so enabled.
target_compile_definitions(q5_settings INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                                 QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# The version every program prints, from project(VERSION) alone; the programs
# link q5_version for q5version.h.
configure_file(${CMAKE_CURRENT_LIST_DIR}/q5version.h.in ${CMAKE_BINARY_DIR}/generated/q5version.h @ONLY)
add_library(q5_version INTERFACE)
target_include_directories(q5_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
