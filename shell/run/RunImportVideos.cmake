# The test run's video import through media_run, with videos of the sizes
# phones record, made here with the ffmpeg program: each portrait size alone
# into a fresh person's folder, then all of them together with files that
# hold no picture (sound only, cut short, random bytes). Every run must end
# with 0, every file get its row, and every video its own picture.
#   cmake -DRUN=<media_run> -DWORK=<scratch folder> -P RunImportVideos.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/phone ${WORK}/home)
find_program(FFMPEG ffmpeg REQUIRED)

set(sizes 360x640 360x720 540x960 1080x1920 376x640 344x640 360x200)
set(videos)
foreach(size ${sizes})
  execute_process(COMMAND ${FFMPEG} -nostdin -loglevel error -y
                          -f lavfi -i "color=c=red:s=${size}:d=0.4,drawbox=y=ih/2:w=iw:h=ih/2:color=blue:t=fill"
                          -f lavfi -i sine=frequency=440:duration=0.4
                          -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest
                          "${WORK}/phone/${size}.mp4"
                  RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "no ${size} video could be made: ${made}")
  endif()
  list(APPEND videos "${WORK}/phone/${size}.mp4")
endforeach()
execute_process(COMMAND ${FFMPEG} -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=0.4 -c:a aac
                        "${WORK}/phone/sound only.mp4"
                RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "no sound-only file could be made: ${made}")
endif()
# Cut short: the first half of a video, its index (written last) lost.
file(SIZE "${WORK}/phone/540x960.mp4" bytes)
math(EXPR keep "${bytes} / 2")
execute_process(COMMAND head -c ${keep} "${WORK}/phone/540x960.mp4" OUTPUT_FILE "${WORK}/phone/cut short.mp4")
file(WRITE "${WORK}/phone/random.mp4" "this is no video at all, only a name that says it is one")

function(import person expected frames)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_CONFIG_HOME=${WORK}/home/.config
                          XDG_DATA_HOME=${WORK}/home/.local/share XDG_CACHE_HOME=${WORK}/home/.cache
                          ${RUN} import-videos ${WORK}/${person} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${person}: ${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "media_run ended with ${rc} for ${ARGN}: ${err}")
  endif()
  if(NOT out MATCHES " ${expected} after \\([0-9]+ files given\\), ${frames} with their own picture")
    message(FATAL_ERROR "expected ${expected} videos, ${frames} with their own picture: ${out}")
  endif()
endfunction()

foreach(size ${sizes})
  import(alone-${size} 1 1 "${WORK}/phone/${size}.mp4")
endforeach()
list(LENGTH videos count)
import(together ${count} ${count} ${videos})
math(EXPR all "${count} + 3")
import(together ${all} ${count} "${WORK}/phone/sound only.mp4" "${WORK}/phone/cut short.mp4" "${WORK}/phone/random.mp4")
file(REMOVE_RECURSE ${WORK})
