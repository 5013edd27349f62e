# Debian's usual hardening for every build: a stack protector, format
# checks, fortified library calls, position-independent executables and a
# read-only relocation table resolved at start (full RELRO). Each flag is
# checked first, so a tool chain without one still builds.
#
# A Windows executable gets address-space randomisation and a
# non-executable stack from mingw-w64's linker by default, and the
# stack checks below need libraries that a static vy.exe does without.
if(WIN32)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

add_compile_options(-Wformat -Werror=format-security)
# Control-flow protection is each processor's own: pointer authentication
# and branch targets on 64-bit ARM, Intel's CET elsewhere. Each is chosen by
# name, since clang takes the other's flag with a mere warning.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(control_flow_protection -mbranch-protection=standard)
else()
  set(control_flow_protection -fcf-protection)
endif()
foreach(flag -fstack-protector-strong -fstack-clash-protection ${control_flow_protection})
  string(MAKE_C_IDENTIFIER "VY_HAS${flag}" result)
  check_cxx_compiler_flag(${flag} ${result})
  if(${result})
    add_compile_options(${flag})
  endif()
endforeach()

# Fortified calls need the optimiser, and under the sanitizers they would
# take copies out of AddressSanitizer's sight. Undefined first, since some
# compilers define their own level.
if(NOT VY_SANITIZE AND NOT VY_FUZZ)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()

foreach(flag relro now)
  check_linker_flag(CXX "LINKER:-z,${flag}" VY_HAS_LINKER_${flag})
  if(VY_HAS_LINKER_${flag})
    add_link_options("LINKER:-z,${flag}")
  endif()
endforeach()
