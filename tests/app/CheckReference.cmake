# Compares docs/horvikctl.md with what `horvikctl help --markdown` prints, byte for byte.
execute_process(COMMAND "${CTL}" help --markdown OUTPUT_VARIABLE printed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "horvikctl help --markdown failed: ${result}")
endif()
file(READ "${DOC}" committed)
if(NOT printed STREQUAL committed)
  message(FATAL_ERROR "docs/horvikctl.md differs from the command table; regenerate it from the source folder "
                      "with: <build>/src/app/horvikctl help --markdown > docs/horvikctl.md")
endif()
