# The fonts the toolkit measures text with and the snapshots draw it with: one UI font whose widths
# match the Windows UI font the layouts were designed for, then the fonts for the scripts it lacks,
# in fallback order. Each is pinned by file, family and version (the version string of the font's
# name table, "Version 2.1.5"); the client checks them when it starts. ./run installs the packages.
# A fallback may come first for one language: Japanese takes its kanji from a Japanese font, while
# Chinese and Korean take theirs from the one CJK font.
#   file | family | version | Debian package | language it comes first for
set(CH_FONTS
  "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf|Liberation Sans|2.1.5|fonts-liberation2|"
  "/usr/share/fonts/truetype/noto/NotoSansArabicUI-Regular.ttf|Noto Sans Arabic UI|2.005|fonts-noto-ui-core|"
  "/usr/share/fonts/truetype/noto/NotoSansThaiUI-Regular.ttf|Noto Sans Thai UI|2.000|fonts-noto-ui-core|"
  "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc|WenQuanYi Micro Hei|0.2.0-beta|fonts-wqy-microhei|"
  "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf|IPAexGothic|004.01|fonts-ipaexfont-gothic|ja")

# The pinned fonts as a C++ table for the client.
function(ch_write_font_table out)
  set(rows "")
  foreach(font ${CH_FONTS})
    string(REPLACE "|" ";" parts "${font}")
    list(GET parts 0 file)
    list(GET parts 1 family)
    list(GET parts 2 version)
    list(GET parts 3 package)
    list(LENGTH parts n)
    set(prefer "")
    if(n GREATER 4)
      list(GET parts 4 prefer)
    endif()
    string(APPEND rows "    {\"${file}\", \"${family}\", \"${version}\", \"${package}\", \"${prefer}\"},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${out} CONTENT "// Made by cmake/fonts.cmake from CH_FONTS.\n#pragma once\n\n#include \"client/lum/fonts.h\"\n\nnamespace client::text {\ninline const PinnedFont kPinnedFonts[] = {\n${rows}};\n}  // namespace client::text\n" @ONLY)
endfunction()
