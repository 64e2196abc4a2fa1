# Checks that the program's code includes headers one way, as its libraries
# link: the sources of each folder (tests and fuzz targets aside) include only
# their own folder and the folders whose libraries theirs links, directly or
# through others, and no folder reaches itself through the others.
#
#   cmake -DAPP_DIR=<app/> -DPARTS="part:dep,dep|part:..." -P CheckIncludeGraph.cmake
#
# PARTS names each folder with the folders its library links directly.

cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" parts "${PARTS}")
set(known "")
foreach(entry IN LISTS parts)
  string(REPLACE ":" ";" fields "${entry}")
  list(GET fields 0 part)
  list(APPEND known ${part})
  set(direct_${part} "")
  list(LENGTH fields length)
  if(length GREATER 1)
    list(GET fields 1 links)
    string(REPLACE "," ";" direct_${part} "${links}")
  endif()
endforeach()

# Every folder a part reaches through its links.
foreach(part IN LISTS known)
  set(reach ${direct_${part}})
  set(index 0)
  list(LENGTH reach length)
  while(index LESS length)
    list(GET reach ${index} next)
    foreach(further IN LISTS direct_${next})
      if(NOT further IN_LIST reach)
        list(APPEND reach ${further})
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
    list(LENGTH reach length)
  endwhile()
  if(part IN_LIST reach)
    message(SEND_ERROR "app/${part} reaches itself through the libraries it links: ${reach}")
  endif()
  set(reach_${part} ${reach})
endforeach()

set(failures 0)
foreach(part IN LISTS known)
  file(GLOB sources ${APP_DIR}/${part}/*.h ${APP_DIR}/${part}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" folder "${line}")
      if(folder IN_LIST known AND NOT folder STREQUAL part AND
         NOT folder IN_LIST reach_${part})
        file(RELATIVE_PATH name ${APP_DIR} ${source})
        message(SEND_ERROR "app/${name} includes ${folder}/, which app/${part} does not link")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} includes go against the libraries' links")
endif()
