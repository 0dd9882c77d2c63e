# fv_add_version_info(TARGET DESCRIPTION): on Windows, the project's version and
# the description in the executable's version resource.
function(fv_add_version_info target description)
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  set(FV_FILE_NAME ${target})
  set(FV_FILE_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/versioninfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
