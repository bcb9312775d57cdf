# Debian's hardening flags, as dpkg-buildflags gives them to every package built for
# Debian (with all of them on: fortified functions, the stack protector, full RELRO
# and immediate binding), for every build on a Debian system, so that the program the
# tests run is the one the package ships. The optimisation and debug flags stay the
# build type's, and -Wdate-time is left out: the benchmark program falls back to its
# own __DATE__ and __TIME__ where it measures no client. Included by the top-level
# CMakeLists.txt.
option(PIECEWORK_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(PIECEWORK_HARDENING AND DPKG_BUILDFLAGS AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g[0-9]*|-O[0-9sg]?|-f(file|debug|macro)-prefix-map=.*|-Wdate-time)$")
    set(PIECEWORK_HARDENING_${kind} ${flags})
  endforeach()
  add_compile_options(${PIECEWORK_HARDENING_CPPFLAGS} ${PIECEWORK_HARDENING_CXXFLAGS})
  add_link_options(${PIECEWORK_HARDENING_LDFLAGS})
  list(JOIN PIECEWORK_HARDENING_CPPFLAGS " " shown_cpp)
  list(JOIN PIECEWORK_HARDENING_CXXFLAGS " " shown_cxx)
  list(JOIN PIECEWORK_HARDENING_LDFLAGS " " shown_ld)
  message(STATUS "Hardening flags: ${shown_cpp} ${shown_cxx} ${shown_ld}")
endif()
