# Runs the app headless from an empty storage folder with the replay script
# ${REPLAYS}/${NAME}.txt for ${FRAMES} frames, then compares what it left:
#  - its state dump with ${REPLAYS}/${NAME}.dump (a difference is shown line by line);
#  - its last frame with the pixel checks in ${REPLAYS}/${NAME}.pixels;
#  - a settings file was written.
# With STOPS (LABEL:N,LABEL:N,...), the same run is also cut short after N frames, each time
# from an empty folder again, and that frame is checked with ${REPLAYS}/${NAME}.LABEL.pixels;
# every screenshot is kept in ${ARTEFACTS} (when given) as ${NAME}.LABEL.png.
# With FROM (a storage folder, such as the one an earlier replay left), every run starts from
# a copy of it instead of an empty folder: the app started again on the same device.
# With TAVLIO_BLESS=1 in the environment the dump found is written over the expected one
# (review the change with git diff before committing it).
cmake_policy(SET CMP0007 NEW)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
# The storage folder a run starts from: empty, or a copy of FROM.
function(fresh_data dir)
  file(REMOVE_RECURSE ${dir})
  if(FROM)
    if(NOT IS_DIRECTORY ${FROM})
      message(FATAL_ERROR "no storage folder ${FROM} to start from (its replay runs first)")
    endif()
    file(COPY ${FROM}/ DESTINATION ${dir})
  endif()
endfunction()
fresh_data(${OUT}/data)
set(script ${REPLAYS}/${NAME}.txt)
set(expected ${REPLAYS}/${NAME}.dump)
set(pixels ${REPLAYS}/${NAME}.pixels)

file(STRINGS ${script} events REGEX "^[0-9]+ ")
foreach(e ${events})
  string(REGEX MATCH "^[0-9]+" frame "${e}")
  if(NOT frame LESS FRAMES)
    message(FATAL_ERROR "${script}: the event \"${e}\" lies past the last frame run (${FRAMES})")
  endif()
endforeach()

execute_process(
  COMMAND ${APP} --headless --data ${OUT}/data --seed 7 --script ${script} --frames ${FRAMES}
          --screenshot ${OUT}/last.png --dump ${OUT}/state.dump
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tavlio exited with ${rc}")
endif()
foreach(f ${OUT}/last.png ${OUT}/state.dump ${OUT}/data/favicon.ico)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "missing ${f}")
  endif()
endforeach()

if("$ENV{TAVLIO_BLESS}" STREQUAL "1")
  file(COPY_FILE ${OUT}/state.dump ${expected})
  message(STATUS "blessed ${expected}")
elseif(NOT EXISTS ${expected})
  message(FATAL_ERROR "no expected dump ${expected}; run with TAVLIO_BLESS=1 to make it")
else()
  file(READ ${expected} want)
  file(READ ${OUT}/state.dump got)
  if(NOT want STREQUAL got)
    # A line-by-line account: every line of the expected dump missing from the one found
    # (-) and every line found that was not expected (+), each with its line number.
    string(REPLACE ";" "\\;" want "${want}")
    string(REPLACE ";" "\\;" got "${got}")
    string(REPLACE "\n" ";" want_lines "${want}")
    string(REPLACE "\n" ";" got_lines "${got}")
    list(LENGTH want_lines nw)
    list(LENGTH got_lines ng)
    set(n ${nw})
    if(ng GREATER n)
      set(n ${ng})
    endif()
    set(report "")
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
      set(a "")
      set(b "")
      if(i LESS nw)
        list(GET want_lines ${i} a)
      endif()
      if(i LESS ng)
        list(GET got_lines ${i} b)
      endif()
      if(NOT a STREQUAL b)
        math(EXPR line "${i} + 1")
        set(report "${report}\n  line ${line}:\n    - ${a}\n    + ${b}")
      endif()
    endforeach()
    message(FATAL_ERROR "the state after ${NAME} differs from ${expected}:${report}\n"
      "(the whole dump found is ${OUT}/state.dump; if the change is meant, re-bless with "
      "TAVLIO_BLESS=1 ctest -R app_replay and review git diff tests/replays)")
  endif()
endif()

execute_process(COMMAND ${PROBE} ${OUT}/last.png ${pixels} RESULT_VARIABLE rc
                ERROR_VARIABLE misses)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the last frame of ${NAME} (${OUT}/last.png) fails ${pixels}:\n${misses}")
endif()

if(ARTEFACTS)
  file(MAKE_DIRECTORY ${ARTEFACTS})
  file(COPY_FILE ${OUT}/last.png ${ARTEFACTS}/${NAME}.last.png)
endif()
string(REPLACE "," ";" stops "${STOPS}")
foreach(stop ${stops})
  string(REPLACE ":" ";" parts ${stop})
  list(GET parts 0 label)
  list(GET parts 1 frames)
  fresh_data(${OUT}/${label})
  execute_process(
    COMMAND ${APP} --headless --data ${OUT}/${label} --seed 7 --script ${script} --frames ${frames}
            --screenshot ${OUT}/${label}.png
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tavlio exited with ${rc} on the run cut at frame ${frames} (${label})")
  endif()
  execute_process(COMMAND ${PROBE} ${OUT}/${label}.png ${REPLAYS}/${NAME}.${label}.pixels
                  RESULT_VARIABLE rc ERROR_VARIABLE misses)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR
      "frame ${frames} of ${NAME} (${OUT}/${label}.png) fails ${NAME}.${label}.pixels:\n${misses}")
  endif()
  if(ARTEFACTS)
    file(COPY_FILE ${OUT}/${label}.png ${ARTEFACTS}/${NAME}.${label}.png)
  endif()
endforeach()
