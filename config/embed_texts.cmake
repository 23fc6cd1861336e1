# Turns text files (the application configuration, the access rules, the
# shell's page scripts) into one C++ source of string_view constants, so they
# are compiled into the program. Usage:
#   cmake -DOUT=file.cpp -DNAMES="a|b" -DFILES="x.json|y.js" -P embed_texts.cmake
string(REPLACE "|" ";" NAMES "${NAMES}")
string(REPLACE "|" ";" FILES "${FILES}")
set(content "// generated at build time from the files named below; edit those\n#include <string_view>\nnamespace qm::desktop::embedded {\n")
list(LENGTH NAMES count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET NAMES ${i} name)
  list(GET FILES ${i} file)
  file(READ ${file} text)
  string(APPEND content "// ${file}\nextern const std::string_view ${name} = R\"qmtext(${text})qmtext\";\n")
endforeach()
string(APPEND content "}\n")
file(WRITE ${OUT}.tmp "${content}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
