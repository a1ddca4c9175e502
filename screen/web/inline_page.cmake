# cmake -DHTML=index.html -DSCRIPT=program.js -DOUT=page/index.html -P inline_page.cmake
# Puts the module's script in place of the page's "<!-- the program -->" line, so that
# the page is one file that needs nothing else, from a server or from disk.
file(READ "${HTML}" html)
file(READ "${SCRIPT}" script)
# A "</script" inside the module would end the element early.
string(REPLACE "</script" "<\\/script" script "${script}")
string(FIND "${html}" "<!-- the program -->" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${HTML} has no <!-- the program --> line")
endif()
string(REPLACE "<!-- the program -->" "<script>\n${script}</script>" html "${html}")
file(WRITE "${OUT}" "${html}")
