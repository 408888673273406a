# Qwt 6.1 built for Qt 5 (Debian: libqwt-qt5-dev). Defines Qwt::Qwt.
find_path(Qwt_INCLUDE_DIR qwt_plot.h PATH_SUFFIXES qwt)
find_library(Qwt_LIBRARY NAMES qwt-qt5)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Qwt
  REQUIRED_VARS Qwt_INCLUDE_DIR Qwt_LIBRARY
  FAIL_MESSAGE "Qwt for Qt 5 not found: install the Debian package libqwt-qt5-dev")
if(Qwt_FOUND AND NOT TARGET Qwt::Qwt)
  add_library(Qwt::Qwt UNKNOWN IMPORTED)
  set_target_properties(Qwt::Qwt PROPERTIES
    IMPORTED_LOCATION "${Qwt_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Qwt_INCLUDE_DIR}")
endif()
