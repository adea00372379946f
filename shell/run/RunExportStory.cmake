# The test run's story export: two photos made here (with the ffmpeg program)
# imported into a fresh person's folder, then the story of their days
# exported with a short piece of music. Pages are held for one second
# (PlayDelayTime 1000 in the program's settings) so the run stays short. The
# export must end with 0 and the target must be an MPEG file.
#   cmake -DRUN=<media_run> -DWORK=<scratch folder> -P RunExportStory.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/camera ${WORK}/home ${WORK}/person ${WORK}/out)
find_program(FFMPEG ffmpeg REQUIRED)
foreach(n 1 2)
  execute_process(COMMAND ${FFMPEG} -loglevel error -y -f lavfi -i testsrc=size=1024x768:rate=1 -frames:v 1
                          "${WORK}/camera/photo ${n}.jpg"
                  RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "no photo could be made: ${made}")
  endif()
endforeach()
execute_process(COMMAND ${FFMPEG} -loglevel error -y -f lavfi -i sine=frequency=440:duration=2 -ac 2 -ar 44100
                        "${WORK}/camera/tune.mp3"
                RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "no music could be made: ${made}")
endif()
file(WRITE ${WORK}/home/.local/share/Ovelle/LocalSetting.ini "[General]\nPlayDelayTime=1000\n")

set(ENVS HOME=${WORK}/home XDG_CONFIG_HOME=${WORK}/home/.config XDG_DATA_HOME=${WORK}/home/.local/share
         XDG_CACHE_HOME=${WORK}/home/.cache XDG_TEMPLATES_DIR=${WORK}/home/Templates)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENVS}
                        ${RUN} import-photos ${WORK}/person "${WORK}/camera/photo 1.jpg" "${WORK}/camera/photo 2.jpg"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES " 2 after")
  message(FATAL_ERROR "the photos were not imported (${rc}): ${err}")
endif()

# Photos without a date taken carry their file's day: any day the stored
# times can hold covers them.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENVS}
                        ${RUN} export-story ${WORK}/person 2000-01-01 2037-12-31 "${WORK}/out/our story.mpeg"
                        "${WORK}/camera/tune.mp3"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "media_run export-story ended with ${rc}: ${err}")
endif()
if(NOT out MATCHES "story entries: 2")
  message(FATAL_ERROR "the story did not hold both photos: ${out}")
endif()
file(READ "${WORK}/out/our story.mpeg" head LIMIT 4 HEX)
if(NOT head STREQUAL "000001ba")
  message(FATAL_ERROR "the target is no MPEG program stream: ${head}")
endif()
file(GLOB left "${WORK}/home/Templates/*")
if(left)
  message(FATAL_ERROR "the export left files behind: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
