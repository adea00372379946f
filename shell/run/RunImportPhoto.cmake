# The test run's media_run: one photo made here (with the ffmpeg program)
# imported into a fresh person's folder; the run must end with 0, the copy
# in the person's PersonalPhoto folder and the row counted.
#   cmake -DRUN=<media_run> -DWORK=<scratch folder> -P RunImportPhoto.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/camera ${WORK}/home ${WORK}/person)
find_program(FFMPEG ffmpeg REQUIRED)
execute_process(COMMAND ${FFMPEG} -loglevel error -y -f lavfi -i testsrc=size=1600x1200:rate=1 -frames:v 1
                        "${WORK}/camera/a photo.jpg"
                RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "no photo could be made: ${made}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_CONFIG_HOME=${WORK}/home/.config
                        XDG_DATA_HOME=${WORK}/home/.local/share XDG_CACHE_HOME=${WORK}/home/.cache
                        ${RUN} import-photos ${WORK}/person "${WORK}/camera/a photo.jpg"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "media_run ended with ${rc}: ${err}")
endif()
file(GLOB_RECURSE copies "${WORK}/person/PersonalPhoto/*/a photo.jpg")
if(NOT copies)
  message(FATAL_ERROR "the photo was not copied into the library")
endif()
if(NOT out MATCHES " 1 after")
  message(FATAL_ERROR "the photo was not stored: ${out}")
endif()
file(REMOVE_RECURSE ${WORK})
