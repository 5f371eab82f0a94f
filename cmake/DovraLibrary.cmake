# dovra_add_library(<name> SOURCES <files...> [INSTALLED] [INCLUDE_DIRS <dirs...>]
#                   [PUBLIC_LIBS <libs...>] [PRIVATE_LIBS <libs...>])
#
# A library of the toolkit. Its public headers live in include/dovrapos/<folder>/ beside its
# sources and are included as <dovrapos/<folder>/X.h>; it exports that include folder only (and
# INCLUDE_DIRS, for sources kept in a sibling folder). The sources are compiled once; <name> is
# the static library the programs link. An INSTALLED library is also built shared, as
# <name>_shared (file lib<name>.so.<major>, with that SONAME), linking the shared variants of the
# project's libraries it uses. DovraPos::<name> and DovraPos::<name>_shared name them in this
# tree as after installing.
function(dovra_add_library name)
  cmake_parse_arguments(ARG "INSTALLED" "" "SOURCES;INCLUDE_DIRS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(include_dirs ${CMAKE_CURRENT_SOURCE_DIR}/include ${ARG_INCLUDE_DIRS})
  set(build_includes "")
  foreach(dir IN LISTS include_dirs)
    list(APPEND build_includes $<BUILD_INTERFACE:${dir}>)
  endforeach()

  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  set_target_properties(${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name}_objects PUBLIC ${build_includes})
  target_link_libraries(${name}_objects PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  dovra_target_warnings(${name}_objects)

  set(variants ${name})
  add_library(${name} STATIC $<TARGET_OBJECTS:${name}_objects>)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})

  if(ARG_INSTALLED AND DOVRA_BUILD_SHARED)
    set(shared_public "")
    foreach(lib IN LISTS ARG_PUBLIC_LIBS)
      if(TARGET ${lib}_shared)
        list(APPEND shared_public ${lib}_shared)
      else()
        list(APPEND shared_public ${lib})
      endif()
    endforeach()
    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${name}_objects>)
    set_target_properties(${name}_shared PROPERTIES OUTPUT_NAME ${name}
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    target_link_libraries(${name}_shared PUBLIC ${shared_public} PRIVATE ${ARG_PRIVATE_LIBS})
    list(APPEND variants ${name}_shared)
  endif()

  foreach(target IN LISTS variants)
    add_library(DovraPos::${target} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${build_includes}
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endforeach()
  if(ARG_INSTALLED)
    set_property(GLOBAL APPEND PROPERTY DOVRA_INSTALLED_LIBRARIES ${variants})
    foreach(dir IN LISTS include_dirs)
      install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    endforeach()
  endif()
endfunction()
