# The Debian package: `cpack -G DEB` in the build folder, or the `package`
# target. It holds what cmake --install installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${Q5_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${Q5_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A debug build's symbols stay in the build folder, not in the package.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${Q5_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "configuration program of the Q5 gaming mouse
Gives each of the mouse's ten buttons a function, a single key, a recorded
macro or a program to start; sets the sensor's DPI stages, the polling rate,
the LED and the pointer settings; and keeps whole set-ups as named profiles
with five groups each. Applying hands the saved profile to the mouse through
its device host. q5ctl reads and writes the same files from scripts.")
# The libraries from the binaries themselves; the skins ask for the font by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-open-sans")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The tray program's autostart entry lives under /etc: the admin's to change,
# so dpkg keeps their edits.
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "/etc/xdg/autostart/${Q5_APP_ID}-tray.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)

include(CPack)
