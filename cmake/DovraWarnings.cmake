# dovra_target_warnings(<target>): the warnings every target of the project is built with;
# DOVRA_WERROR (on in the test build) makes them errors.
option(DOVRA_WERROR "Treat warnings as errors" OFF)
function(dovra_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(DOVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
