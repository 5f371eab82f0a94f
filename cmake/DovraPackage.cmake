# The Debian package (make deb; cpack -G DEB in a build folder): everything the install rules
# install, with its dependencies. dpkg-shlibdeps finds the libraries the programs and libraries
# link; what it cannot see (libcups, loaded with dlopen) and what must be there by name are
# declared where each library is found, with
#
#   dovra_package_depends(<library file or imported target>...)
#
# which names the Debian package that holds the file (dpkg -S) when the package is configured.

function(dovra_package_depends)
  set_property(GLOBAL APPEND PROPERTY DOVRA_PACKAGE_LIBRARIES ${ARGN})
endfunction()

# The Debian package holding a library file, or "" when no package holds it.
function(dovra_package_of file out)
  set(${out} "" PARENT_SCOPE)
  find_program(DOVRA_DPKG_QUERY dpkg-query)
  if(NOT DOVRA_DPKG_QUERY OR NOT EXISTS "${file}")
    return()
  endif()
  file(REAL_PATH "${file}" real)
  foreach(path IN ITEMS "${real}" "${file}")
    execute_process(COMMAND ${DOVRA_DPKG_QUERY} -S "${path}" OUTPUT_VARIABLE owner
                    RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT failed AND owner MATCHES "^([^:,]+)")
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Sets up CPack; called once, after every install rule.
function(dovra_package)
  get_property(libraries GLOBAL PROPERTY DOVRA_PACKAGE_LIBRARIES)
  set(depends "")
  foreach(library IN LISTS libraries)
    set(file "${library}")
    if(TARGET "${library}")
      get_target_property(file "${library}" LOCATION)
    endif()
    dovra_package_of("${file}" package)
    if(package)
      list(APPEND depends ${package})
    else()
      message(STATUS "package: no Debian package holds ${library} (${file})")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES depends)
  list(JOIN depends ", " depends)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME dovrapos)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR DovraPos)
  set(CPACK_PACKAGE_CONTACT "DovraPos <dovrapos@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "impressão de cupons em impressoras de PDV")
  # CPack puts the summary on the first line of the description.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Biblioteca, linha de comando (dovrapos), configurador gráfico (pdv-configurador) e
impressora virtual (pdv-impressora-virtual) para impressoras de cupons ESC/POS Epson,
Bematech, Daruma, Elgin, Diebold e Epson ESC/P2, em portas seriais, USB, paralelas, TCP e
filas do CUPS, com um serviço de impressão HTTP para páginas web de PDV.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The package's own shared libraries are found beside the others by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_FULL_LIBDIR})
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endfunction()
