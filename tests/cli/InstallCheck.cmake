# Installs the build into a temporary prefix, checks that every file is in
# place and that the program starts through its bin/ link.
#   cmake -DBUILD_DIR=<build> -DEXPECTED_VERSION=<x.y> -P InstallCheck.cmake
string(RANDOM LENGTH 8 suffix)
set(prefix "${BUILD_DIR}/install-check-${suffix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE ${prefix})
  message(FATAL_ERROR "install failed: ${error}")
endif()

file(GLOB program_dir LIST_DIRECTORIES true ${prefix}/lib*/cardwright)
set(expected
  bin/cardwright
  share/applications/cardwright.desktop
  share/icons/hicolor/48x48/apps/cardwright.png
  share/icons/hicolor/scalable/apps/cardwright.svg)
set(missing)
foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
foreach(file cardwright empty.db license.txt Languages/LanguageCodes.csv Languages/German.lang.txt)
  if(NOT EXISTS "${program_dir}/${file}")
    list(APPEND missing "<program folder>/${file}")
  endif()
endforeach()
if(NOT IS_SYMLINK ${prefix}/bin/cardwright)
  list(APPEND missing "bin/cardwright as a link")
endif()

execute_process(COMMAND ${prefix}/bin/cardwright --version
  RESULT_VARIABLE status OUTPUT_VARIABLE version ERROR_VARIABLE error)
file(REMOVE_RECURSE ${prefix})
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()
if(NOT status EQUAL 0 OR NOT version STREQUAL "Cardwright ${EXPECTED_VERSION}\n")
  message(FATAL_ERROR "bin/cardwright --version gave ${status}: ${version}${error}")
endif()
