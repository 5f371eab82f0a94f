# Installs the library (static and shared, with their headers under include/dovrapos/), a CMake
# package (find_package(DovraPos), targets DovraPos::dovra_engine ...) and a pkg-config file.
include(CMakePackageConfigHelpers)

# The libraries marked INSTALLED (cmake/DovraLibrary.cmake), static and shared; their headers
# are installed by the same function.
get_property(DOVRA_LIBRARIES GLOBAL PROPERTY DOVRA_INSTALLED_LIBRARIES)
install(TARGETS ${DOVRA_LIBRARIES} EXPORT DovraPosTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(DOVRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/DovraPos)
install(EXPORT DovraPosTargets NAMESPACE DovraPos:: DESTINATION ${DOVRA_CMAKE_DIR})
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/DovraPosConfig.cmake.in [=[
@PACKAGE_INIT@
include(CMakeFindDependencyMacro)
find_dependency(Threads)
find_dependency(PNG)
find_dependency(JPEG)
include("${CMAKE_CURRENT_LIST_DIR}/DovraPosTargets.cmake")
]=])
configure_package_config_file(${CMAKE_CURRENT_BINARY_DIR}/DovraPosConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/DovraPosConfig.cmake INSTALL_DESTINATION ${DOVRA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/DovraPosConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/DovraPosConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/DovraPosConfigVersion.cmake DESTINATION ${DOVRA_CMAKE_DIR})

# pkg-config: `pkg-config --cflags --libs dovrapos` gives the engine and what it links. The
# prefix is found from the file's own place, so an installation moved or made with
# `cmake --install --prefix` works too.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(DOVRA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH DOVRA_PC_UP "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" DOVRA_PC_UP "${DOVRA_PC_UP}")
  set(DOVRA_PC_PREFIX "\${pcfiledir}/${DOVRA_PC_UP}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/dovrapos.pc.in ${CMAKE_CURRENT_BINARY_DIR}/dovrapos.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dovrapos.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
