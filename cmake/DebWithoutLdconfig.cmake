# CPack post-build script: removes the postinst and postrm that CPack writes into a .deb holding
# a shared object under /usr/lib, whose only work is to run ldconfig. The package's one shared
# object, /usr/lib/kestrome/kestrome-layers.so, is loaded by its path and never through the
# library search path, so the package needs no ldconfig (lintian: maintscript-calls-ldconfig).
# A script that does anything else is kept.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  set(removed FALSE)
  foreach(script postinst postrm)
    set(path "${tree}/DEBIAN/${script}")
    if(EXISTS "${path}")
      file(STRINGS "${path}" lines)
      list(FILTER lines EXCLUDE REGEX "^(#!/bin/sh|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|[\t ]*ldconfig|fi|)$")
      if(lines STREQUAL "")
        file(REMOVE "${path}")
        set(removed TRUE)
      endif()
    endif()
  endforeach()
  if(removed)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b "${tree}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
