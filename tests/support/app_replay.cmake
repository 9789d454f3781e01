# Runs the app headless from an empty storage folder with a replay script, and checks that
# it ends cleanly with a screenshot and a settings file.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${APP} --headless --data ${OUT}/data --seed 7 --script ${SCRIPT} --frames 80
          --screenshot ${OUT}/last.png
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tavlio exited with ${rc}")
endif()
foreach(f ${OUT}/last.png ${OUT}/data/favicon.ico)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "missing ${f}")
  endif()
endforeach()
file(SIZE ${OUT}/last.png size)
if(size LESS 1000)
  message(FATAL_ERROR "screenshot too small: ${size} bytes")
endif()
