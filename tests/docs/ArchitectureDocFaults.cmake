# The architecture check must catch each way the document and the build drift apart, and say what to do.
# Each case alters one input (the document, the targets file or the include rule) and expects the check to
# fail with a message that names the fault. The unaltered inputs must pass first, or no case proves anything.
#
#   cmake -DDOC=... -DROOT=... -DTARGETS=... -DRULE=... -DCHECK=<CheckArchitectureDoc.cmake> -DWORK=<folder>
#         -P ArchitectureDocFaults.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(READ "${DOC}" doc_text)
file(READ "${TARGETS}" targets_text)
file(READ "${RULE}" rule_text)

set(failures "")

function(run_check doc targets rule out_rc out_text)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DDOC=${doc} -DROOT=${ROOT} -DTARGETS=${targets} -DRULE=${rule} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

# input: doc, targets or rule. from: the text replaced (empty: "to" is appended). expected: part of the message.
function(expect_fault name input from to expected)
  set(doc_copy "${doc_text}")
  set(targets_copy "${targets_text}")
  set(rule_copy "${rule_text}")
  set(original "${${input}_copy}")
  if(from STREQUAL "")
    set(altered "${original}${to}")
  else()
    string(FIND "${original}" "${from}" at)
    if(at EQUAL -1)
      set(failures "${failures}\n  ${name}: the text to alter is gone from the ${input} input: \"${from}\"" PARENT_SCOPE)
      return()
    endif()
    string(REPLACE "${from}" "${to}" altered "${original}")
  endif()
  set(${input}_copy "${altered}")
  set(dir "${WORK}/${name}")
  file(MAKE_DIRECTORY "${dir}")
  # The document keeps its name, so the messages read as they do on the real one.
  file(MAKE_DIRECTORY "${dir}/docs")
  file(WRITE "${dir}/docs/architecture.md" "${doc_copy}")
  file(WRITE "${dir}/targets.cmake" "${targets_copy}")
  file(WRITE "${dir}/CheckIncludes.cmake" "${rule_copy}")
  run_check("${dir}/docs/architecture.md" "${dir}/targets.cmake" "${dir}/CheckIncludes.cmake" rc text)
  # CMake wraps long messages: compare with the line breaks and runs of blanks made single blanks.
  string(REGEX REPLACE "[ \n]+" " " flat_text "${text}")
  string(REGEX REPLACE "[ \n]+" " " flat_expected "${expected}")
  string(FIND "${flat_text}" "${flat_expected}" found)
  if(rc EQUAL 0)
    set(failures "${failures}\n  ${name}: the check passed" PARENT_SCOPE)
  elseif(found EQUAL -1)
    set(failures "${failures}\n  ${name}: the check failed without \"${expected}\":\n${text}" PARENT_SCOPE)
  endif()
endfunction()

run_check("${DOC}" "${TARGETS}" "${RULE}" rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The unaltered inputs fail the check already:\n${text}")
endif()

# A room no build will ever have, so the cases hold while real rooms arrive.
set(new_room_target "list(APPEND doc_targets almanac)\nset(doc_dir_almanac \"src/almanac\")\nset(doc_links_almanac \"timeclock\")\n")
expect_fault(new_room targets "" "${new_room_target}"
  "the picture lacks the target almanac (src/almanac): add the line(s) `almanac --> timeclock`")
expect_fault(new_room_section targets "" "${new_room_target}" "src/almanac has no section: add a heading")
# A room the document still lists as not built yet, once its target appears. A room may sit in a
# sub-folder of another (src/access/devices). Once every room is built, built_room_listed_unbuilt below
# holds the same rule on a room the document is made to list.
string(REGEX MATCH "- `src/(([a-z]+/)?([a-z]+))` \\(not built yet\\)" unbuilt_line "${doc_text}")
if(unbuilt_line)
  set(unbuilt_dir "${CMAKE_MATCH_1}")
  set(unbuilt "${CMAKE_MATCH_3}")
  expect_fault(new_room_still_unbuilt targets ""
    "list(APPEND doc_targets ${unbuilt})\nset(doc_dir_${unbuilt} \"src/${unbuilt_dir}\")\nset(doc_links_${unbuilt} \"timeclock\")\n"
    "src/${unbuilt_dir} is built now")
endif()
expect_fault(new_link targets "" "list(APPEND doc_links_timeclock maintenance)\n"
  "timeclock links maintenance, which the picture does not lead to from timeclock")
expect_fault(link_against_rule targets "" "list(APPEND doc_links_timeclock maintenance)\n"
  "timeclock links maintenance, against the include direction")
expect_fault(arrow_without_link doc "  core(\"horvik_core\")\n" "  core(\"horvik_core\")\n  core --> store\n"
  "the picture leads from core to store, which core does not link")
expect_fault(arrow_dropped doc "  shell(\"horvik_shell\") --> maintenance\n" "  shell(\"horvik_shell\")\n"
  "shell links maintenance, which the picture does not lead to")
expect_fault(unknown_node doc "  core(\"horvik_core\")\n" "  core(\"horvik_core\")\n  almanac --> timeclock\n"
  "the picture shows almanac, which is no CMake target under src/")
expect_fault(unreadable_line doc "  core(\"horvik_core\")\n" "  core(\"horvik_core\")\n  store -.-> core\n"
  "the picture's line \"store -.-> core\" is neither")
expect_fault(no_picture doc "%% rooms" "%% layers" "has no picture of the rooms")
expect_fault(missing_section doc "### `src/shell`" "### The shell" "src/shell has no section")
expect_fault(room_outside_rule rule "set(order core store access timeclock" "set(order core store access"
  "the room src/timeclock is not in the include rule")
# The shell's links as the build has them, less maintenance, whose headers the shell includes.
string(REGEX MATCH "set\\(doc_links_shell \"[^\"]*\"\\)" shell_links "${targets_text}")
string(REGEX REPLACE ";maintenance|maintenance;" "" shell_links_less "${shell_links}")
expect_fault(hidden_include targets "${shell_links}" "${shell_links_less}" "src/shell/Session.cpp includes maintenance")
expect_fault(built_room_listed_unbuilt doc "" "\n- `src/core`: not built yet.\n" "src/core is built now")
expect_fault(missing_file doc "" "\nThe rule lives in `src/timeclock/Curfew.cpp`.\n"
  "`src/timeclock/Curfew.cpp (no such file or folder)`")
expect_fault(missing_member doc "" "\nIt runs `PunchContext::Curfew()`.\n" "`PunchContext::Curfew() (not found in the code)`")
expect_fault(missing_function doc "" "\nIt runs `ApplyCurfew()`.\n" "`ApplyCurfew() (not found in the code)`")
expect_fault(missing_bare_file doc "" "\nSee `Curfew.cpp`.\n" "`Curfew.cpp (no such file)`")

if(failures)
  message(FATAL_ERROR "The architecture check misses faults:${failures}")
endif()
message(STATUS "every altered input was refused with its message")
