# Compresses INPUT into OUTPUT at the highest level, without the name and the
# time stamp that gzip otherwise stores.
execute_process(COMMAND gzip -9 -n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${INPUT}")
endif()
