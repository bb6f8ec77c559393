# Compresses one file the way Debian packages want it: best compression and
# no name or time stamp in the header, so equal input gives equal output.
#   cmake -DINPUT=<file> -DOUTPUT=<file.gz> -P Gzip.cmake
execute_process(COMMAND gzip -9 -n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip ${INPUT} failed")
endif()
