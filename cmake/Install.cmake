# Where the installed program lives and what it calls itself, for the install
# rules beside each target, share/ and the Debian package.
include(GNUInstallDirs)

set(Q5_PACKAGE_NAME q5-gaming-mouse)
# The name of the menu entry, the icon and the metadata, in reverse-DNS form.
set(Q5_APP_ID org.q5mouse.GamingConfig)
# The programs and everything they read beside them. Nothing in it is ever
# written: the user's files live in the data folder.
set(Q5_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/${Q5_PACKAGE_NAME})

# Published in the metadata and the package; the project has no site of its own
# yet, so the defaults are placeholders to set for a release.
set(Q5_HOMEPAGE "https://example.org/q5-gaming-mouse/" CACHE STRING "The project's home page, ending in /")
set(Q5_MAINTAINER "Q5 Gaming Mouse developers <q5-gaming-mouse@example.org>"
    CACHE STRING "The package's maintainer, as Name <address>")
set(Q5_LICENSE "LicenseRef-proprietary" CACHE STRING "The licence, as an SPDX expression")
set(Q5_LICENSE_TEXT "All rights reserved." CACHE STRING "The licence's text for the package's copyright file")

# Honours SOURCE_DATE_EPOCH, so a package can be rebuilt byte for byte.
string(TIMESTAMP Q5_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP Q5_COPYRIGHT_YEAR "%Y" UTC)
string(TIMESTAMP Q5_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# Installed folders and files get the usual modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ
    OWNER_WRITE
    OWNER_EXECUTE
    GROUP_READ
    GROUP_EXECUTE
    WORLD_READ
    WORLD_EXECUTE)
