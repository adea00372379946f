# The test run's media_run: one photo made here (with the ffmpeg program)
# imported into a fresh person's folder, with a text file, noise and a copy
# of the photo cut short, all named as photos; the run must end with 0, the
# photo's copy in the person's PersonalPhoto folder and its row counted, and
# the three others left out of the library and named to the person.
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
file(WRITE "${WORK}/camera/notes.jpg" "a shopping list, no photo\n")
execute_process(COMMAND ${FFMPEG} -loglevel error -y -f lavfi -i anoisesrc=d=0.05 -f s16le "${WORK}/camera/noise.jpg"
                RESULT_VARIABLE made)
file(SIZE "${WORK}/camera/a photo.jpg" size)
math(EXPR half "${size} / 2")
file(COPY_FILE "${WORK}/camera/a photo.jpg" "${WORK}/camera/cut.jpg")
execute_process(COMMAND truncate -s ${half} "${WORK}/camera/cut.jpg" RESULT_VARIABLE cut)
if(NOT made EQUAL 0 OR NOT cut EQUAL 0)
  message(FATAL_ERROR "no noise or cut photo could be made: ${made} ${cut}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_CONFIG_HOME=${WORK}/home/.config
                        XDG_DATA_HOME=${WORK}/home/.local/share XDG_CACHE_HOME=${WORK}/home/.cache
                        ${RUN} import-photos ${WORK}/person "${WORK}/camera/notes.jpg" "${WORK}/camera/a photo.jpg"
                        "${WORK}/camera/noise.jpg" "${WORK}/camera/cut.jpg"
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
  message(FATAL_ERROR "the photo was not stored, or more than it: ${out}")
endif()
file(GLOB_RECURSE filed "${WORK}/person/PersonalPhoto/*/*")
list(LENGTH filed count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "files that are no photo went into the library: ${filed}")
endif()
# The program's message, which media_run writes to the error output.
foreach(name notes.jpg noise.jpg cut.jpg)
  if(NOT err MATCHES "the program says: [^\n]*3[^\n]*\n(.*\n)?${name}")
    message(FATAL_ERROR "${name} was not named as left out: ${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
