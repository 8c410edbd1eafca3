# Writes the man page orbisfold(1) from the command's own help texts, so the
# page says what the program does: help2man reads `orbisfold --help` and
# `--version`, and the help of each subcommand becomes a section of its own.
#
#   cmake -DPROGRAM_DIR=... -DHELP2MAN=... -DOUTPUT=... -P make_man_page.cmake
cmake_minimum_required(VERSION 3.25)

# The program is run by its bare name (found on PATH), so every usage line
# of the page reads "orbisfold ..." rather than a path into the build.
set(ENV{PATH} "${PROGRAM_DIR}:$ENV{PATH}")
# Help texts wrap at the terminal width; the page gets the plain width.
set(ENV{COLUMNS} "80")

set(include_file "${OUTPUT}.include")
file(WRITE "${include_file}" "")
foreach(command bake info)
  execute_process(COMMAND orbisfold ${command} --help
                  OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "orbisfold ${command} --help failed (${status})")
  endif()
  # Roff: a backslash is written \e, a dash of an option \-, and a line may
  # not begin with a dot or an apostrophe.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(TOUPPER "${command}" title)
  file(APPEND "${include_file}" "[${title} COMMAND]\n.nf\n${help}\n.fi\n\n")
endforeach()
file(APPEND "${include_file}" "[SEE ALSO]\nThe README of the project, and \\fBorbisfold info\\fR for what a module declares.\n")

execute_process(COMMAND "${HELP2MAN}" --no-info --no-discard-stderr
                        --name "bake pictures of cylinders, cones and spheres into unwrapped textures"
                        --section 1 --include "${include_file}" --output "${OUTPUT}" orbisfold
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed (${status})")
endif()
