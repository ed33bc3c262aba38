# Installs the build into a fresh prefix, then uses the package zavrix as installed there by
# `cmake --install` and as built by `pip install` against that prefix, each imported from its own
# folder with no variable of the library's: it registers the component and reads back a value.
# Variables: BUILD_DIR (the project's build folder), SOURCE_DIR (clients/python), PYTHON,
# SITE_DIR (the package's folder under the prefix), WORK_DIR (scratch).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data-home)
set(prefix ${WORK_DIR}/prefix)

function(run folder)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONPATH
                            XDG_DATA_HOME=${WORK_DIR}/data-home PYTHONDONTWRITEBYTECODE=1 ${ARGN}
                    WORKING_DIRECTORY ${folder} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${output}")
    endif()
    message(STATUS "${output}")
endfunction()

set(script [=[
import array, os, tempfile, zavrix
assert os.path.isfile(os.path.join(os.path.dirname(zavrix.__file__), "__init__.pyi"))
zavrix.register(zavrix.module_path())
with zavrix.Dispatch("Zavrix") as z:
    z.Initialize()
    z.Open(os.path.join(tempfile.mkdtemp(), "x.bin"), Create=True)
    z.PutLong(array.array("i", [5, 6]), -1, 0)
    assert z.GetLong(None, 1, 4) == (1, 6)
zavrix.unregister(zavrix.module_path())
print("imported from", zavrix.__file__)
]=])

run(${BUILD_DIR} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${prefix}/${SITE_DIR} ${PYTHON} -c "${script}")
run(${WORK_DIR} ${CMAKE_COMMAND} -E env TRESK_PREFIX=${prefix}
    ${PYTHON} -m pip install --no-index --no-cache-dir --target ${WORK_DIR}/pip ${SOURCE_DIR})
run(${WORK_DIR}/pip ${PYTHON} -c "${script}")
run(${WORK_DIR}/pip ${PYTHON} -c
    "import importlib.metadata, zavrix; assert importlib.metadata.version('zavrix') == zavrix.__version__")
