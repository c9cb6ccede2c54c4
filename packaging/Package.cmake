# The Debian package, built by `cpack -G DEB` in a tree configured with the prefix /usr
# (scripts/package does both). The package installs where the build's compiled-in paths
# point, so a tree configured with another prefix makes a package for that prefix.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME renshi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personnel records with sign-in and menus by identity")
# The long description, one paragraph a line pair; CPack indents it under the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "人事管理 (renshi) is a desktop program with a Chinese user interface. Operators
sign in with a job number and a password; the main menu opens the function
groups that the permission row of the operator's identity allows, and
permission management sets those rows.

The tables live in ${RENSHI_SYSTEM_DATADIR}, shared by the members of the
${RENSHI_DATA_GROUP} group; renshi-admin creates and manages them.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RENSHI_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# Libraries linked: computed by dpkg-shlibdeps. What is loaded at run time instead: Qt's X11
# platform plugin, the Simplified-Chinese faces the windows' fonts map to, and addgroup
# for the maintainer scripts. Qt's own Chinese texts are welcome but not needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-noto-cjk, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

include(CPack)
