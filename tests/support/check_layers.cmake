# Checks that includes point down the layers only: the subsystems never include shell/,
# the table model (table/) includes nothing of input/ or ui/, the state of one device (game/)
# includes no subsystem, runtime/ knows nothing above it,
# and only platform/ and app/ see SDL.
set(subsystems table input net ui storage)
set(failures "")

function(check_folder folder forbidden_pattern why)
  file(GLOB_RECURSE files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "${forbidden_pattern}")
        file(RELATIVE_PATH rel ${SRC} ${f})
        set(failures "${failures}\n  ${rel}: ${line} (${why})")
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

foreach(s ${subsystems})
  check_folder(${s} "\"shell/" "a subsystem includes the shell above it")
endforeach()
check_folder(game "\"(shell|table|input|net|ui|storage)/" "the device state includes a subsystem")
check_folder(table "\"(input|ui)/" "the table model includes the input or the screen above it")
check_folder(runtime "\"(game|shell|table|input|net|ui|storage|platform|app)/"
             "the runtime includes a layer above it")
foreach(folder runtime game shell ${subsystems})
  check_folder(${folder} "SDL" "only platform/ and app/ see SDL")
endforeach()

if(failures)
  message(FATAL_ERROR "includes against the layering:${failures}")
endif()
