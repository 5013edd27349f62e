# Every Linux vy carries an ELF note, .note.package, that says which package
# it came from, in the compact JSON that systemd's packaging metadata
# defines: a crash report (systemd-coredump) and the scanners that read it
# then name vy and its version, not merely a file called vy.
#
# The package is the one the build makes: the Debian package's vy says
# which Debian release it was built on, from this machine's os-release, as
# its dependencies are that release's. The tarballs' static vy belongs to
# no distribution, since it runs on any Linux: its note names the tarball
# and Linux alone, and the processor as the tarball's name has it.
# GNU ld has the option from 2.39 on; a linker without it makes a vy
# without the note.
if(WIN32)
  return()
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:--package-metadata={}" VY_HAS_LINKER_PACKAGE_METADATA)
if(NOT VY_HAS_LINKER_PACKAGE_METADATA)
  return()
endif()

if(VY_STATIC_HTTPS_STACK)
  set(VY_PACKAGE_NOTE
      "{\"type\":\"tar\",\"name\":\"vy\",\"version\":\"${PROJECT_VERSION}\",\"architecture\":\"${CMAKE_SYSTEM_PROCESSOR}\",\"os\":\"linux\"}")
else()
  # Debian's names for the processors that vy is built for.
  set(architecture ${CMAKE_SYSTEM_PROCESSOR})
  if(architecture STREQUAL "x86_64")
    set(architecture amd64)
  elseif(architecture STREQUAL "aarch64")
    set(architecture arm64)
  endif()
  file(STRINGS /etc/os-release os_release REGEX "^(ID|VERSION_ID)=")
  set(os linux)
  set(os_version "")
  foreach(line ${os_release})
    string(REGEX REPLACE "^[A-Z_]+=\"?([^\"]*)\"?$" "\\1" value "${line}")
    if(line MATCHES "^ID=")
      set(os ${value})
    else()
      set(os_version ${value})
    endif()
  endforeach()
  set(VY_PACKAGE_NOTE
      "{\"type\":\"deb\",\"name\":\"vy\",\"version\":\"${PROJECT_VERSION}\",\"architecture\":\"${architecture}\",\"os\":\"${os}\"")
  if(os_version)
    string(APPEND VY_PACKAGE_NOTE ",\"osVersion\":\"${os_version}\"")
  endif()
  string(APPEND VY_PACKAGE_NOTE "}")
endif()
# One argument to the linker, whole: -Wl, would split the JSON at its commas.
target_link_options(vy PRIVATE "SHELL:-Xlinker '--package-metadata=${VY_PACKAGE_NOTE}'")
# The link may keep notes of the tool chain's start files too: see the script.
add_custom_command(TARGET vy POST_BUILD
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/own_package_note.sh ${CMAKE_OBJCOPY} $<TARGET_FILE:vy>
          ${VY_PACKAGE_NOTE}
  VERBATIM)
