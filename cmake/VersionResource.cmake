# Embeds the program's version record into an executable as the ELF section
# ".cwversion", which GetEXEVersionData reads back from the file on disk.
#
#   cardwright_version_resource(<target> [VERSION a.b.c.d] [COMMENTS text]
#                               [ORIGINAL_FILENAME name])
# Fields given as empty are left out of the record, as a version resource
# without that entry would.
function(cardwright_version_resource target)
  cmake_parse_arguments(ARG "" "VERSION;COMMENTS;ORIGINAL_FILENAME" "" ${ARGN})
  if(NOT ARG_VERSION)
    set(ARG_VERSION ${PROJECT_VERSION})
  endif()
  string(REPLACE "." ";" parts "${ARG_VERSION}")
  list(LENGTH parts n)
  while(n LESS 4)
    list(APPEND parts 0)
    math(EXPR n "${n} + 1")
  endwhile()
  list(GET parts 0 VR_MAJOR)
  list(GET parts 1 VR_MINOR)
  list(GET parts 2 VR_RELEASE)
  list(GET parts 3 VR_BUILD)
  set(version "${VR_MAJOR}.${VR_MINOR}.${VR_RELEASE}.${VR_BUILD}")
  set(original "${ARG_ORIGINAL_FILENAME}")
  if(NOT original)
    set(original "${target}")
  endif()
  string(TIMESTAMP year "%Y" UTC)

  set(fields
    "CompanyName=QUORBIT"
    "FileDescription=Cardwright vCard editor"
    "FileVersion=${version}"
    "InternalName=${target}"
    "LegalCopyright=Copyright (C) ${year} QUORBIT"
    "LegalTrademarks="
    "OriginalFileName=${original}"
    "ProductName=Cardwright"
    "ProductVersion=${version}"
    "Comments=${ARG_COMMENTS}"
    "PrivateBuild="
    "SpecialBuild=")
  set(VR_TEXT "")
  foreach(field IN LISTS fields)
    string(FIND "${field}" "=" eq)
    string(SUBSTRING "${field}" 0 ${eq} name)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${field}" ${start} -1 value)
    if(NOT value STREQUAL "")
      string(APPEND VR_TEXT "    \"${name}\\0\" \"${value}\\0\" \\\n")
    endif()
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_resource.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_resource.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
