# Runs the app headless where it must refuse to go on: each case must exit non-zero and
# say why on stderr. Then a run into a new nested data folder, which must be private.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(expect_refusal name says)
  execute_process(COMMAND ${APP} ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err
                  OUTPUT_QUIET)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${name}: tavlio exited with 0")
  endif()
  if(NOT err MATCHES "${says}")
    message(FATAL_ERROR "${name}: stderr does not say \"${says}\":\n${err}")
  endif()
endfunction()

expect_refusal("empty data folder" "--data needs a value"
               --headless --frames 2 --data "")
expect_refusal("empty screenshot" "--screenshot needs a value"
               --headless --frames 2 --data ${OUT}/data --screenshot "")
expect_refusal("screenshot into a missing folder" "cannot write the screenshot"
               --headless --frames 2 --data ${OUT}/data --screenshot ${OUT}/no/such/x.png)
expect_refusal("screenshot over a folder" "cannot write the screenshot"
               --headless --frames 2 --data ${OUT}/data --screenshot ${OUT})
expect_refusal("empty dump" "--dump needs a value"
               --headless --frames 2 --data ${OUT}/data --dump "")
expect_refusal("dump into a missing folder" "cannot write the state dump"
               --headless --frames 2 --data ${OUT}/data --dump ${OUT}/no/such/state.txt)
expect_refusal("no images where the assets should be" "${OUT}/no-assets"
               --headless --frames 2 --data ${OUT}/data --assets ${OUT}/no-assets)

# The feedback menu's addresses go to the system's opener: only plain addresses are taken.
function(expect_env_refusal name says var value)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "${var}=${value}"
                  ${APP} --headless --frames 2 --data ${OUT}/data
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${name}: tavlio exited with 0")
  endif()
  if(NOT err MATCHES "${says}")
    message(FATAL_ERROR "${name}: stderr does not say \"${says}\":\n${err}")
  endif()
endfunction()
expect_env_refusal("a support mail with a query" "TAVLIO_SUPPORT_MAIL is not a mail address"
                   TAVLIO_SUPPORT_MAIL "a@b.org?cc=x@y.org")
expect_env_refusal("a store page that is a file" "TAVLIO_STORE_PAGE is not an http"
                   TAVLIO_STORE_PAGE "file:///etc/passwd")
expect_env_refusal("a share image that is an option" "TAVLIO_SHARE_IMAGE is not an http"
                   TAVLIO_SHARE_IMAGE "--help")

# The folders the app makes for its data are the user's alone; OUT itself is left as it was.
execute_process(COMMAND ${APP} --headless --frames 2 --data ${OUT}/new/data RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a run into a new data folder exited with ${rc}")
endif()
foreach(dir ${OUT}/new ${OUT}/new/data)
  execute_process(COMMAND stat -c %a ${dir} OUTPUT_VARIABLE mode
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT mode STREQUAL "700")
    message(FATAL_ERROR "${dir} has mode ${mode}, not 700")
  endif()
endforeach()
