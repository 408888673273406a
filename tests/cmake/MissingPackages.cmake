# Configures the source tree once per build dependency, with that one made
# unfindable, and checks that configuring stops naming its Debian package.
# Run by CTest: cmake -DSOURCE=<tree> -DWORK=<scratch dir> -P MissingPackages.cmake
set(cases
  "Qt5Svg=libqt5svg5-dev"
  "Qt5OpenGL=libqt5opengl5-dev"
  "GTest=googletest libgtest-dev libgmock-dev"
  "benchmark=libbenchmark-dev"
  "RDKit=librdkit-dev"
  "Boost=libboost-iostreams-dev")
set(failed 0)
foreach(entry ${cases})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 package)
  file(REMOVE_RECURSE "${WORK}/${name}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/${name}" -DVELDRA_BUILD_BENCH=ON
            -DCMAKE_DISABLE_FIND_PACKAGE_${name}=TRUE
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${WORK}/${name}")
  string(REGEX REPLACE "[ \n]+" " " text "${out} ${err}")
  if(result EQUAL 0)
    message(SEND_ERROR "${name} hidden: configuring did not stop")
    set(failed 1)
  elseif(NOT text MATCHES "install the Debian package[s]? ${package}")
    message(SEND_ERROR "${name} hidden: ${package} not named in: ${text}")
    set(failed 1)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "missing packages are not all named")
endif()
