# The minizip library libxlsxwriter itself uses (Debian: libminizip-dev).
# Defines Minizip::Minizip; its headers are included as <minizip/unzip.h>.
find_path(Minizip_INCLUDE_DIR minizip/unzip.h)
find_library(Minizip_LIBRARY NAMES minizip)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Minizip
  REQUIRED_VARS Minizip_INCLUDE_DIR Minizip_LIBRARY
  FAIL_MESSAGE "minizip not found: install the Debian package libminizip-dev")
if(Minizip_FOUND AND NOT TARGET Minizip::Minizip)
  add_library(Minizip::Minizip UNKNOWN IMPORTED)
  set_target_properties(Minizip::Minizip PROPERTIES
    IMPORTED_LOCATION "${Minizip_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Minizip_INCLUDE_DIR}")
endif()
