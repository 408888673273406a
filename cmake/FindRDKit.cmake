# Debian's librdkit-dev ships no CMake package: find the headers and libraries.
# Defines the imported target RDKit::RDKit.
find_path(RDKit_INCLUDE_DIR GraphMol/ROMol.h PATH_SUFFIXES rdkit)
find_library(RDKit_GraphMol_LIBRARY RDKitGraphMol)
set(_rdkit_components
  RDGeneral RDGeometryLib DataStructs GraphMol SmilesParse FileParsers Depictor
  SubstructMatch Fingerprints ChemTransforms Descriptors PartialCharges
  DistGeomHelpers DistGeometry ForceField ForceFieldHelpers MolAlign Alignment
  MolTransforms FMCS EigenSolvers Optimizer ShapeHelpers ChemReactions Catalogs
  FilterCatalog MolStandardize RDStreams Subgraphs)
set(RDKit_LIBRARIES)
foreach(c ${_rdkit_components})
  find_library(RDKit_${c}_LIBRARY RDKit${c})
  if(RDKit_${c}_LIBRARY)
    list(APPEND RDKit_LIBRARIES ${RDKit_${c}_LIBRARY})
  endif()
endforeach()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(RDKit
  REQUIRED_VARS RDKit_INCLUDE_DIR RDKit_GraphMol_LIBRARY
  FAIL_MESSAGE "RDKit not found: install the Debian package librdkit-dev")
if(RDKit_FOUND AND NOT TARGET RDKit::RDKit)
  add_library(RDKit::RDKit INTERFACE IMPORTED)
  set_target_properties(RDKit::RDKit PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${RDKit_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${RDKit_LIBRARIES}")
endif()
