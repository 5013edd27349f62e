# What `cmake --install` puts in place, and the Debian package made of it
# by `cpack -G DEB`.
include(GNUInstallDirs)

# Directories made by an install get these modes whatever the umask, so
# that a package or archive made of them never depends on who built it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual page and the shell completions are made at build time, from
# the command table that vy runs on, so they cannot drift from it. A build
# for another processor runs the program that makes them under its emulator
# (qemu); vy.exe has none of them.
if(NOT WIN32)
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

# Empty: decided when installing, from the prefix installed to.
set(VY_INSTALL_ZSH_COMPLETIONS_DIR "" CACHE STRING
    "Where zsh completions are installed, below the prefix (empty: chosen by the prefix)")

install(TARGETS vy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(NOT WIN32)
  install(FILES ${VY_DOCS_DIR}/vy.bash RENAME vy
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${VY_DOCS_DIR}/vy.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
  # `cmake --install --prefix` may install elsewhere than the build was
  # configured for, so what depends on the prefix is settled here, when it
  # is known: the page names the README where this install puts it, and
  # Debian's zsh reads the completions of packages in /usr from
  # vendor-completions alone (site-functions everywhere else).
  install(CODE "
    set(vy_generate_docs ${CMAKE_CROSSCOMPILING_EMULATOR} \"$<TARGET_FILE:generate_docs>\")
    set(vy_docs_dir \"${VY_DOCS_DIR}/installed\")
    set(vy_version \"${PROJECT_VERSION}\")
    set(vy_release_date \"${VY_RELEASE_DATE}\")
    set(vy_docdir \"${CMAKE_INSTALL_DOCDIR}\")
    set(vy_mandir \"${CMAKE_INSTALL_MANDIR}\")
    set(vy_datadir \"${CMAKE_INSTALL_DATADIR}\")
    set(vy_zsh_dir \"${VY_INSTALL_ZSH_COMPLETIONS_DIR}\")")
  install(CODE [[
    foreach(dir vy_docdir vy_mandir vy_datadir vy_zsh_dir)
      if(NOT "${${dir}}" STREQUAL "" AND NOT IS_ABSOLUTE "${${dir}}")
        set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
      endif()
    endforeach()
    if(NOT vy_zsh_dir)
      if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND EXISTS /etc/debian_version)
        set(vy_zsh_dir "${vy_datadir}/zsh/vendor-completions")
      else()
        set(vy_zsh_dir "${vy_datadir}/zsh/site-functions")
      endif()
    endif()
    file(MAKE_DIRECTORY "${vy_docs_dir}")
    execute_process(COMMAND ${vy_generate_docs} "${vy_docs_dir}" "${vy_version}"
                            "${vy_release_date}" "${vy_docdir}/README.md"
                    RESULT_VARIABLE vy_result)
    if(NOT vy_result EQUAL 0)
      message(FATAL_ERROR "generate_docs failed: ${vy_result}")
    endif()
    file(INSTALL "${vy_docs_dir}/vy.1" DESTINATION "${vy_mandir}/man1")
    file(INSTALL "${vy_docs_dir}/_vy" DESTINATION "${vy_zsh_dir}")
  ]])
endif()

set(CPACK_PACKAGE_NAME vy)
set(CPACK_PACKAGE_CONTACT "vy maintainers <maintainers@vy.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "values your cryptocurrency in your home currency")
# Debian shows the description as it stands, so it is wrapped here.
set(CPACK_PACKAGE_DESCRIPTION "vy records the cryptocurrency you hold, values it in pounds,
dollars or euros from two web services, and tells how much that worth
changed since you last asked.")
# The package installs where the build was configured to. tools/release.sh
# configures /usr, the prefix of the system's own packages; cpack warns
# about any other.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageCheck.cmake)
# Debian's policy for a package's documentation, applied to what cpack
# staged: see the script.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian/pre_build.cmake)
set(CPACK_VY_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_VY_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_VY_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_VY_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# cpack would name the build machine's architecture.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is opened only when a report runs, out of dpkg-shlibdeps' sight,
# yet the report cannot run without it, so it is a dependency, not a
# recommendation. 7.85 brought the protocol lists that vy sets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
include(CPack)
