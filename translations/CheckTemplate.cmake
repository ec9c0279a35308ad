# Runs lupdate over the sources into a scratch copy of the template and fails
# when the result differs from the committed template.
file(COPY_FILE ${TEMPLATE} ${SCRATCH})
execute_process(COMMAND ${LUPDATE} ${OPTIONS} ${SOURCES} -ts ${SCRATCH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed")
endif()
file(READ ${TEMPLATE} committed)
file(READ ${SCRATCH} current)
if(NOT committed STREQUAL current)
  message(FATAL_ERROR "translations/velmora.ts is behind the code's messages: run ./dev translations")
endif()
