# Checks that includes point down the layers only. The layers, lowest first, are runtime,
# game, table, storage, net, input, ui and shell: a file of one may include its own folder
# and those below it, never one above it. The build refuses such an include in every file
# it compiles (each layer's include path holds only the folders below it); this check also
# reads the headers that no file of their own layer includes. Only platform/ and app/ see
# SDL.
set(layers runtime game table storage net input ui shell)
set(above_all platform app)
set(failures "")

list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET layers ${i} folder)
  set(higher ${above_all})
  math(EXPR next "${i} + 1")
  if(next LESS_EQUAL last)
    foreach(j RANGE ${next} ${last})
      list(GET layers ${j} h)
      list(APPEND higher ${h})
    endforeach()
  endif()
  list(JOIN higher "|" higher_pattern)
  file(GLOB_RECURSE files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${SRC} ${f})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "\"(${higher_pattern})/")
        set(failures "${failures}\n  ${rel}: ${line} (${folder}/ includes a layer above it)")
      endif()
      if(line MATCHES "SDL")
        set(failures "${failures}\n  ${rel}: ${line} (only platform/ and app/ see SDL)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "includes against the layering:${failures}")
endif()
