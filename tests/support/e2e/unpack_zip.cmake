# cmake -DZIP=<zip> -DFOLDER=<folder> -DRESULT=<file> -P unpack_zip.cmake
# Unpacks the zip into the folder with CMake's own tar, then writes the tar's
# exit code into the result file. Under Wine a test can start this Unix
# program but not wait for it, so it waits for the result file instead.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP}
  WORKING_DIRECTORY ${FOLDER}
  RESULT_VARIABLE unpack_result)
file(WRITE ${RESULT}.partial "${unpack_result}")
file(RENAME ${RESULT}.partial ${RESULT})
