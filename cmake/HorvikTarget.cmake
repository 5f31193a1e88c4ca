# Shared settings for every target of our own: warnings, include root, Qt definitions.
set(HORVIK_WARNINGS
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast -Wnon-virtual-dtor
  -Woverloaded-virtual -Wsuggest-override -Wimplicit-fallthrough -Wformat=2)

function(horvik_target_settings target)
  target_compile_options(${target} PRIVATE ${HORVIK_WARNINGS})
  if(HORVIK_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
endfunction()

# horvik_library(NAME SOURCES ... DEPENDS ...): one static library per room, includes rooted at src/.
function(horvik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(horvik_${name} STATIC ${ARG_SOURCES})
  target_include_directories(horvik_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(horvik_${name} PUBLIC ${ARG_DEPENDS})
  horvik_target_settings(horvik_${name})
endfunction()

# horvik_test(NAME SOURCES ... DEPENDS ... LABELS ...): one GoogleTest executable per room.
function(horvik_test name)
  cmake_parse_arguments(ARG "" "MAIN" "SOURCES;DEPENDS;LABELS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN horvik_test_main)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} horvik_test_support ${ARG_MAIN} GTest::gtest GTest::gmock)
  horvik_target_settings(${name})
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${ARG_LABELS}"
    ENVIRONMENT "TZ=Europe/Berlin;LANG=C.UTF-8;QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
