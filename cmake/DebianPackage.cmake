# The Debian package made by `cpack -G DEB` (see scripts/package.sh) from the
# install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cardwright)
set(CPACK_PACKAGE_VENDOR QUORBIT)
# The full four-part version of the version record, as the changelog has it.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QUORBIT <cardwright@quorbit.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for vCard contact files")
# The long description: CPack indents it for the control file and marks the
# empty line between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION
    "Cardwright loads the vCard files (.vcf) that phones, mail programs and
address books write: vCard 2.1, 3.0 and 4.0, in UTF-8, UTF-16 or an 8-bit
code page, with quoted-printable values and photos, and CSV files.

The contacts are browsed, cleaned up and edited in one window and written
out again as one vCard file of the version needed, or as CSV for Google,
Outlook, Yahoo or a spreadsheet. Without a window, --export converts files
on the command line to vCard, CSV or JSON.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.quorbit.example/cardwright/")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is worked out from the libraries the program links, plus what it
# loads at run time, which no linker sees: Qt's SVG plugins (the icons,
# libqsvg.so and libqsvgicon.so; the platform and JPEG plugins come with
# libqt6gui6) and Qt's own translations (file dialogs, standard buttons).
# CPack puts the libraries it finds after these.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
