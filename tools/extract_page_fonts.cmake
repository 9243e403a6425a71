# Extracts the 604 page fonts, byte for byte, from their distribution zips:
#   cmake -DZIP_DIR=... -DOUT_DIR=... -DWORK_DIR=... -P extract_page_fonts.cmake
# The fonts' terms forbid changing them, so they are only unpacked and renamed.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}" "${OUT_DIR}")
foreach(page RANGE 1 604)
  string(LENGTH "${page}" len)
  set(padded "${page}")
  while(len LESS 3)
    set(padded "0${padded}")
    math(EXPR len "${len} + 1")
  endwhile()
  file(ARCHIVE_EXTRACT INPUT "${ZIP_DIR}/QCF4_tajweed_${padded}.zip" DESTINATION "${WORK_DIR}"
    PATTERNS "QCF4_tajweed_${padded}.ttf")
  if(NOT EXISTS "${WORK_DIR}/QCF4_tajweed_${padded}.ttf")
    message(FATAL_ERROR "QCF4_tajweed_${padded}.zip holds no QCF4_tajweed_${padded}.ttf")
  endif()
  file(RENAME "${WORK_DIR}/QCF4_tajweed_${padded}.ttf" "${OUT_DIR}/p${page}.ttf")
endforeach()
file(COPY_FILE "${ZIP_DIR}/LICENSE-KFGQPC-EULA.txt" "${OUT_DIR}/LICENSE-KFGQPC-EULA.txt")
file(REMOVE_RECURSE "${WORK_DIR}")
