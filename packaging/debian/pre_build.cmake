# Run by cpack once it has staged the files of a package, before it packs
# them. Only a Debian package is reshaped; see apply_policy.sh.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
execute_process(
  COMMAND bash ${CPACK_VY_SOURCE_DIR}/packaging/debian/apply_policy.sh
          ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX} ${CPACK_VY_DOCDIR}
          ${CPACK_VY_MANDIR} ${CPACK_VY_SOURCE_DIR} "${CPACK_PACKAGE_CONTACT}"
          ${CPACK_VY_OBJCOPY}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "apply_policy.sh failed: ${result}")
endif()
