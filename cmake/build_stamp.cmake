# Writes the build stamp's texts, in the compiler's __DATE__ and __TIME__ forms,
# for the moment of the source rather than of the build, so that every build of
# one commit (the Linux package, the Windows installer, a rebuild) carries the
# same stamp and passes the same version gate. The moment is SOURCE_DATE_EPOCH
# where the builder sets it (the reproducible-builds convention), else the time
# of the checkout's last commit, else now. Run as cmake -DSOURCE_DIR=… -DOUT=… -P.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_status ERROR_QUIET)
    if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    endif()
  endif()
endif()
# TIMESTAMP reads SOURCE_DATE_EPOCH itself; UTC, so the stamp is the same wherever
# it is built.
string(TIMESTAMP month "%b" UTC)
string(TIMESTAMP day "%d" UTC)
string(TIMESTAMP year "%Y" UTC)
string(TIMESTAMP clock "%H:%M:%S" UTC)
# __DATE__ pads a one-digit day with a blank: "Dec  5 2026".
string(REGEX REPLACE "^0" " " day "${day}")
set(text "// Written by cmake/build_stamp.cmake: the moment of the source this program is built from.
const char* pieceworkCompileDate() { return \"${month} ${day} ${year}\"; }
const char* pieceworkCompileTime() { return \"${clock}\"; }
")
# Rewritten only when the moment changes, so an unchanged source relinks nothing.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUT} "${text}")
endif()
