# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the package's staged install, before
# the .deb is made: what Debian asks of a package beyond the plain install.
# The man pages and the changelog compressed with gzip -9n (no name, no time,
# so that the same sources make the same package); the copyright file and the
# changelog in the package's doc directory.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}/bin")
  message(FATAL_ERROR "no staged install at ${root}")
endif()
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

function(gzip_file path)
  execute_process(COMMAND gzip -9nf "${path}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${path}: ${status}")
  endif()
endfunction()

file(GLOB pages "${root}/share/man/man1/*.1")
foreach(page ${pages})
  gzip_file("${page}")
endforeach()
file(COPY "${CPACK_POSTRAK_PACKAGING_DIR}/copyright" DESTINATION "${doc}")
file(COPY "${CPACK_POSTRAK_PACKAGING_DIR}/changelog" DESTINATION "${doc}")
gzip_file("${doc}/changelog")
# Every file readable by all and written by its owner: the staging keeps the
# source tree's modes, which a checkout's umask may have changed.
file(GLOB_RECURSE files "${root}/share/*")
foreach(f ${files})
  file(CHMOD "${f}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
