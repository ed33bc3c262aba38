# Installs the build into a fresh prefix, then builds and runs an outside program against it:
# through find_package(tresk) with the shared and with the static libraries, and through
# pkg-config, found by its rpath and by LD_LIBRARY_PATH, and linked statically. The static
# programs must run with the shared libraries gone.
# Variables: BUILD_DIR (the project's build folder), SOURCE_DIR (this folder), WORK_DIR (scratch).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${output}")
    endif()
    message(STATUS "${output}")
endfunction()

function(pkg_config out)
    execute_process(COMMAND ${PKG_CONFIG} ${ARGN} tresk OUTPUT_VARIABLE flags
                    RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "pkg-config does not know tresk")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
file(GLOB installed_test_support ${prefix}/include/faultplan ${prefix}/lib/*faultplan*)
if(installed_test_support)
    message(FATAL_ERROR "test support was installed: ${installed_test_support}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer -B ${WORK_DIR}/cmake-build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
run(${WORK_DIR}/cmake-build/consumer ${WORK_DIR})

find_program(PKG_CONFIG pkg-config REQUIRED)
find_program(CXX NAMES c++ g++ REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
set(source ${SOURCE_DIR}/consumer/Consumer.cpp)
pkg_config(flags --cflags --libs)
pkg_config(static_flags --cflags --libs --static)
run(${CXX} ${source} -o ${WORK_DIR}/pkg-rpath ${flags} -Wl,-rpath,${prefix}/lib)
run(${CXX} ${source} -o ${WORK_DIR}/pkg-path ${flags})
run(${CXX} ${source} -o ${WORK_DIR}/pkg-static -Wl,--push-state,-Bstatic ${static_flags}
    -Wl,--pop-state)
run(${WORK_DIR}/pkg-rpath ${WORK_DIR})
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${WORK_DIR}/pkg-path ${WORK_DIR})

file(GLOB shared_libraries ${prefix}/lib/*.so*)
file(REMOVE ${shared_libraries})
run(${WORK_DIR}/cmake-build/consumer_static ${WORK_DIR})
run(${WORK_DIR}/pkg-static ${WORK_DIR})
