# find_package that stops with the Debian package to install when it fails.
macro(veldra_require name debian_pkg)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "${name} not found: install the Debian package ${debian_pkg} (scripts/deps.sh does it)")
  endif()
endmacro()
