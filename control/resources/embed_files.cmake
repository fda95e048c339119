# Writes a C++ source that holds files as byte arrays:
#   cmake -DOUTPUT=file.cpp -DFILES="a.png|b.png" -DNAMES="kA|kB" -P embed_files.cmake
# Each file becomes `extern const unsigned char NAME[]` and `extern const unsigned long
# NAME_size` in namespace warblex::control::embedded.
set(text "// Made by control/resources/embed_files.cmake from the committed files; do not edit.\n")
string(APPEND text "namespace warblex::control::embedded {\n")
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" NAMES "${NAMES}")
list(LENGTH FILES count)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  list(GET FILES ${index} file)
  list(GET NAMES ${index} name)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND text "extern const unsigned char ${name}[] = {${bytes}};\n")
  string(APPEND text "extern const unsigned long ${name}_size = ${size};\n")
endforeach()
string(APPEND text "}  // namespace warblex::control::embedded\n")
file(WRITE ${OUTPUT}.part "${text}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
