# What `cmake --install` puts in place, and the Debian package made of it
# by `cpack -G DEB`.
include(GNUInstallDirs)

# The manual page and the shell completions are made at build time, from
# the command table that vy runs on, so they cannot drift from it. A cross
# build cannot run the program that makes them, and leaves them out.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(generate_docs src/generate_docs.cc)
  target_link_libraries(generate_docs PRIVATE vy_docs)
  set(VY_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
  set(VY_DOCS ${VY_DOCS_DIR}/vy.1 ${VY_DOCS_DIR}/vy.bash ${VY_DOCS_DIR}/_vy ${VY_DOCS_DIR}/vy.fish)
  add_custom_command(
    OUTPUT ${VY_DOCS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VY_DOCS_DIR}
    COMMAND generate_docs ${VY_DOCS_DIR} ${PROJECT_VERSION} ${VY_RELEASE_DATE}
            ${CMAKE_INSTALL_FULL_DOCDIR}/README.md
    DEPENDS generate_docs
    COMMENT "Making the manual page and the shell completions")
  add_custom_target(docs ALL DEPENDS ${VY_DOCS})
endif()

# Debian's zsh reads the completions of packages in /usr from
# vendor-completions alone; everywhere else site-functions is the place.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND EXISTS /etc/debian_version)
  set(zsh_completions_default ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  set(zsh_completions_default ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()
set(VY_INSTALL_ZSH_COMPLETIONS_DIR ${zsh_completions_default}
    CACHE STRING "Where zsh completions are installed, below the prefix")

install(TARGETS vy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(NOT CMAKE_CROSSCOMPILING)
  install(FILES ${VY_DOCS_DIR}/vy.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${VY_DOCS_DIR}/vy.bash RENAME vy
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${VY_DOCS_DIR}/_vy DESTINATION ${VY_INSTALL_ZSH_COMPLETIONS_DIR})
  install(FILES ${VY_DOCS_DIR}/vy.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endif()

set(CPACK_PACKAGE_NAME vy)
set(CPACK_PACKAGE_CONTACT "vy maintainers <maintainers@vy.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "values your cryptocurrency in your home currency")
set(CPACK_PACKAGE_DESCRIPTION "vy records the cryptocurrency you hold, values it in pounds, \
dollars or euros from two web services, and tells how much that worth changed since you last asked.")
# The package installs where the build was configured to, so that the
# paths the manual page names are the ones it has. tools/build-deb.sh
# configures /usr, the prefix of the system's own packages; cpack warns
# about any other.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageCheck.cmake)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is opened only when a report runs, out of dpkg-shlibdeps' sight,
# yet the report cannot run without it, so it is a dependency, not a
# recommendation. 7.85 brought the protocol lists that vy sets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
include(CPack)
