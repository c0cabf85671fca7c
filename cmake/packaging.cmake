# The Linux package: `cpack -G DEB` (or `-G TGZ`) in a build tree. The launcher and its
# engine_chrome/ go under /opt/parvilon, stripped; the engine's files are links to the system's Qt
# WebEngine package, which the package depends on.
set(CPACK_PACKAGE_NAME parvilon)
set(CPACK_PACKAGE_VENDOR Parvilon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Launcher of the Parvilon help-desk chat")
set(CPACK_PACKAGE_DESCRIPTION
    "Opens the Parvilon help-desk chat, started by a business application with its parameters, in a window with an embedded browser; sends screenshots and files and starts remote assistance.")
set(PARVILON_PACKAGE_CONTACT "Parvilon <suporte@parvilon.invalid>" CACHE STRING "Maintainer of the Linux package")
set(CPACK_PACKAGE_CONTACT ${PARVILON_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/parvilon)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR})
# The archive holds the same tree as /opt/parvilon, in a folder of the package's name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries' packages with their versions come from dpkg-shlibdeps; these the program needs
# without linking them: the platform plugin (the engine's helper, a link, is found by
# dpkg-shlibdeps) and libcurl, which the first upload loads.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libcurl4 (>= 7.56.0)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "x11vnc, qt6-translations-l10n, xdg-utils")
# gzip: quick to make and to check; the engine's large files are links, not content.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packaging-generators.cmake)
include(CPack)
