# SPDX-License-Identifier: Apache-2.0
# Installs the headers, libostrel, the memory layer and ostrel_core with a
# pkg-config file and a CMake package, so that users can find_package(Ostrel).
include(CMakePackageConfigHelpers)

# Users of ostrel_core compile its C++20 header; the requirement travels with it.
target_compile_features(ostrel_core PUBLIC cxx_std_20)

# Installed programs and libraries find the libraries installed beside them,
# wherever the prefix is, without LD_LIBRARY_PATH.
file(RELATIVE_PATH OSTREL_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(ostrel ostrel_gmem PROPERTIES INSTALL_RPATH "$ORIGIN")
foreach(program ostrel_cli OstrelDemo)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${OSTREL_BIN_TO_LIB}")
  endif()
endforeach()

install(TARGETS ostrel ostrel_gmem ostrel_core EXPORT OstrelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES library/include/ostrel/ostrel.h library/include/ostrel/ostrel.hpp
              platform/include/ostrel/gmem.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ostrel)
install(EXPORT OstrelTargets NAMESPACE Ostrel:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ostrel)

configure_package_config_file(cmake/OstrelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/OstrelConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ostrel)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OstrelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OstrelConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/OstrelConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ostrel)

# The pkg-config file names its folders relative to where it is installed.
file(RELATIVE_PATH OSTREL_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" OSTREL_PC_TO_PREFIX "${OSTREL_PC_TO_PREFIX}")
configure_file(cmake/ostrel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/ostrel.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ostrel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
