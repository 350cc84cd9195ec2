# SPDX-License-Identifier: Apache-2.0
# Installs the build into a fresh prefix, then builds consumers against it
# the ways users do (find_package from C and C++, pkg-config from C) and runs
# them, and the installed tool, with a clean environment: no
# LD_LIBRARY_PATH, nothing but what was installed.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
macro(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}")
  endif()
endmacro()
macro(run_clean)
  run(env -i ${ARGN})
endmacro()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
set(expected include/ostrel/ostrel.h include/ostrel/ostrel.hpp include/ostrel/gmem.h
    lib/pkgconfig/ostrel.pc lib/cmake/Ostrel/OstrelConfig.cmake)
if(HAVE_TOOL)
  list(APPEND expected bin/ostrel share/man/man1/ostrel.1
       share/bash-completion/completions/ostrel share/zsh/site-functions/_ostrel)
endif()
foreach(file ${expected})
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# find_package, from C and from C++.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run_clean(${WORK_DIR}/build/consumer)
run_clean(${WORK_DIR}/build/consumer_cxx)

# pkg-config, from C: the file must name the prefix it was installed to.
execute_process(COMMAND env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig pkg-config --cflags --libs ostrel
  RESULT_VARIABLE rc OUTPUT_VARIABLE flags ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config: ${error}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(cc ${SOURCE_DIR}/main.c -o ${WORK_DIR}/pc_consumer ${flags} -Wl,-rpath,${prefix}/lib)
run_clean(${WORK_DIR}/pc_consumer)

if(HAVE_TOOL)
  run_clean(${prefix}/bin/ostrel --version)
endif()
message(STATUS "installed package builds and runs")
