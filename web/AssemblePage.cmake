# Puts the style, the scripts and the markup of the page's parts and the module's script into
# zedrin.html.in, making one file. The module's text stays in a script element of its own, so that
# workers can be started on it from a blob: URL.
set(ZEDRIN_STYLE "")
set(ZEDRIN_SCRIPT "")
# page.css and page.js are the core; each part adds its markup, style and script in that order.
file(READ ${SOURCE_DIR}/page.css ZEDRIN_STYLE)
file(READ ${SOURCE_DIR}/page.js ZEDRIN_SCRIPT)
foreach(part scan view edit)
  string(TOUPPER ${part} PART)
  file(READ ${SOURCE_DIR}/${part}.html ZEDRIN_${PART}_HTML)
  file(READ ${SOURCE_DIR}/${part}.css style)
  file(READ ${SOURCE_DIR}/${part}.js script)
  string(APPEND ZEDRIN_STYLE "${style}")
  string(APPEND ZEDRIN_SCRIPT "${script}")
endforeach()
file(READ ${MODULE} ZEDRIN_MODULE)
# The scan's workers run the module's script and then this one.
file(READ ${SOURCE_DIR}/worker.js ZEDRIN_WORKER)
foreach(part ZEDRIN_STYLE ZEDRIN_SCRIPT ZEDRIN_MODULE ZEDRIN_WORKER)
  string(FIND "${${part}}" "</script" closing)
  string(FIND "${${part}}" "</style" closingStyle)
  if(NOT closing EQUAL -1 OR NOT closingStyle EQUAL -1)
    message(FATAL_ERROR "${part} holds a closing tag, which would end its element early")
  endif()
endforeach()
# The notices of what the page is made of (NOTICES: pairs of a name and its licence file), shown
# in its footer as text, so that the page carries them wherever it is copied.
set(ZEDRIN_NOTICES "")
list(LENGTH NOTICES noticeCount)
math(EXPR lastNotice "${noticeCount} - 1")
foreach(index RANGE 0 ${lastNotice} 2)
  math(EXPR fileIndex "${index} + 1")
  list(GET NOTICES ${index} name)
  list(GET NOTICES ${fileIndex} file)
  file(READ ${file} notice)
  string(REPLACE "&" "&amp;" notice "${notice}")
  string(REPLACE "<" "&lt;" notice "${notice}")
  string(REPLACE ">" "&gt;" notice "${notice}")
  string(STRIP "${notice}" notice)
  string(APPEND ZEDRIN_NOTICES "<h2>${name}</h2>\n<pre>${notice}</pre>\n")
endforeach()
# The marks of the page only are replaced, never a mark that a part's own text may hold.
configure_file(${SOURCE_DIR}/zedrin.html.in ${OUTPUT} @ONLY)
# Its size, the figure the README gives.
file(SIZE ${OUTPUT} pageBytes)
message(STATUS "${OUTPUT}: ${pageBytes} bytes")
