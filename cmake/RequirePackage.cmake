# find_package that stops with the Debian package to install when it fails.
macro(veldra_require name debian_pkg)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    if("${debian_pkg}" MATCHES " ")
      message(FATAL_ERROR "${name} not found: install the Debian packages ${debian_pkg} (scripts/deps.sh does it)")
    endif()
    message(FATAL_ERROR "${name} not found: install the Debian package ${debian_pkg} (scripts/deps.sh does it)")
  endif()
endmacro()

# Imported programs (Qt's moc, uic, rcc) whose files must exist; their package
# is named when one is missing.
function(veldra_require_tools debian_pkg)
  foreach(tool ${ARGN})
    if(TARGET ${tool})
      get_target_property(location ${tool} IMPORTED_LOCATION)
      if(location AND NOT EXISTS "${location}")
        message(FATAL_ERROR "${location} not found: install the Debian package ${debian_pkg} (scripts/deps.sh does it)")
      endif()
    endif()
  endforeach()
endfunction()
