# Compiles every installed public header on its own, as a client includes it, with each compiler
# at the required standard and -Wall -Wextra -Wpedantic, failing on any warning. Headers in a
# detail folder are parts of another header and are compiled through it.
# Variables: COMPILERS (separated by commas), INCLUDE_DIRS (list), STANDARD (e.g. c++20),
# WORK_DIR (scratch).
string(REPLACE "," ";" COMPILERS "${COMPILERS}")
set(flags -std=${STANDARD} -Wall -Wextra -Wpedantic -Werror -fsyntax-only)
foreach(dir IN LISTS INCLUDE_DIRS)
    list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR})
set(client ${WORK_DIR}/client.cpp)
foreach(dir IN LISTS INCLUDE_DIRS)
    file(GLOB_RECURSE headers RELATIVE ${dir} ${dir}/*.h)
    list(FILTER headers EXCLUDE REGEX "/detail/")
    foreach(header IN LISTS headers)
        file(WRITE ${client} "#include <${header}>\n")
        foreach(compiler IN LISTS COMPILERS)
            execute_process(COMMAND ${compiler} ${flags} ${client}
                            RESULT_VARIABLE result ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                message(SEND_ERROR "${compiler}: <${header}> is not clean:\n${output}")
            endif()
        endforeach()
    endforeach()
endforeach()
