# Installs the build into a temporary prefix, checks that every file is in
# place and that the installed program finds its own files in
# share/cardwright.
#   cmake -DBUILD_DIR=<build> -DEXPECTED_VERSION=<x.y> -P InstallCheck.cmake
string(RANDOM LENGTH 8 suffix)
set(prefix "${BUILD_DIR}/install-check-${suffix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE ${prefix})
  message(FATAL_ERROR "install failed: ${error}")
endif()

set(expected
  bin/cardwright
  share/cardwright/empty.db
  share/cardwright/license.txt
  share/cardwright/Languages/LanguageCodes.csv
  share/cardwright/Languages/German.lang.txt
  share/applications/cardwright.desktop
  share/metainfo/example.quorbit.cardwright.metainfo.xml
  share/man/man1/cardwright.1.gz
  share/doc/cardwright/copyright
  share/doc/cardwright/changelog.gz
  share/icons/hicolor/16x16/apps/cardwright.png
  share/icons/hicolor/256x256/apps/cardwright.png
  share/icons/hicolor/scalable/apps/cardwright.svg)
set(missing)
foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
# Nothing but the program belongs in bin/.
file(GLOB in_bin RELATIVE ${prefix}/bin ${prefix}/bin/*)
if(NOT in_bin STREQUAL "cardwright")
  list(APPEND missing "bin/ holding only cardwright (it holds: ${in_bin})")
endif()

execute_process(COMMAND ${prefix}/bin/cardwright --version
  RESULT_VARIABLE status OUTPUT_VARIABLE version ERROR_VARIABLE error)
# The headless export needs empty.db, which only share/cardwright holds.
file(WRITE ${prefix}/in.vcf "BEGIN:VCARD\nVERSION:3.0\nN:Young;Bob;;;\nFN:Bob Young\nEND:VCARD\n")
execute_process(COMMAND ${prefix}/bin/cardwright --export ${prefix}/out.csv ${prefix}/in.vcf
  RESULT_VARIABLE export_status ERROR_VARIABLE export_error)
set(exported "")
if(EXISTS ${prefix}/out.csv)
  file(READ ${prefix}/out.csv exported)
endif()
file(REMOVE_RECURSE ${prefix})
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()
if(NOT status EQUAL 0 OR NOT version STREQUAL "Cardwright ${EXPECTED_VERSION}\n")
  message(FATAL_ERROR "bin/cardwright --version gave ${status}: ${version}${error}")
endif()
if(NOT export_status EQUAL 0 OR NOT exported MATCHES "Bob")
  message(FATAL_ERROR "bin/cardwright --export gave ${export_status}: ${export_error}")
endif()
