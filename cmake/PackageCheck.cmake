# Read by cpack for each package it makes.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(WARNING "The Debian package installs into ${CPACK_PACKAGING_INSTALL_PREFIX}, where "
                  "Debian's own packages never go; configure with -DCMAKE_INSTALL_PREFIX=/usr, "
                  "as tools/release.sh does, for one that installs into /usr.")
endif()
