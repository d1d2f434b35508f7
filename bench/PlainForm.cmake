# Writes the main window's stored layout as a developer would write it with stock Qt: the form a
# QDialog, the server box a QComboBox, the status bar a QStatusBar; the layer's own properties
# (stdset="0"), custom widgets and connections dropped, and the form's font given its size as a
# point size, as a stock form stores it. Everything else, the geometry, texts, items and font
# family included, is the stored file's.
#   cmake -DIN=resources/Form1.ui -DOUT=<build>/PlainForm1.ui -P PlainForm.cmake
file(STRINGS ${IN} lines ENCODING UTF-8)
set(out "")
set(skipping "")
foreach(line IN LISTS lines)
  if(skipping STREQUAL "")
    if(line MATCHES "^( *)<property name=\"[A-Za-z]+\" stdset=\"0\">")
      set(skipping "${CMAKE_MATCH_1}</property>")
    elseif(line MATCHES "^ *<(customwidgets|connections)>")
      set(skipping " </${CMAKE_MATCH_1}>")
    elseif(line MATCHES "^ *<(customwidgets|connections)/>")
    else()
      string(REPLACE "class=\"TForm\"" "class=\"QDialog\"" line "${line}")
      string(REPLACE "class=\"TComboBox\"" "class=\"QComboBox\"" line "${line}")
      string(REPLACE "class=\"TStatusBar\"" "class=\"QStatusBar\"" line "${line}")
      string(APPEND out "${line}\n")
      # The form's font at its size, which the layer's FontHeight (-11 pixels) gives ours: uic
      # stores points, and -11 pixels at 96 dots per inch is 8 points.
      if(line MATCHES "^( *)<family>MS Sans Serif</family>$")
        string(APPEND out "${CMAKE_MATCH_1}<pointsize>8</pointsize>\n")
      endif()
    endif()
  elseif(line STREQUAL skipping)
    set(skipping "")
  endif()
endforeach()
if(NOT skipping STREQUAL "")
  message(FATAL_ERROR "${IN}: no ${skipping}")
endif()
file(WRITE ${OUT} "${out}")
