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
